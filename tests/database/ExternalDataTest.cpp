/*
 * Checks how text files, shapefiles and DXF drawings become external data records. A format string
 * is split into coded fields and validated, each text line is cut by those fields, and a reader
 * turns the pieces into records, with warnings for what it skips and errors for what stops it.
 * Each test fills an ExdatParms and builds a format or a reader from it, or hands it to a preview
 * function; to try another setting it changes the parameters and builds a new object. The input is
 * written by the test itself into a temporary directory.
 */
#include "database/ExternalData.h"
#include "app/DateUtils.h"
#include "app/Definitions.h"
#include "project/ModuleData.h"
#include "project/ProjectCoordConverter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <shapefil.h>

namespace {

using namespace Domain;

// Sets only the type and the format. A test that needs a delimiter, a path or a start record
// assigns it on the returned copy before it builds a format or reader from it.
ExdatParms Parms(std::int32_t type, const std::string& format) {
    ExdatParms p;
    p.Type = type;
    p.Format = format;
    return p;
}

// Reduces the error list to one text, so that a table of cases can compare it directly; an empty
// result means the format was accepted. The size check matters because only the first error is
// returned: a second one would otherwise go unnoticed.
std::string Problem(std::int32_t type, const std::string& format, bool pointNumbers = false) {
    ExdatParms p = Parms(type, format);
    p.UsePointNumbers = pointNumbers;
    const ExternalDataFormat f(p);
    const auto errors = f.GetErrors();
    EXPECT_LE(errors.size(), 1u);
    return errors.empty() ? std::string() : errors[0];
}

TEST(ExternalDataFormat, FieldsOfAFixedFormat) {
    // Each tuple is start, width and code. Starts count from 0 and the fields join without gaps:
    // "yyyy" takes columns 0 to 3, the blank column 4, "ddd" columns 5 to 7. A blank is a field
    // too, with code 0, so the 11 fields cover all 25 characters.
    const ExternalDataFormat plain(Parms(TimeOrSP, "yyyy ddd hh mm ssss xxxxx"));
    const std::vector<std::tuple<int, int, int>> expected = {{0, 4, 1},  {4, 1, 0},   {5, 3, 2},  {8, 1, 0},
                                                             {9, 2, 5},  {11, 1, 0},  {12, 2, 6}, {14, 1, 0},
                                                             {15, 4, 7}, {19, 1, 0},  {20, 5, 8}};
    // The loop indexes both lists by the expected size, so a different number of fields has to end
    // the test here.
    ASSERT_EQ(plain.Fields().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plain.Fields()[i].Start, std::get<0>(expected[i])) << i;
        EXPECT_EQ(plain.Fields()[i].Width, std::get<1>(expected[i])) << i;
        EXPECT_EQ(plain.Fields()[i].Code, std::get<2>(expected[i])) << i;
    }
    EXPECT_FALSE(plain.HasErrors());
    // The day letters depend on the rest of the format: with "MM" present they mean the day of the
    // month, while the Times test below reads the same "ddd" without a month as the day of the
    // year. The blanks take indexes 1 and 3, which puts the month at 2 and the day at 4.
    const ExternalDataFormat withMonth(Parms(TimeOrSP, "yyyy MM ddd hh mm ssss xxxxx"));
    EXPECT_EQ(withMonth.Fields()[2].Code, Month);
    EXPECT_EQ(withMonth.Fields()[4].Code, DayOfMonth);
    // A change of letter is enough to start a new field, with no separator needed, and case
    // counts: in a Points format the capitals D, M, S, H belong to latitude and the small letters
    // to longitude. In a TimeOrSP format the same small letters are parts of a time.
    const ExternalDataFormat points(Parms(Points, "xyDdMmSsHh"));
    std::vector<int> codes;
    for (const auto& f : points.Fields()) codes.push_back(f.Code);
    EXPECT_EQ(codes, (std::vector<int>{Easting, Northing, LatDegrees, LonDegrees, LatMinutes, LonMinutes, LatSeconds,
                                       LonSeconds, LatHemisphere, LonHemisphere}));
}

