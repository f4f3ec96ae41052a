#include "scan/FormatCheck.h"

#include "app/DataSource.h"
#include "app/FileAccessError.h"
#include "app/SystemUtils.h"
#include "app/WorkerSlots.h"
#include "domain/SPSReadHooks.h"
#include "domain/UkooaFormatCheck.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "project/VelmorDefinitions.h"
#include "scan/ScanStop.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace Scan {

namespace {

using Domain::UkooaFormatCheck;

// A field's format read when the program is built: the checks of millions of records would read
// the same few formats again for each field.
consteval Domain::NumberFormat operator""_format(const char* text, std::size_t size) {
    return Domain::NumberFormat(std::string_view(text, size));
}

enum Attribute { EASTING, NORTHING, STATIC, DEPTH, DATUM, UPHOLE, WATER, ELEVATION, DAYTIME };

enum class Family { NONE, H4, H6, H7 };

struct header_rule {
    std::string_view Id;
    bool Mandatory;
    bool Revision21Only;
    std::string_view Description;  // empty: none compared
    int DescriptionColumn;
    bool Semicolon;
    Family Kind = Family::NONE;
    void (*Values)(std::string_view, int, UkooaFormatCheck&) = nullptr;
};

bool AllBlank(std::string_view line, int column, int width) {
    if (column < 1) return true;
    const std::size_t from = static_cast<std::size_t>(column - 1);
    if (from >= line.size()) return true;
    return line.substr(from, static_cast<std::size_t>(width)).find_first_not_of(' ') == std::string_view::npos;
}

const header_rule HeaderRules[] = {
    {"H00", true, false, " SPS format version num.     ", 4, true},
    {"H01", true, false, " Description of survey area  ", 4, true},
    {"H02 ", true, false, "Date of survey              ", 5, true},
    {"H021", true, false, "Post-plot date of issue     ", 5, true},
    {"H022", true, false, "Tape/disk identifier        ", 5, true},
    {"H023", true, true, "Line sequence number        ", 5, false},
    {"H03", true, false, " Client                      ", 4, true},
    {"H04", true, false, " Geophysical contractor      ", 4, true},
    {"H05", true, false, " Positioning contractor      ", 4, true},
    {"H06", true, false, " Pos. proc. contractor       ", 4, true},
    {"H07", true, false, " Field computer system(s)    ", 4, true},
    {"H08", true, false, " Coordinate location         ", 4, true},
    {"H09", true, false, " Offset from coord. location ", 4, true},
    {"H10", true, false, " Clock time w.r.t. GMT       ", 4, true},
    {"H11", true, false, " Spare                       ", 4, true},
    {"H12", true, false, " Geodetic datum,-spheroid    ", 4, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckFormat(l, 57, "12.3f"_format);
         c.CheckFormat(l, 69, "12.7f"_format);
     }},
    {"H13", true, false, " Spare                       ", 4, true},
    {"H14", true, false, " Geodetic datum parameters   ", 4, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         for (int column : {33, 41, 49}) c.CheckFormat(l, column, "8.3f"_format);
         for (int column : {57, 63, 69, 75}) c.CheckFormat(l, column, "6.3f"_format);
     }},
    {"H15", true, false, " Spare                       ", 4, true},
    {"H16", true, false, " Spare                       ", 4, true},
    {"H17", true, false, " Vertical datum description  ", 4, true},
    {"H18", true, false, " Projection type             ", 4, true},
    {"H19", true, false, " Projection zone             ", 4, true},
    {"H20 ", true, false, "Description of grid units   ", 5, false},
    {"H201", true, false, "Factor to metre             ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) { c.CheckFormat(l, 33, "14.8f"_format); }},
    {"H210", false, false, "Lat. of standard parallel(s)", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckLatLong(l, 33, "NS");
         if (!AllBlank(l, 45, 12)) c.CheckLatLong(l, 45, "NS");
     }},
    {"H220", false, false, "Long. of central meridian   ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) { c.CheckLatLong(l, 33, "EW"); }},
    {"H231", false, false, "Grid origin                 ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckLatLong(l, 33, "NS");
         c.CheckLatLong(l, 45, "EW");
     }},
    {"H232", false, false, "Grid coord. at origin       ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckGridCoordinate(l, 33, 'E');
         c.CheckGridCoordinate(l, 45, 'N');
     }},
    {"H241", false, false, "Scale factor                ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) { c.CheckFormat(l, 33, "12.10f"_format); }},
    {"H242", false, false, "Lat., int. scale factor    ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckFormat(l, 33, "11.2f"_format);
         c.CheckCharIn(l[43], 44, "NS");
         c.CheckFormat(l, 45, "11.2f"_format);
         c.CheckCharIn(l[55], 56, "EW");
     }},
    {"H256", false, false, "Lat., int. initial line    ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckLatLong(l, 33, "NS");
         c.CheckLatLong(l, 45, "EW");
         c.CheckLatLong(l, 57, "NS");
         c.CheckLatLong(l, 69, "EW");
     }},
    {"H257", false, false, "Circular bearing of H256    ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckFormat(l, 33, "3d"_format);
         c.CheckFormat(l, 36, "2d"_format);
         c.CheckFormat(l, 38, "7.4f"_format);
     }},
    {"H258", false, false, "Quadrant bearing of H256    ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckCharIn(l[32], 33, "NSEW");
         c.CheckFormat(l, 34, "2d"_format);
         c.CheckFormat(l, 36, "2d"_format);
         c.CheckFormat(l, 38, "6.3f"_format);
         c.CheckCharIn(l[43], 44, "NSEW");
     }},
    {"H259", false, false, "Angle from skew             ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) {
         c.CheckFormat(l, 33, "3d"_format);
         c.CheckFormat(l, 36, "2d"_format);
         c.CheckFormat(l, 38, "7.4f"_format);
     }},
    {"H26", false, false, "", 4, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) { c.CheckText(l, 4, " "); }},
    {"H30", false, false, " Project code and description", 4, false, Family::NONE,
     [](std::string_view l, int revision, UkooaFormatCheck& c) {
         if (revision != 1) c.CheckText(l, 79, "  ");
     }},
    {"H31", false, false, " Line number format          ", 4, true},
    {"H4", false, false, "", 5, true, Family::H4},
    {"H6", false, false, "", 5, true, Family::H6},
    {"H7", false, false, "", 5, true, Family::H7},
    {"H990", false, false, "R,S,X file quality control  ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) { c.CheckFormat(l, 41, "4d"_format); }},
    {"H991", false, false, "Coord. status final/prov    ", 5, false, Family::NONE,
     [](std::string_view l, int, UkooaFormatCheck& c) { c.CheckFormat(l, 49, "4d"_format); }},
};

