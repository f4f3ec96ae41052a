/*
 * Checks the two readers of current measurements, one for delimited profiler exports and one for
 * CSV, and the run that reads the files chosen in the project. A test writes its input into the
 * folder of a Survey, makes an Entry for it and hands that to CurrentData, which fills in records,
 * cells and status and returns messages. A bad setting or header fails the file, whereas a bad
 * record costs a message and reading goes on. Speeds given in metres per second come out in knots,
 * and directions in radians.
 */
#include "CurrentTestSupport.h"

#include "app/DateUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;
using namespace CurrentTest;
using Domain::current_file_struct;

namespace {

// Knots in one metre per second, which is 3600 / 1852.
constexpr double Knots = 1.94384449244;

// Reads at most the given number of lines as numbers separated by white space. A row ends at the
// first text that is no number, and a blank line gives an empty row, so rows and lines stay in
// step.
std::vector<std::vector<double>> ReadTable(const fs::path& file, std::size_t rows) {
    std::ifstream in(file);
    std::vector<std::vector<double>> table;
    std::string line;
    while (table.size() < rows && std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) row.push_back(v);
        table.push_back(row);
    }
    return table;
}

// "<label>   <number> <unit>" of the instrument's header file.
double HeaderValue(const fs::path& file, const std::string& label) {
    // The first line that starts with the label counts; stod skips the spaces after it and stops
    // at the unit. Without such a line the result is -1, and a label with no number after it makes
    // stod throw.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(label, 0) == 0) return std::stod(line.substr(label.size()));
    return -1;
}

// Sets just the path and the name, as for a file chosen but not yet read; the rest is left for the
// reader to fill in.
current_file_struct Entry(const std::string& path) {
    current_file_struct f;
    f.path = path;
    f.name = fs::path(path).filename().string();
    return f;
}

}  // namespace

