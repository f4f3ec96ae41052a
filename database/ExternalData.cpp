/*
 * Turns text files, shapefiles and DXF drawings into a flat list of ExdatData records.
 * ExternalDataFormat splits the user's format string into fields and checks that they suit the
 * import type; its CutRecord then cuts the lines of a text file by them. ExternalDataReader starts
 * in ReadInExtents, which picks a path by file name: shapes and drawings go through
 * AddGraphicsRecord, text through ReadTextFile and the format. Messages collect in the objects,
 * and a false return means the import failed or was stopped. The rest supplies the format help,
 * the preview lines and the preview highlight.
 */
#include "database/ExternalData.h"

#include "app/AngleUtils.h"
#include "app/DateUtils.h"
#include "app/MathUtils.h"
#include "app/StreamSource.h"
#include "app/StringUtils.h"
#include "domain/SPSReadHooks.h"
#include "dxf/DXFFileReader.h"
#include "shapefiles/ShapeFileReader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ctime>
#include <filesystem>

namespace Domain {

namespace {

// FormatDescription picks these texts by index, so their order matters: 0 is the closing note on
// letters, 1 to 7 explain the letters, 8 opens the fixed-width examples 9 to 13, and 14 opens the
// delimited examples 15 to 19. A text inserted in the middle would shift the numbers used there.
const char* const Pieces[20] = {
    "Any other character = do not import field\n\nFile records must be terminated with cr/lf\n\n",
    "USING TIME:\ny = year\nM = month (optional), if named must be at least 3 chars\nd = day of year, or day of month if "
    "month is specified\nh = hour                   m = minute\ns = second                 x = data\n\n",
    "USING LINE NUMBER:\nn = line name/number (max 12 characters)\np = first SP number in line\n    (optional, FSP only, "
    "others to be blank or 0)\n\n",
    "USING SP NUMBER:\np = shotpoint number       x = data\n\n",
    "USING EN Coords:\nx = easting\ny = northing\n\nOR\n\nD = degrees latitude\nM = minutes latitude\nS = seconds "
    "latitude\nH = hemisphere latitude\nd = degrees longitude\nm = minutes longitude\ns = seconds longitude\nh = "
    "hemisphere longitude\n\nNOTE:\n      Geographic coordinates must be in the order:\n          deg, min, secs, "
    "hemisphere.\n      Degrees must be unsigned integer or signed\n      floating point.\n      Minutes, seconds and "
    "hemisphere are optional.\n\n",
    "USING LINE NAME:\nn = line name\n\n",
    "USING POINT NUMBER:\np = point number\n\n",
    "The following fields are mandatory:\nX = easting\nY = northing\nZ = depth (with or without tide - see below)\n\nThe "
    "following field group is optional if Z is\nnot reduced depth:\nt = tidal reduction\ny = year                   M = "
    "month (optional)\nd = day of year, or day of month if month is specified\nh = hour                   m = "
    "minute\ns = second                 x = data\n\n",
    "Fixed width:\nFormat characters must match exact file positions.\n\n",
    "  Time example using Julian day:\n  data:   2001 306  6:24:09.3 294.5\n  format: yyyy ddd hh mm ssss xxxxx\n\n  "
    "Time example using month and day:\n  data:   2001 12 31 6:24:09.3 294.5\n  format: yyyy MM dd hh mm ssss "
    "xxxxx\n\n  Time example using named month and day:\n  data:   2001 Aug 31 6:24:09.3 294.5\n  format: yyyy MMM dd "
    "hh mm ssss xxxxx\n\n",
    "  FSP example:\n  data:   1001   200 12345.6 34567.8\n          1001       22345.6 44567.8\n  format: nnnn ppppp "
    "xxxxxxx yyyyyyy\n\n",
    "  SP example:\n  data:   1001 294.5\n  format: pppp xxxxx\n\n",
    "  EN Coords example 1:\n  data:   12345.6 34567.8\n  format: xxxxxxx yyyyyyy\n\n  EN Coords example 2:\n  data:   "
    "50 10 12.3 N 003 23 45.6 E\n  format: DD MM SSSS H ddd mm ssss h\n\n  EN Coords example 3:\n  data:   -12.345 "
    "-56.789\n  format: DDDDDDD ddddddd\n\n",
    "  Reduced example:\n  data:   12345.6 34567.8 45.6 1.2 123123456\n  format: XXXXXXX YYYYYYY ZZZZ ttt "
    "dddhhmmss\n\n",
    "Delimited:\nonly one character is used to represent a field,\nfield delimiter character(s) must be provided.\nFor "
    "the tab character use ^t\n\n",
    "  Time example using Julian day:\n  data:   2001,306,16,24,9.3,294.5\n  format: ydhmsx\n  field delimiter: ,\n\n  "
    "Time example using month and day:\n  data:   2001,12,31,24,9.3,294.5\n  format: yMdhmsx\n  field delimiter: ,\n\n "
    " Time example using named month and day:\n  data:   2001,December,31,24,9.3,294.5\n  format: yMdhmsx\n  field "
    "delimiter: ,\n\n",
    "  FSP example:\n  data:   1001,200,12345.6,34567.8\n          1001,,22345.6,44567.8\n  format: npxy\n  field "
    "delimiter: ,\n\n",
    "  SP example:\n  data:   1001,294.5\n  format: px\n\n",
    "  EN Coords example:\n  data:   1001,12345.6,34567.8\n  format: nxy\n  field delimiter: ,\n\n",
    "  Reduced example:\n  data:   12345.6,34567.8,45.6,1.2,123,12,34,56\n  format: XYZtdhms\n\n",
};

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

}  // namespace

bool IsCoordinateType(std::int32_t type) { return type == Points || type == Lines; }

// A bad format does not throw: the errors stay with the object, so a user of the fields tests
// HasErrors() first, as ReadTextFile does.
ExternalDataFormat::ExternalDataFormat(const ExdatParms& parms) : parms_(parms) {
    Parse(parms_.Format);
    Validate();
}

// The same letter means different things by import type: for points and lines "y" is a northing
// and "m" is minutes of longitude, for the other types they are the year and the minute. Letter
// case matters too, as "m" and "M" differ in both groups.
std::int32_t ExternalDataFormat::GetFieldCode(char letter, bool monthSwitch) const {
    const bool coordinates = IsCoordinateType(parms_.Type);
    switch (letter) {
    case 'y':
        return coordinates ? Northing : Year;
    case 'M':
        return coordinates ? LatMinutes : Month;
    case 'd':
        // With a month in the format "d" counts days of that month, without one it counts days of
        // the year. So the two day codes do not occur together in one format.
        return coordinates ? LonDegrees : (monthSwitch ? DayOfMonth : DayOfYear);
    case 'h':
        return coordinates ? LonHemisphere : Hour;
    case 'm':
        return coordinates ? LonMinutes : Minute;
    case 's':
        return coordinates ? LonSeconds : Second;
    case 'x':
        return coordinates ? Easting : Value;
    case 'X':
        return Easting;
    case 'Y':
        return Northing;
    case 'Z':
        return Depth;
    case 't':
        return Value;
    case 'n':
        return LineName;
    case 'p':
        // With point numbers in use no field gets the SP code, so HasSP stays false and the shot
        // direction test in ReadTextFile does not apply.
        return parms_.UsePointNumbers ? PointNumber : SP;
    case 'D':
        return LatDegrees;
    case 'S':
        return LatSeconds;
    case 'H':
        return LatHemisphere;
    default:
        // An ignored character still makes a field. In fixed width it covers the columns between
        // the data, and in delimited text it holds the place of a column to skip.
        return Ignore;
    }
}

void ExternalDataFormat::Parse(std::string_view format) {
    fields_.clear();
    // Searched in the whole format before it is split, because the day may stand before the month,
    // as in "dd MM yyyy".
    const bool monthSwitch = format.find('M') != std::string_view::npos;
    std::size_t start = 0;
    // A run of equal characters is one field; the extra pass at the end closes the last run. "yyyy
    // ddd" gives a year at 0 with width 4, an ignored field at 4 with width 1 and a day at 5 with
    // width 3. In delimited formats a run is also one column, so two neighbouring columns to skip
    // need two different characters.
    for (std::size_t i = 1; i <= format.size(); ++i)
        if (i == format.size() || format[i] != format[i - 1]) {
            fields_.push_back({static_cast<std::int32_t>(start), static_cast<std::int32_t>(i - start),
                               GetFieldCode(format[start], monthSwitch)});
            start = i;
        }
}

void ExternalDataFormat::Validate() {
    HasSP = false;
    // Shapes and drawings are read without a format string, so an empty or unsuitable one is no
    // error for them.
    if (App::IsSHPFileName(parms_.DataFilePath) || App::IsDXFFileName(parms_.DataFilePath))
        return;
    if (fields_.empty()) {
        AddError("No recognised format fields found.");
        return;
    }
    bool time = false, value = false, line = false, sp = false, easting = false, northing = false, depth = false,
         latitude = false, longitude = false;
    for (const ExdatField& f : fields_) {
        // The range tests rely on the time codes, and likewise the latitude and longitude codes,
        // lying next to each other in their enumeration.
        time = time || (f.Code >= Year && f.Code <= Second);
        value = value || f.Code == Value;
        line = line || f.Code == LineName;
        sp = sp || f.Code == SP;
        easting = easting || f.Code == Easting;
        northing = northing || f.Code == Northing;
        depth = depth || f.Code == Depth;
        latitude = latitude || (f.Code >= LatDegrees && f.Code <= LatHemisphere);
        longitude = longitude || (f.Code >= LonDegrees && f.Code <= LonHemisphere);
    }
    const bool grid = easting || northing;
    const bool geographic = latitude || longitude;
    // Exactly one kind of coordinates is accepted, and in full. "xy" passes; "x" alone fails
    // because easting and northing differ; "xyDd" fails because grid and geographic are both
    // present.
    const bool coordinatesBad = grid == geographic || easting != northing || latitude != longitude;
    const std::string coordinates = "Format must contain either EN <xy> or lat/lon <DMSHdmsh> coordinates.";
    std::string message;
    switch (parms_.Type) {
    case TimeOrSP:
        // The data value is needed in either case. The equality then rejects a format with both SP
        // and time as well as one with neither, since a record is placed by one of them.
        if (!value)
            message = "Format must contain data value <x>.";
        else if (sp == time)
            message = "Format must contain either SP <p> or Time <yMdhms>.";
        break;
    case Points:
        if (coordinatesBad)
            message = coordinates;
        break;
    case Lines:
        if (!line)
            message = "Format must contain line name <n>.";
        // One message is kept, so a coordinate fault replaces the one about the missing line name.
        if (coordinatesBad)
            message = coordinates;
        break;
    case Bathymetry:
        // The reduction depends on time, so giving it requires at least one time field; depth
        // without a reduction needs none.
        if (!(easting && northing && depth))
            message = "Format must contain all three of <XYZ>.";
        else if (value && !time)
            message = "Format must contain Time <yMdhms> if tidal reduction<t> is given.";
        break;
    default:
        break;
    }
    if (!message.empty())
        AddError(message);
    HasSP = sp;
}

std::vector<std::string> ExternalDataFormat::CutRecord(std::string_view record) const {
    std::vector<std::string> texts;
    if (!parms_.Delimited) {
        for (const ExdatField& f : fields_) {
            const std::size_t start = static_cast<std::size_t>(f.Start);
            // A record that ends before a field starts yields fewer texts than fields, which
            // ReadTextFile counts as a wrong number of fields. A field that is cut short by the
            // record's end is still returned with what there is.
            if (start >= record.size())
                break;
            texts.emplace_back(record.substr(start, static_cast<std::size_t>(f.Width)));
        }
        return texts;
    }
    const std::string_view delimiter = parms_.Delimiter;
    std::size_t from = 0;
    while (from <= record.size()) {
        // Searching for an empty delimiter would succeed at once without moving forward, and the
        // loop would not end. With no delimiter the record is split at colons if these are
        // enabled, and otherwise stays whole.
        std::size_t at = delimiter.empty() ? std::string_view::npos : record.find(delimiter, from);
        std::size_t skip = delimiter.size();
        if (parms_.ColonAsDelimiter) {
            const std::size_t colon = record.find(':', from);
            // Whichever separator comes first wins, so "2001,16:24:09" with a comma gives 2001,
            // 16, 24 and 09. A colon is one character long whatever the length of the delimiter.
            if (colon != std::string_view::npos && (at == std::string_view::npos || colon < at)) {
                at = colon;
                skip = 1;
            }
        }
        if (at == std::string_view::npos) {
            // Two delimiters in a row give an empty text, but one at the very end does not:
            // "1001,,5" yields three texts and "1001,5," yields two.
            if (from < record.size())
                texts.emplace_back(record.substr(from));
            break;
        }
        texts.emplace_back(record.substr(from, at - from));
        from = at + skip;
    }
    return texts;
}

// Builds the help in a fixed order: the letters for this import type, the general rule, the
// fixed-width part with its examples, then the delimited part with its examples. The two flags
// matter for points alone.
std::string FormatDescription(std::int32_t type, bool useLineNames, bool usePointNumbers) {
    std::string text;
    const auto add = [&](int piece) { text += Pieces[piece]; };
    if (type == Lines)
        add(2);
    if (type == TimeOrSP) {
        add(1);
        text += "OR ";
        add(3);
    }
    if (IsCoordinateType(type))
        add(4);
    if (type == Bathymetry)
        add(7);
    if (type == Points && useLineNames)
        add(5);
    if (type == Points && usePointNumbers)
        add(6);
    add(0);
    add(8);
    if (type == Lines)
        add(10);
    if (type == TimeOrSP) {
        add(9);
        add(11);
    }
    if (IsCoordinateType(type))
        add(12);
    if (type == Bathymetry)
        add(13);
    add(14);
    if (type == Lines)
        add(16);
    if (type == TimeOrSP) {
        add(15);
        add(17);
    }
    if (IsCoordinateType(type))
        add(18);
    if (type == Bathymetry)
        add(19);
    return text;
}

// A tab cannot be seen or easily typed in an edit box, so it is shown as "^t"; DelimiterFromText
// turns it back. An empty delimiter is shown as a comma, so it does not survive the round trip as
// empty.
std::string DelimiterToText(const std::string& delimiter) {
    return delimiter.empty() ? std::string(",") : Utils::ReplaceText(delimiter, "\t", "^t", true);
}

std::string DelimiterFromText(const std::string& text) { return Utils::ReplaceText(text, "^t", "\t", true); }

std::vector<std::string> ReadPreviewLines(const std::string& path, int maxLines) {
    std::vector<std::string> lines;
    std::error_code ec;
    // The preview is for text, so shapes, drawings, folders and paths that do not exist give an
    // empty list and no message.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec) || App::IsSHPFileName(path) || App::IsDXFFileName(path))
        return lines;
    std::unique_ptr<App::IStreamSource> source = App::CreateStreamSource(path);
    if (!source || !source->IsOpen()) return lines;
    source->StripByteOrderMarks();
    while (!source->AtEnd() && static_cast<int>(lines.size()) < maxLines) lines.push_back(source->ReadLine());
    return lines;
}

TextRange PreviewHighlight(const ExdatParms& parms, std::string_view line, int selectionStart, int selectionLength) {
    const int length = static_cast<int>(line.size());
    const int c = std::clamp(selectionStart, 0, length);
    int f = std::max(selectionLength, 1);
    // Keeps the range inside the line. For a line of 10 characters, a selection of 5 from position
    // 8 becomes 2 characters, and one from position 12 is moved to 10 with none left. In fixed
    // width the format and the line share their columns, so this range is the result apart from
    // the final clamp.
    if (c + f > length) f = length - c;
    TextRange range{c, f};
    if (parms.Delimited) {
        int first = 0;
        int last = 0;
        // In delimited text a format position says nothing about a column of the line. The
        // selection is first turned into a range of field numbers, and those fields are then
        // located in the line.
        Utils::CountFormatFields(parms.Format, c, std::max(f, 1), first, last);
        Utils::FindDelimitedFieldRange(line, DelimiterToText(parms.Delimiter), parms.ColonAsDelimiter, first, last, range.Start,
                                       range.Length);
    }
    range.Start = std::clamp(range.Start, 0, length);
    // At least one character is reported, even for an empty line or a start at the line's end, so
    // the range may reach one past the text. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp requires.
    range.Length = std::clamp(range.Length, 1, std::max(length - range.Start, 1));
    return range;
}

int FullYear(int year, int referenceYear) {
    // Zero stands for a year that was not given: ReadTextFile starts each record with 0.
    if (year == 0)
        return referenceYear;
    if (year < 0 || year >= 100)
        return year;
    // A two-digit year lands between 50 years before the reference and 49 after it. With 2024 as
    // reference, 73 stays 2073, while 74 gives 2074, which is past 2073, and so becomes 1974. With
    // 2060, 5 gives 2005, which is before 2010, and becomes 2105.
    int full = referenceYear - referenceYear % 100 + year;
    if (full > referenceYear + 49)
        full -= 100;
    else if (full < referenceYear - 50)
        full += 100;
    return full;
}

ExternalDataReader::ExternalDataReader(const ExdatParms& parms) : parms_(parms), referenceYear_(CurrentYear()) {}

// Zero goes back to the current year. The value matters to text files with short or absent years.
void ExternalDataReader::SetReferenceYear(int year) { referenceYear_ = year == 0 ? CurrentYear() : year; }

bool ExternalDataReader::Read(std::vector<ExdatData>& records) { return ReadInExtents(records, extents_struct()); }

int ExternalDataReader::MonthFromText(std::string_view text) {
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    const std::string trimmed = Utils::Trim(text);
    if (trimmed.empty())
        return 1;
    int month = 0;
    if (trimmed[0] >= '0' && trimmed[0] <= '9') {
        month = Utils::ToInt(trimmed, 0);
    } else {
        // The text may be any beginning of an English month name, in the same letter case, and the
        // first match wins: "Aug" gives 8 and "Ju" gives 6 for June. What matches nothing, like a
        // number outside 1 to 12, ends up as 1.
        for (int m = 0; m < 12 && month == 0; ++m)
            if (std::string_view(months[m]).starts_with(trimmed))
                month = m + 1;
    }
    return month >= 1 && month <= 12 ? month : 1;
}

bool ExternalDataReader::ReadInExtents(std::vector<ExdatData>& records, const extents_struct& extents) {
    // Cleared before the checks, so a failed call does not leave records from an earlier one.
    records.clear();
    std::error_code error;
    if (!std::filesystem::exists(parms_.DataFilePath, error)) {
        AddError(parms_.DataFilePath + ": data file not found");
        return false;
    }
    const bool dxf = App::IsDXFFileName(parms_.DataFilePath);
    if ((dxf || App::IsSHPFileName(parms_.DataFilePath)) && parms_.Type != Lines && parms_.Type != Points) {
        // A drawing gives positions only: nothing by time or shot, no depths.
        AddError(parms_.DataFilePath + ": " + (dxf ? "a DXF drawing" : "a shapefile") +
                 " holds lines and points, not " + (parms_.Type == Bathymetry ? "depth" : "time or shot") +
                 " records; use a text file");
        return false;
    }
    bool read = true;
    if (dxf) {
        if (parms_.Type == Lines)
            read = ReadDXFLines(records);
        else if (parms_.Type == Points)
            read = ReadDXFPoints(records);
    } else if (App::IsSHPFileName(parms_.DataFilePath)) {
        if (parms_.Type == Lines)
            read = ReadLines(records);
        else if (parms_.Type == Points)
            read = ReadPoints(records);
    } else {
        // The extents are handed to the text path alone; shapes and drawings are read in full.
        read = ReadTextFile(records, extents);
    }
    // A closed outline repeats its first position at the end, and for points that would be one
    // point twice. The test looks at the whole list, so it concerns the first and last record and
    // not the separate outlines within it.
    if (read && parms_.Type == Points && records.size() >= 2 &&
        Utils::EqualWithin(records.front().X, records.back().X, 0.001) &&
        Utils::EqualWithin(records.front().Y, records.back().Y, 0.001))
        records.pop_back();
    return read;
}

namespace {

// The index of the field of that name (the last when it is there twice), -1 when none.
std::int32_t FieldIndex(const std::vector<std::string>& names, const std::string& name) {
    std::int32_t index = -1;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            index = static_cast<std::int32_t>(i);
    return index;
}

}  // namespace

void ExternalDataReader::AddGraphicsRecord(std::vector<ExdatData>& records, const std::string& name, double x, double y,
                                           std::optional<double> sp) {
    ExdatData record;
    record.Name = name;
    record.X = x;
    record.Y = y;
    // Without a number the record keeps the SP that a new ExdatData has.
    if (sp)
        record.SP = *sp;
    records.push_back(std::move(record));
}

bool ExternalDataReader::OpenShapes(App::Shapefiles::ShapeFileReader& reader, std::vector<std::string>& names) {
    // The reader can carry errors from its construction, so they are tested before the shapes are
    // read and again afterwards. If it failed without giving an error, the general message below
    // makes sure that there is one.
    if (reader.HasErrors() || !reader.ReadShapes() || reader.HasErrors()) {
        TakeMessagesFrom(reader, false);
        if (!HasErrors())
            AddError(parms_.DataFilePath + ": unable to open file.");
        return false;
    }
    // The shapes are converted inside the reader before records are made from them, so the callers
    // copy coordinates that are already converted. Without a converter they stay as the file has
    // them.
    if (converter_) {
        std::string why;
        if (!converter_->PrepareFor(reader)) {
            AddError(parms_.DataFilePath + ": " + converter_->LastError());
            return false;
        }
        if (!converter_->ConvertShapes(reader, why)) {
            AddError(parms_.DataFilePath + ": " + why);
            return false;
        }
        // Shapes that could not be converted do not fail the import; the user is told how many are
        // absent.
        if (converter_->leftOut > 0)
            AddWarning(App::GraphicsFileCoordConverter::LeftOutText(parms_.DataFilePath, converter_->leftOut, converter_->leftOutReason));
    }
    // The attribute table is optional. Without it names stays empty, FieldIndex finds nothing, and
    // the lines are numbered and get no SP.
    if (reader.ReadDBFCounts())
        reader.GetFieldNames(names);
    return true;
}

bool ExternalDataReader::ReadLines(std::vector<ExdatData>& records) {
    App::Shapefiles::ShapeFileReader reader(parms_.DataFilePath, extents_struct());
    std::vector<std::string> names;
    if (!OpenShapes(reader, names))
        return false;
    const std::int32_t nameField = FieldIndex(names, parms_.DBFieldNameForLineName);
    const std::int32_t fspField = FieldIndex(names, parms_.DBFieldNameForFSP);
    const std::int32_t lspField = FieldIndex(names, parms_.DBFieldNameForLSP);
    for (std::size_t k = 0; k < reader.Polylines.size(); ++k) {
        const auto& points = reader.Polylines[k].points;
        if (points.empty())
            continue;
        // The position in the list need not be the row in the attribute table, so the reader's own
        // record number is used where it has one. A negative number means that no attribute is
        // read.
        const std::int32_t record = k < reader.ShapeRecords.size() ? reader.ShapeRecords[k] : static_cast<std::int32_t>(k);
        std::string name;
        // The fallback name is the position in the file counted from 1, and skipped empty
        // polylines use up a number: if the second is empty, the third is still "3".
        if (nameField < 0 || record < 0 || !reader.ReadStringAttribute(record, nameField, name))
            name = std::to_string(k + 1);
        name = Utils::Trim(name);
        double fsp = 0.0, lsp = 0.0;
        const bool hasFsp = fspField >= 0 && record >= 0 && reader.ReadDoubleAttribute(record, fspField, fsp);
        const bool hasLsp = lspField >= 0 && record >= 0 && reader.ReadDoubleAttribute(record, lspField, lsp);
        // Lines are stored with rising shot numbers. With FSP 200 and LSP 100 the numbers are
        // swapped and the points run backwards, so the first record is the polyline's last point
        // with SP 100. If one of the numbers is absent, the drawn order stays.
        const bool reversed = hasFsp && hasLsp && fsp > lsp;
        if (reversed)
            std::swap(fsp, lsp);
        if (parms_.PolylineEndpointsOnly) {
            const auto& first = reversed ? points.back() : points.front();
            const auto& last = reversed ? points.front() : points.back();
            AddGraphicsRecord(records, name, first.x, first.y, hasFsp ? std::optional(fsp) : std::nullopt);
            AddGraphicsRecord(records, name, last.x, last.y, hasLsp ? std::optional(lsp) : std::nullopt);
        } else {
            for (std::size_t i = 0; i < points.size(); ++i) {
                const auto& point = reversed ? points[points.size() - 1 - i] : points[i];
                // Of the full outline only the first record gets a number. The last shot point
                // number serves here just to find the direction.
                AddGraphicsRecord(records, name, point.x, point.y, i == 0 && hasFsp ? std::optional(fsp) : std::nullopt);
            }
        }
    }
    return true;
}

bool ExternalDataReader::ReadPoints(std::vector<ExdatData>& records) {
    App::Shapefiles::ShapeFileReader reader(parms_.DataFilePath, extents_struct());
    std::vector<std::string> names;
    if (!OpenShapes(reader, names))
        return false;
    const std::int32_t spField = FieldIndex(names, parms_.DBFieldNameForSP);
    for (std::size_t i = 0; i < reader.Points.size(); ++i) {
        const std::int32_t record = i < reader.ShapeRecords.size() ? reader.ShapeRecords[i] : static_cast<std::int32_t>(i);
        double sp = 0.0;
        const bool hasSp = spField >= 0 && record >= 0 && reader.ReadDoubleAttribute(record, spField, sp);
        AddGraphicsRecord(records, std::string(), reader.Points[i].x, reader.Points[i].y,
                          hasSp ? std::optional(sp) : std::nullopt);
    }
    // A polygon file gives its corners as points, one outline after the other, with no shot
    // numbers.
    for (const auto& polygon : reader.Polygons)
        for (const auto& point : polygon.points)
            AddGraphicsRecord(records, std::string(), point.x, point.y, std::nullopt);
    return true;
}

bool ExternalDataReader::OpenDrawing(App::DXFFileReader& reader) {
    if (!reader.Read(parms_.DataFilePath)) {
        AddError(reader.LastError());
        return false;
    }
    // Entities that could not be read become warnings, and the others are still imported.
    AppendWarnings(reader.EntityErrors());
    return true;
}

bool ExternalDataReader::ReadDXFLines(std::vector<ExdatData>& records) {
    App::DXFFileReader reader;
    if (!OpenDrawing(reader))
        return false;
    // A drawing has no attributes: each outline (a polyline's or a hatch path's segments, or one
    // LINE) is a line named by its number, with no SP. An outline is broken where one segment does
    // not start at the end of the one before (an arc edge of a hatch path): no record bridges a gap.
    std::vector<App::dxfpoint_struct> line;
    std::size_t number = 0;
    auto flush = [&] {
        if (line.empty())
            return;
        // The number rises when an outline is written, so the names run 1, 2, 3 without gaps.
        const std::string name = std::to_string(++number);
        if (parms_.PolylineEndpointsOnly) {
            AddGraphicsRecord(records, name, line.front().x, line.front().y, std::nullopt);
            AddGraphicsRecord(records, name, line.back().x, line.back().y, std::nullopt);
        } else {
            for (const auto& point : line)
                AddGraphicsRecord(records, name, point.x, point.y, std::nullopt);
        }
        line.clear();
    };
    for (std::size_t k = 0; k < reader.Lines.size(); ++k) {
        const auto& l = reader.Lines[k];
        // The k > 0 test comes first because line is empty until the first segment is stored; from
        // then on it holds points, so back() is valid. Ends are compared exactly: (0,0)-(1,0) and
        // (1,0)-(1,1) of one entity give three points, and a next segment from (5,5) starts a new
        // line.
        const bool joined = k > 0 && l.entity == reader.Lines[k - 1].entity && l.x1 == line.back().x && l.y1 == line.back().y;
        if (!joined) {
            flush();
            line.push_back({l.x1, l.y1});
        }
        line.push_back({l.x2, l.y2});
    }
    // The loop writes an outline when the next one begins, so the last is still waiting here.
    flush();
    return true;
}

bool ExternalDataReader::ReadDXFPoints(std::vector<ExdatData>& records) {
    App::DXFFileReader reader;
    if (!OpenDrawing(reader))
        return false;
    for (const auto& p : reader.Points)
        AddGraphicsRecord(records, std::string(), p.x, p.y, std::nullopt);
    return true;
}

bool ExternalDataReader::ReadTextFile(std::vector<ExdatData>& records, const extents_struct& extents) {
    std::unique_ptr<App::IStreamSource> source = App::CreateStreamSource(parms_.DataFilePath);
    if (!source || !source->IsOpen()) {
        AddError(parms_.DataFilePath + ": unable to open file.");
        return false;
    }
    source->StripByteOrderMarks();
    ExternalDataFormat format(parms_);
    if (format.HasErrors()) {
        TakeMessages(format, false);
        return false;
    }
    // Lines are counted from 1, so a start of 0 or less means the first line.
    parms_.StartRecord = std::max(parms_.StartRecord, 1);
    // Rejected lines are counted by kind, and the first line number is kept, so a bad file ends in
    // a few warnings and not in one per line.
    struct Counter {
        int count = 0;
        int first = 0;
        void Add(int line) {
            if (count++ == 0)
                first = line;
        }
    } wrongFields, timeExceptions, shotExceptions;
    double direction = 0.0;
    const std::size_t fieldCount = format.Fields().size();
    for (int lineNumber = 1; !source->AtEnd(); ++lineNumber) {
        // Asked once in 1000 lines to keep the cost low. On a stop the records read so far are
        // dropped, and stopped_ tells this false return from an error, as no message is added.
        if (progress_ && lineNumber % 1000 == 0 && !progress_->Progress(source->GetPosition(), source->GetSize())) {
            stopped_ = true;
            records.clear();
            return false;
        }
        const std::string line = source->ReadLine();
        if (lineNumber < parms_.StartRecord)
            continue;
        const std::vector<std::string> texts = format.CutRecord(line);
        // Too few fields reject the line, and blank lines fall here as well. Extra columns are
        // accepted and ignored.
        if (texts.size() < fieldCount) {
            wrongFields.Add(lineNumber);
            continue;
        }
        ExdatData record;
        // Parts of the date that the format or the line leaves out keep these values, so a year
        // alone means 1 January at midnight.
        int year = 0, dayOfYear = 1, month = 1, day = 1, hour = 0, minute = 0;
        double seconds = 0.0;
        double latD = 0, latM = 0, latS = 0, lonD = 0, lonM = 0, lonS = 0;
        char latH = ' ', lonH = ' ';
        bool anyTime = false, anyDayOfYear = false, anySP = false, anyGrid = false, anyLat = false, anyLon = false;
        for (std::size_t i = 0; i < fieldCount; ++i) {
            const std::string& text = texts[i];
            // An empty field keeps its default and does not set its flag. A line without an SP,
            // for example, is not tested for shot direction.
            if (text.empty())
                continue;
            const std::string t = Utils::Trim(text);
            switch (format.Fields()[i].Code) {
            case Year: year = Utils::ToInt(t, 0), anyTime = true; break;
            case DayOfYear: dayOfYear = Utils::ToInt(t, 1), anyTime = anyDayOfYear = true; break;
            case Month: month = MonthFromText(t), anyTime = true; break;
            case DayOfMonth: day = Utils::ToInt(t, 1), anyTime = true; break;
            case Hour: hour = Utils::ToInt(t, 0), anyTime = true; break;
            case Minute: minute = Utils::ToInt(t, 0), anyTime = true; break;
            case Second: seconds = Utils::ToDouble(t, 0.0), anyTime = true; break;
            case Value: record.Value = Utils::ToDouble(t, 0.0); break;
            case LineName: record.Name = t; break;
            case SP: record.SP = Utils::ToDouble(t, 0.0), anySP = true; break;
            case Easting: record.X = Utils::ToDouble(t, 0.0), anyGrid = true; break;
            case Northing: record.Y = Utils::ToDouble(t, 0.0), anyGrid = true; break;
            case Depth: record.Z = Utils::ToDouble(t, 0.0); break;
            case LatDegrees: latD = Utils::ToDouble(t, 0.0), anyLat = true; break;
            case LatMinutes: latM = Utils::ToDouble(t, 0.0), anyLat = true; break;
            case LatSeconds: latS = Utils::ToDouble(t, 0.0), anyLat = true; break;
            case LatHemisphere: latH = text[0], anyLat = true; break;
            case LonDegrees: lonD = Utils::ToDouble(t, 0.0), anyLon = true; break;
            case LonMinutes: lonM = Utils::ToDouble(t, 0.0), anyLon = true; break;
            case LonSeconds: lonS = Utils::ToDouble(t, 0.0), anyLon = true; break;
            case LonHemisphere: lonH = text[0], anyLon = true; break;
            case PointNumber:
                if (parms_.UsePointNumbers)
                    record.PointNumber = Utils::ToDouble(t, 0.0);
                break;
            default: break;
            }
        }
        // Longitude goes to X and latitude to Y, in degrees, and the Geographic mark tells them
        // from grid coordinates.
        if (anyLat || anyLon) {
            record.Geographic = 1;
            if (anyLat)
                record.Y = Utils::DMSToDegrees(latD, latM, latS, latH);
            if (anyLon)
                record.X = Utils::DMSToDegrees(lonD, lonM, lonS, lonH);
        }
        bool accepted = true;
        if (anyTime) {
            year = FullYear(year, referenceYear_);
            if (anyDayOfYear) {
                // Normalising comes before the day of year is turned into month and day, so that a
                // day changed by it is carried into the date.
                Utils::NormalizeDayTime(year, dayOfYear, hour, minute, seconds);
                Utils::DayOfYearToMonthDay(year, dayOfYear, month, day);
            } else {
                Utils::NormalizeDateTime(year, month, day, hour, minute, seconds);
            }
            double time = 0.0;
            // Fractions of a second are dropped, and the time has to be later than that of the
            // last accepted record. 9.3 s followed by 9.8 s in the same minute both give 9, so the
            // second line counts as a time exception. The first record has nothing to be compared
            // with.
            if (!Utils::TryEncodeDateTime(year, month, day, hour, minute, static_cast<int>(std::floor(seconds)), 0, time)) {
                timeExceptions.Add(lineNumber);
                accepted = false;
            } else if (!records.empty() && time <= records.back().Time) {
                timeExceptions.Add(lineNumber);
                accepted = false;
            }
            record.Time = time;
        }
        // The first two accepted records set the direction, and later ones may not go against it.
        // After 1001 and 1002 the direction is 1, so 1000 is a step of -2 and is left out.
        if (anySP && records.size() >= 2) {
            if (records.size() == 2)
                direction = std::trunc(records[1].SP - records[0].SP);
            // Truncation makes a change of less than one shot no step at all: from 101 to 100.4
            // gives 0 and is accepted. If the first two records lie that close, the direction is 0
            // and rejects nothing.
            const double step = std::trunc(record.SP - records.back().SP);
            if ((step > 0 && direction < 0) || (step < 0 && direction > 0)) {
                shotExceptions.Add(lineNumber);
                accepted = false;
            }
        }
        // Positions on the border are kept. Lines outside are dropped without a warning, and
        // geographic coordinates are not tested.
        if (anyGrid && extents.HasArea() &&
            (record.X < extents.MinX || record.X > extents.MaxX || record.Y < extents.MinY || record.Y > extents.MaxY))
            accepted = false;
        if (accepted)
            records.push_back(std::move(record));
    }
    if (wrongFields.count > 0)
        AddWarning("Wrong number of fields found " + Utils::CountText(wrongFields.count, "time", "") + ", first is record " +
                   std::to_string(wrongFields.first) + ", these records were not imported.");
    if (timeExceptions.count > 0)
        AddWarning(Utils::CountText(timeExceptions.count, "time exception", "") + " found, first is record " +
                   std::to_string(timeExceptions.first) + ", these records were not imported.");
    if (shotExceptions.count > 0)
        AddWarning(Utils::CountText(shotExceptions.count, "shot increment exception", "") + " found, first is record " +
                   std::to_string(shotExceptions.first) + ", these records were not imported.");
    // A file without usable records is still a successful read, so the caller gets true, an empty
    // list and this warning.
    if (records.empty())
        AddWarning(parms_.DataFilePath + ": no data found in file.");
    return true;
}

}  // namespace Domain