// Blank check of a text field: the expected text compared as blanks runs in every mode.
void CheckFamily(std::string_view line, Family kind, UkooaFormatCheck& check, bool strict) {
    check.CheckFormat(line, 2, "3d"_format);
    if (!strict) return;
    int n = 0;
    bool digits = line.size() >= 4;
    for (std::size_t i = 2; digits && i < 4; ++i) {
        const char c = line[i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') digits = false;
        else n = n * 10 + (c - '0');
    }
    // A negative or malformed index selects no label; the format check has reported the line.
    if (!digits) return;
    const std::string* label = nullptr;
    switch (kind) {
        case Family::H4: label = &App::InstrumentHeaderDescriptions[static_cast<std::size_t>(n % 20)]; break;
        case Family::H6: label = &App::ReceiverHeaderDescriptions[static_cast<std::size_t>(n % 10)]; break;
        case Family::H7: label = &App::SourceHeaderDescriptions[static_cast<std::size_t>(n % 20)]; break;
        case Family::NONE: break;
    }
    if (label) check.CheckText(line, 5, *label);
}

std::string Printf(const char* format, int a, const std::string& b) {
    const int size = std::snprintf(nullptr, 0, format, a, b.c_str());
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a, b.c_str());
    return text;
}

std::string Printf(const char* format, int a, const std::string& b, const std::string& c) {
    const int size = std::snprintf(nullptr, 0, format, a, b.c_str(), c.c_str());
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a, b.c_str(), c.c_str());
    return text;
}