TEST(ExternalDataFormat, ValidationMessages) {
    // An empty format has no field at all, but three blanks do form one, so they pass the first
    // check and fail on the missing x. Time and shot exclude each other ("ypx" has both), and so
    // do the two kinds of coordinates ("xyDd"); half a pair, such as "x" or "D", is not enough
    // either. With point numbers in use, "px" no longer passes. For bathymetry, "t" demands a
    // time, which "dhms" satisfies without a year.
    const struct {
        std::int32_t type;
        const char* format;
        bool pointNumbers;
        const char* problem;
    } cases[] = {
        {TimeOrSP, "", false, "No recognised format fields found."},
        {TimeOrSP, "   ", false, "Format must contain data value <x>."},
        {TimeOrSP, "px", false, ""},
        {TimeOrSP, "ypx", false, "Format must contain either SP <p> or Time <yMdhms>."},
        {TimeOrSP, "p", false, "Format must contain data value <x>."},
        {TimeOrSP, "px", true, "Format must contain either SP <p> or Time <yMdhms>."},
        {Points, "xy", false, ""},
        {Points, "xyDd", false, "Format must contain either EN <xy> or lat/lon <DMSHdmsh> coordinates."},
        {Points, "x", false, "Format must contain either EN <xy> or lat/lon <DMSHdmsh> coordinates."},
        {Points, "Dd", false, ""},
        {Points, "D", false, "Format must contain either EN <xy> or lat/lon <DMSHdmsh> coordinates."},
        {Lines, "xy", false, "Format must contain line name <n>."},
        {Lines, "nxy", false, ""},
        {Lines, "nx", false, "Format must contain either EN <xy> or lat/lon <DMSHdmsh> coordinates."},
        {Bathymetry, "XYt", false, "Format must contain all three of <XYZ>."},
        {Bathymetry, "XYZt", false, "Format must contain Time <yMdhms> if tidal reduction<t> is given."},
        {Bathymetry, "XYZtdhms", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Problem(c.type, c.format, c.pointNumbers), c.problem) << c.type << " '" << c.format << "'";

    // The empty format that fails in the table above passes here, because the path ends in a
    // shapefile extension, recognised in mixed case. A shapefile is not read by format letters, so
    // there is nothing to validate.
    ExdatParms shp = Parms(TimeOrSP, "");
    shp.DataFilePath = "/data/lines.ShP";
    EXPECT_FALSE(ExternalDataFormat(shp).HasErrors());
}

TEST(ExternalDataFormat, Cutting) {
    // With the colon as a second delimiter the time falls into its parts, and the sample line
    // gives six pieces for the six letters. Without it "16:24:09.3" stays whole and the same line
    // gives four.
    ExdatParms p = Parms(TimeOrSP, "ydhmsx");
    p.Delimited = true;
    p.ColonAsDelimiter = true;
    const ExternalDataFormat colon(p);
    EXPECT_EQ(colon.CutRecord("2001,306,16:24:09.3,294.5"),
              (std::vector<std::string>{"2001", "306", "16", "24", "09.3", "294.5"}));
    // Cutting only splits the line. It does not compare the pieces with the fields: this line has
    // its value first and gives four pieces for a format of six.
    EXPECT_EQ(colon.CutRecord("294.5,16:24:09"), (std::vector<std::string>{"294.5", "16", "24", "09"}));
    p.ColonAsDelimiter = false;
    const ExternalDataFormat plain(p);
    EXPECT_EQ(plain.CutRecord("2001,306,16:24:09.3,294.5").size(), 4u);
    EXPECT_EQ(plain.CutRecord("294.5,16:24:09").size(), 2u);
    // The empty piece between two delimiters is kept. Dropping it would move "b" one field to the
    // left, and it would be read as something else.
    EXPECT_EQ(plain.CutRecord("a,,b"), (std::vector<std::string>{"a", "", "b"}));

    // Repeated letters join into one field in a delimited format as well, so "pxx" is p followed
    // by x and not three fields.
    p = Parms(TimeOrSP, "pxx");
    p.Delimited = true;
    EXPECT_EQ(ExternalDataFormat(p).Fields().size(), 2u);
    // The format spans 10 columns and the line only 7, so the last field takes the two characters
    // that are left. A field that starts at or beyond the end gives no piece at all, which is why
    // "1001" yields one and the caller can tell a short line by the count.
    const ExternalDataFormat fixed(Parms(TimeOrSP, "pppp xxxxx"));
    EXPECT_EQ(fixed.CutRecord("1001 29"), (std::vector<std::string>{"1001", " ", "29"}));
    EXPECT_EQ(fixed.CutRecord("1001").size(), 1u);
}

TEST(ExternalDataFormat, DescriptionPieces) {
    const std::string timeOrSP = FormatDescription(TimeOrSP, false, false);
    // Searching backwards from position 0 can match only at the very start, so this tests for an
    // opening text. Only headings are compared, and the wording below them may change without
    // breaking the test.
    EXPECT_EQ(timeOrSP.rfind("USING TIME:\n", 0), 0u);
    EXPECT_NE(timeOrSP.find("OR USING SP NUMBER:"), std::string::npos);
    EXPECT_EQ(FormatDescription(Lines, false, false).rfind("USING LINE NUMBER:", 0), 0u);
    EXPECT_EQ(FormatDescription(Bathymetry, false, false).rfind("The following fields are mandatory:", 0), 0u);
    EXPECT_NE(FormatDescription(Points, true, true).find("USING POINT NUMBER:"), std::string::npos);
    EXPECT_EQ(FormatDescription(Points, false, false).find("USING LINE NAME:"), std::string::npos);
}

// dir has to stay above path: members are initialised in the order of their declaration, and path
// is made from dir. The constructor body then writes the text, so the file is complete before a
// reader gets its path.
struct TextFile {
    TestSupport::TempDir dir;
    std::string path = dir.File("data.txt");
    explicit TextFile(const std::string& text) { TestSupport::WriteFileBytes(path, text); }
};

// Reads everything and checks the reader's result on the way. Lines that were skipped still count
// as success and are reported by GetWarnings; expectOk is false for a read that fails as a whole,
// with its reason in GetErrors.
std::vector<ExdatData> Read(ExternalDataReader& reader, bool expectOk = true) {
    std::vector<ExdatData> records;
    EXPECT_EQ(reader.Read(records), expectOk);
    return records;
}

TEST(ExternalDataReader, StartRecordAndShotDirection) {
    // The shots rise from 1001 to 1003, so the second 1002 runs against the direction and is
    // dropped. The three records before it stay, and the read still succeeds.
    TextFile file("1001 294.5\n1002 294.7\n1003 294.9\n1002 295.0\n");
    ExdatParms p = Parms(TimeOrSP, "pppp xxxxx");
    p.DataFilePath = file.path;
    ExternalDataReader reader(p);
    const auto records = Read(reader);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].Value, 294.9);
    EXPECT_EQ(reader.GetWarnings(),
              std::vector<std::string>{"1 shot increment exception found, first is record 4, these records were not imported."});

    // A start record below 1 reads from the first line; 3 skips two and names the bad third.
    TextFile bad("1001 294.5\n1002 294.7\nbad\n1004 1.0\n");
    p.DataFilePath = bad.path;
    p.StartRecord = -5;
    ExternalDataReader fromFirst(p);
    EXPECT_EQ(Read(fromFirst).size(), 3u);
    p.StartRecord = 3;
    ExternalDataReader fromThird(p);
    EXPECT_EQ(Read(fromThird).size(), 1u);
    // The warning counts from the first line of the file, not from the start record: the bad line
    // is the first one read here and is still called record 3.
    EXPECT_EQ(fromThird.GetWarnings(),
              std::vector<std::string>{"Wrong number of fields found 1 time, first is record 3, these records were not imported."});
    // Starting beyond the last of the four lines is no failure: the read succeeds with no records,
    // and a warning names the file.
    p.StartRecord = 10;
    ExternalDataReader beyond(p);
    EXPECT_TRUE(Read(beyond).empty());
    EXPECT_EQ(beyond.GetWarnings(), std::vector<std::string>{bad.path + ": no data found in file."});
}

