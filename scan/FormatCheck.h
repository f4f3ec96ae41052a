#pragma once
// Format compliance of one SPS file (revision 1.0 or 2.1): header records against their rule
// table and the mandatory list, data records column by column. Results are report lines appended
// to the caller's list; checking of a file stops after 1000 counted exceptions.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Domain {
class UkooaFormatCheck;
}
struct proj_parms_struct;

namespace Scan {

class ScanStop;

inline constexpr int FORMAT_LINE_WIDTH = 87;
inline constexpr int MAX_FORMAT_EXCEPTIONS = 1000;

// The project settings the checker reads, copied once per call.
struct format_check_options {
    bool Strict = false;
    bool Semicolon = false;
    bool MicrosecondTime = false;
    bool LineNumberFormat = false;
    bool TwoDigitPointIndex = false;
    // Easting, Northing, Static Correction, Point Depth, Seismic Datum, Uphole Time, Water Depth,
    // Surface Elevation, Day/Time.
    std::array<bool, 9> Attributes{};
};
format_check_options FormatCheckOptions(const proj_parms_struct& parms);

// Identifier and met flag, in report order.
using mandatory_records = std::vector<std::pair<std::string, bool>>;
mandatory_records MandatoryHeaderRecords(int revision);

// True when the semicolon rule passes (always when `semicolonCheck` is off).
bool CheckSemicolon(std::string_view line, bool semicolonCheck);

// One 80-character header line: failing ranges go into `check`, the mandatory list is marked.
// Returns the semicolon result. `revision` is 1 for SPS 1.0, anything else for 2.1.
bool CheckHeaderLine(std::string_view line, int revision, Domain::UkooaFormatCheck& check,
                     mandatory_records& mandatory, const format_check_options& options);

// The whole file. False when it cannot be opened (`lines` is then untouched, `openError` set).
// Given a stop, a stopped check ends within a few thousand lines, its lines cut short.
bool CheckSPSFormat(int revision, const std::string& fileName, bool checkHeader, bool checkData,
                    const format_check_options& options, std::vector<std::string>& lines,
                    std::string* openError = nullptr, ScanStop* stop = nullptr);

// The same, a large data file (relation, source or receiver records) checked in pieces of about
// `pieceBytes` on up to `threads` threads, with the same lines in the same order.
bool CheckSPSFormatInPieces(int revision, const std::string& fileName, bool checkHeader, bool checkData,
                            const format_check_options& options, std::vector<std::string>& lines,
                            std::string* openError, std::int64_t pieceBytes, unsigned threads,
                            ScanStop* stop = nullptr);

// Entry points of the Scan command: options from the open project, open failures shown through
// the SPS message sink.
void CheckSPS1Format(const std::string& fileName, bool checkHeader, bool checkData, std::vector<std::string>& lines);
void CheckSPS21Format(const std::string& fileName, bool checkHeader, bool checkData, std::vector<std::string>& lines);

}  // namespace Scan
