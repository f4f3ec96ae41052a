// The two current file readers: the profiler text export (";"-separated, settings as keywords in
// its header lines) and CSV (RFC 4180, one averaged layer per record).
#include "currents/CurrentData.h"

#include "app/CsvText.h"
#include "app/DateUtils.h"
#include "app/Definitions.h"
#include "app/FileUtils.h"
#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "project/ModuleData.h"
#include "project/OpenProjectState.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace Domain {

namespace {

// Knots in one metre per second: 5 m/s times this is about 9.72 knots. Both readers keep their
// speeds in knots.
constexpr double Knots = 1.94384449244;

// A field read as a number; anything else is a bad record.
double Number(const std::vector<std::string>& fields, int column) {
    // Column members hold -1 when the header lacks the name, so a missing column ends here as well
    // as a short record. The test comes before the cast to size_t, and the message counts columns
    // from 1.
    if (column < 0 || column >= static_cast<int>(fields.size()))
        throw std::out_of_range("the record has no column " + std::to_string(column + 1));
    double value = 0.0;
    if (!Utils::TryParseDouble(Utils::Trim(fields[static_cast<std::size_t>(column)]), value))
        throw std::invalid_argument("column " + std::to_string(column + 1) + " is not a number");
    return value;
}

// The target is written only on success, so a failed parse leaves the caller's value as it was.
bool WholeNumber(const std::string& text, int& value) {
    std::int32_t v = 0;
    if (!Utils::TryParseInt(Utils::Trim(text), v)) return false;
    value = v;
    return true;
}

// Lines of a text file with CR LF, LF or CR ends.
class LineSource {
public:
    explicit LineSource(const std::string& path) : path_(path) {
        // Cleared first so that an older error is not reported as the reason, and the new one is
        // saved at once because later library calls may change errno. Binary mode leaves the line
        // ends as they are in the file, for Next to tell apart.
        errno = 0;
        in_.open(path, std::ios::binary);
        openError_ = in_.is_open() ? 0 : errno;
    }
    bool IsOpen() const { return in_.is_open(); }
    // Why the file did not open, in the system's words.
    std::string OpenError() const { return openError_ > 0 ? std::strerror(openError_) : "it cannot be opened"; }
    // The text "a", CR LF, "b" gives "a" with the ending CR LF, then "b" with an empty ending,
    // then false. A line end at the end of the file therefore adds no empty last line, and a last
    // line without one is still returned.
    bool Next(std::string& line) {
        line.clear();
        ending_.clear();
        char c = 0;
        bool any = false;
        while (in_.get(c)) {
            any = true;
            if (c == '\n') {
                ending_ = "\n";
                return true;
            }
            if (c == '\r') {
                ending_ = "\r";
                // The peek decides between a lone CR and CR LF without consuming the first
                // character of the next line.
                if (in_.peek() == '\n' && in_.get(c)) ending_ += c;
                return true;
            }
            line.push_back(c);
        }
        return any;
    }
    // The line end that closed the last line read; empty at the end of the file.
    const std::string& Ending() const { return ending_; }
    // The bytes read so far, and the file's size, for the progress.
    std::int64_t Position() { return static_cast<std::int64_t>(in_.tellg()); }
    // An unreadable size gives 0 instead of an exception, as it serves only as the total for the
    // progress.
    std::int64_t Size() const {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path_, error);
        return error ? 0 : static_cast<std::int64_t>(size);
    }

private:
    std::string path_;
    std::ifstream in_;
    int openError_ = 0;
    std::string ending_;
};

// The number right after a "keyword=" setting (blanks allowed before it); the file and line are
// named when there is none.
double KeywordNumber(const std::string& line, std::size_t at, std::size_t keywordLength, const std::string& where) {
    // The length includes the "=". For "cells= 40;" with length 6 the blank is skipped and the
    // scan stops at ";", leaving "40". An exponent or a decimal comma also ends the scan, so "4e1"
    // gives 4.
    std::size_t i = at + keywordLength;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.' ||
                                 line[end] == '-' || line[end] == '+'))
        ++end;
    double value = 0.0;
    if (end == i || !Utils::TryParseDouble(line.substr(i, end - i), value))
        throw std::runtime_error(where + ": \"" + line.substr(at, keywordLength) + "\" is not followed by a number");
    return value;
}