// A line as the report shows it: printable ASCII as it stands, any other byte as \xNN, at most
// `length` bytes of it. A file of random bytes would otherwise put raw bytes into the report.
std::string Shown(std::string_view line, std::size_t length = FORMAT_LINE_WIDTH) {
    line = line.substr(0, std::min(line.size(), length));
    std::string text;
    text.reserve(line.size());
    for (const char c : line) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f) {
            text += c;
        } else {
            static constexpr char digits[] = "0123456789ABCDEF";
            text += "\\x";
            text += digits[u >> 4];
            text += digits[u & 0xf];
        }
    }
    return text;
}

// Lines of a wrong length shown per file; the rest are counted. A file of another format has
// nothing but such lines, and the report would repeat it whole.
constexpr int MostWrongLengthShown = 300;

// One data record of a piece checked on another thread that Line would report.
struct piece_event {
    std::size_t index = 0;  // among the piece's line pieces
    bool wrongLength = false;
    bool threw = false;
    bool flagged = false;
    // The piece's first record whose line number is not f10.2, checked as if none before it was.
    bool lineFormat = false;
    std::string errorText;
    std::string record;
};

// A piece of a data file checked on another thread: its line pieces up to the first line that is
// not a record of the file's type (or the piece's end), and what Line would report of them.
struct piece_result {
    std::vector<piece_event> events;
    std::size_t pieces = 0;
    // The start of the first line left to the calling thread; -1 for none.
    std::int64_t stoppedAt = -1;
    bool failed = false;
};

// Per-file state of one call.
class FileChecker {
public:
    static constexpr const char* LineFormatMessage = "Line number format is not f10.2";

    FileChecker(int revision, bool checkHeader, bool checkData, const format_check_options& options,
                std::vector<std::string>& lines)
        : revision_(revision), checkHeader_(checkHeader), checkData_(checkData), options_(options),
          lines_(lines), check_(options.Strict), mandatory_(MandatoryHeaderRecords(revision)),
          reportMade_(!checkHeader) {}

    // False when checking of the file has to stop.
    bool Line(std::string_view line) {
        ++lineNumber_;
        const char type = line.empty() ? '\0' : line[0];
        const bool data = type == 'S' || type == 'R' || type == 'X';
        if (data) dataSeen_ = true;
        if (type == 'H') headerSeen_ = true;

        if (type == 'H' ? checkHeader_ : checkData_) {
            const std::size_t expected = (type == 'S' && options_.MicrosecondTime) ? 87 : 80;
            if (line.size() != expected) {
                WrongLength(line);
                return true;
            }
        }
        if (dataSeen_) MandatoryReportOnce();
        check_.errorFlag = false;
        check_.errorText.clear();
        const std::string_view record = line;
        try {
            if (type == 'H') {
                if (!checkHeader_) return true;
                if (!CheckHeaderLine(record, revision_, check_, mandatory_, options_)) {
                    lines_.push_back(Printf("FORMAT VIOLATION: line %d no semi-colon\n%s", lineNumber_, Shown(record)));
                    if (!Count()) return false;
                }
            } else if (data) {
                if (!checkData_) return false;
                if (type == 'X') CheckRelation(record);
                else CheckPoint(record, type);
            }
        } catch (...) {
            return ReportChecks(true, check_.errorFlag, check_.errorText, record);
        }
        return ReportChecks(false, check_.errorFlag, check_.errorText, record);
    }

    // The checks of one data record of its full length, as Line makes them, with no file state but
    // whether a line number format was reported before in the piece: whether a check threw, and
    // the failing columns.
    void CheckDataRecord(std::string_view record, char type, piece_event& event) {
        check_.errorFlag = false;
        check_.errorText.clear();
        const bool reported = lineFormatReported_;
        try {
            if (type == 'X') CheckRelation(record);
            else CheckPoint(record, type);
        } catch (...) {
            event.threw = true;
        }
        event.lineFormat = lineFormatReported_ && !reported;
        event.flagged = check_.errorFlag;
        event.errorText = check_.errorText;
    }