TEST(ExternalDataReader, Times) {
    // Columns decide where a value is, not the characters between them. The colons stand where the
    // format has blanks and are ignored, and the padded " 6" and "  01" still fill their fields of
    // two and four columns.
    TextFile file("2001 306  6:24:09.3 1.5\n2001 306  6:24:09.7 1.6\n  01 366 00 00 00   2.0\n  99 001 00 00 00   3.0\n");
    ExdatParms p = Parms(TimeOrSP, "yyyy ddd hh mm ssss xxx");
    p.DataFilePath = file.path;
    ExternalDataReader reader(p);
    // A fixed reference year makes the two-digit years independent of the day the test runs. With
    // 2026, "01" becomes 2001 and "99" becomes 1999.
    reader.SetReferenceYear(2026);
    const auto records = Read(reader);
    ASSERT_EQ(records.size(), 2u);
    int year, month, day, hour, minute, second, ms;
    Utils::DecodeDateTime(records[0].Time, year, month, day, hour, minute, second, ms);
    // Day 306 is counted from 1 January. The ten months to the end of October have 304 days in
    // 2001, which is not a leap year, so the result is 2 November.
    EXPECT_EQ(std::vector<int>({year, month, day, hour, minute, second}), std::vector<int>({2001, 11, 2, 6, 24, 9}));
    // Day 366 of 2001 is the first of 2002.
    Utils::DecodeDateTime(records[1].Time, year, month, day, hour, minute, second, ms);
    EXPECT_EQ(std::vector<int>({year, month, day}), std::vector<int>({2002, 1, 1}));
    EXPECT_EQ(reader.GetWarnings(),
              std::vector<std::string>{"2 time exceptions found, first is record 2, these records were not imported."})
        << "the same second again, and 1999 before 2002";
}