// The public profiler deployment (sensor file, east and north velocity and amplitude per cell) is
// turned into the profiler export the reader takes; what the reader gives back is compared with the
// instrument's files as read here.
TEST(ProfilerReader, ReadsTheExportOfAPublicDeploymentCellByCell) {
    const fs::path folder = TestSupport::SharedDir() / "data/public/nortek/aquadopp_profiler_1121AQ04";
    // Where the shared data is not installed the test is skipped, so a run without failures does
    // not show that this comparison was made.
    if (!fs::exists(folder / "1121AQ04.sen")) GTEST_SKIP() << "public profiler files not present";
    const std::size_t rows = 300;
    const auto sen = ReadTable(folder / "1121AQ04.sen", rows);
    const auto east = ReadTable(folder / "1121AQ04.v1", rows);
    const auto north = ReadTable(folder / "1121AQ04.v2", rows);
    const auto amp = ReadTable(folder / "1121AQ04.a1", rows);
    const int cells = static_cast<int>(HeaderValue(folder / "1121AQ04.hdr", "Number of cells"));
    const double cellSize = HeaderValue(folder / "1121AQ04.hdr", "Cell size") / 100.0;  // cm
    ASSERT_EQ(cells, 44);
    ASSERT_EQ(sen.size(), rows);

    // Five fields per cell (speed, direction, relative speed, relative direction, amplitude).
    std::ostringstream out;
    // The settings lines come before the column header. Without the units line the speeds would be
    // kept as read, and the knots expected below would not match.
    out << "Export of 1121AQ04\r\nprofiler: cells=" << cells << " cellsize=" << cellSize << "\r\n"
        << "velocityUnits: M/S\r\nrecording delimiter: ;\r\n"
        << "Date;Time;Speed;Course;Easting;Northing";
    // Cells are numbered from 001 in the column names but from 0 in cell_idx.
    for (int k = 1; k <= cells; ++k) {
        char n[12];
        std::snprintf(n, sizeof n, "%03d", k);
        out << ";CSpd" << n << ";CDir" << n << ";RSpd" << n << ";RDir" << n << ";Amp" << n;
    }
    out << "\r\n";
    for (std::size_t r = 0; r < rows; ++r) {
        const auto& s = sen[r];  // month day year hour minute second ... heading at 10
        // Month comes before day in the export. The easting grows by one with each record, so a
        // record dropped or taken twice shows up in the check of E.
        out << static_cast<int>(s[0]) << "/" << static_cast<int>(s[1]) << "/" << static_cast<int>(s[2]) << ";"
            << static_cast<int>(s[3]) << ":" << static_cast<int>(s[4]) << ":" << static_cast<int>(s[5]) << ";0.0;"
            << s[10] << ";" << 500000 + r << ";6000000";
        for (int k = 0; k < cells; ++k) {
            const double e = east[r][static_cast<std::size_t>(k)], n = north[r][static_cast<std::size_t>(k)];
            // Arguments in this order give the angle clockwise from north: east 1 and north 0 give
            // 90 degrees. The stream writes six significant digits, which is why the comparisons
            // below allow 1e-5 for speeds and 1e-4 for directions.
            const double dir = std::atan2(e, n) * 180 / std::numbers::pi;
            out << ";" << std::hypot(e, n) << ";" << dir << ";" << std::hypot(e, n) << ";" << dir << ";"
                << amp[r][static_cast<std::size_t>(k)];
        }
        out << "\r\n";
    }
    Survey survey;
    current_file_struct file = Entry(survey.Write("1121AQ04.txt", out.str()));
    Domain::CurrentData data({}, nullptr, *survey.state);
    std::vector<std::string> messages;
    ASSERT_TRUE(data.ReadProfilerFile(file, messages));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.num_cells, 44);
    EXPECT_EQ(survey.state->ProjParms.Current.NumCells, 44);
    EXPECT_DOUBLE_EQ(file.cell_size, 0.1);
    ASSERT_EQ(file.cells.size(), 44u);
    // The depth is that of the middle of the cell: (3 + 0.5) * 0.1 = 0.35.
    EXPECT_DOUBLE_EQ(file.cells[3].depth, 0.35);
    EXPECT_EQ(file.size, static_cast<std::int64_t>(fs::file_size(file.path)));
    ASSERT_EQ(file.records.size(), rows);
    for (std::size_t r : {std::size_t{0}, std::size_t{1}, std::size_t{150}, rows - 1}) {
        SCOPED_TRACE("record " + std::to_string(r));
        const auto& rec = file.records[r];
        int y, mo, d, h, mi, s, ms;
        Utils::DecodeDateTime(rec.date_time, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(mo, static_cast<int>(sen[r][0]));
        EXPECT_EQ(d, static_cast<int>(sen[r][1]));
        EXPECT_EQ(y, static_cast<int>(sen[r][2]));
        EXPECT_EQ(h * 60 + mi, static_cast<int>(sen[r][3] * 60 + sen[r][4]));
        EXPECT_NEAR(rec.vsl_cmg, sen[r][10] * std::numbers::pi / 180, 1e-9);
        EXPECT_EQ(rec.E, 500000.0 + static_cast<double>(r));
        // The stride of five comes from the header: every cell, none shifted into its neighbour.
        ASSERT_EQ(rec.data.size(), 44u);
        for (int k : {0, 1, 43}) {
            const double e = east[r][static_cast<std::size_t>(k)], n = north[r][static_cast<std::size_t>(k)];
            EXPECT_EQ(rec.data[static_cast<std::size_t>(k)].cell_idx, k);
            EXPECT_NEAR(rec.data[static_cast<std::size_t>(k)].a_spd, std::hypot(e, n) * Knots, 1e-5);
            // Still water has no direction, so none is compared.
            if (std::hypot(e, n) > 0) {
                EXPECT_NEAR(rec.data[static_cast<std::size_t>(k)].a_dir, std::atan2(e, n), 1e-4);
            }
        }
    }
}