    // The length Line expects of a data record of the type.
    std::size_t RecordLength(char type) const { return (type == 'S' && options_.MicrosecondTime) ? 87 : 80; }

    // The relation records of a piece of the file checked elsewhere, taken in line order as Line
    // takes them; false when checking stops.
    bool TakePiece(const piece_result& piece) {
        std::size_t next = 0;
        const auto clean = [&](std::size_t upTo) {
            if (upTo <= next) return;
            lineNumber_ += static_cast<int>(upTo - next);
            dataSeen_ = true;
            MandatoryReportOnce();
            next = upTo;
        };
        for (const piece_event& e : piece.events) {
            clean(e.index);
            ++lineNumber_;
            dataSeen_ = true;
            next = e.index + 1;
            if (e.wrongLength) {
                WrongLength(e.record);
                continue;
            }
            MandatoryReportOnce();
            if (e.lineFormat && lineFormatReported_) {
                // Reported before this piece: the record is checked again as Line checks it now.
                piece_event again;
                CheckDataRecord(e.record, e.record[0], again);
                if (!ReportChecks(again.threw, again.flagged, again.errorText, e.record)) return false;
                continue;
            }
            if (e.lineFormat) {
                lines_.emplace_back(LineFormatMessage);
                lineFormatReported_ = true;
            }
            if (!ReportChecks(e.threw, e.flagged, e.errorText, e.record)) return false;
        }
        clean(piece.pieces);
        return true;
    }

    // The end of the file's report: how many lines of a wrong length were not shown.
    void Finish() {
        if (wrongLengths_ > MostWrongLengthShown)
            lines_.push_back("FORMAT VIOLATION: " + std::to_string(wrongLengths_ - MostWrongLengthShown) +
                             " more lines of a wrong length not shown");
    }

private:
    // A check that threw and failing columns each count as an exception; false when checking stops.
    bool ReportChecks(bool threw, bool flagged, const std::string& errorText, std::string_view record) {
        if (threw) {
            lines_.push_back(Printf("FORMAT VIOLATION: error in format check at line %d\n%s", lineNumber_, Shown(record)));
            if (!Count()) return false;
        }
        if (flagged) {
            lines_.push_back(Printf("FORMAT VIOLATION: line %d col%s\n%s", lineNumber_, errorText, Shown(record)));
            if (!Count()) return false;
        }
        return true;
    }

    // The mandatory-record report comes before the first data record's results.
    void MandatoryReportOnce() {
        if (reportMade_) return;
        MandatoryReport();
        reportMade_ = true;
    }

    void WrongLength(std::string_view line) {
        if (++wrongLengths_ > MostWrongLengthShown)
            return;
        char text[80];
        std::snprintf(text, sizeof text, "FORMAT VIOLATION: line %d has %d characters", lineNumber_,
                      static_cast<int>(line.size()));
        lines_.emplace_back(text);
        lines_.push_back(Shown(line, RecordLength(line.empty() ? '\0' : line[0])));
    }

    bool Count() {
        if (++exceptions_ < MAX_FORMAT_EXCEPTIONS) return true;
        lines_.emplace_back("\nFormat checking suspended after 1000 exceptions found");
        return false;
    }

    void MandatoryReport() {
        if (!headerSeen_) {
            lines_.emplace_back("No header in file");
            return;
        }
        std::string missing;
        for (const auto& [id, met] : mandatory_) {
            if (met) continue;
            std::string name = id;
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (!missing.empty()) missing += ", ";
            missing += name;
        }
        if (!missing.empty()) lines_.push_back("\nThe following mandatory records were not found:\n" + missing);
        lines_.emplace_back();
    }

    bool On(Attribute a) const { return options_.Attributes[static_cast<std::size_t>(a)]; }
    // Out of strict mode a blank attribute field is not checked.
    bool Skip(std::string_view r, int column, int width) const {
        return !options_.Strict && AllBlank(r, column, width);
    }