TEST(ExternalDataReader, TwoDigitYearsAndMonths) {
    const struct {
        // A two-digit year lands between 50 years before the reference and 49 after it: with 2026,
        // 75 gives 2075 but 76 gives 1976. Zero stands for the reference year itself, not for
        // 2000, and a year that is already full comes back unchanged.
        int year, reference, full;
    } years[] = {{1, 2026, 2001}, {99, 2026, 1999}, {75, 2026, 2075}, {76, 2026, 1976}, {0, 2026, 2026}, {1998, 2026, 1998}};
    for (const auto& c : years) EXPECT_EQ(FullYear(c.year, c.reference), c.full) << c.year;
    // Text that is no month gives January and no error: "13", the empty text and "sept", since
    // names are matched with their capital. A short name takes the first month that fits, so "Ju"
    // is June and not July.
    const struct {
        const char* text;
        int month;
    } months[] = {{"Sept", 9}, {"sept", 1}, {"Aug", 8}, {"Ju", 6}, {"12", 12}, {"13", 1}, {"", 1}};
    for (const auto& c : months) EXPECT_EQ(ExternalDataReader::MonthFromText(c.text), c.month) << c.text;
}

TEST(ExternalDataReader, FilesThatCannotBeRead) {
    ExdatParms p = Parms(TimeOrSP, "px");
    // The format is a valid one, so the missing file is the only thing there is to report.
    p.DataFilePath = "/nonexistent/data.txt";
    ExternalDataReader missing(p);
    Read(missing, false);
    EXPECT_EQ(missing.GetErrors(), std::vector<std::string>{"/nonexistent/data.txt: data file not found"});
    TextFile file("1 2\n");
    p.DataFilePath = file.path;
    // The file exists now, and the format without a data value stops the read. The reader passes
    // on the validation text as it is, without the path in front.
    p.Format = "p";
    ExternalDataReader badFormat(p);
    Read(badFormat, false);
    EXPECT_EQ(badFormat.GetErrors(), std::vector<std::string>{"Format must contain data value <x>."});
}

