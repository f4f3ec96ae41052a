// Line and point matching of the comparison on two small data sets: a line shifted across and one
// shifted along, lines without points, time matching, filters and the messages of a pair.
#include "qc/CompareProcess.h"

#include "domain/SPSLineData.h"
#include "support/PointTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

// Stands in for the user interface and keeps what it is told, so a test can check the messages,
// their kind and their order. The prefix "I:" or "E:" tells information from error.
struct FakeHost : QC::ICompareHost {
    std::vector<std::string> shown;
    int setupShown = 0;
    int busy = 0;
    void ShowInformation(const std::string& m) override { shown.push_back("I:" + m); }
    void ShowError(const std::string& m) override { shown.push_back("E:" + m); }
    void ShowCompareSeriesSetup() override { ++setupShown; }
    // Counts up on true and down on false, so 0 at the end means that each switch to busy was
    // followed by one back.
    void SetBusy(bool b) override { busy += b ? 1 : -1; }
};

// A north-running receiver line: point p at (e, n0 + 10 * (p - first)).
TLineData CompareLine(const std::string& file, double number, int count, double first, double e, double n0) {
    TLineData line;
    line.filePath = file;
    line.lineNumber = number;
    line.name = std::to_string(static_cast<int>(number)) + "  ";
    line.recordType = 'R';
    for (int i = 0; i < count; ++i) {
        point_struct p;
        p.recordType = 'R';
        p.pointNumber = first + i;
        p.pointIndex = 1;
        p.easting = e;
        p.northing = n0 + 10.0 * i;
        p.pointCode = "G1";
        // Six attributes give the tests room to write index 4, the water depth, without growing
        // the vector.
        p.attributes.resize(6);
        line.points.push_back(p);
    }
    // Comes after the loop because it works on the points the line holds by then.
    line.SetPointFlags(true);
    return line;
}

// Builds the ten series switches with the listed indexes on. An empty list gives ten switches that
// are off, the case of no series configured. An index above 9 would write past the vector.
std::vector<bool> Flags(std::initializer_list<int> on) {
    std::vector<bool> flags(10, false);
    for (int i : on) flags[static_cast<std::size_t>(i)] = true;
    return flags;
}

TEST(CompareProcess, ShiftedLineGivesCrosslineAndBearing) {
    struct ShiftCase {
        const char* label;
        double east;
        double offset;
        double radial, crossline, inline_, bearing;
    };
    // Project minus comparison gives the signs: 3 m east is crossline 3 on this north-running line
    // with bearing 90, and 3 m west is -3 with bearing 270. The radial distance has no sign. An
    // offset of 0.2 lengthens radial and crossline to 3.2, while 0.1 leaves both at 3.
    const std::vector<ShiftCase> cases = {
        {"3 m east", 3, 0, 3, 3, 0, 90},
        {"3 m west", -3, 0, 3, -3, 0, 270},
        {"offset of 0.1 not applied", 3, 0.1, 3, 3, 0, 90},
        {"offset of 0.2 added", 3, 0.2, 3.2, 3.2, 0, 90},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE(c.label);
        TLineData compare = CompareLine("B.r", 10, 3, 101, 0, 0);
        // Both lines number their points 101 to 103 and differ only in easting, so matching by
        // number pairs points of equal northing and the inline part stays 0.
        TLineData project = CompareLine("A.r", 10, 3, 101, c.east, 0);
        project.points[1].attributes[4] = 10;  // water depth
        compare.points[1].attributes[4] = 12;
        QC::CompareResults results;
        // The values are stored in the order of the selected series, not by switch index: switch 8
        // is the fifth one on, so its values are found at v[4].
        results.seriesFlags = Flags({0, 1, 2, 3, 8});
        QC::CompareProcess process("", "", results, c.offset, false);
        ASSERT_TRUE(process.RunPair(project, compare));
        // One entry for the one pair, holding three matches. It is an ASSERT because the lines
        // below read element 0 of the other result vectors.
        ASSERT_EQ(results.matchCounts, std::vector<std::int32_t>{3});
        EXPECT_EQ(results.pairLineNumbers, std::vector<double>{10});
        EXPECT_EQ(results.matchPointNumbers[0], (std::vector<double>{101, 102, 103}));
        EXPECT_EQ(results.matchStatuses[0], (std::vector<std::int32_t>{3, 3, 3}));
        const auto& v = results.matchSeriesValues[0];
        ASSERT_EQ(v.size(), 5u);
        EXPECT_NEAR(v[0][0], c.radial, 1e-9);
        EXPECT_NEAR(v[1][0], c.crossline, 1e-9);
        EXPECT_NEAR(v[2][0], c.inline_, 1e-9);
        EXPECT_NEAR(v[3][0], c.bearing, 1e-9);
        // Only the middle point has depths: comparison 12 minus project 10 gives 2. The other two
        // points have equal attributes and give 0.
        EXPECT_EQ(v[4], (std::vector<double>{0, 2, 0}));
        // Receiver points without time: one warning for the pair.
        EXPECT_EQ(results.compareMessages,
                  std::vector<std::string>{"Line 10   has points without valid date/time - compare using point number"});
    }
}