// ReadStoredFile compares these two values with the stored entry to decide whether that copy still
// belongs to the file. The readers call this only once the whole file has been read.
void TakeFileAttributes(current_file_struct& file) {
    const Utils::FileAttr attr = Utils::GetFileAttr(file.path);
    file.size = attr.Size;
    file.date_time = attr.ModifiedTime;
}

// The line number must stay last, after a blank: ParseProfilerRecord cuts it out again by
// searching for the last blank.
std::string FileAndLine(const current_file_struct& file, int line) { return file.path + " line " + std::to_string(line); }

}  // namespace

// --- Profiler export ---------------------------------------------------------------------------

bool CurrentData::ReadProfilerFile(current_file_struct& file, std::vector<std::string>& messages) {
    file.records.clear();
    file.cells.clear();
    file.num_cells = 0;
    file.cell_size = 0.0;
    // The columns are members shared by all files of a run. Without the reset, a file lacking a
    // name would be read with the column of the file before it.
    for (std::int32_t* c : {&col_date, &col_time, &col_date_time, &col_speed, &col_course, &col_latitude, &col_easting,
                            &col_longitude, &col_northing, &col_a_spd, &col_a_dir, &col_r_spd, &col_r_dir})
        *c = -1;
    // These defaults hold until a header line changes them: speeds already in knots, grid
    // positions, and four columns from one cell to the next. A setting affects only the records
    // below it.
    char delimiter = ';';
    double factor = 1.0;
    bool geographic = false;
    int stride = 4;

    LineSource source(file.path);
    if (!source.IsOpen()) {
        file.status = 2;
        read_problem = file.path + ": " + source.OpenError();
        messages.push_back("Error opening file " + read_problem);
        return false;
    }
    const std::int64_t size = source.Size();
    std::string line;
    int counter = 0;
    // Two levels of failure: an exception from a header setting reaches the outer handler and
    // gives up the file, while one from a record is caught inside the loop and costs that record
    // alone.
    try {
        while (source.Next(line)) {
            ++counter;
            if (counter % 100 == 0) Status("Read file: " + file.name + " Record: " + std::to_string(counter));
            // A stop returns without setting the status or a problem text; Process sees the stop
            // flag and discards the records read so far.
            if (counter % 1000 == 0 && !Going(source.Position(), size)) return false;
            if (auto at = line.find("geogFormat"); at != std::string::npos && line.find("DEG", at) != std::string::npos)
                geographic = true;
            // Any unit not spelled KNOTS after the keyword is taken as metres per second, so a
            // speed of 2 becomes about 3.89.
            if (auto at = line.find("velocityUnits"); at != std::string::npos && line.find("KNOTS", at) == std::string::npos)
                factor = Knots;
            if (line.find("profiler") != std::string::npos) {
                // The "=" is part of the search so that "cellsize=" does not match here; both
                // settings may stand on the same line.
                if (auto at = line.find("cells="); at != std::string::npos) {
                    const double cells = KeywordNumber(line, at, 6, FileAndLine(file, counter));
                    // Tested while still a double, because converting a value too large for the
                    // integer is undefined. A fraction is cut off by the cast: 40.7 gives 40.
                    if (cells < 0 || cells > 100000)
                        throw std::runtime_error(FileAndLine(file, counter) + ": \"cells=\" value out of range");
                    file.num_cells = static_cast<std::int32_t>(cells);
                    // The project holds one cell count for all files, so the last file that states
                    // one decides it.
                    state_.ProjParms.Current.NumCells = file.num_cells;
                    file.MakeCells();
                }
                if (auto at = line.find("cellsize="); at != std::string::npos) {
                    file.cell_size = KeywordNumber(line, at, 9, FileAndLine(file, counter));
                    // Called again because the count may have been handled before the size was
                    // known, as it is when one line gives both.
                    file.MakeCells();
                }
            }
            // The delimiter is the character two places after the nine-letter word, as in
            // delimiter=";" where "=" and the quote are skipped. A line too short for that leaves
            // the delimiter unchanged.
            if (auto at = line.find("delimiter");
                at != std::string::npos && line.find("recording") != std::string::npos && at + 11 < line.size())
                delimiter = line[at + 11];
            if (line.rfind("Date", 0) == 0) {
                // Names must match exactly, case included. The distance between CSpd001 and
                // CSpd002 gives the columns per cell: indexes 10 and 14 make a stride of 4.
                // CSpd002 counts only when it stands to the right of CSpd001, which keeps the
                // stride above zero.
                const std::vector<std::string> names = Utils::SplitText(line, delimiter, true);
                for (int i = 0; i < static_cast<int>(names.size()); ++i) {
                    const std::string& n = names[static_cast<std::size_t>(i)];
                    if (n == "Date") col_date = i;
                    else if (n == "Time") col_time = i;
                    else if (n == "DateTime") col_date_time = i;
                    else if (n == "Speed") col_speed = i;
                    else if (n == "Course") col_course = i;
                    else if (n == "Latitude") col_latitude = i;
                    else if (n == "Longitude") col_longitude = i;
                    else if (n == "Easting") col_easting = i;
                    else if (n == "Northing") col_northing = i;
                    else if (n == "CSpd001") col_a_spd = i;
                    else if (n == "CDir001") col_a_dir = i;
                    else if (n == "RSpd001") col_r_spd = i;
                    else if (n == "RDir001") col_r_dir = i;
                    else if (n == "CSpd002" && col_a_spd >= 0 && i > col_a_spd) stride = i - col_a_spd;
                }
                continue;
            }
            // A record starts with a digit; remaining header lines, blank lines and text are
            // passed over without a message.
            if (line.empty() || line[0] < '0' || line[0] > '9') continue;
            current_record_struct record;
            bool ok = false;
            try {
                ok = ParseProfilerRecord(Utils::SplitText(line, delimiter, true), stride, factor, geographic, record,
                                         FileAndLine(file, counter), messages);
            } catch (const std::exception& error) {
                messages.push_back("Record " + std::to_string(counter) + ": Error reading record (" +
                                   FileAndLine(file, counter) + ": " + error.what() + ")");
                continue;
            }
            if (ok)
                file.records.push_back(std::move(record));
            else
                messages.push_back("Record " + std::to_string(counter) + ": Error reading record");
        }
    } catch (const std::exception& error) {
        // A header setting without its number: the file cannot be read as it says.
        file.records.clear();
        file.status = 2;
        read_problem = error.what();
        messages.push_back(read_problem);
        return false;
    }
    // A file in which no record could be read still counts as read; Process explains the empty
    // result afterwards.
    file.status = 1;
    TakeFileAttributes(file);
    return true;
}