TEST(ProfilerReader, BadSettingsAndShortRecordsNameTheFileAndLine) {
    // There are four fields per cell here, without amplitude, and no line names the delimiter, so
    // the reader has to find the layout from the column names.
    const std::string header = "Date;Time;Speed;Course;Easting;Northing;CSpd001;CDir001;RSpd001;RDir001\n";
    const std::string good = "01/02/2020;23:59:59.9;5;90;100;200;1;180;2;90\n";
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        std::string message;
    };
    const Case cases[] = {
        {"cells without number", "profiler cells= cellsize=1\n" + header + good, false,
         "bad.txt line 1: \"cells=\" is not followed by a number"},
        {"cellsize without number", "profiler cellsize=x\n" + header + good, false,
         "bad.txt line 1: \"cellsize=\" is not followed by a number"},
        {"short record", header + "01/02/2020;10:00:00;5;90;100;200;1;180\n" + good, true,
         "Record 2: Error reading record (" },
        {"month first, month 13", header + "13/01/2020;10:00:00;5;90;100;200;1;180;2;90\n" + good, true,
         "Record 2: invalid date/time"},
        {"not a number", header + "01/02/2020;10:00:00;5;x;100;200;1;180;2;90\n" + good, true,
         "Record 2: Error reading record ("},
        {"huge seconds", header + "01/02/2020;10:00:1e300;5;90;100;200;1;180;2;90\n" + good, true,
         "Record 2: invalid date/time"},
        {"negative seconds", header + "01/02/2020;10:00:-3e9;5;90;100;200;1;180;2;90\n" + good, true,
         "Record 2: invalid date/time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Survey survey;
        current_file_struct file = Entry(survey.Write("bad.txt", c.text));
        Domain::CurrentData data({}, nullptr, *survey.state);
        std::vector<std::string> messages;
        EXPECT_EQ(data.ReadProfilerFile(file, messages), c.ok);
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.front().find(c.message), std::string::npos) << messages.front();
        if (!c.ok) {
            EXPECT_NE(messages.front().find(file.path), std::string::npos);
            EXPECT_EQ(file.status, 2);
            continue;
        }
        // The good record after the bad one is read: 2 January 2020 23:59:59, one cell.
        ASSERT_EQ(file.records.size(), 1u);
        // The seconds were 59.9: the fraction must not round up and carry the record into 3
        // January.
        int y, mo, d, h, mi, s, ms;
        Utils::DecodeDateTime(file.records[0].date_time, y, mo, d, h, mi, s, ms);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2020, 1, 2, 23, 59, 59}));
        EXPECT_EQ(file.records[0].data.size(), 1u);
        EXPECT_DOUBLE_EQ(file.records[0].vsl_spd, 5.0);  // no velocityUnits line: as read
    }
}