TEST(ExternalDataReader, ExtentsAndClosedRings) {
    // The last point differs from the first by 0.0005 in y and still counts as the same one, so
    // the closing point of a ring is found with a tolerance and not by exact equality.
    TextFile file("1 1\n10 1\n2 2\n1 1.0005\n");
    ExdatParms p = Parms(Points, "xy");
    p.Delimited = true;
    p.Delimiter = " ";
    p.DataFilePath = file.path;
    ExternalDataReader reader(p);
    std::vector<ExdatData> records;
    // The limits of 0 to 5 on both axes remove (10, 1), and the closing point goes as well, which
    // leaves (1, 1) and (2, 2).
    ASSERT_TRUE(reader.ReadInExtents(records, extents_struct(0, 5, 0, 5)));
    ASSERT_EQ(records.size(), 2u) << "10 lies outside, the last repeats the first";
    // Without extents only the closing point is dropped, so (10, 1) is back and three records
    // remain.
    ExternalDataReader all(p);
    EXPECT_EQ(Read(all).size(), 3u);
}

}  // namespace


namespace {

// Two polylines: the first with FSP 200 and LSP 100 (so it runs backwards), the second 300 to 400.
std::string WritePolylines(const TestSupport::TempDir& dir) {
    // The library adds the extensions itself, so both calls get the same base path and the shapes
    // and attributes end up side by side under one name. The function returns the name with
    // ".shp", which is the one a reader is given.
    const std::string base = dir.File("lines");
    SHPHandle shp = SHPCreate(base.c_str(), SHPT_ARC);
    DBFHandle dbf = DBFCreate(base.c_str());
    const int name = DBFAddField(dbf, "LineName", FTString, 12, 0);
    const int fsp = DBFAddField(dbf, "FSP", FTDouble, 10, 1);
    const int lsp = DBFAddField(dbf, "LSP", FTDouble, 10, 1);
    const struct {
        double x[2], y[2];
        const char* name;
        double fsp, lsp;
    } lines[] = {{{0, 10}, {0, 0}, "L1", 200, 100}, {{0, 10}, {5, 5}, "L2", 300, 400}};
    for (int i = 0; i < 2; ++i) {
        SHPObject* object = SHPCreateSimpleObject(SHPT_ARC, 2, lines[i].x, lines[i].y, nullptr);
        // Passing -1 appends the shape and returns its record number. Writing the attributes under
        // that number keeps each table row in step with its shape, which is how a line finds its
        // name and shot points.
        const int record = SHPWriteObject(shp, -1, object);
        SHPDestroyObject(object);
        DBFWriteStringAttribute(dbf, record, name, lines[i].name);
        DBFWriteDoubleAttribute(dbf, record, fsp, lines[i].fsp);
        DBFWriteDoubleAttribute(dbf, record, lsp, lines[i].lsp);
    }
    // Closing writes out the headers and whatever is still buffered, so both files have to be
    // closed before the path is handed to a reader.
    SHPClose(shp);
    DBFClose(dbf);
    return base + ".shp";
}

TEST(ExternalDataReader, ShapefileLinesFollowTheirShotPoints) {
    TestSupport::TempDir dir;
    ExdatParms p = Parms(Lines, "");
    p.DataFilePath = WritePolylines(dir);
    ExternalDataReader reader(p);
    const auto records = Read(reader);
    ASSERT_EQ(records.size(), 4u) << (reader.GetErrors().empty() ? "" : reader.GetErrors()[0]);
    // L1 is stored from x = 0 to x = 10 with shots 200 down to 100. Turned round, it starts at x =
    // 10 with shot 100 and ends at x = 0 with 200. L2 already rises from 300 to 400 and keeps its
    // order.
    const struct {
        const char* name;
        double x, sp;
    } expected[] = {{"L1", 10, 100}, {"L1", 0, 200}, {"L2", 0, 300}, {"L2", 10, 400}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].Name, expected[i].name) << i;
        EXPECT_EQ(records[i].X, expected[i].x) << i;
        EXPECT_EQ(records[i].SP, expected[i].sp) << i;
    }
    // Each line has just two vertices, so asking for all of them gives the same four records. What
    // changes is the shot number: the second record of L1 had 200 above and has 0 here.
    p.PolylineEndpointsOnly = false;
    ExternalDataReader all(p);
    const auto every = Read(all);
    ASSERT_EQ(every.size(), 4u);
    EXPECT_EQ(every[1].SP, 0) << "only the first record of a line carries its SP";

    // Nothing by time or shot in a shapefile: said, not an empty read.
    p.Type = TimeOrSP;
    ExternalDataReader other(p);
    EXPECT_TRUE(Read(other, false).empty());
    EXPECT_EQ(other.GetErrors(), std::vector<std::string>{p.DataFilePath + ": a shapefile holds lines and points, not "
                                                          "time or shot records; use a text file"});
}

