/*
 * Holds helpers for survey files: finding the revision, the span of points and the attributes in
 * use, reading and making 80-column records, and finding the nearest point of a line. Detection
 * goes by an H00 record when the file starts with a header, and by the layout of the first data
 * record when it does not. The detectors put their source back at its start, which ReadFileSpan
 * and PointAttributesGiven rely on when they read on. NearestPoints sorts the points once when
 * made, and lookups then search outwards from the position asked for.
 */
#include "domain/SPSUtils.h"

#include "app/DataSource.h"
#include "app/StreamSource.h"
#include "app/StringUtils.h"
#include "domain/SPSFields.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Domain::SPS {

namespace {

bool IsDataType(char c) { return c == 'S' || c == 'R' || c == 'X'; }

bool IsVersionSeparator(char c) { return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\r' || c == '\n'; }

// Revision 2 when the first data record has the 2.1 layout, else -1.
int RevisionOfLayout(std::string_view line) {
    using Fields::At;
    if (line.empty())
        return RevisionUnknown;
    if (line[0] == 'S' || line[0] == 'R') {
        // Column 25 starts the point code in 2.1 but is the last column of the point number in
        // 1.0, so a letter there settles it. Otherwise both decimal points must be found: a name
        // in columns 2 to 11 and a number in 12 to 21 have them at 9 and 19 when written with two
        // decimals.
        const char code = At(line, 25);
        const bool letter = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
        return letter || (At(line, 9) == '.' && At(line, 19) == '.') ? Revision21 : RevisionUnknown;
    }
    // A line name in columns 18 to 27 with two decimals has its point at 25. All three points must
    // be found, else the revision stays unknown.
    if (line[0] == 'X')
        return At(line, 25) == '.' && At(line, 67) == '.' && At(line, 77) == '.' ? Revision21 : RevisionUnknown;
    return RevisionUnknown;
}

// The common rule over any line source: next(line) gives false at the end.
template <typename NextLine>
int DetectWith(NextLine&& next, int& sequence, char& firstType) {
    sequence = -1;
    firstType = 0;
    std::string line;
    if (!next(line))
        return RevisionUnknown;
    int revision = RevisionUnknown;
    bool more = true;
    // A file that starts with a header is judged by H00 alone: if another H record comes first, or
    // H00 names no version, the layout is not tried.
    if (!line.empty() && line[0] == 'H') {
        if (line.compare(0, 3, "H00") == 0) {
            revision = RevisionOfH00Record(line);
            if (revision == Revision21) {
                std::string sixth;
                // The first line is already read, so five more reads reach the sixth, where the
                // sequence is looked for in columns 33 to 80. A file that ends sooner leaves it at
                // -1.
                for (int i = 0; i < 5 && more; ++i)
                    more = next(sixth);
                if (more && sixth.compare(0, 4, "H023") == 0)
                    sequence = Fields::Integer(sixth, 33, 48);
                line = sixth;
            }
        }
    } else {
        while ((line.empty() || !IsDataType(line[0])) && (more = next(line)))
            ;
        revision = RevisionOfLayout(line);
    }
    while ((line.empty() || !IsDataType(line[0])) && more)
        more = next(line);
    if (!line.empty() && IsDataType(line[0]))
        firstType = line[0];
    return revision;
}

// An unknown revision leaves point as the caller set it. The time is written in any case: day 45
// at 9:05:30 becomes "045 09:05:30".
void SpanOfRecord(std::string_view line, int revision, double& point, std::string& time) {
    if (revision == Revision10)
        point = Utils::ToDouble(Fields::Cut(line, 18, 8), 0.0);
    else if (revision == Revision21)
        point = Utils::ToDouble(Fields::Cut(line, 12, 10), 0.0);
    char text[64];
    std::snprintf(text, sizeof text, "%03d %02d:%02d:%02d", Utils::ToInt(Fields::Cut(line, 72, 3), 0),
                  Utils::ToInt(Fields::Cut(line, 75, 2), 0), Utils::ToInt(Fields::Cut(line, 77, 2), 0),
                  Utils::ToInt(Fields::Cut(line, 79, 2), 0));
    time = text;
}

bool IsPointLine(std::string_view line) { return !line.empty() && (line[0] == 'S' || line[0] == 'R'); }

}  // namespace

int RevisionOfH00Record(std::string_view record) {
    // The version is the value field of the record (columns 33-80), or what follows "H00" when the
    // record is shorter. Only a whole token "2.1" counts, so that dates such as 12.12.2021 do not.
    std::string_view field = record.size() > 32 ? record.substr(32) : record.substr(std::min<std::size_t>(3, record.size()));
    std::size_t i = 0;
    while (i < field.size()) {
        while (i < field.size() && IsVersionSeparator(field[i]))
            ++i;
        std::size_t end = i;
        while (end < field.size() && !IsVersionSeparator(field[end]))
            ++end;
        std::string_view token = field.substr(i, end - i);
        // Leading letters are dropped, so "SPS2.1" and "V2.1" count as "2.1" does, while "2.10"
        // does not.
        std::size_t letters = 0;
        while (letters < token.size() && std::isalpha(static_cast<unsigned char>(token[letters])))
            ++letters;
        if (token.substr(letters) == "2.1")
            return Revision21;
        i = end;
    }
    if (record.find("SPS001") != std::string_view::npos || record.find("1.0") != std::string_view::npos)
        return Revision10;
    return RevisionUnknown;
}

int DetectRevision(App::TDataSource& source, int& sequence, char& firstType) {
    const std::size_t width = static_cast<std::size_t>(source.GetMaxLineLength());
    auto next = [&](std::string& line) {
        std::string_view view;
        if (source.ReadLine(view) == 0)
            return false;
        line.assign(view.substr(0, width));
        return true;
    };
    int revision = RevisionUnknown;
    try {
        revision = DetectWith(next, sequence, firstType);
        if (source.HasError())
            revision = RevisionUnknown;
    } catch (...) {
        revision = RevisionUnknown;
    }
    // Reached after an exception too, so the caller can read from the start whatever happened
    // above.
    source.Rewind();
    return revision;
}

int DetectStreamRevision(App::IStreamSource* source) {
    if (!source || !source->IsOpen())
        return RevisionUnknown;
    int revision = RevisionUnknown;
    try {
        if (!source->AtEnd()) {
            std::string line = source->ReadLine();
            if (!line.empty() && line[0] == 'H') {
                revision = line.compare(0, 3, "H00") == 0 ? RevisionOfH00Record(line) : RevisionUnknown;
            } else {
                // The first data record, or the first 80-column line of any kind.
                while (!((!line.empty() && IsDataType(line[0])) || line.size() >= 80) && !source->AtEnd())
                    line = source->ReadLine();
                // An 80-column line that is no data record also ends the search, and gives
                // RevisionUnknown.
                revision = RevisionOfLayout(line);
            }
        }
    } catch (...) {
        revision = RevisionUnknown;
    }
    source->Seek(0);
    return revision;
}

int DetectFileRevision(const std::string& path, int& sequence, char& firstType) {
    std::unique_ptr<App::TDataSource> source = App::OpenDataSourceFromText(path, SPSLineWidth);
    if (!source) {
        sequence = 0;
        firstType = 0;
        return RevisionUnknown;
    }
    return DetectRevision(*source, sequence, firstType);
}

int GetFileRevision(const std::string& path) {
    int sequence = 0;
    char firstType = 0;
    return DetectFileRevision(path, sequence, firstType);
}

int ReadFileSpan(const std::string& path, double& firstPoint, double& lastPoint, std::string& firstTime,
                 std::string& lastTime) {
    firstPoint = lastPoint = 0.0;
    firstTime.clear();
    lastTime.clear();
    std::unique_ptr<App::IStreamSource> source = App::CreateStreamSource(path);
    if (!source || !source->IsOpen())
        return 0;
    const int revision = DetectStreamRevision(source.get());
    std::string line;
    bool found = false;
    while (!source->AtEnd() && !found) {
        line = source->ReadLine();
        found = IsPointLine(line);
    }
    if (!found || source->AtEnd())
        return 0;
    SpanOfRecord(line, revision, firstPoint, firstTime);
    const std::int64_t size = source->GetSize();
    // With 82 bytes to a record (80 columns, CR and LF), the last 100 bytes hold 18 bytes of one
    // record and then the whole last one, so the piece read first is dropped.
    source->Seek(size > 100 ? size - 100 : 0);
    if (!source->AtEnd())
        source->ReadLine();  // the tail of a record
    // The last point record of the tail, so that an "EOF" line or trailing blank lines do not count.
    std::string last;
    while (!source->AtEnd()) {
        std::string tail = source->ReadLine();
        if (IsPointLine(tail))
            last = std::move(tail);
    }
    // Without a point record in the tail, lastPoint stays 0 and lastTime empty, and the result is
    // still 1.
    if (!last.empty())
        SpanOfRecord(last, revision, lastPoint, lastTime);
    return 1;
}

std::vector<int> PointAttributesGiven(const std::string& path) {
    struct Column {
        int column, width;
    };
    // The place in these tables is the attribute number returned: static correction, point depth,
    // datum, uphole time, water depth and surface elevation, from 0 to 5. Both tables must keep
    // the same order.
    constexpr Column rev1[StoredAttributeCount] = {{29, 4}, {33, 4}, {37, 4}, {41, 2}, {43, 4}, {66, 6}};
    constexpr Column rev2[StoredAttributeCount] = {{27, 4}, {31, 4}, {35, 4}, {39, 2}, {41, 6}, {66, 6}};
    std::vector<int> given;
    std::unique_ptr<App::IStreamSource> source = App::CreateStreamSource(path);
    if (!source || !source->IsOpen())
        return given;
    // An unknown revision is read with the 2.1 columns.
    const Column* columns = DetectStreamRevision(source.get()) == Revision10 ? rev1 : rev2;
    bool seen[StoredAttributeCount] = {};
    int count = 0;
    while (!source->AtEnd() && count < StoredAttributeCount) {
        const std::string line = source->ReadLine();
        if (!IsPointLine(line))
            continue;
        for (int a = 0; a < StoredAttributeCount; ++a)
            if (!seen[a] && !Utils::TrimView(Fields::Cut(line, columns[a].column, columns[a].width)).empty()) {
                seen[a] = true;
                ++count;
            }
    }
    for (int a = 0; a < StoredAttributeCount; ++a)
        if (seen[a])
            given.push_back(a);
    return given;
}

const char* LineNumberFormat(double lineNumber) {
    return lineNumber >= 1e8 ? "%10.0f" : (lineNumber >= 1e7 ? "%10.1f" : "%10.2f");
}

std::string FormatLineNumber(double lineNumber) {
    char text[400];
    std::snprintf(text, sizeof text, LineNumberFormat(lineNumber), lineNumber);
    std::string result(text);
    // Rounding can add a digit: 9999999.999 is below 1e7, prints as "10000000.00" with 11
    // characters, and is cut to "10000000.0".
    if (result.size() > 10)
        result.resize(10);
    return result;
}

namespace {

// Pads a short record to 80 columns and gives the length read, line feed included: 60 characters
// and a line feed give 61. The result 80 also stands for an EOF line, an empty line and text cut
// short by the end of the file, which are left as read, so it does not prove 80 characters. The
// buffer must hold 81 bytes.
int FinishRecord80(char* record, std::FILE* file) {
    std::size_t len = std::strlen(record);
    const bool full = len == 80 && record[79] != '\n';
    if (full || record[0] == '\n' || std::strncmp(record, "EOF", 3) == 0 || std::strncmp(record, "eof", 3) == 0 ||
        std::feof(file))
        return 80;
    if (len > 0 && record[len - 1] == '\n')
        record[len - 1] = ' ';
    for (std::size_t i = len; i < 80; ++i)
        record[i] = ' ';
    record[80] = '\0';
    return static_cast<int>(len);
}

bool IsEmptyLine(const char* record) { return record[0] == '\n' || record[0] == '\r'; }

}  // namespace

// Takes up to 255 characters of a line and keeps the first 80, which drops the line end and what
// follows column 80. Up to two empty lines before a record are skipped, and the end of the file
// gives 0.
int ReadRecord80(char* record, std::FILE* file) {
    char scratch[256];
    if (!std::fgets(scratch, sizeof scratch, file))
        return 0;
    const std::size_t length = std::min<std::size_t>(std::strlen(scratch), 80);
    std::memcpy(record, scratch, length);
    record[length] = '\0';
    for (int attempt = 0; attempt < 2 && IsEmptyLine(record); ++attempt)
        if (!std::fgets(record, 81, file))
            record[0] = '\0';
    return record[0] == '\0' ? 0 : FinishRecord80(record, file);
}

// Reads at most 80 characters at a time, so text past column 80 comes back as the next record.
// After a full 80-column line the line end is still unread; the next call meets it as an empty
// line and skips it, which uses up one of its two attempts.
int ReadRecord80Piecewise(char* record, std::FILE* file) {
    if (!std::fgets(record, 81, file))
        return 0;
    for (int attempt = 0; attempt < 2 && IsEmptyLine(record); ++attempt)
        if (!std::fgets(record, 81, file))
            record[0] = '\0';
    return record[0] == '\0' ? 0 : FinishRecord80(record, file);
}

std::int64_t GetSourceLine(App::TDataSource& source, char* buffer) { return source.GetLine(buffer); }

std::int64_t ReadSourceLine(App::TDataSource& source, char* buffer, int& length) {
    return source.ReadLine(buffer, length);
}

// The text is cut in place, so it must be writable. "H26 ", 76 characters of text and blanks, and
// the line feed make 81; with the closing zero, output must hold 82.
int MakeCommentRecord(char* text, char* output) {
    if (std::strlen(text) > 76)
        text[76] = '\0';
    const int length = static_cast<int>(std::strlen(text));
    return std::snprintf(output, 82, "H26 %-s%*s\n", text, 76 - length, "");
}

int FindText(const std::vector<std::string>& texts, const std::string& text) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return static_cast<int>(i);
    return -1;
}

