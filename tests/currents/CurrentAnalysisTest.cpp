/*
 * Checks how current measurements are tied to shots and what is worked out from the pair: matching
 * by time and by position, storing, the crossline part of the current, runs of flagged shots, the
 * CSV report and the unwrapping of plot angles. A Survey supplies the folder, the project state
 * and the lines, and CurrentData works on that state. Matching sets a line's currentStatus to 2
 * when its shots are all matched and to 1 when some are not; the report leaves out a line with
 * status 1.
 */
#include "CurrentTestSupport.h"

#include "app/DateUtils.h"
#include "currents/CurrentStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace CurrentTest;
using Domain::current_data_point_struct;

namespace {

constexpr double Pi = std::numbers::pi;

// The speed doubles as a label: matching tests give their points different speeds and read a_spd
// of the shot to learn which point was chosen.
current_data_point_struct At(double dateTime, double e = 0, double n = 0, double speed = 1) {
    current_data_point_struct p;
    p.has_data = true;
    p.date_time = dateTime;
    p.E = e;
    p.N = n;
    p.a_spd = speed;
    return p;
}

// 2023-12-20 08:00:00 plus seconds.
double Dec20(double seconds) { return Utils::EncodeDate(2023, 12, 20) + (8 * 3600 + seconds) / 86400.0; }

}  // namespace