// A drawing as external data: each polyline one line, named by its number, giving its endpoints
// or every vertex; a LINE a line of its own; POINTs as points; what the drawing reader leaves out
// comes back as a warning.
TEST(ExternalDataReader, ReadsDxfDrawings) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("plan.DXF");
    // Group codes and values alternate line by line: 90 is the vertex count, 70 with 0 an open
    // polyline, 10 and 20 a point, 11 and 21 the end of a LINE. The five vertices are (0, 0), (10,
    // 0), (10, 10), (0, 10) and (0, 20). Group 72 of the TEXT should be a small whole number, and
    // the 1e10 makes the reader leave that entity out.
    TestSupport::WriteFileBytes(path, "0\nSECTION\n2\nENTITIES\n"
                                      "0\nLWPOLYLINE\n90\n5\n70\n0\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n"
                                      "10\n0\n20\n10\n10\n0\n20\n20\n"
                                      "0\nLINE\n10\n5\n20\n5\n11\n6\n21\n7\n"
                                      "0\nPOINT\n10\n1\n20\n2\n0\nPOINT\n10\n3\n20\n4\n"
                                      "0\nTEXT\n10\n0\n20\n0\n72\n1e10\n1\nx\n0\nENDSEC\n0\nEOF\n");
    struct Expected {
        const char* name;
        double x, y;
    };
    // The polyline gives two or five records depending on the setting, while the LINE gives its
    // two ends either way, so the totals are 4 and 7. Numbering runs across both kinds of entity,
    // which makes the LINE number 2.
    const struct {
        bool endpointsOnly;
        std::vector<Expected> records;
    } cases[] = {
        {true, {{"1", 0, 0}, {"1", 0, 20}, {"2", 5, 5}, {"2", 6, 7}}},
        {false, {{"1", 0, 0}, {"1", 10, 0}, {"1", 10, 10}, {"1", 0, 10}, {"1", 0, 20}, {"2", 5, 5}, {"2", 6, 7}}},
    };
    ExdatParms p = Parms(Lines, "");
    p.DataFilePath = path;
    for (const auto& c : cases) {
        p.PolylineEndpointsOnly = c.endpointsOnly;
        ExternalDataReader lines(p);
        const auto records = Read(lines);
        ASSERT_EQ(records.size(), c.records.size()) << (lines.GetErrors().empty() ? "" : lines.GetErrors()[0]);
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Name, c.records[i].name) << c.endpointsOnly << " " << i;
            EXPECT_EQ(records[i].X, c.records[i].x) << c.endpointsOnly << " " << i;
            EXPECT_EQ(records[i].Y, c.records[i].y) << c.endpointsOnly << " " << i;
            EXPECT_EQ(records[i].SP, 0) << i;
        }
        // Exactly one warning is expected: the two POINTs are not wanted in a read of lines, and
        // they are passed over without a word.
        ASSERT_EQ(lines.GetWarnings().size(), 1u);
        EXPECT_NE(lines.GetWarnings()[0].find("TEXT left out: group 72"), std::string::npos) << lines.GetWarnings()[0];
    }

    // The same drawing read as points gives only its two POINT entities. Vertices of the polyline
    // and ends of the LINE do not count as points.
    p.Type = Points;
    ExternalDataReader points(p);
    const auto dots = Read(points);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[1].X, 3);
    EXPECT_EQ(dots[1].Y, 4);
    EXPECT_TRUE(dots[1].Name.empty());

    p.Type = Bathymetry;
    ExternalDataReader other(p);
    EXPECT_TRUE(Read(other, false).empty());
    EXPECT_EQ(other.GetErrors(), std::vector<std::string>{path + ": a DXF drawing holds lines and points, not depth "
                                                          "records; use a text file"});

    // The length is given because the text ends in a NUL, which a plain C string would lose: 18
    // characters of marker, then CR, LF, 0x1A and NUL make 22. The file keeps its name, so only
    // its content tells that it is binary.
    TestSupport::WriteFileBytes(path, std::string("AutoCAD Binary DXF\r\n\x1a\0", 22));
    p.Type = Lines;
    ExternalDataReader binary(p);
    EXPECT_TRUE(Read(binary, false).empty());
    ASSERT_TRUE(binary.HasErrors());
    EXPECT_NE(binary.GetErrors()[0].find(path), std::string::npos);
}