TEST(CompareProcess, NearestAndPointNumberMatching) {
    // Shifted 4 m along the line and numbered differently: no number matches, but every point has
    // a nearest partner.
    const TLineData compare = CompareLine("B.r", 20, 3, 101, 0, 0);
    // The project points lie at northings 4, 14 and 24, the comparison points at 0, 10 and 20. The
    // numbers 201 to 203 do not occur in the comparison line.
    const TLineData project = CompareLine("A.r", 20, 3, 201, 0, 4);
    {
        QC::CompareResults results;
        results.seriesFlags = Flags({2});
        QC::CompareProcess process("", "", results, 0, false);
        ASSERT_TRUE(process.RunPair(project, compare));
        // RunPair returns true and keeps an entry for the pair even when no point matched; the
        // failure shows only in the count of 0 and in the messages.
        EXPECT_EQ(results.matchCounts[0], 0);
        EXPECT_EQ(results.compareMessages,
                  (std::vector<std::string>{
                      "Line 20   has points without valid date/time - compare using point number",
                      "Line 20 (all codes) has missing points in comparison dataset",
                      "Error processing line 20 (all codes): line has no valid points to compare"}));
    }
    {
        QC::CompareResults results;
        results.seriesFlags = Flags({2});
        // The last argument switches to matching by nearest point. Project point 201 at northing 4
        // is 4 m from the comparison point at 0 and 6 m from the one at 10, so it takes the first.
        QC::CompareProcess process("", "", results, 0, true);
        ASSERT_TRUE(process.RunPair(project, compare));
        ASSERT_EQ(results.matchCounts[0], 3);
        EXPECT_EQ(results.matchSeriesValues[0][0].size(), 3u);
        // Inline is positive when the project point lies further along the line: 4 - 0, 14 - 10
        // and 24 - 20 all give 4.
        for (double inline_ : results.matchSeriesValues[0][0]) EXPECT_NEAR(inline_, 4, 1e-9);
        // Nearest matching uses neither time nor number, so the points without a time cause no
        // warning here.
        EXPECT_TRUE(results.compareMessages.empty());
    }
}

TEST(CompareProcess, LinesWithoutPointsFindNoMatch) {
    struct EmptyCase {
        const char* label;
        int projectPoints, comparePoints;
        bool nearest;
        std::vector<std::string> messages;
    };
    // An empty project line is reported as not containing the code, before the comparison line
    // matters. With project points but an empty comparison line, the message is about missing
    // points instead. Both ways end with the error that nothing was left to compare, and nearest
    // matching changes none of it.
    const std::vector<EmptyCase> cases = {
        {"both empty", 0, 0, false,
         {"Error processing line 30: line does not contain code ",
          "Error processing line 30 (all codes): line has no valid points to compare"}},
        {"comparison empty, nearest", 2, 0, true,
         {"Line 30 (all codes) has missing points in comparison dataset",
          "Error processing line 30 (all codes): line has no valid points to compare"}},
        {"comparison empty, by number", 2, 0, false,
         {"Line 30 (all codes) has missing points in comparison dataset",
          "Error processing line 30 (all codes): line has no valid points to compare"}},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.label);
        const TLineData project = CompareLine("A.r", 30, c.projectPoints, 1, 0, 0);
        const TLineData compare = CompareLine("B.r", 30, c.comparePoints, 1, 0, 0);
        QC::CompareResults results;
        results.seriesFlags = Flags({0});
        QC::CompareProcess process("", "", results, 0, c.nearest);
        ASSERT_TRUE(process.RunPair(project, compare));
        EXPECT_EQ(results.matchCounts[0], 0);
        // The pair still gets one value list for the one selected series, so a reader can index by
        // series without checking for matches first.
        EXPECT_EQ(results.matchSeriesValues[0].size(), 1u);
        EXPECT_EQ(results.compareMessages, c.messages);
    }
}

