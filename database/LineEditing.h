#pragma once
// Two tools that rewrite the records of chosen lines: new instrument codes for the points, and
// attribute values taken from an external data file.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Domain::SPS {
class TLineData;
}

namespace Database {

// ---- Instrument codes ---------------------------------------------------------------------------

struct instrument_code_parms_struct {
    // 0 replace the specified code, 1 replace all codes, 2 delete records with the specified code.
    std::int16_t action = 0;
    // Two characters; '#' matches any character and keeps it.
    std::string searchCode;
    // Up to four two-character codes; an empty one is none.
    std::array<std::string, 4> replacementCodes;
};

// Why the dialog's values cannot be taken (the refusal the dialog shows), or empty. lines are the
// lines of the replacement memo.
std::string CheckInstrumentCodes(int action, const std::string& searchCode, const std::vector<std::string>& lines);
// The record the dialog fills from accepted values.
instrument_code_parms_struct MakeInstrumentCodeParms(int action, const std::string& searchCode,
                                                     const std::vector<std::string>& lines);
// Applies the action to the line; true when a record changed (the line and its file are then
// marked unsaved).
bool ProcessInstrumentCodes(Domain::SPS::TLineData& line, const instrument_code_parms_struct& parms);

// ---- Import to the current table ----------------------------------------------------------------

// One record of an external data file as the import uses it: a shot or station number, a time in
// seconds from the start of the year, the value.
struct ImportRecord {
    double sp = 0.0;
    double time = 0.0;
    double value = 0.0;
};

enum class ImportKey { Time = 0, PointNumber = 1 };
enum class ImportOperation { Replace = 0, Add, Subtract, Multiply, Divide };

struct ImportOutcome {
    // Points whose attribute took a new value.
    int changed = 0;
    // "Line <name> point <number> no data" per point without a record.
    std::vector<std::string> noData;
};

// The records of a data file with what finds them without a walk over all of them, made once for
// every line they go to.
class ImportRecords {
public:
    explicit ImportRecords(std::vector<ImportRecord> records);
    const std::vector<ImportRecord>& List() const { return records_; }
    // The first record from `from` on with this point number; npos when there is none.
    std::size_t FindNumber(double sp, std::size_t from) const;
    // Where a walk from the first record over those earlier than t stops: the first record not
    // earlier than t, else the last.
    std::size_t FirstNotEarlier(double t) const;

private:
    std::vector<ImportRecord> records_;
    // The point numbers with their places, in order of both; made on the first search by number,
    // which an import by time never makes.
    mutable std::vector<std::pair<double, std::size_t>> numbers_;
    mutable bool numbered_ = false;
    // The latest time of the records up to each place (a time that is not a number counts as
    // the latest, as the walk stops at it): never decreasing, whatever the records' order.
    std::vector<double> latest_;
};

// Each point of the line finds its record by number or by time (linear between two records) and
// combines the attribute (0 to 5) with the value. The records come in the line's order; a point
// without a record is listed and the search goes on from where it was. The line and its file are
// marked unsaved only when an attribute really changed.
ImportOutcome ImportToLine(Domain::SPS::TLineData& line, const ImportRecords& records, ImportKey key, int attribute,
                           ImportOperation operation);

}  // namespace Database