// The ".prj" beside a shapefile is checked as the map checks it, in a project of the reference
// database in UTM zone 31N: a geographic file on the project's datum is converted into the zone, a
// file without a ".prj" is taken as it stands, and a grid of another datum or a system the program
// cannot place is refused with the reason and gives no records.
TEST(ExternalDataReader, ShapefileCoordinatesAreBroughtIntoTheProjectCRS) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    TestSupport::TempDir dir;
    // The copy has to be in place before the project is opened, because Open is given this test's
    // own Databases directory.
    std::filesystem::create_directories(dir.Path() / "Databases" / "EPSG");
    std::filesystem::copy_file(reference, dir.Path() / "Databases" / "EPSG" / "epsg.db");
    Domain::ModuleData project;
    ASSERT_TRUE(project.Open(dir.File("W/w.gpf"), 32631, dir.File("Databases"))) << project.GetErrorText();
    const App::ProjectCRS crs = App::ProjectCRSOf(project);
    ExdatParms p = Parms(Lines, "");
    p.DataFilePath = WritePolylines(dir);
    // An empty refusal marks a case that must give all four records. Otherwise it is the part of
    // the error that holds the reason, which is searched for separately from the path in front of
    // it.
    const struct {
        const char* prj;  // none: no ".prj"
        const char* refusal;
    } cases[] = {
        {nullptr, ""},
        {"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
         "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
         ""},
        {"PROJCS[\"British_National_Grid\",GEOGCS[\"GCS_OSGB_1936\",DATUM[\"D_OSGB_1936\",SPHEROID[\"Airy_1830\","
         "6377563.396,299.3249646]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
         "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",400000.0],PARAMETER[\"False_Northing\","
         "-100000.0],PARAMETER[\"Central_Meridian\",-2.0],PARAMETER[\"Scale_Factor\",0.9996012717],"
         "PARAMETER[\"Latitude_Of_Origin\",49.0],UNIT[\"Meter\",1.0]]",
         "is not the project's \"WGS 84 / UTM zone 31N\" (EPSG 32631)"},
        {"GEOGCS[\"GCS_Local\",DATUM[\"D_Local\",SPHEROID[\"Local\",6378000.0,300.0]],PRIMEM[\"Greenwich\",0.0],"
         "UNIT[\"Degree\",0.0174532925199433]]",
         "its coordinate system could not be identified: its geographic CRS \"GCS_Local\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prj ? c.prj : "no .prj");
        // All cases share one shapefile, so a ".prj" left by the case before has to go first, or a
        // case without one would be read with the wrong system. Removing a file that is not there
        // is no error.
        std::filesystem::remove(dir.File("lines.prj"));
        if (c.prj) TestSupport::WriteFileBytes(dir.File("lines.prj"), c.prj);
        ExternalDataReader reader(p);
        // The converter is handed over before Read, since coordinates are converted or refused
        // while reading. Each case builds its own reader and converter, so no error carries over
        // into the next one.
        reader.SetConverter(std::make_unique<App::ProjectCoordConverter>(crs));
        std::vector<ExdatData> records;
        reader.Read(records);
        if (*c.refusal) {
            EXPECT_TRUE(records.empty());
            ASSERT_TRUE(reader.HasErrors());
            EXPECT_NE(reader.GetErrors()[0].find(p.DataFilePath + ": "), std::string::npos) << reader.GetErrors()[0];
            EXPECT_NE(reader.GetErrors()[0].find(c.refusal), std::string::npos) << reader.GetErrors()[0];
            continue;
        }
        ASSERT_EQ(records.size(), 4u) << (reader.GetErrors().empty() ? "" : reader.GetErrors()[0]);
        // The first line runs from (0, 0) to (10, 0), read backwards from its SPs: its first record is (10, 0).
        double e = 10, n = 0;
        if (c.prj) {
            // In the geographic file x is the longitude and y the latitude, both in degrees. The
            // record (10, 0) is therefore latitude 0 and longitude 10, and the call takes the
            // latitude first and both in radians. The expected position comes from the project's
            // own conversion.
            ASSERT_TRUE(project.GeographicToGrid(0.0, 10 * DEG_TO_RAD, e, n));
        }
        EXPECT_NEAR(records[0].X, e, 1e-6);
        EXPECT_NEAR(records[0].Y, n, 1e-6);
    }
}

}  // namespace