TEST(CsvReader, ByteOrderMarkCaseAndQuotesAreRead) {
    Survey survey;
    const std::string text =
        "\xEF\xBB\xBF" "date_time,Extra,lat,LON,gpseast,GPSNorth,LayerVel_avg,LayerDir_avg\r\n"
        "2019-03-14T10:22:05.5,\"a, \"\"quoted\"\"\r\nnote, two lines\",\"59.5\",2.25,0,1,1.0,90\r\n"
        "2019-03-14T10:22:59.5,x,59.5,2.25,0,1,1.0,90\r\n"
        "2019-03-14T10:23:00,x,,2.25,0,1,1.0,90\r\n"
        "2019-03-14T10:23:01,x,59.5,abc,1,0,1.0,90\r\n"
        "2019-03-14T10:23:02,x,59.5,2.25,1,0,2.0,270\r\n"
        "2019-03-14T10:23:1e300,x,59.5,2.25,1,0,2.0,270\r\n"
        "2019-03-14T10:23:-1e10,x,59.5,2.25,1,0,2.0,270";
    current_file_struct file = Entry(survey.Write("c.csv", text));
    Domain::CurrentData data({}, nullptr, *survey.state);
    std::vector<std::string> messages;
    ASSERT_TRUE(data.ReadCsvFile(file, messages));
    // Records are named by the text line they begin on.
    EXPECT_EQ(messages, (std::vector<std::string>{"Record 4: invalid date/time", "Record 4: Error reading record",
                                                  "Record 5: Error reading record", "Record 6: Error reading record",
                                                  "Record 8: invalid date/time", "Record 8: Error reading record",
                                                  "Record 9: invalid date/time", "Record 9: Error reading record"}));
    ASSERT_EQ(file.records.size(), 2u);
    const auto& first = file.records[0];
    int y, mo, d, h, mi, s, ms;
    Utils::DecodeDateTime(first.date_time, y, mo, d, h, mi, s, ms);
    // Here 05.5 is rounded up to 6, whereas the profiler reader keeps 59.9 in second 59.
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({2019, 3, 14, 10, 22, 6}));
    // Degrees, as every position column of the store holds them.
    EXPECT_DOUBLE_EQ(first.lat, 59.5);
    EXPECT_DOUBLE_EQ(first.lon, 2.25);
    // GPSEast and GPSNorth are the parts of the vessel's velocity, not a position: 0 and 1 give
    // one metre per second due north. In the second record 1 and 0 give due east, Pi / 2.
    EXPECT_DOUBLE_EQ(first.vsl_spd, Knots);
    EXPECT_DOUBLE_EQ(first.vsl_cmg, 0.0);
    EXPECT_EQ(first.E, 0.0);  // no projection
    ASSERT_EQ(first.data.size(), 1u);
    EXPECT_DOUBLE_EQ(first.data[0].a_spd, Knots);
    EXPECT_NEAR(first.data[0].a_dir, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(file.records[1].vsl_cmg, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(file.num_cells, 1);
    ASSERT_EQ(file.cells.size(), 1u);
    EXPECT_DOUBLE_EQ(file.cells[0].depth, 0.5);
}

TEST(CsvReader, AHeaderWithoutTheColumnsIsRefused) {
    Survey survey;
    // The blank before Date_Time and the capitals of LAT do no harm. Five of the seven columns are
    // absent, which gives at least five messages, beginning with GPSEast.
    current_file_struct file = Entry(survey.Write("c.csv", " Date_Time,LAT\r\n2019-03-14T10:22:05,1\r\n"));
    Domain::CurrentData data({}, nullptr, *survey.state);
    std::vector<std::string> messages;
    EXPECT_FALSE(data.ReadCsvFile(file, messages));
    ASSERT_GE(messages.size(), 5u);
    EXPECT_EQ(messages[0], "Field not in header: GPSEast");
}

// A run that finds no current data names each file in full and why it gave none.
TEST(CurrentData, ARunWithoutDataNamesEachFileAndWhy) {
    const std::string header = "Date_Time,GPSEast,GPSNorth,LAT,LON,LayerVel_avg,LayerDir_avg\n";
    struct Case {
        const char* what;
        int format;
        const char* text;  // nullptr: no such file
        int cell;
        std::string expected;  // after "<full path>"
    };
    // Format 1 is the CSV form and 0 the profiler export. Cell counts from zero but the message
    // counts from one, so Cell 2 is named as cell 3. A data row in first place is taken for a
    // header, and all seven columns are then reported as lacking.
    const Case cases[] = {
        {"missing", 1, nullptr, 0, ": No such file or directory"},
        {"empty", 1, "", 0, ": the file is empty"},
        {"no header", 1, "2019-03-14T10:22:05,0,1,0,0,8,0\n", 0,
         ": the first line is not a header of the current columns (it lacks Date_Time, GPSEast, GPSNorth, LAT, LON, "
         "LayerVel_avg, LayerDir_avg)"},
        {"no good record", 1, "Date_Time,GPSEast,GPSNorth,LAT,LON,LayerVel_avg,LayerDir_avg\nyesterday,0,1,0,0,8,0\n", 0,
         ": no line of it reads as a current record"},
        {"cell beyond", 1, "Date_Time,GPSEast,GPSNorth,LAT,LON,LayerVel_avg,LayerDir_avg\n2019-03-14T10:22:05,0,1,0,0,8,0\n",
         2, ": its records hold 1 cell(s), and cell 3 is chosen"},
        {"profiler setting", 0, "profiler cells=many\n", 0, " line 1: \"cells=\" is not followed by a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Survey survey;
        // A null text leaves the file unwritten, so that the path names nothing on disk.
        const std::string path = c.text ? survey.Write("in.csv", c.text) : survey.dir.File("in.csv");
        current_parms_struct& parms = survey.state->ProjParms.Current;
        parms.FileFormat = c.format;
        parms.Cell = c.cell;
        parms.Files = {Entry(path)};
        Domain::CurrentData data({}, nullptr, *survey.state);
        std::vector<std::string> messages;
        EXPECT_FALSE(data.Process(messages));
        EXPECT_EQ(data.Failure(), path + c.expected);
    }
    // Two files: each failing one is named on its own line.
    Survey survey;
    current_parms_struct& parms = survey.state->ProjParms.Current;
    parms.FileFormat = 1;
    parms.Files = {Entry(survey.Write("a.csv", "")), Entry(survey.dir.File("b.csv"))};
    Domain::CurrentData data({}, nullptr, *survey.state);
    std::vector<std::string> messages;
    EXPECT_FALSE(data.Process(messages));
    // The lines follow the order of Files, with a line break between them and none at the end.
    EXPECT_EQ(data.Failure(), survey.dir.File("a.csv") + ": the file is empty\n" + survey.dir.File("b.csv") +
                                  ": No such file or directory");
}

TEST(ProfilerReader, UnitsAndPositionForms) {
    struct Case {
        const char* what;
        std::string header;
        double speed, lat, east;
    };
    // The rows hold both geographic and grid positions, and the settings line decides which is
    // used: the grid unless geogFormat is given, leaving lat at 0, otherwise latitude and
    // longitude.
    const Case cases[] = {
        {"grid, speeds as read", "velocityUnits KNOTS\n", 2.0, 0.0, 100.0},
        {"metres per second", "velocityUnits M/S\n", 2.0 * Knots, 0.0, 100.0},
        // Degrees in the latitude column, as every form keeps it; no projection, so no grid position.
        {"geographic", "geogFormat DEG\n", 2.0, 59.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Survey survey;
        const std::string text = c.header +
                                 "Date;Time;Speed;Course;Latitude;Longitude;Easting;Northing;CSpd001;CDir001;RSpd001;"
                                 "RDir001;CSpd002;CDir002;RSpd002;RDir002\n"
                                 "01/02/2020;10:00:00;2;90;59.5;2.25;100;200;1;180;2;90;3;45;4;0\n";
        current_file_struct file = Entry(survey.Write("p.txt", text));
        Domain::CurrentData data({}, nullptr, *survey.state);
        std::vector<std::string> messages;
        ASSERT_TRUE(data.ReadProfilerFile(file, messages));
        ASSERT_EQ(file.records.size(), 1u);
        const auto& r = file.records[0];
        EXPECT_DOUBLE_EQ(r.vsl_spd, c.speed);
        EXPECT_DOUBLE_EQ(r.lat, c.lat);
        EXPECT_DOUBLE_EQ(r.E, c.east);
        ASSERT_EQ(r.data.size(), 2u);
        // The second cell measured 3 against the vessel's 2, so its speed must be one and a half
        // times c.speed; this shows that cell speeds are converted by the same factor as the
        // vessel's.
        EXPECT_DOUBLE_EQ(r.data[1].a_spd, 3.0 * c.speed / 2.0);
        EXPECT_NEAR(r.data[1].a_dir, std::numbers::pi / 4, 1e-12);
    }
}