    void CheckPoint(std::string_view r, char type) {
        const bool rev1 = revision_ == 1;
        if (!rev1 && options_.LineNumberFormat && !lineFormatReported_) {
            const std::size_t before = check_.errorText.size();
            check_.CheckFormat(r, 2, "10.2f"_format);
            if (check_.errorText.size() != before) {
                lines_.emplace_back(LineFormatMessage);
                lineFormatReported_ = true;
            }
        }
        if (rev1)
            check_.CheckNumber(r, 26, "1d"_format, 1, 9);
        else if (options_.TwoDigitPointIndex)
            check_.CheckNumber(r, 23, "2d"_format, 1, 99);
        else
            check_.CheckNumber(r, 24, "1d"_format, 1, 9);

        const int shift = rev1 ? 0 : -2;
        if (On(STATIC) && !Skip(r, 29 + shift, 4)) check_.CheckOptionalNumber(r, 29 + shift, "4d"_format, -999, 999);
        if (On(DEPTH) && !Skip(r, 33 + shift, 4)) check_.CheckNumericRange(r, 33 + shift, 4, 0, 9999);
        if (On(DATUM) && !Skip(r, 37 + shift, 4)) check_.CheckNumber(r, 37 + shift, "4d"_format, -999, 9999);
        if (On(UPHOLE) && !Skip(r, 41 + shift, 2)) check_.CheckOptionalNumber(r, 41 + shift, "2d"_format, 0, 99);
        if (On(WATER)) {
            if (rev1) {
                if (!Skip(r, 43, 4)) check_.CheckOptionalNumericRange(r, 43, 4, 0, 999);
            } else if (!Skip(r, 41, 6)) {
                check_.CheckOptionalNumericRange(r, 41, 6, 0, 9999.9);
            }
        }
        if (On(EASTING)) check_.CheckFormat(r, 47, "9.1f"_format);
        if (On(NORTHING)) check_.CheckFormat(r, 56, "10.1f"_format);
        if (On(ELEVATION) && !Skip(r, 66, 6)) check_.CheckNumber(r, 66, "6.1f"_format, -999.9, 9999.9);
        if (On(DAYTIME)) {
            check_.CheckNumber(r, 72, "3d"_format, 1, 366);
            check_.CheckTime(r, 75, "2d");
            const bool micro = rev1 ? (r.size() > 80 && r[80] == '.') : (type == 'S' && options_.MicrosecondTime);
            if (micro) check_.CheckNumber(r, 82, "6d"_format, 0, 999999);
        }
    }

    void CheckRelation(std::string_view r) {
        if (revision_ == 1) {
            check_.CheckNumber(r, 8, "4d"_format, 0, 9999);
            check_.CheckNumber(r, 12, "1d"_format, 1, 9);
            check_.CheckNumber(r, 13, "1d"_format, 1, 9);
            check_.CheckNumber(r, 38, "1d"_format, 1, 9);
            check_.CheckNumber(r, 39, "4d"_format, 1, 9999);
            check_.CheckNumber(r, 43, "4d"_format, 1, 9999);
            check_.CheckNumber(r, 47, "1d"_format, 1, 9);
            check_.CheckNumber(r, 80, "1d"_format, 1, 9);
            return;
        }
        const bool two = options_.TwoDigitPointIndex;
        constexpr double lo = -999999.99, hi = 9999999.99;
        check_.CheckNumber(r, 8, "8d"_format, 0, 16777216);
        check_.CheckNumber(r, 16, "1d"_format, 1, 9);
        check_.CheckNumber(r, 17, "1d"_format, 1, 9);
        check_.CheckNumber(r, 18, "10.2f"_format, lo, hi);
        if (two)
            check_.CheckNumber(r, 28, "9.1f"_format, -999999.9, 9999999.9);
        else
            check_.CheckNumber(r, 28, "10.2f"_format, lo, hi);
        if (two)
            check_.CheckNumber(r, 37, "2d"_format, 1, 99);
        else
            check_.CheckNumber(r, 38, "1d"_format, 1, 9);
        check_.CheckNumber(r, 39, "5d"_format, 1, 99999);
        check_.CheckNumber(r, 44, "5d"_format, 1, 99999);
        check_.CheckNumber(r, 49, "1d"_format, 1, 9);
        check_.CheckNumber(r, 50, "10.2f"_format, lo, hi);
        for (int column : {60, 70}) {
            if (two)
                check_.CheckNumber(r, column, "9.1f"_format, -999999.9, 9999999.9);
            else
                check_.CheckNumber(r, column, "10.2f"_format, lo, hi);
        }
        if (two)
            check_.CheckNumber(r, 79, "2d"_format, 1, 99);
        else
            check_.CheckNumber(r, 80, "1d"_format, 1, 9);
    }

