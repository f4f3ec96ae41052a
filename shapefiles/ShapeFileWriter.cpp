/*
 * Builds a shapefile set in a hidden staging folder beside the target and puts it in place as a
 * whole when the writer closes. The constructor settles leftovers of earlier runs, makes and locks
 * the folder and creates the shape file; the table, points, attribute records and ".prj" text
 * follow through one wrapper. Failures collect as errors in the shared error handler, and Close
 * commits only when there are none, otherwise it deletes the folder and leaves the existing set
 * alone. The attribute functions rely on the order of the layout tables, so values and columns
 * must be changed together.
 */
#include "shapefiles/ShapeFileWriter.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <cstring>
#include <cerrno>
#include <system_error>
#include <vector>

#include "app/Definitions.h"
#include "shapefiles/PrjNames.h"
#include "shapefiles/ShapeLibWrapper.h"
#include "shapefiles/ShapeSetSwap.h"
#include "shapefiles/ShapeText.h"

namespace App::Shapefiles {

namespace fs = std::filesystem;

namespace {

// Attribute problems reported one by one up to this many, then as one count.
constexpr int MAX_ATTRIBUTE_MESSAGES = 10;

// Staging left by a killed write of the set is removed after this long without a change.
constexpr long ABANDONED_AFTER_SECONDS = 3600;

// Condition under which AddDBFFields creates a column. A column left out moves the later ones
// down: without latitude and longitude, Easting of the position layout is field 6 instead of 8.
enum Only { Always, WithLatLon, WithGrid };

struct FieldDef {
    // The dBASE format holds at most 10 characters of a field name, which "Grd_DeltAz" and
    // "WaterDepth" already use up.
    const char* name;
    std::int32_t type;
    // Counts the whole text, sign, point and decimals included: width 11 with 3 decimals has room
    // for 1234567.125 but not for -1234567.125.
    std::int32_t width;
    std::int32_t decimals;  // -1: the node number decimals
    Only only;
};

constexpr std::int32_t T = ShapeLibWrapper::FieldText;
constexpr std::int32_t I = ShapeLibWrapper::FieldInteger;
constexpr std::int32_t R = ShapeLibWrapper::FieldReal;

// The tables are built on the first call and returned by reference, so the result stays valid for
// the whole run. Their order is the column order in the file. An unknown layout gives the empty
// table, from which CreateDBF makes an attribute table without fields and reports no error.
const std::vector<FieldDef>& LayoutFields(std::int32_t layout)
{
    static const std::vector<FieldDef> position = {
        {"Record", T, 1, 0, Always}, {"LineName", T, 12, 0, Always}, {"VesselID", I, 2, 0, Always},
        {"SourceID", I, 2, 0, Always}, {"OtherID", I, 2, 0, Always}, {"SP", R, 11, 3, Always},
        {"Latitude", T, 17, 0, WithLatLon}, {"Longitude", T, 18, 0, WithLatLon},
        {"Easting", R, 11, 1, Always}, {"Northing", R, 11, 1, Always}, {"WaterDepth", R, 6, 1, Always},
        {"DayofYear", I, 3, 0, Always}, {"Time", T, 8, 0, Always},
    };
    // WaterDepth and SurfElev are wide enough for any value of their six-column SPS fields written
    // with one decimal.
    static const std::vector<FieldDef> spsPoint = {
        {"Type", T, 1, 0, Always}, {"LineName", T, 16, 0, Always}, {"ID", R, 11, 2, Always},
        {"Index", I, 2, 0, Always}, {"Code", T, 2, 0, Always}, {"StaticCorr", I, 4, 0, Always},
        {"PointDepth", R, 5, 0, Always}, {"SeisDatum", I, 4, 0, Always}, {"UpholeTime", I, 2, 0, Always},
        {"WaterDepth", R, 8, 1, Always}, {"Easting", R, 11, 1, Always}, {"Northing", R, 11, 1, Always},
        {"SurfElev", R, 8, 1, Always}, {"DayofYear", I, 3, 0, Always}, {"Time", T, 8, 0, Always},
    };
    // The grid columns stand last, so leaving them out moves no other column; leaving out the
    // latitudes and longitudes does.
    static const std::vector<FieldDef> line = {
        {"Record", T, 1, 0, Always}, {"LineName", T, 12, 0, Always}, {"Leg", I, 3, 0, Always},
        {"FSP", R, 11, 3, Always}, {"SOL_Lat", T, 17, 0, WithLatLon}, {"SOL_Lon", T, 18, 0, WithLatLon},
        {"SOL_E", R, 11, 1, Always}, {"SOL_N", R, 11, 1, Always}, {"LSP", R, 11, 3, Always},
        {"EOL_Lat", T, 17, 0, WithLatLon}, {"EOL_Lon", T, 18, 0, WithLatLon}, {"EOL_E", R, 11, 1, Always},
        {"EOL_N", R, 11, 1, Always}, {"Grd_Dist", R, 11, 1, WithGrid}, {"Grd_Az", R, 11, 1, WithGrid},
        {"Grd_DeltAz", R, 11, 1, WithGrid},
    };
    static const std::vector<FieldDef> area = {
        {"NumNodes", I, 6, 0, Always}, {"Units", T, 20, 0, Always}, {"Perimeter", R, 16, 3, Always},
        {"Area", R, 16, 3, Always},
    };
    // The -1 of the two number columns is replaced by the nodeDecimals given to CreateDBF.
    static const std::vector<FieldDef> node = {
        {"LineNum", R, 20, -1, Always}, {"NodeNum", R, 20, -1, Always}, {"Easting", R, 11, 1, Always},
        {"Northing", R, 11, 1, Always}, {"Latitude", T, 17, 0, WithLatLon}, {"Longitude", T, 18, 0, WithLatLon},
    };
    static const std::vector<FieldDef> none;
    // The SPS functions ask for LayoutSPSPoint and index the result as a table of fifteen columns,
    // so that constant must lead to the case returning spsPoint.
    switch (layout) {
    case 1: return position;
    case 2: return spsPoint;
    case 3: return line;
    case 4: return area;
    case 5: return node;
    default: return none;
    }
}

// Writes a name as a WKT string, in which a quote inside the text is doubled: ab"c becomes
// "ab""c". Undoubled, it would end the string early.
std::string Quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// Brings projection and parameter names into the form the ".prj" uses: "False easting" becomes
// "False_easting" and then goes through LowerText.
std::string PrjName(const std::string& name)
{
    std::string s = name;
    for (char& c : s)
        if (c == ' ')
            c = '_';
    return LowerText(s);
}

// All of these must be missing; one name, one parameter or a non-zero semi-major axis is enough
// for a ".prj" to be written. The prime meridian, the linear unit and the datum shift are not
// looked at, so a summary with only those still counts as naming no system.
bool DescribesNoSystem(const Domain::ProjectionSummary& s)
{
    return !s.has_geographic && !s.has_projection && s.projected_crs.name.empty() && s.geographic_crs.name.empty() &&
           s.datum.name.empty() && s.spheroid.spheroid.name.empty() && s.spheroid.semi_major_axis == 0.0 &&
           s.projection_method.name.empty() && s.parameters.empty();
}

// Rounds to six decimals, halves upwards also below zero: -2.5 millionths become -2. BuildPrjText
// uses it to drop the noise left by converting rotations from radians.
double RoundTo6(double value) { return std::floor(value * 1e6 + 0.5) / 1e6; }

}  // namespace

// Failures are left as errors, not thrown, so the caller has to ask HasErrors. An early return
// leaves the wrapper null, which the writing methods test, and Close then finds an error and
// commits nothing.
ShapeFileWriter::ShapeFileWriter(const std::string& fileName, std::int32_t shapeKind, std::int32_t dimension)
    : shapeKind_(shapeKind), fileName_(fileName)
{
    // A swap an earlier run left half done is settled first: its marker would otherwise be
    // overwritten by this set's own.
    std::string pending;
    if (!ShapeSetSwap::Recover(fileName, pending)) {
        AddError(pending);
        return;
    }
    ShapeSetSwap::DropAbandoned(fileName, ABANDONED_AFTER_SECONDS);
    const fs::path target(ChangeExtension(fileName, "shp"));
    // A bare file name has no parent path; "." makes the staging folder in the current directory,
    // where the set itself will go.
    fs::path parent = target.parent_path();
    if (parent.empty())
        parent = ".";
    // Another writer's settling removes an empty staging folder that has no lock yet, so one
    // that vanished before it was locked is made anew. Where no lock can be had at all the folder
    // is used without one, left to the idle rule.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // For /data/lines.shp the pattern is /data/.lines.XXXXXX. mkdtemp replaces the X's in
        // place, so the string must be writable and holds the real folder name afterwards.
        std::string pattern = (parent / ("." + target.stem().string() + ".XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            AddError("Unable to open shapefile " + fileName + ": " + std::strerror(errno));
            return;
        }
        stagingDir_ = pattern;
        stagingLock_ = ShapeSetSwap::LockStaging(stagingDir_);
        std::error_code ec;
        // Ends the loop when the lock was obtained or the folder still exists without one; only a
        // folder that vanished is made again. The error_code form counts a failed query as no
        // folder instead of throwing.
        if (stagingLock_ >= 0 || fs::is_directory(stagingDir_, ec))
            break;
    }
    // The staged files carry the target's own file name, because Close looks for them under that
    // name.
    wrapper_ = std::make_unique<ShapeLibWrapper>((fs::path(stagingDir_) / target.filename()).string());
    if (!wrapper_->CreateSHP(shapeKind, dimension))
        AddError("Unable to open shapefile " + fileName);
}

// Going out of scope commits an error-free set just as Close does. Code that wants to drop the set
// must call Abandon first, and code that wants to know the outcome must call Close itself.
ShapeFileWriter::~ShapeFileWriter() { Close(); }

// To be called before attribute records are written. True means the table exists; a field that
// could not be added shows only as an error, which is still enough to keep Close from committing.
bool ShapeFileWriter::CreateDBF(std::int32_t layout, bool withLatLon, bool withGridFields, std::int32_t nodeDecimals)
{
    // Stored before anything else because AddDBFFields takes the layout, its conditions and the
    // node decimals from these members.
    layout_ = layout;
    withLatLon_ = withLatLon;
    withGridFields_ = withGridFields;
    nodeDecimals_ = nodeDecimals;
    if (!wrapper_)
        return false;
    if (!wrapper_->CreateDBF()) {
        AddError("Unable to create attribute table " + ChangeExtension(fileName_, "dbf"));
        return false;
    }
    AddDBFFields();
    // Tells Close that it need not create an empty table.
    tableCreated_ = true;
    return true;
}

void ShapeFileWriter::AddDBFFields()
{
    for (const FieldDef& f : LayoutFields(layout_)) {
        // Skipped fields leave no gap: the next accepted field takes the next column.
        if ((f.only == WithLatLon && !withLatLon_) || (f.only == WithGrid && !withGridFields_))
            continue;
        const std::int32_t decimals = f.decimals < 0 ? nodeDecimals_ : f.decimals;
        if (wrapper_->AddField(f.type, f.name, f.width, decimals) < 0)
            AddError("Unable to add field \"" + std::string(f.name) + "\" to attribute table " +
                     ChangeExtension(fileName_, "dbf"));
    }
}

// Accepts points only in a set of shape kind 1. After any error, including one from an attribute,
// further points are refused without a new message, since the set will not be committed anyway.
bool ShapeFileWriter::WritePoint(std::int32_t shapeId, const shPoint_struct& point)
{
    if (HasErrors() || shapeKind_ != 1 || !wrapper_)
        return false;
    SHPObject* shape = wrapper_->CreatePointShape(shapeId, point);
    const bool written = shape && wrapper_->WriteShape(shape) >= 0;
    // The shape belongs to this method and is released whether or not it was written; DestroyShape
    // is also called with null when creation failed.
    ShapeLibWrapper::DestroyShape(shape);
    if (!written)
        AddError("Unable to write shape " + std::to_string(shapeId) + " to shapefile " + fileName_);
    return written;
}

// Called after a refused write: says whether the value was too wide or the write itself failed.
bool ShapeFileWriter::CheckFits(std::int32_t record, std::int32_t field, const std::string& text, const char* name)
{
    // Counting goes on past the limit so that Close can report the rest: 13 refused values give
    // ten messages and then "3 more".
    if (++attributeProblems_ > MAX_ATTRIBUTE_MESSAGES)
        return false;
    std::int32_t width = 0;
    std::int32_t decimals = 0;
    const std::string where = "field \"" + std::string(name) + "\" of record " + std::to_string(record) +
                              " in " + ChangeExtension(fileName_, "dbf");
    // The writers pass numbers as text formatted like the column, so the length can be compared
    // with the width. A text that fits points to a failed write, reported by the other message.
    if (wrapper_ && wrapper_->GetFieldFormat(field, width, decimals) && static_cast<std::int32_t>(text.size()) > width)
        AddError("Value \"" + text + "\" is wider than the " + std::to_string(width) + " characters of " + where);
    else
        AddError("Unable to write " + where);
    return false;
}

// Checks a record without writing it and stops at the first value that will not do, described in
// problem; problem is left as it was when all fit. Lengths are in bytes, so a non-ASCII character
// may count as more than one.
bool ShapeFileWriter::SPSPointRecordFits(const DBRecordSPSPoint& v, std::string& problem)
{
    const std::vector<FieldDef>& fields = LayoutFields(LayoutSPSPoint);
    size_t field = 0;
    auto fits = [&](const std::string& text) {
        // Each call moves on one column, so the calls below must follow the order of the spsPoint
        // table.
        const FieldDef& f = fields[field++];
        if (static_cast<std::int32_t>(text.size()) <= f.width)
            return true;
        problem = "value \"" + text + "\" is wider than the " + std::to_string(f.width) + " characters of field \"" +
                  f.name + "\"";
        return false;
    };
    auto real = [&](double value) {
        // Infinity and NaN are refused before formatting. The column counter then stays where it
        // is, which does no harm because the chain of checks ends here.
        if (std::isfinite(value))
            return fits(FormatFixed(value, fields[field].decimals));
        problem = "field \"" + std::string(fields[field].name) + "\" holds no number";
        return false;
    };
    // The sign counts too: UpholeTime, two characters wide, takes 99 and -9 but neither 100 nor
    // -10.
    auto integer = [&](std::int32_t value) { return fits(std::to_string(value)); };
    // && evaluates from left to right, which keeps the values in step with the column counter.
    return fits(v.Type) && fits(v.LineName) && real(v.ID) && integer(v.Index) && fits(v.Code) &&
           integer(v.StaticCorr) && real(v.PointDepth) && integer(v.SeisDatum) && integer(v.UpholeTime) &&
           real(v.WaterDepth) && real(v.Easting) && real(v.Northing) && real(v.SurfElev) && integer(v.DayofYear) &&
           fits(v.Time);
}

// Tries every field even after one was refused, so that one call reports all problems of the
// record. False means at least one error was added or there is no open set.
bool ShapeFileWriter::WriteSPSPointRecord(std::int32_t record, const DBRecordSPSPoint& v)
{
    if (!wrapper_)
        return false;
    const std::vector<FieldDef>& fields = LayoutFields(LayoutSPSPoint);
    bool ok = true;
    // The table index serves as the column number in the file, which holds only while every
    // spsPoint field is unconditional. Giving one a condition would shift the columns behind it.
    std::int32_t field = 0;
    auto text = [&](const std::string& value) {
        // CheckFits answers false in every case, so ok can never turn back to true.
        if (!wrapper_->WriteStringAttribute(record, field, value))
            ok = CheckFits(record, field, value, fields[static_cast<size_t>(field)].name);
        // Advances after a failure as well; otherwise all later values would land one column too
        // early.
        ++field;
    };
    auto integer = [&](std::int32_t value) {
        if (!wrapper_->WriteIntegerAttribute(record, field, value))
            ok = CheckFits(record, field, std::to_string(value), fields[static_cast<size_t>(field)].name);
        ++field;
    };
    auto real = [&](double value) {
        if (!wrapper_->WriteDoubleAttribute(record, field, value))
            ok = CheckFits(record, field, FormatFixed(value, fields[static_cast<size_t>(field)].decimals),
                           fields[static_cast<size_t>(field)].name);
        ++field;
    };
    // Same order as the spsPoint table and SPSPointRecordFits; a new column has to be added in all
    // three places.
    text(v.Type);
    text(v.LineName);
    real(v.ID);
    integer(v.Index);
    text(v.Code);
    integer(v.StaticCorr);
    real(v.PointDepth);
    integer(v.SeisDatum);
    integer(v.UpholeTime);
    real(v.WaterDepth);
    real(v.Easting);
    real(v.Northing);
    real(v.SurfElev);
    integer(v.DayofYear);
    text(v.Time);
    return ok;
}

// True means only that nothing failed: for a summary without a system no file is written, and
// Close then removes a ".prj" of the older set.
bool ShapeFileWriter::WritePrj(const Domain::ProjectionSummary& summary, bool multiLine)
{
    if (!wrapper_)
        return false;
    // A summary that names no system at all would give a text without an ellipsoid, which other
    // GIS tools reject: such a set gets no ".prj", as one of unknown reference system.
    if (DescribesNoSystem(summary))
        return true;
    if (!WritePrjFile(wrapper_->FileName(), summary, multiLine)) {
        AddError("Unable to write projection file " + ChangeExtension(fileName_, "prj"));
        return false;
    }
    prjWritten_ = true;
    return true;
}

// Replaces the extension of path with "prj" and writes the text there. On failure no partly
// written file is left behind.
bool ShapeFileWriter::WritePrjFile(const std::string& path, const Domain::ProjectionSummary& summary, bool multiLine)
{
    const std::string prjPath = ChangeExtension(path, "prj");
    std::string text = BuildPrjText(summary, multiLine);
    // BuildPrjText ends lines with a line feed alone; the carriage returns are added here, and the
    // binary mode below writes the bytes unchanged.
    if (multiLine) {
        std::string crlf;
        crlf.reserve(text.size() + 64);
        for (char c : text) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        text.swap(crlf);
    }
    FILE* f = std::fopen(prjPath.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closed even after a short write, to release the handle. The result matters because buffered
    // bytes may reach the disk only now, so a full disk can show up here first.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(prjPath.c_str());
        return false;
    }
    return true;
}

// Chooses the name by EPSG parameter code, several codes sharing one: 8806, 8816 and 8826 all give
// "false_easting". Any other code falls back to the parameter's own name in PrjName form.
std::string ShapeFileWriter::GetPrjParameterName(const std::string& name, std::int32_t parameterCode)
{
    switch (parameterCode) {
    case 8801: case 8821: return "latitude_of_origin";
    case 8802: case 8822: case 8833: return "central_meridian";
    case 8805: case 8815: return "scale_factor";
    case 8806: case 8816: case 8826: return "false_easting";
    case 8807: case 8817: case 8827: return "false_northing";
    case 8811: return "latitude_of_center";
    case 8812: return "longitude_of_center";
    case 8813: return "azimuth";
    case 8814: return "angle_from_rectified_to_skew_grid";
    case 8823: case 8832: return "standard_parallel_1";
    case 8824: return "standard_parallel_2";
    default: return PrjName(name);
    }
}

// Builds the WKT from the outside in as a sequence of items. The items carry their own brackets
// and commas, so multiLine changes only the indentation and line ends, and both forms mean the
// same.
std::string ShapeFileWriter::BuildPrjText(const Domain::ProjectionSummary& s, bool multiLine)
{
    std::string out;
    auto add = [&](int level, const std::string& item) {
        if (multiLine)
            out.append(static_cast<size_t>(4 * level), ' ');
        out += item;
        if (multiLine)
            out += '\n';
    };
    // A summary with a geographic part and no projection is a geographic CRS: GEOGCS stands alone.
    const bool geographic = s.has_geographic && !s.has_projection;
    // Depth of GEOGCS: one level in when PROJCS encloses it, none when it stands alone.
    const int b = geographic ? 0 : 1;

    if (!geographic) {
        add(0, "PROJCS");
        add(0, "[");
        add(1, Quoted(s.projected_crs.name) + ",");
    }
    add(b, "GEOGCS");
    add(b, "[");
    add(b + 1, Quoted(s.geographic_crs.name) + ",");
    add(b + 1, "DATUM");
    add(b + 1, "[");
    add(b + 2, Quoted(s.datum.name) + ",");
    add(b + 2, "SPHEROID");
    add(b + 2, "[");
    add(b + 3, Quoted(s.spheroid.spheroid.name) + "," + FormatReal12(s.spheroid.semi_major_axis) + "," +
                   FormatReal12(s.spheroid.inverse_flattening));
    // A system named by its code needs no shift of its own, and no shift is none: zeros would tell
    // GDAL that the datum is WGS 84.
    const bool noShift = s.geographic_crs.code != 0 &&
                         std::all_of(s.to_wgs84.begin(), s.to_wgs84.end(), [](double v) { return v == 0.0; });
    // The bracket closing SPHEROID takes a comma only when TOWGS84 follows. A system without a
    // code gets the seven values even when all are zero.
    if (noShift) {
        add(b + 2, "]");
    } else {
        add(b + 2, "],");
        add(b + 2, "TOWGS84");
        add(b + 2, "[");
        std::string shifts;
        for (size_t i = 0; i < 7; ++i) {
            // Elements 3 to 5 are the rotations, held in radians while TOWGS84 wants arc-seconds:
            // 0.000001 becomes 0.206265. The three translations and the scale go out as they are.
            const double v = (i >= 3 && i < 6) ? RoundTo6(s.to_wgs84[i] * RAD_TO_ARCSEC) : s.to_wgs84[i];
            shifts += (i ? "," : "") + FormatReal12(v);
        }
        add(b + 3, shifts);
        add(b + 2, "]");
    }
    add(b + 1, "],");
    add(b + 1, "PRIMEM");
    add(b + 1, "[");
    add(b + 2, Quoted(s.prime_meridian.prime_meridian.name) + "," + FormatGeneralReal(s.prime_meridian.longitude));
    add(b + 1, "],");
    // The EPSG codes of the systems, when the summary has them, as GDAL's texts give them.
    auto authority = [&](int level, std::int32_t code) {
        add(level, "AUTHORITY");
        add(level, "[");
        add(level + 1, Quoted("EPSG") + "," + Quoted(std::to_string(code)));
        add(level, "]");
    };
    add(b + 1, "UNIT");
    add(b + 1, "[");
    // The factor is pi / 180, the radians in one degree.
    add(b + 2, Quoted("Degree") + ",0.0174532925199433");
    // Code 0 means no EPSG code. The comma and the authority entry must depend on the same test,
    // or the text would have a dangling or a missing comma.
    add(b + 1, s.geographic_crs.code != 0 ? "]," : "]");
    if (s.geographic_crs.code != 0)
        authority(b + 1, s.geographic_crs.code);
    if (geographic) {
        add(0, "]");
        return out;
    }
    add(1, "],");
    add(1, "PROJECTION");
    add(1, "[");
    add(2, Quoted(PrjName(s.projection_method.name)));
    add(1, "],");
    for (const Domain::ParmSummary& p : s.parameters) {
        // A name in GDAL's words for the method stands: its Polar_Stereographic takes the standard
        // parallel as "latitude_of_origin" and reads no "standard_parallel_1".
        const std::string gdal = PrjDialectParameterName(s.projection_method.code, p.parameter.code, "GDAL");
        // Both sides are compared in PrjName form. Without a match the code decides, and only then
        // the plain name.
        const bool gdalName = !gdal.empty() && gdal == PrjName(p.parameter.name);
        const std::string name = gdalName ? gdal : GetPrjParameterName(p.parameter.name, p.parameter.code);
        add(1, "PARAMETER");
        add(1, "[");
        // The value is already text and is inserted unquoted, so it must read as a plain number.
        add(2, Quoted(name) + "," + p.value);
        add(1, "],");
    }
    add(1, "UNIT");
    add(1, "[");
    // Only a factor of exactly 1 is called a metre; any other is written out, such as 0.3048 for
    // the international foot.
    if (s.linear_unit_factor == 1.0)
        add(2, Quoted("Meter") + ",1");
    else
        add(2, Quoted("Other_unit") + "," + FormatGeneralReal(s.linear_unit_factor));
    add(1, s.projected_crs.code != 0 ? "]," : "]");
    if (s.projected_crs.code != 0)
        authority(1, s.projected_crs.code);
    add(0, "]");
    return out;
}

// Does nothing without a staging folder, so it may be called again. The lock is released after the
// removal, so the folder stays locked while its files are being deleted.
void ShapeFileWriter::Discard()
{
    if (stagingDir_.empty())
        return;
    std::error_code ec;
    // The error_code form keeps file errors from throwing, which matters because the destructor
    // gets here through Close.
    fs::remove_all(stagingDir_, ec);
    stagingDir_.clear();
    if (stagingLock_ >= 0)
        ::close(stagingLock_);
    stagingLock_ = -1;
}

// Drops the set without committing. A later Close, the destructor's included, finds closed_ set
// and answers false; after a Close this does nothing, so a committed set stays.
void ShapeFileWriter::Abandon()
{
    if (closed_)
        return;
    closed_ = true;
    closeResult_ = false;
    if (wrapper_) {
        wrapper_->CloseSHP();
        wrapper_->CloseDBF();
        wrapper_.reset();
    }
    Discard();
}

// Works once and afterwards repeats the first answer. True means the new set is in place.
bool ShapeFileWriter::Close()
{
    if (closed_)
        return closeResult_;
    closed_ = true;
    if (wrapper_) {
        // A set always has its table, even an empty one.
        if (!tableCreated_ && !wrapper_->CreateDBF())
            AddError("Unable to create attribute table " + ChangeExtension(fileName_, "dbf"));
        // Closing comes before the check for failures, because data still buffered is written here
        // and can fail as well.
        wrapper_->CloseSHP();
        wrapper_->CloseDBF();
        if (wrapper_->WriteFailed()) {
            // The system's reason (a full disk) explains every field that could not be written, so
            // it comes first.
            std::string why = wrapper_->WriteFailureReason();
            if (why.empty()) why = wrapper_->LastLibraryMessage();
            // The collected errors are taken out and appended again, so that the cause stands
            // ahead of its consequences.
            const std::vector<std::string> later = GetErrors();
            ClearErrors();
            AddError("Unable to write shapefile " + fileName_ + (why.empty() ? "" : ": " + why));
            AppendErrors(later);
        }
        wrapper_.reset();
    }
    if (attributeProblems_ > MAX_ATTRIBUTE_MESSAGES)
        AddError(std::to_string(attributeProblems_ - MAX_ATTRIBUTE_MESSAGES) +
                 " more attribute values could not be written to " + ChangeExtension(fileName_, "dbf"));
    // One refused attribute value is enough to discard the whole set. The swap has not begun here,
    // so the files of an existing set are untouched.
    if (HasErrors() || stagingDir_.empty()) {
        Discard();
        closeResult_ = false;
        return false;
    }
    const std::string stagedBase =
        (fs::path(stagingDir_) / fs::path(ChangeExtension(fileName_, "shp")).filename()).string();
    // A ".prj" or ".cpg" of an older set of that name would describe shapes that are gone.
    std::vector<std::string> move, remove;
    // Puts each extension into exactly one list: a staged file is moved into place, and one that
    // was not staged is removed from the target set.
    for (const char* ext : SET_EXTENSIONS) {
        std::error_code ec;
        (fs::exists(ChangeExtension(stagedBase, ext), ec) ? move : remove).push_back(ext);
    }
    ShapeSetSwap swap(fileName_, stagingDir_);
    std::string why;
    const bool ok = swap.Commit(move, remove, why);
    if (!ok)
        AddError(why);
    // With the name cleared, the Discard below does nothing and the staged files survive. In the
    // other cases it deletes the folder.
    if (swap.LeftPending())
        stagingDir_.clear();  // the next open or write of the set finishes the swap from it
    Discard();
    closeResult_ = ok;
    return ok;
}

}  // namespace App::Shapefiles