bool CurrentData::ParseProfilerRecord(const std::vector<std::string>& fields, int stride, double factor,
                                      bool geographic, current_record_struct& record, const std::string& where,
                                      std::vector<std::string>& messages) {
    // Fills one record from a split line. A bad date returns false and a missing or unreadable
    // number throws; in both cases the caller drops the whole record, so a half-filled one is not
    // kept.
    const int n = static_cast<int>(fields.size());
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasDate = false, hasTime = false;
    // The order is month, day, year: "03/14/2024" gives month 3 and day 14.
    auto takeDate = [&](const std::string& text) {
        const auto parts = Utils::SplitText(text, '/', true);
        hasDate = parts.size() >= 3 && WholeNumber(parts[0], month) && WholeNumber(parts[1], day) &&
                  WholeNumber(parts[2], year);
    };
    auto takeTime = [&](const std::string& text) {
        const auto parts = Utils::SplitText(text, ':', true);
        double s = 0.0;
        // The seconds are range-checked before they become an integer: a huge value has no int.
        hasTime = parts.size() >= 3 && WholeNumber(parts[0], hour) && WholeNumber(parts[1], minute) &&
                  Utils::TryParseDouble(parts[2], s) && s >= 0.0 && s < 60.0;
        // Fractions are cut off, not rounded: 42.9 becomes 42.
        second = hasTime ? static_cast<int>(std::trunc(s)) : 0;
    };
    if (col_date >= 0 && col_date < n) takeDate(fields[static_cast<std::size_t>(col_date)]);
    if (col_time >= 0 && col_time < n) takeTime(fields[static_cast<std::size_t>(col_time)]);
    if (col_date_time >= 0 && col_date_time < n) {
        const auto parts = Utils::SplitText(fields[static_cast<std::size_t>(col_date_time)], ' ', true);
        // A DateTime column replaces separate Date and Time columns completely: the flags are
        // cleared first, so if it cannot be read, the record is refused even when the separate
        // columns were good.
        hasDate = hasTime = false;
        if (parts.size() >= 2) {
            takeDate(parts[0]);
            takeTime(parts[1]);
        }
    }
    // Month, day, hour and minute have only been parsed as whole numbers up to here; whether they
    // form a date-time is left to the encoding.
    if (!hasDate || !hasTime || !Utils::TryEncodeDateTime(year, month, day, hour, minute, second, 0, record.date_time)) {
        messages.push_back("Record " + where.substr(where.rfind(' ') + 1) + ": invalid date/time");
        return false;
    }
    // Positions keep one unit per column: latitude and longitude in degrees, grid in grid units.
    if (geographic) {
        record.lat = Number(fields, col_latitude);
        record.lon = Number(fields, col_longitude);
        // The projection works in radians while the record keeps degrees. Without module data the
        // grid position is left as the record was created.
        if (module_data) module_data->GeographicToGrid(record.lat * DEG_TO_RAD, record.lon * DEG_TO_RAD, record.E, record.N);
    } else {
        record.E = Number(fields, col_easting);
        record.N = Number(fields, col_northing);
        double lat = 0.0, lon = 0.0;
        // Latitude and longitude are written only after a successful conversion, through locals,
        // so a failure leaves the record's own values in place.
        if (module_data && module_data->GridToGeographic(record.E, record.N, lat, lon)) {
            record.lat = lat * RAD_TO_DEG;
            record.lon = lon * RAD_TO_DEG;
        }
    }
    record.vsl_spd = Number(fields, col_speed) * factor;
    record.vsl_cmg = Number(fields, col_course) * DEG_TO_RAD;
    if (col_a_spd < 0 || col_a_dir < 0 || col_r_spd < 0 || col_r_dir < 0)
        throw std::runtime_error("the column header names no first cell");
    // The rightmost of the four columns decides whether a cell group fits. With columns 10 to 13,
    // stride 4 and 20 fields, cells 0 and 1 end at 13 and 17, cell 2 would need 21, so two cells
    // are read.
    const int last = std::max({col_a_spd, col_a_dir, col_r_spd, col_r_dir});
    if (last >= n)
        throw std::out_of_range("the record has " + std::to_string(n) + " fields, fewer than its header's columns");
    // Whole cell groups only: fields past the end of the line are never read.
    for (int k = 0; last + k * stride < n; ++k) {
        const int j = k * stride;
        current_data_struct cell;
        // The index equals the cell's place in data, the place BuildCurrentPoints looks up with
        // the chosen cell.
        cell.cell_idx = k;
        cell.a_spd = factor * Number(fields, col_a_spd + j);
        cell.a_dir = Number(fields, col_a_dir + j) * DEG_TO_RAD;
        cell.r_spd = factor * Number(fields, col_r_spd + j);
        cell.r_dir = Number(fields, col_r_dir + j) * DEG_TO_RAD;
        record.data.push_back(cell);
    }
    return true;
}