    int revision_;
    bool checkHeader_, checkData_;
    const format_check_options& options_;
    std::vector<std::string>& lines_;
    UkooaFormatCheck check_;
    mandatory_records mandatory_;
    int lineNumber_ = 0;
    int exceptions_ = 0;
    int wrongLengths_ = 0;
    bool headerSeen_ = false, dataSeen_ = false, reportMade_;
    bool lineFormatReported_ = false;
};

}  // namespace

format_check_options FormatCheckOptions(const proj_parms_struct& parms) {
    format_check_options options;
    options.Strict = parms.Strict_Format_Check;
    options.Semicolon = parms.Semicolon_Check;
    options.MicrosecondTime = parms.Microsecond_Time;
    options.LineNumberFormat = parms.Line_Number_Format;
    options.TwoDigitPointIndex = parms.Two_Digit_Point_Index;
    for (std::size_t i = 0; i < options.Attributes.size(); ++i) options.Attributes[i] = parms.Scan_Attributes_Selected[i];
    return options;
}

mandatory_records MandatoryHeaderRecords(int revision) {
    mandatory_records list;
    for (const header_rule& rule : HeaderRules) {
        if (!rule.Mandatory || (rule.Revision21Only && revision == 1)) continue;
        list.emplace_back(std::string(rule.Id), false);
    }
    return list;
}

bool CheckSemicolon(std::string_view line, bool semicolonCheck) {
    if (!semicolonCheck) return true;
    return UkooaFormatCheck::HasSemicolon(line);
}

bool CheckHeaderLine(std::string_view line, int revision, UkooaFormatCheck& check, mandatory_records& mandatory,
                     const format_check_options& options) {
    // Fields are read by fixed column; a short line is padded so indexing stays inside it.
    std::string padded(line);
    if (padded.size() < 80) padded.resize(80, ' ');
    for (const header_rule& rule : HeaderRules) {
        if (rule.Revision21Only && revision == 1) continue;
        if (padded.compare(0, rule.Id.size(), rule.Id) != 0) continue;
        if (rule.Mandatory) {
            for (auto& entry : mandatory)
                if (entry.first == rule.Id) entry.second = true;
        }
        if (options.Strict && !rule.Description.empty()) check.CheckText(padded, rule.DescriptionColumn, rule.Description);
        if (rule.Kind != Family::NONE) CheckFamily(padded, rule.Kind, check, options.Strict);
        if (rule.Values) rule.Values(padded, revision, check);
        return rule.Semicolon ? CheckSemicolon(line, options.Semicolon) : true;
    }
    return true;
}

