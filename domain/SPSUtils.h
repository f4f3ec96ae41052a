#pragma once
// Services shared by the SPS readers, writer and conversions that handle SPS files as fixed-column
// text: the revision of a file, a quick first-and-last-record summary, 80-column records from a C
// file, the 10-column line number, comment records, nearest points, killed points and the
// one-character point indexes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace App {
class TDataSource;
class IStreamSource;
}  // namespace App

namespace Domain::SPS {

struct point_struct;
class TLineData;

// Revision codes.
constexpr int Revision10 = 1;
constexpr int Revision21 = 2;
constexpr int RevisionUnknown = -1;

// Width with which the SPS readers open their files: 80 columns, a microsecond time to column 87.
constexpr int SPSLineWidth = 87;

// The revision stated by an "H00" first line, else what the first data record's layout shows
// (2.1 or unknown, never 1.0). `sequence` gets the number of an "H023" sixth line (-1 without),
// `firstType` the first character of the first "S", "R" or "X" line. The source is rewound.
int DetectRevision(App::TDataSource& source, int& sequence, char& firstType);
// The same rule over a stream source; it is positioned at its start again.
int DetectStreamRevision(App::IStreamSource* source);
// Opens the file (plain, or "archive > member"); -1 and sequence 0 when it cannot be opened.
int DetectFileRevision(const std::string& path, int& sequence, char& firstType);
int GetFileRevision(const std::string& path);
// What an "H00" record says: 2 when its version field is 2.1, 1 for "SPS001" or "1.0", else -1.
int RevisionOfH00Record(std::string_view record);

// Point number and "ddd hh:mm:ss" of the first and of the last point record; 1 on success, 0 when
// the file cannot be read or holds no point record before its last line.
int ReadFileSpan(const std::string& path, double& firstPoint, double& lastPoint, std::string& firstTime,
                 std::string& lastTime);

// The stored point attributes (0 static correction, 1 point depth, 2 seismic datum, 3 uphole time,
// 4 water depth, 5 surface elevation) whose columns some source or receiver record of the file does
// not leave blank, in that order; a file of unknown revision is read with the 2.1 columns. Empty
// when the file cannot be read. Reading stops once every attribute has been seen.
std::vector<int> PointAttributesGiven(const std::string& path);

// The printf format of the 10-character line-number field of revision 2.1 records: fewer decimals
// as the number grows.
const char* LineNumberFormat(double lineNumber);
// The 10-character line-number field of revision 2.1 records.
std::string FormatLineNumber(double lineNumber);

// An 80-column record from a C file into a buffer of at least 82 bytes (see the .cpp for the length
// codes); 0 at the end of the file. Callers take records of at least 80 characters.
int ReadRecord80(char* record, std::FILE* file);
// The same, reading at most 80 characters at a time.
int ReadRecord80Piecewise(char* record, std::FILE* file);

// The source's GetLine and ReadLine.
std::int64_t GetSourceLine(App::TDataSource& source, char* buffer);
std::int64_t ReadSourceLine(App::TDataSource& source, char* buffer, int& length);

// Cuts the text to 76 characters in place and writes "H26 " + text, blank-filled to 80 columns, and a
// line feed into the output (at least 82 bytes); returns the characters written.
int MakeCommentRecord(char* text, char* output);

// Index of the first equal text, -1 when absent.
int FindText(const std::vector<std::string>& texts, const std::string& text);
// The points of a line found by position: the first point of the line nearest to a given one, as a
// look through the whole line finds it, without looking at the points too far along the line's
// longer extent to be nearer. The line is only read and must outlive the finder.
class NearestPoints {
public:
    explicit NearestPoints(const TLineData& line);
    // -1 when the line has no point at a finite distance.
    int Of(const point_struct& point) const;

private:
    struct Entry {
        double along;
        int index;
    };
    const TLineData& line_;
    bool byNorthing_ = false;
    std::vector<Entry> sorted_;  // the points with finite positions, by their place along the line
};
bool IsKilledPoint(const std::vector<std::string>& killedCodes, const std::vector<std::int32_t>& killedIndexes,
                   const point_struct& point);
// Equal codes, compared byte by byte: a point's code is two bytes, and the map tests millions of
// them, where a library compare costs a call each.
inline bool SameCode(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
// What IsKilledPoint tells of a point with this code and index; inline for the map's drawing.
inline bool IsKilledCode(const std::vector<std::string>& killedCodes, const std::vector<std::int32_t>& killedIndexes,
                         std::string_view code, std::int32_t index) {
    for (const std::string& killed : killedCodes)
        if (SameCode(code, killed)) return true;
    for (std::int32_t killed : killedIndexes)
        if (index == killed) return true;
    return false;
}

// "0-9A-Za-z": index n is the n-th character.
extern const char PointIndexTable[63];
char PointIndexChar(unsigned index);  // blank from 62
char PointIndexCharOrBlank(int index);
int PointIndexOfChar(char c);      // 0 when absent
int FindPointIndexOfChar(char c);  // -1 when absent

}  // namespace Domain::SPS