// --- CSV -----------------------------------------------------------------------------------------

bool CurrentData::ReadCsvFile(current_file_struct& file, std::vector<std::string>& messages) {
    file.records.clear();
    file.cells.clear();
    // The format has one averaged layer, so the cell count and size are fixed here instead of read
    // from the file.
    file.num_cells = 1;
    file.cell_size = 1.0;
    col_date_time = col_latitude = col_longitude = col_a_spd = col_a_dir = col_gps_east = col_gps_north = -1;
    LineSource source(file.path);
    if (!source.IsOpen()) {
        file.status = 2;
        read_problem = file.path + ": " + source.OpenError();
        messages.push_back("Error opening file " + read_problem);
        return false;
    }
    file.MakeCells();
    state_.ProjParms.Current.NumCells = 1;
    const std::int64_t size = source.Size();
    std::string line;
    int counter = 0;
    bool header = false;
    std::vector<std::string> fields;
    while (source.Next(line)) {
        ++counter;
        if (counter % 100 == 0) Status("Read file: " + file.name + " Record: " + std::to_string(counter));
        if (counter % 1000 == 0 && !Going(source.Position(), size)) return false;
        // A quoted field may hold line breaks: the record goes on on the next line.
        int first = counter;
        // The text is parsed again after each added line until no quote is open. If the file ends
        // inside a quote, the fields found so far are used.
        while (Utils::ReadCsvRecord(line, 0, fields, ',', true).open) {
            // A copy is needed because Next overwrites the ending; adding it back keeps the line
            // break inside the quoted field.
            const std::string ending = source.Ending();
            std::string more;
            if (!source.Next(more)) break;
            ++counter;
            line += ending + more;
        }
        if (!header) {
            // A UTF-8 byte order mark would become part of the first column name and keep it from
            // matching, so the fields are parsed again from behind its three bytes.
            if (first == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) Utils::ReadCsvRecord(line, 3, fields, ',', true);
            const std::pair<const char*, std::int32_t*> names[] = {
                {"Date_Time", &col_date_time}, {"GPSEast", &col_gps_east},     {"GPSNorth", &col_gps_north},
                {"LAT", &col_latitude},         {"LON", &col_longitude},       {"LayerVel_avg", &col_a_spd},
                {"LayerDir_avg", &col_a_dir}};
            // Case is ignored and unknown columns are passed over. If a name occurs twice, the
            // later column replaces the earlier one.
            for (int i = 0; i < static_cast<int>(fields.size()); ++i)
                for (const auto& [name, column] : names)
                    if (Utils::EqualsNoCase(fields[static_cast<std::size_t>(i)], name)) {
                        *column = i;
                        break;
                    }
            std::string missing;
            for (const auto& [name, column] : names)
                if (*column < 0) {
                    messages.push_back(std::string("Field not in header: ") + name);
                    missing += (missing.empty() ? "" : ", ") + std::string(name);
                }
            // Every missing name is gathered before giving up, so one message lists them all. All
            // seven are required.
            if (!missing.empty()) {
                read_problem = file.path + ": the first line is not a header of the current columns (it lacks " +
                               missing + ")";
                messages.push_back("File " + read_problem);
                return false;
            }
            header = true;
            continue;
        }
        current_record_struct record;
        bool ok = false;
        // The cause carried by the exception is not passed on; the log gets only the general
        // message for the record's first line.
        try {
            ok = ParseCsvRecord(fields, record, std::to_string(first), messages);
        } catch (const std::exception&) {
            ok = false;
        }
        if (ok)
            file.records.push_back(std::move(record));
        else
            messages.push_back("Record " + std::to_string(first) + ": Error reading record");
    }
    // Reached without a header only when not a single line was read, since the first record is
    // either accepted as the header or ends the read.
    if (!header) {
        for (const char* name : {"Date_Time", "GPSEast", "GPSNorth", "LAT", "LON", "LayerVel_avg", "LayerDir_avg"})
            messages.push_back(std::string("Field not in header: ") + name);
        read_problem = file.path + ": the file is empty";
        return false;
    }
    file.status = 1;
    TakeFileAttributes(file);
    return true;
}