namespace {

constexpr unsigned StopEvery = 4095;  // lines

// The lines of a source fed to the checker, a physical line longer than the reader's width as pieces
// of that width; false when checking stops, or the scan is stopped.
bool Feed(App::TDataSource& source, FileChecker& checker, ScanStop* stop) {
    std::string_view line;
    std::int64_t lines = 0;
    // Counted as they go, the last lines when the feed ends.
    const auto fed = [&](bool going) {
        if (stop) stop->Did(scan_phase::Format, lines & StopEvery);
        return going;
    };
    while (source.ReadLine(line) > 0) {
        if (stop && (++lines & StopEvery) == 0) {
            stop->Did(scan_phase::Format, StopEvery + 1);
            if (stop->Stopped()) return fed(false);
        }
        if (line.size() <= static_cast<std::size_t>(FORMAT_LINE_WIDTH)) {
            if (!checker.Line(line)) return fed(false);
            continue;
        }
        for (std::size_t at = 0; at < line.size(); at += FORMAT_LINE_WIDTH)
            if (!checker.Line(line.substr(at, FORMAT_LINE_WIDTH))) return fed(false);
    }
    return fed(true);
}

// The records of [from, to) of a plain data file of records of one type, checked as the calling
// thread would, up to the first line that is not such a record.
piece_result CheckDataPiece(const std::string& path, std::int64_t from, std::int64_t to, int revision, char type,
                            const format_check_options& options, const std::atomic<bool>& stop,
                            ScanStop* scanStop) {
    piece_result result;
    // Read errors are left to the calling thread, which reads the piece again and reports them.
    App::ThreadFileAccessErrorScope quiet([&result](const std::string&, const std::string&) { result.failed = true; });
    std::vector<std::string> unused;
    FileChecker checker(revision, false, true, options, unused);
    auto source = App::OpenDataSourceFromText(path, FORMAT_LINE_WIDTH);
    if (!source || !source->LimitTo(from, to)) {
        result.failed = true;
        return result;
    }
    const auto width = static_cast<std::size_t>(FORMAT_LINE_WIDTH);
    int counted = 0;
    std::string_view line;
    std::size_t reported = 0;
    const auto report = [&] {
        if (scanStop) scanStop->Did(scan_phase::Format, static_cast<std::int64_t>(result.pieces - reported));
        reported = result.pieces;
    };
    for (;;) {
        if ((result.pieces & StopEvery) == 0) {
            report();
            if (stop || (scanStop && scanStop->Stopped())) break;
        }
        const std::int64_t at = source->GetPosition();
        if (source->ReadLine(line) <= 0) break;
        bool record = !line.empty();
        for (std::size_t p = 0; record && p < line.size(); p += width) record = line[p] == type;
        if (!record) {
            result.stoppedAt = at;
            break;
        }
        for (std::size_t p = 0; p < line.size(); p += width) {
            const std::string_view piece = line.substr(p, width);
            piece_event event;
            event.index = result.pieces++;
            if (piece.size() != checker.RecordLength(type)) {
                event.wrongLength = true;
            } else {
                checker.CheckDataRecord(piece, type, event);
                if (!event.threw && !event.flagged) continue;
                counted += int(event.threw) + int(event.flagged);
            }
            event.record.assign(piece);
            result.events.push_back(std::move(event));
        }
        // The calling thread stops at the latest here.
        if (counted >= MAX_FORMAT_EXCEPTIONS) break;
    }
    if (source->HasError()) result.failed = true;
    report();
    return result;
}

// Piece starts of a large data file of a plain file for checking on several threads: the file's
// start, line starts after equal shares, and its size; empty when the file is checked in one go.
// `type` is the type of the first record after the header, which the pieces check.
std::vector<std::int64_t> DataPieces(App::TDataSource& source, std::int64_t pieceBytes, unsigned threads, char& type) {
    std::vector<std::int64_t> starts;
    if (source.IsZipMember() || threads < 2 || source.FileSize < 2 * pieceBytes) return starts;
    std::string_view line;
    char first = '\0';
    while (source.ReadLine(line) > 0 && (first = line.empty() ? '\0' : line[0]) == 'H') {
    }
    source.Rewind();
    if ((first != 'X' && first != 'S' && first != 'R') || source.HasError()) return starts;
    type = first;
    const int fd = ::open(source.GetSpec().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return starts;
    const std::int64_t size = source.FileSize;
    const std::int64_t count = std::min<std::int64_t>(threads, size / pieceBytes);
    starts.push_back(0);
    for (std::int64_t i = 1; i < count; ++i) {
        // Just after the first line feed at or after the share's end.
        std::int64_t at = size / count * i;
        std::int64_t start = -1;
        char buffer[4096];
        while (start < 0 && at < size) {
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at));
            if (n <= 0) break;
            if (const void* lf = std::memchr(buffer, '\n', static_cast<std::size_t>(n)))
                start = at + (static_cast<const char*>(lf) - buffer) + 1;
            at += n;
        }
        if (start < 0) break;
        if (start > starts.back() && start < size) starts.push_back(start);
    }
    ::close(fd);
    starts.push_back(size);
    if (starts.size() < 3) starts.clear();
    return starts;
}

}  // namespace