TEST(CompareProcess, SourceLinesMatchByTime) {
    TLineData project = CompareLine("A.s", 40, 2, 1, 0, 0);
    TLineData compare = CompareLine("B.s", 40, 2, 1, 0, 0);
    // The loop goes over pointers so that the two lines themselves are changed; a list of the
    // lines by value would change copies.
    for (TLineData* line : {&project, &compare})
        for (point_struct& p : line->points) {
            // Only the points become 'S'. The lines keep the record type 'R' from CompareLine, and
            // matching by time is expected all the same.
            p.recordType = 'S';
            p.dayOfYear = 100;
            p.hasTime = true;
        }
    // Project point 1 and comparison point 2 share the time 500, so they should pair although
    // their numbers differ.
    TestSupport::SetTimeOfYear(project.points[0], 500.0);
    TestSupport::SetTimeOfYear(compare.points[1], 500.0);
    TestSupport::SetTimeOfYear(project.points[1], 900.0);  // equal number, different time
    TestSupport::SetTimeOfYear(compare.points[0], 700.0);
    QC::CompareResults results;
    results.seriesFlags = Flags({0});
    QC::CompareProcess process("", "", results, 0, false);
    ASSERT_TRUE(process.RunPair(project, compare));
    // Project point 2 at time 900 finds no partner. It does not fall back on the equal number,
    // because both points have a time; matching by number would have given 2 matches.
    EXPECT_EQ(results.matchCounts[0], 1);
    EXPECT_EQ(results.matchPointNumbers[0], std::vector<double>{1});
    // Project point 1 is at northing 0 and its partner, comparison point 2, at 10, so the radial
    // distance is 10. A match by number would give 0.
    EXPECT_NEAR(results.matchSeriesValues[0][0][0], 10, 1e-9);
}

TEST(CompareProcess, LinePairingAndSeriesSelection) {
    const TLineData a10 = CompareLine("A.r", 10, 1, 1, 0, 0), a11 = CompareLine("A.r", 11, 1, 1, 0, 0);
    const TLineData b10 = CompareLine("B.r", 10, 1, 1, 0, 0), b11 = CompareLine("B.r", 11, 1, 1, 0, 0);
    // Named "10  " like the lines numbered 10 but numbered 10.5: it must stay without a partner,
    // which shows that lines pair by number and not by name.
    const TLineData c105 = CompareLine("C.r", 10.5, 1, 1, 0, 0);
    const std::vector<const TLineData*> lines{&a10, &a11, &b10, &b11, &c105};
    FakeHost host;
    QC::CompareResults results;
    results.seriesFlags = Flags({0, 2, 9});
    QC::CompareProcess process("", "", results, 0, false, &host);
    // The same list is given for both sides, so each line also meets itself, and A with B comes up
    // again as B with A. Only one pair per number may remain.
    ASSERT_TRUE(process.Run(lines, lines));
    EXPECT_EQ(results.pairLineNumbers, (std::vector<double>{10, 11}));
    EXPECT_EQ(results.matchCounts, (std::vector<std::int32_t>{1, 1}));
    // Names follow the order of the switches: 0 is Radial, 2 is Inline and 9 is Surface Elev.
    EXPECT_EQ(results.selectedSeriesNames, (std::vector<std::string>{"Radial", "Inline", "Surface Elev"}));
    EXPECT_EQ(results.selectedSeriesCount, 3);
    EXPECT_EQ(host.busy, 0);
    // The points have no time, but that warning belongs to the messages of the results and is not
    // shown through the host.
    EXPECT_TRUE(host.shown.empty());
}