bool CurrentData::ParseCsvRecord(const std::vector<std::string>& fields, current_record_struct& record,
                                 const std::string& where, std::vector<std::string>& messages) {
    // All seven columns must be present and filled before any is used, which lets the date-time be
    // indexed directly below. The caller reports the record.
    for (int c : {col_date_time, col_latitude, col_longitude, col_gps_east, col_gps_north, col_a_spd, col_a_dir})
        if (c < 0 || c >= static_cast<int>(fields.size()) || fields[static_cast<std::size_t>(c)].empty()) return false;
    const std::string& stamp = fields[static_cast<std::size_t>(col_date_time)];
    const auto halves = Utils::SplitText(stamp, 'T', true);
    bool valid = halves.size() == 2;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (valid) {
        const auto date = Utils::SplitText(halves[0], '-', true);
        const auto time = Utils::SplitText(halves[1], ':', true);
        double s = 0.0;
        // Text that cannot be parsed throws and gets only the caller's general message; parsed
        // values out of range return false below, after their own date-time message.
        if (date.size() != 3 || time.size() != 3 || !WholeNumber(date[0], year) || !WholeNumber(date[1], month) ||
            !WholeNumber(date[2], day) || !WholeNumber(time[0], hour) || !WholeNumber(time[1], minute) ||
            !Utils::TryParseDouble(time[2], s))
            throw std::invalid_argument("the date-time is not a number");
        // Out of range before it becomes an integer; 59.5 and above round to 60, which is refused too.
        valid = s >= 0.0 && s < 59.5;
        // Rounded to the nearest second, unlike the profiler reader: 42.6 becomes 43.
        second = valid ? static_cast<int>(std::floor(s + 0.5)) : 0;
        valid = valid && year >= 1 && year <= 9999 && hour < 24 && minute < 60 && second < 60 &&
                Utils::TryEncodeDateTime(year, month, day, hour, minute, second, 0, record.date_time);
    }
    if (!valid) {
        messages.push_back("Record " + where + ": invalid date/time");
        return false;
    }
    // Degrees, as the profiler's grid form keeps them; the projection takes radians.
    record.lat = Number(fields, col_latitude);
    record.lon = Number(fields, col_longitude);
    if (module_data) module_data->GeographicToGrid(record.lat * DEG_TO_RAD, record.lon * DEG_TO_RAD, record.E, record.N);
    // The vessel's velocity in metres per second. The unscaled components are kept because the
    // relative current is computed from them below; east 3 and north 4 give 5 m/s, stored as about
    // 9.72 knots.
    const double east = Number(fields, col_gps_east), north = Number(fields, col_gps_north);
    record.vsl_spd = std::hypot(east, north) * Knots;
    record.vsl_cmg = Utils::Bearing(east, north);
    current_data_struct cell;
    cell.cell_idx = 0;
    // The speed stays in metres per second until the vessel's velocity has been subtracted;
    // scaling it earlier would mix units in that difference.
    const double speed = Number(fields, col_a_spd), direction = Number(fields, col_a_dir) * DEG_TO_RAD;
    cell.a_spd = speed * Knots;
    cell.a_dir = direction;
    // The current as the vessel meets it: the absolute current less the vessel's own velocity.
    const double re = speed * std::sin(direction) - east, rn = speed * std::cos(direction) - north;
    // A current of 1 m/s towards 90 degrees met by a vessel moving east at 3 m/s leaves -2 east
    // and 0 north, which is 2 m/s or about 3.89 knots.
    cell.r_spd = std::hypot(re, rn) * Knots;
    cell.r_dir = Utils::Bearing(re, rn);
    record.data.push_back(cell);
    return true;
}

}  // namespace Domain