bool CheckSPSFormat(int revision, const std::string& fileName, bool checkHeader, bool checkData,
                    const format_check_options& options, std::vector<std::string>& lines, std::string* openError,
                    ScanStop* stop) {
    return CheckSPSFormatInPieces(revision, fileName, checkHeader, checkData, options, lines, openError,
                                  std::int64_t{8} << 20, Utils::UsableCores(), stop);
}

bool CheckSPSFormatInPieces(int revision, const std::string& fileName, bool checkHeader, bool checkData,
                            const format_check_options& options, std::vector<std::string>& lines,
                            std::string* openError, std::int64_t pieceBytes, unsigned threads, ScanStop* stop) {
    auto source = App::OpenDataSourceFromText(fileName, FORMAT_LINE_WIDTH);
    if (!source) {
        if (openError) *openError = (revision == 1 ? "Canot open " : "Cannot open ") + fileName;
        return false;
    }
    lines.push_back("FORMAT CHECKING " + fileName);
    if (!checkHeader && !checkData) return true;
    FileChecker checker(revision, checkHeader, checkData, options, lines);
    char type = '\0';
    const std::vector<std::int64_t> starts =
        checkData ? DataPieces(*source, pieceBytes, threads, type) : std::vector<std::int64_t>{};
    if (starts.empty()) {
        Feed(*source, checker, stop);
        checker.Finish();
        return true;
    }
    // The first piece here, the others on threads of their own as far as there are worker slots, the
    // rest here when they are taken; their results are taken in file order, and what a piece left (a
    // line that is no relation record, a failed read) is read here. The slots go after the pieces.
    const Utils::WorkerSlots slots = Utils::WorkerSlots::Take(static_cast<unsigned>(starts.size() - 2));
    std::atomic<bool> ended = false;
    std::vector<std::future<piece_result>> pieces;
    const auto finish = [&] {
        ended = true;
        for (auto& piece : pieces)
            if (piece.valid()) piece.wait();
        return true;
    };
    const auto done = [&] {
        finish();
        checker.Finish();
        return true;
    };
    try {
        for (std::size_t i = 1; i + 1 < starts.size(); ++i)
            pieces.push_back(std::async(i <= slots.Count() ? std::launch::async : std::launch::deferred,
                                        CheckDataPiece, source->GetSpec(), starts[i], starts[i + 1], revision, type,
                                        std::cref(options), std::cref(ended), stop));
    } catch (const std::system_error&) {
        // No thread to be had: the whole file here.
        finish();
        Feed(*source, checker, stop);
        checker.Finish();
        return true;
    }
    if (!source->LimitTo(starts[0], starts[1]) || !Feed(*source, checker, stop) || source->HasError()) return done();
    for (std::size_t i = 1; i + 1 < starts.size(); ++i) {
        piece_result piece;
        try {
            piece = pieces[i - 1].get();
        } catch (...) {
            piece.failed = true;
        }
        std::int64_t rest = piece.failed ? starts[i] : piece.stoppedAt;
        if (!piece.failed && !checker.TakePiece(piece)) return done();
        if (rest >= 0 && (!source->LimitTo(rest, starts[i + 1]) || !Feed(*source, checker, stop) || source->HasError()))
            return done();
    }
    return done();
}

namespace {
void CheckFromProject(int revision, const std::string& fileName, bool checkHeader, bool checkData,
                      std::vector<std::string>& lines) {
    std::string error;
    const format_check_options options = FormatCheckOptions(App::ProjectState().ProjParms);
    if (!CheckSPSFormat(revision, fileName, checkHeader, checkData, options, lines, &error))
        Domain::SPS::GetMessageSink().ShowError(error);
}
}  // namespace

void CheckSPS1Format(const std::string& fileName, bool checkHeader, bool checkData, std::vector<std::string>& lines) {
    CheckFromProject(1, fileName, checkHeader, checkData, lines);
}

void CheckSPS21Format(const std::string& fileName, bool checkHeader, bool checkData, std::vector<std::string>& lines) {
    CheckFromProject(2, fileName, checkHeader, checkData, lines);
}

}  // namespace Scan