NearestPoints::NearestPoints(const TLineData& line) : line_(line) {
    double minE = 0.0, maxE = 0.0, minN = 0.0, maxN = 0.0;
    bool any = false;
    for (const point_struct& p : line.points) {
        if (!std::isfinite(p.easting) || !std::isfinite(p.northing)) continue;
        minE = any ? std::min(minE, p.easting) : p.easting;
        maxE = any ? std::max(maxE, p.easting) : p.easting;
        minN = any ? std::min(minN, p.northing) : p.northing;
        maxN = any ? std::max(maxN, p.northing) : p.northing;
        any = true;
    }
    byNorthing_ = maxN - minN > maxE - minE;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const point_struct& p = line.points[i];
        // A point without a finite position is at no finite distance from any point.
        if (!std::isfinite(p.easting) || !std::isfinite(p.northing)) continue;
        sorted_.push_back({byNorthing_ ? p.northing : p.easting, static_cast<int>(i)});
    }
    std::sort(sorted_.begin(), sorted_.end(),
              [](const Entry& a, const Entry& b) { return a.along < b.along || (a.along == b.along && a.index < b.index); });
}

// Gives the lowest index among equally near points, or -1 when the position asked for is not
// finite or the line has no finite point.
int NearestPoints::Of(const point_struct& point) const {
    double best = 1e300;
    int index = -1;
    const double along = byNorthing_ ? point.northing : point.easting;
    if (!std::isfinite(point.easting) || !std::isfinite(point.northing)) return index;
    // Out from the place of the point both ways, each way until the distance along the line alone
    // is more than the nearest distance yet: no point beyond is nearer, nor as near.
    const auto consider = [&](const Entry& entry) {
        const point_struct& p = line_.points[static_cast<std::size_t>(entry.index)];
        const double d = std::hypot(p.easting - point.easting, p.northing - point.northing);
        if (d < best || (d == best && index >= 0 && entry.index < index)) {
            best = d;
            index = entry.index;
        }
    };
    // With points at 2, 7, 14 and 20 on a straight line and 10 asked for, up starts at 14
    // (distance 4) and down at 7 (distance 3). Next, 20 is 10 away and 2 is 8 away, both more than
    // 3, so both ways close and 7 wins.
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), along,
                                     [](const Entry& entry, double value) { return entry.along < value; });
    auto up = at;
    auto down = at;
    bool upOpen = up != sorted_.end();
    bool downOpen = down != sorted_.begin();
    while (upOpen || downOpen) {
        if (upOpen) {
            // Strictly more, so that a point just as near is still compared and the lower index
            // can win.
            if (std::fabs(up->along - along) > best) {
                upOpen = false;
            } else {
                consider(*up);
                upOpen = ++up != sorted_.end();
            }
        }
        if (downOpen) {
            // down stands one past the entry to look at next, so reaching begin() means that none
            // is left.
            const Entry& entry = *(down - 1);
            if (std::fabs(entry.along - along) > best) {
                downOpen = false;
            } else {
                consider(entry);
                downOpen = --down != sorted_.begin();
            }
        }
    }
    return index;
}

bool IsKilledPoint(const std::vector<std::string>& killedCodes, const std::vector<std::int32_t>& killedIndexes,
                   const point_struct& point) {
    return IsKilledCode(killedCodes, killedIndexes, point.pointCode.view(), point.pointIndex);
}

const char PointIndexTable[63] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// 10 gives 'A', 36 gives 'a' and 61 gives 'z'; 62 and above give a blank.
char PointIndexChar(unsigned index) { return index < 62 ? PointIndexTable[index] : ' '; }

char PointIndexCharOrBlank(int index) { return index < 0 ? ' ' : PointIndexChar(static_cast<unsigned>(index)); }

int PointIndexOfChar(char c) { return Fields::IndexOfChar(c); }

// A 0 from IndexOfChar counts as an index just for the character '0'; for another character it
// becomes -1, which PointIndexOfChar does not tell apart.
int FindPointIndexOfChar(char c) {
    const int n = Fields::IndexOfChar(c);
    return n == 0 && c != '0' ? -1 : n;
}

}  // namespace Domain::SPS