TEST(CompareProcess, NoSeriesOrNoPairIsRefused) {
    const TLineData a = CompareLine("A.r", 10, 1, 1, 0, 0), b = CompareLine("B.r", 11, 1, 1, 0, 0);
    {
        FakeHost host;
        QC::CompareResults results;
        results.seriesFlags = Flags({});
        QC::CompareProcess process("", "", results, 0, false, &host);
        // A line paired with itself would be refused anyway, but the series check comes first: one
        // information message appears and no error about matching lines.
        EXPECT_FALSE(process.RunPair(a, a));
        ASSERT_EQ(host.shown.size(), 1u);
        // rfind with position 0 can only find the text at the very start, so this checks the
        // beginning of the message and leaves the rest open.
        EXPECT_EQ(host.shown[0].rfind("I:There are no series configured to compare.", 0), 0u);
        EXPECT_EQ(host.setupShown, 1);
        EXPECT_TRUE(results.matchCounts.empty());
    }
    {
        FakeHost host;
        QC::CompareResults results;
        results.seriesFlags = Flags({0});
        QC::CompareProcess process("", "", results, 0, false, &host);
        // Different numbers, and a line never pairs with itself.
        EXPECT_FALSE(process.RunPair(a, b));
        EXPECT_FALSE(process.RunPair(a, a));
        // Each of the two refused calls shows its own error, and neither adds a pair to the
        // results.
        ASSERT_EQ(host.shown.size(), 2u);
        EXPECT_EQ(host.shown[0].rfind("E:No matching lines found. Possible causes:", 0), 0u);
        EXPECT_TRUE(results.matchCounts.empty());
    }
}

TEST(CompareProcess, CodeAndIndexFiltersTakeWholeValues) {
    struct FilterCase {
        const char* code;
        const char* filter;
        bool passes;
    };
    // The filter is split at commas and blanks and a code must equal one whole part: "1" fails
    // against "11" and "V" against "V1 V2". A filter of blanks lets any code pass, while an empty
    // code fails against a filter that names one.
    for (const FilterCase& c : std::vector<FilterCase>{{"1", "11", false},
                                                       {"11", "11", true},
                                                       {"V2", "V1,V2", true},
                                                       {"V", "V1 V2", false},
                                                       {"G1", "  ", true},
                                                       {"", "V1", false}}) {
        EXPECT_EQ(QC::PointHasCode(c.code, c.filter), c.passes) << c.code << " in " << c.filter;
    }
    EXPECT_TRUE(QC::PointHasIndex(2, "1, 2"));
    EXPECT_FALSE(QC::PointHasIndex(3, "1, 2"));
    // A part that is not a number matches nothing; in particular it must not be read as index 0.
    EXPECT_FALSE(QC::PointHasIndex(0, "x"));
    EXPECT_TRUE(QC::PointHasIndex(7, ""));

    // A filter that no point passes gives both errors for the pair.
    const TLineData project = CompareLine("A.r", 10, 2, 1, 0, 0), compare = CompareLine("B.r", 10, 2, 1, 0, 0);
    QC::CompareResults results;
    results.seriesFlags = Flags({0});
    // The points have code "G1", so the filter "G" passes none of them. Nearest matching keeps the
    // warning about times out of the expected messages.
    QC::CompareProcess process("G", "", results, 0, true);
    ASSERT_TRUE(process.RunPair(project, compare));
    EXPECT_EQ(results.compareMessages,
              (std::vector<std::string>{"Error processing line 10: line does not contain code G",
                                        "Error processing line 10 (G): line has no valid points to compare"}));
}