TEST(CurrentMatching, TimeWindowMidwayAndTheTurnOfTheYear) {
    Survey survey;
    Domain::CurrentData data({}, nullptr, *survey.state);
    data.start_year = 2023;
    // Day 354 of 2023 is 20 December, since November ends on day 334.
    data.start_day_of_year = 354;
    data.days_in_start_year = 365;
    Domain::SPS::TFileData& file = survey.File(0, "a.s01");
    Domain::SPS::TLineData& line = Survey::Line(file, "L1", 1, 354, 8, 30);
    Domain::SPS::point_struct& shot = line.points[0];  // 08:30:00 on 20 December 2023
    double seconds = 0;
    bool valid = false;
    struct Case {
        const char* what;
        std::vector<double> offsets;  // current point times, seconds after 08:00:00
        bool matched;
        double speedOfChosen;
    };
    // The shot is 1800 s after 08:00:00, so offset 0 lies exactly at the limit and -1 one second
    // beyond it. Offsets 1790 and 1810 are both 10 s away and the earlier wins; of 1700 and 1805
    // the second wins with 5 s against 100.
    const Case cases[] = {
        {"1800 s matches", {0}, true, 1},
        {"1801 s does not", {-1}, false, 0},
        {"midway takes the earlier", {1790, 1810}, true, 1},
        {"the nearer wins", {1700, 1805}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.points.clear();
        for (std::size_t i = 0; i < c.offsets.size(); ++i)
            data.points.push_back(At(Dec20(c.offsets[i]), 0, 0, static_cast<double>(i + 1)));
        // Clears the match of the case before, or an unmatched shot would still show has_data.
        shot.EditCurrent() = {};
        EXPECT_EQ(data.MatchShotByTime(shot, seconds, valid), c.matched);
        // The flag is true without a match too, so it must not be taken as a sign that a point was
        // found.
        EXPECT_TRUE(valid);
        EXPECT_EQ(shot.current()->has_data, c.matched);
        if (c.matched) { EXPECT_EQ(shot.current()->a_spd, c.speedOfChosen); }
    }
    EXPECT_EQ(seconds, 5);

    // Day 3 and day 367 both fall in 2024; the shot keeps the day it was recorded with.
    data.points = {At(Utils::EncodeDate(2024, 1, 2) + 8 * 3600 / 86400.0 + 30 / 1440.0),
                   At(Utils::EncodeDate(2024, 1, 3) + 8 * 3600 / 86400.0 + 30 / 1440.0, 0, 0, 3)};
    // Day 367 runs past the 365 days of 2023 and gives 2 January. Day 3 lies before the start day
    // 354, so it belongs to the next year and gives 3 January. The speeds 1 and 3 tell the two
    // points apart.
    for (int day : {367, 3}) {
        shot.dayOfYear = day;
        ASSERT_TRUE(data.MatchShotByTime(shot, seconds, valid)) << day;
        EXPECT_EQ(seconds, 0);
        EXPECT_EQ(shot.current()->a_spd, day == 3 ? 3 : 1);
        EXPECT_EQ(shot.dayOfYear, day);
    }
}

TEST(CurrentMatching, PositionTolerance) {
    Survey survey;
    survey.state->ProjParms.Current.Match = 1;
    Domain::CurrentData data({}, nullptr, *survey.state);
    Domain::SPS::TFileData& file = survey.File(0, "a.s01");
    Domain::SPS::point_struct& shot = Survey::Line(file, "L1", 1, 354, 8, 0).points[0];  // 1000, 5000
    double distance = 0;
    struct Case {
        const char* what;
        std::vector<current_data_point_struct> points;
        bool matched;
        double chosenSpeed;
        double distance;
    };
    // The limit of 1000 is inclusive and applies to the unrounded distance, so 1000.1 fails
    // although its whole part is 1000. Candidates are compared by whole distance: 4.9 and 4.1 both
    // count as 4, and the one with the smaller easting wins though it is farther off. Without a
    // match the distance is 9999999.
    const Case cases[] = {
        {"exactly 1000 away", {At(0, 2000, 5000)}, true, 1, 1000},
        {"a tenth farther", {At(0, 2000.1, 5000)}, false, 0, 9999999},
        {"north just outside", {At(0, 1000, 6000.1)}, false, 0, 9999999},
        {"first of equal whole distances", {At(0, 995.1, 5000, 1), At(0, 1004.1, 5000, 2)}, true, 1, 4},
        {"north exactly 1000 away", {At(0, 1000, 6000)}, true, 1, 1000},
        {"south exactly 1000 away", {At(0, 1000, 4000)}, true, 1, 1000},
        // The records are taken in the order of their eastings, whatever their northings.
        {"equal whole distances north and south", {At(0, 1000.4, 4760, 2), At(0, 999.5, 5240, 1)}, true, 1, 240},
        {"a nearer record beside one far north", {At(0, 1000, 9000, 2), At(0, 1500, 5000, 1)}, true, 1, 500},
        {"none", {}, false, 0, 9999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.points = c.points;
        // Ties are settled by the order of eastings, and some cases list their points in another
        // order, so sorting has to come before matching.
        data.SortCurrentPoints();
        shot.EditCurrent() = {};
        EXPECT_EQ(data.MatchShotByPosition(shot, distance), c.matched);
        EXPECT_EQ(distance, c.distance);
        if (c.matched) { EXPECT_EQ(shot.current()->a_spd, c.chosenSpeed); }
    }
}

TEST(CurrentMatching, PartlyMatchedLinesAreIncompleteAndStored) {
    Survey survey;
    Domain::CurrentData data({}, nullptr, *survey.state);
    Domain::SPS::TFileData& file = survey.File(0, "a.s01");
    Domain::SPS::TLineData& whole = Survey::Line(file, "L1", 3, 354, 8, 0);
    Domain::SPS::TLineData& part = Survey::Line(file, "L2", 3, 354, 8, 0);
    // Puts the last shot hours after both current points, far outside the 1800 s, so that L2 is
    // matched in part.
    part.points[2].hour = 12;
    data.points = {At(Dec20(0)), At(Dec20(60))};
    std::vector<std::string> log;
    // One incomplete line makes the whole result false, yet both lines are matched as far as
    // possible.
    EXPECT_FALSE(data.MatchShots(log));
    EXPECT_EQ(whole.currentStatus, 2);
    EXPECT_EQ(part.currentStatus, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "Line L1 max time from current data: 00:00:00"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Line L2 has shots not processed -  no current_data within 1800 seconds"),
              log.end());

    // A second copy of the file with the same name and path but no currents. What the store puts
    // into it must have been written during MatchShots, and the third shot of L2 must come back
    // unmatched.
    Domain::SPS::TFileData reread;
    reread.name = "a.s01";
    reread.fullPath = file.fullPath;
    Survey::Line(reread, "L1", 3, 354, 8, 0);
    Survey::Line(reread, "L2", 3, 354, 8, 0);
    Domain::CurrentStore store(survey.dir.Path().string());
    store.ReadCurrentLinesData({&reread});
    EXPECT_EQ(reread.lines[0].currentStatus, 2);
    EXPECT_EQ(reread.lines[1].currentStatus, 1);
    EXPECT_TRUE(reread.lines[1].points[1].current()->has_data);
    EXPECT_FALSE(reread.lines[1].points[2].current()->has_data);

    // Without a readable start date the run stops with this one message and does not go on to the
    // lines.
    survey.state->ProjParms.StartDate = "not a date";
    log.clear();
    EXPECT_FALSE(data.MatchShots(log));
    EXPECT_EQ(log, std::vector<std::string>{"Set project start of acquisition date in project settings (File | Edit Project)"});
}

TEST(Crossline, SideAndSign) {
    struct Case {
        double course, direction, speed;
        int side;
        double xDirection, xSpeed;
    };
    // The expected speed is the current's speed times the sine of its angle to the course, without
    // sign; side holds the sign, 1 to starboard and -1 to port. Course 0, direction -45 degrees
    // and speed 2 give about 1.41 to port. The crossline direction is the course plus or minus 90
    // degrees and is not wrapped, hence 2 Pi. A current along the course counts as port with speed
    // 0.
    const Case cases[] = {
        {0, Pi / 2, 1.0, 1, Pi / 2, 1.0},
        {0, -Pi / 4, 2.0, -1, -Pi / 2, 2 * std::cos(Pi / 4)},
        {1.0, 1.0, 3.0, -1, 1.0 - Pi / 2, 0.0},
        {3 * Pi / 2, 0.1, 1.0, 1, 2 * Pi, std::cos(0.1)},
        {Pi, Pi / 2, 1.5, -1, Pi / 2, 1.5},
    };
    for (const Case& c : cases) {
        // Mind the order: the speed comes before the direction here, the other way round than in
        // Case.
        const Domain::CrosslineCurrent x = Domain::ComputeCrossline(c.course, c.speed, c.direction);
        EXPECT_EQ(x.side, c.side) << c.course << " " << c.direction;
        EXPECT_NEAR(x.direction, c.xDirection, 1e-12);
        EXPECT_NEAR(x.speed, c.xSpeed, 1e-12);
        EXPECT_GE(x.speed, 0.0);
    }
}

TEST(Crossline, LineSharesOfMissingData) {
    Survey survey;
    Domain::CurrentData data({}, nullptr, *survey.state);
    Domain::SPS::TFileData& file = survey.File(0, "a.s01");
    Domain::SPS::TLineData& line = Survey::Line(file, "L7", 7, 354, 8, 0);
    line.currentStatus = 2;
    for (std::size_t i = 0; i < 7; ++i) {
        line.points[i].EditCurrent() = At(0, 0, 0, 1.0);
        line.points[i].EditCurrent().a_dir = Pi / 2;
        // The second comparison value is the crossline difference that ends up in doff. The large
        // negative number at index 3 marks a missing value, and index 5 loses its second value
        // below; 2 of 7 is 28.57 percent, reported as 28.
        line.points[i].EditCompareValues() = {0, i == 3 ? -999999999.9 : 2.5, 0};
    }
    line.points[5].EditCompareValues() = {1.0};  // one value only: no crossline difference
    std::vector<std::string> log;
    EXPECT_TRUE(data.ComputeLineCrosslineCurrent(line, log));
    EXPECT_EQ(log, std::vector<std::string>{"Line L7 has 2 points (28%) with no crossline comparison QC data"});
    EXPECT_EQ(line.points[0].current()->doff, 2.5);
    EXPECT_EQ(line.points[5].current()->doff, 0.0);
    EXPECT_NEAR(line.points[0].current()->x_spd, 1.0, 1e-12);

    line.points.resize(1);
    log.clear();
    EXPECT_FALSE(data.ComputeLineCrosslineCurrent(line, log));
    EXPECT_EQ(log, std::vector<std::string>{"Line L7: Only one shot record"});
}

TEST(Report, RunsNeedTheSameSignAndTheMinimumLength) {
    auto shot = [](double x, double doff, bool port = false, bool has = true) {
        return Domain::ReportShot{has, x, port, doff};
    };
    using Runs = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        std::vector<Domain::ReportShot> shots;
        Runs runs;
    };
    // Runs are given by first and last index, both included. In the threshold case the first shot,
    // at exactly 1.0, does not count, which leaves two at most of the three needed. A run that
    // reaches the line end has no later shot to close it and must still be reported.
    const Case cases[] = {
        {"one run of three", {shot(1.2, 2.0), shot(1.3, 2.5), shot(1.1, 1.6)}, {{0, 2}}},
        {"sign change breaks it", {shot(1.2, 2.0), shot(1.3, -2.0), shot(1.1, 1.6)}, {}},
        {"to port with negative offset", {shot(1.2, -2.0, true), shot(1.3, -2.5, true), shot(1.1, -1.6, true)}, {{0, 2}}},
        {"threshold itself does not flag", {shot(1.0, 2.0), shot(1.04, 2.0), shot(1.06, 2.0)}, {}},
        {"run at the line end", {shot(0.2, 2.0), shot(1.2, 2.0), shot(1.2, 2.0), shot(1.2, 2.0)}, {{1, 3}}},
        {"two short runs", {shot(1.2, 2.0), shot(1.2, 2.0), shot(0, 0), shot(1.2, 2.0), shot(1.2, 2.0)}, {}},
        {"no current ends a run", {shot(1.2, 2.0), shot(1.2, 2.0, false, false), shot(1.2, 2.0), shot(1.2, 2.0),
                                   shot(1.2, 2.0)}, {{2, 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Domain::FindReportRuns(c.shots, 1.0, 1.0, 3), c.runs) << c.what;
}

TEST(Report, AnIncompleteLineIsListedAndTheOthersWritten) {
    Survey survey;
    Domain::SPS::TFileData& file = survey.File(0, "a.s01");
    Domain::SPS::TLineData& good = Survey::Line(file, "L1", 3, 354, 8, 0);
    Domain::SPS::TLineData& part = Survey::Line(file, "L2", 3, 354, 8, 0);
    for (auto* line : {&good, &part})
        for (auto& p : line->points) {
            p.EditCurrent() = At(0, 0, 0, 2.0);
            p.EditCurrent().a_dir = 3 * Pi / 2;
            p.EditCurrent().vsl_cmg = Pi;  // current to starboard of a southward course
        }
    part.points[1].EditCurrent().has_data = false;
    good.currentStatus = 2;
    part.currentStatus = 1;
    // With OutputAll the report lists the shots of a complete line even though their offset of 0.0
    // would put none of them in a run.
    survey.state->ProjParms.Current.OutputAll = true;
    Domain::CurrentData data({}, nullptr, *survey.state);
    std::vector<std::string> log;
    ASSERT_TRUE(data.SaveLineData(log));
    const std::string path = survey.dir.File("Current_v_doff_analysis.csv");
    ASSERT_TRUE(data.WriteReport(path, log));
    EXPECT_NE(std::find(log.begin(), log.end(), "Line L2: Incomplete, not in the report"), log.end());
    EXPECT_EQ(TestSupport::ReadFileBytes(path),
              "Line Name,Line Num,SP,E,N,Water Depth,Cur_Spd (kt),Cur_Dir,Cur_XSpd (kt),Comp_dX\r\n"
              "L1,1000.00,101.00,1000.0,5000.0,0.0,2.0,270.0,2.0,0.0\r\n"
              "L1,1000.00,102.00,1025.0,5000.0,0.0,2.0,270.0,2.0,0.0\r\n"
              "L1,1000.00,103.00,1050.0,5000.0,0.0,2.0,270.0,2.0,0.0\r\n");

    // A line name with a comma or quote stays one field.
    good.name = "x,y=\"z";
    ASSERT_TRUE(data.SaveLineData(log));
    ASSERT_TRUE(data.WriteReport(path, log));
    // An independent CSV reader has to get the name back unchanged; if it gives no result, the
    // check is passed over. The header and three shots make four rows.
    if (const auto rows = TestSupport::ReadCsvWithPython(path)) {
        ASSERT_EQ(rows->size(), 4u);
        EXPECT_EQ((*rows)[1].size(), 10u);
        EXPECT_EQ((*rows)[1][0], good.name);
    }

    // A report that cannot be written says so and leaves nothing behind.
    TestSupport::WriteFileBytes(survey.dir.Path() / "plain", "x");
    log.clear();
    // The folder part of this path is a plain file, so the report cannot be created there.
    EXPECT_FALSE(data.WriteReport(survey.dir.File("plain/report.csv"), log));
    EXPECT_NE(log.back().find("plain/report.csv"), std::string::npos);
}

TEST(PlotAngles, UnwrapKeepsTurning) {
    // An angle is moved by whole turns until it lies nearest the one before: 10 after 350 becomes
    // 370, and 310 after 10 becomes -50.
    std::vector<double> in = {350, 10, 20, 300, 250, 190, 130, 70, 10, 310, 250, 190, 130, 70, 10, 310};
    std::vector<double> out = {in[0]};
    for (std::size_t i = 1; i < in.size(); ++i) out.push_back(Domain::UnwrapDegreesToPrevious(in[i], out.back()));
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 3), (std::vector<double>{350, 370, 380}));
    // Two turns anticlockwise: past -360 and on, no fold back.
    EXPECT_EQ(out.back(), 310 - 720);
    std::vector<double> clockwise = {0};
    for (int k = 1; k <= 30; ++k) clockwise.push_back(Domain::UnwrapDegreesToPrevious(k * 60.0, clockwise.back()));
    EXPECT_EQ(clockwise.back(), 1800);
}