namespace {

// What the frame's preview marks for the format characters at the caret.
TEST(ExternalDataPreview, HighlightAndDelimiterTexts) {
    // In a fixed format the caret is a column of the line: at 20 one character is marked without a
    // selection, and five with a selection of five. A line of only 8 characters does not reach
    // column 20, so one place just behind its end is marked.
    struct Case {
        const char* format;
        bool delimited;
        bool colon;
        const char* line;
        int caret;
        int selected;
        int start;
        int length;
    };
    // In a delimited format the caret counts letters and the whole piece is marked. Letter 3 of
    // "yMdhmsx" is h, and its piece begins after "2001,12,31,", at 11. It is 2 long when commas
    // part the time, but 10 when "16:24:09.3" stays whole. With the colon as delimiter, letter 4
    // finds "24" at 14. An empty line still gets a mark of length 1.
    const std::vector<Case> cases = {
        {"yyyy ddd hh mm ssss xxxxx", false, false, "2001 306 06 24 09.3 294.5", 20, 0, 20, 1},
        {"yyyy ddd hh mm ssss xxxxx", false, false, "2001 306 06 24 09.3 294.5", 20, 5, 20, 5},
        {"yyyy ddd hh mm ssss xxxxx", false, false, "2001 306", 20, 5, 8, 1},  // past a short line
        {"yMdhmsx", true, false, "2001,12,31,16,24,09.3,294.5", 3, 0, 11, 2},
        {"yMdhmsx", true, false, "2001,12,31,16:24:09.3,294.5", 3, 0, 11, 10},
        {"yMdhmsx", true, true, "2001,12,31,16:24:09.3,294.5", 4, 0, 14, 2},
        {"ydhmsx", true, false, "", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ExdatParms p = Parms(TimeOrSP, c.format);
        p.Delimited = c.delimited;
        p.ColonAsDelimiter = c.colon;
        const TextRange r = PreviewHighlight(p, c.line, c.caret, c.selected);
        EXPECT_EQ(r.Start, c.start) << c.line << " at " << c.caret;
        EXPECT_EQ(r.Length, c.length) << c.line << " at " << c.caret;
    }
    // The two characters "^t" stand for a tab in both directions, also behind another delimiter.
    // An empty delimiter is shown as a comma.
    EXPECT_EQ(DelimiterToText("\t"), "^t");
    EXPECT_EQ(DelimiterToText(""), ",");
    EXPECT_EQ(DelimiterFromText("^t"), "\t");
    EXPECT_EQ(DelimiterFromText(";^t"), ";\t");
}

TEST(ExternalDataPreview, FirstThousandLinesOfTextFilesOnly) {
    TestSupport::TempDir dir;
    // The text begins with the UTF-8 byte order mark and its lines end in CR LF. Neither may reach
    // the preview, which is why the first line is compared in full.
    std::string text = "\xEF\xBB\xBF";
    for (int i = 1; i <= 5000; ++i) text += std::to_string(i) + " 1.5\r\n";
    TestSupport::WriteFileBytes(dir.File("big.txt"), text);
    const auto lines = ReadPreviewLines(dir.File("big.txt"));
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines.front(), "1 1.5");
    EXPECT_EQ(lines.back(), "1000 1.5");
    // The content is the same readable text, so it is the extension that rules the file out, in
    // capitals too. A missing file gives an empty list in the same way.
    TestSupport::WriteFileBytes(dir.File("lines.SHP"), text);
    EXPECT_TRUE(ReadPreviewLines(dir.File("lines.SHP")).empty());
    EXPECT_TRUE(ReadPreviewLines(dir.File("missing.txt")).empty());
}

}  // namespace