// Each project point takes the first marked comparison point, in the line's order, that it matches:
// by time where both have one and the pair goes by time, else by point number. Each comparison
// point's index tells which one it took.
TEST(CompareProcess, PointsTakeTheFirstMatchingPartner) {
    struct Point {
        double number;
        double time;  // < 0: no time
        bool marked;
    };
    // Builds a line from a table of points. CompareLine is called with count 0 for the line's own
    // fields only, and the record type 'R' or 'S' decides whether the pair goes by number or by
    // time.
    const auto makeLine = [](const std::string& file, const std::vector<Point>& points, bool byNumber) {
        TLineData line = CompareLine(file, 50, 0, 1, 0, 0);
        line.recordType = byNumber ? 'R' : 'S';
        for (std::size_t i = 0; i < points.size(); ++i) {
            point_struct p;
            p.recordType = line.recordType;
            p.pointNumber = points[i].number;
            // The index is the place in the table counted from 1, so the indexes in the results
            // name the partner directly.
            p.pointIndex = static_cast<std::int32_t>(i + 1);
            p.easting = 10.0 * static_cast<double>(i);
            p.pointCode = "G1";
            p.attributes.resize(6);
            if (points[i].time >= 0) TestSupport::SetTimeOfYear(p, points[i].time);
            line.points.push_back(p);
        }
        line.SetPointFlags(true);
        // Set after SetPointFlags so that the marks of the table are the ones that stand when the
        // pair is run.
        for (std::size_t i = 0; i < points.size(); ++i) line.points[i].compareMark = points[i].marked;
        return line;
    };
    const std::vector<Point> project = {{1, 100, true}, {2, 200, true}, {3, 300, true},
                                        {4, -1, true},  {5, 500, true}, {6, 600, true}};
    // Index 1 has the time of project point 3 but is not marked, so that point takes index 4.
    // Project point 2 reaches index 5, which has no time and an equal number, before index 6 with
    // a time close to its own. Project point 4 has no time and takes index 7 by number, whatever
    // time that one has.
    const std::vector<Point> compare = {{9, 300, false},      {7, 100.0000001, true}, {1, 100, true},
                                        {3, 300, true},       {2, -1, true},          {8, 200.000002, true},
                                        {4, 999, true},       {5, 500, true},         {10, 500.0000001, true}};
    struct ModeCase {
        const char* label;
        bool byNumber;
        std::vector<std::int32_t> partners;
    };
    // The modes differ only for project point 1: by time it takes index 2, whose 100.0000001
    // counts as equal to 100, and by number index 3. Project point 6 has no partner in either
    // mode.
    for (const ModeCase& c : std::vector<ModeCase>{{"by time", false, {2, 5, 4, 7, 8}},
                                                   {"by point number", true, {3, 5, 4, 7, 8}}}) {
        SCOPED_TRACE(c.label);
        const TLineData projectLine = makeLine("A.s", project, c.byNumber);
        TLineData compareLine = makeLine("B.s", compare, c.byNumber);
        compareLine.name = "B50";
        QC::CompareResults results;
        results.seriesFlags = Flags({0});
        QC::CompareProcess process("", "", results, 0, false);
        ASSERT_TRUE(process.RunPair(projectLine, compareLine));
        EXPECT_EQ(results.matchPointNumbers[0], (std::vector<double>{1, 2, 3, 4, 5}));
        EXPECT_EQ(results.matchCompareIndexes[0], c.partners);
        // The second point is the first to meet a comparison point without a time on its way.
        EXPECT_EQ(results.compareMessages,
                  (std::vector<std::string>{
                      "Line B50 has points without valid date/time - compare using point number",
                      "Line 50 (all codes) has missing points in comparison dataset"}));
    }
}

// Many short lines in three files, the second in the reverse order and the third holding only the
// even numbers: every line meets its number in the other files once, a pair of files one way only.
TEST(CompareProcess, ManyShortLinesPairOncePerNumberAndFiles) {
    constexpr int Count = 200;
    std::vector<TLineData> a, b, c;
    for (int n = 1; n <= Count; ++n) a.push_back(CompareLine("A.r", n, 2, 1, 0, 0));
    for (int n = Count; n >= 1; --n) b.push_back(CompareLine("B.r", n, 2, 1, 0, 0));
    for (int n = 2; n <= Count; n += 2) c.push_back(CompareLine("C.r", n, 2, 1, 0, 0));
    std::vector<const TLineData*> lines;
    // The pointers are taken only once the three vectors are full, as a later push_back could move
    // the lines and leave the pointers dangling.
    for (const auto* set : {&a, &b, &c})
        for (const TLineData& line : *set) lines.push_back(&line);
    QC::CompareResults results;
    results.seriesFlags = Flags({0});
    QC::CompareProcess process("", "", results, 0, false);
    ASSERT_TRUE(process.Run(lines, lines));
    std::vector<double> expected;
    // Pairs come in the order of the first list, and for each of its lines in the order of the
    // second: 1, 2, 2, 3, 4, 4 and so on for file A.
    for (int n = 1; n <= Count; ++n) {
        expected.push_back(n);               // A with B
        if (n % 2 == 0) expected.push_back(n);  // A with C
    }
    // File B's lines follow in their own reverse order, 200, 198 down to 2, and add only the pairs
    // with C, since A with B is already done. That makes 200 + 100 + 100 = 400 pairs.
    for (int n = Count; n >= 1; --n)
        if (n % 2 == 0) expected.push_back(n);  // B with C
    EXPECT_EQ(results.pairLineNumbers, expected);
    EXPECT_EQ(results.matchCounts, std::vector<std::int32_t>(expected.size(), 2));
}

}  // namespace
