/*
 * Edits the points of a survey line in memory: replaces or deletes instrument codes, and imports
 * values from a table of records into one attribute. For the codes, the user's entries are checked
 * first, then packed into a parameter structure, then applied to each line. For an import, one
 * ImportRecords object holds the table and its search indexes and can serve many lines, while
 * ImportToLine keeps its own position in the table for each line. Either way a line is marked
 * unsaved only if something in it changed.
 */
#include "database/LineEditing.h"

#include "database/RecordTable.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace Database {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

// Action 0 replaces a given code, action 1 replaces without a search code, and action 2 deletes.
// An empty result means the entries can be used.
std::string CheckInstrumentCodes(int action, const std::string& searchCode, const std::vector<std::string>& lines) {
    if (action < 0 || action > 2)
        return "Specify action";
    if (action == 0 && searchCode.empty())
        return "Specify search code";
    // Deleting needs no replacement codes, so the tests below do not apply to it.
    if (action == 2)
        return {};
    if (lines.empty())
        return "Specify replace with code";
    if (lines.size() > 4)
        return "Maximum 4 component instrument codes allowed";
    for (const std::string& line : lines)
        if (line.size() != 2)
            return "Instrument code must be two characters";
    return {};
}

// Cuts codes to two characters, leaves shorter ones as they are, and ignores lines beyond the room
// for replacement codes.
instrument_code_parms_struct MakeInstrumentCodeParms(int action, const std::string& searchCode,
                                                     const std::vector<std::string>& lines) {
    instrument_code_parms_struct parms;
    parms.action = static_cast<std::int16_t>(action);
    parms.searchCode = searchCode.substr(0, 2);
    for (std::size_t j = 0; j < lines.size() && j < parms.replacementCodes.size(); ++j)
        parms.replacementCodes[j] = lines[j].substr(0, 2);
    return parms;
}

bool ProcessInstrumentCodes(TLineData& line, const instrument_code_parms_struct& parms) {
    bool changed = false;
    if (parms.action == 2) {
        changed = line.DeleteByCode(parms.searchCode);
    } else {
        TLineData::NewCodes codes{};
        for (std::size_t j = 0; j < codes.size(); ++j) {
            const std::string& code = parms.replacementCodes[j];
            // An unused code gets a zero first character, and a code of one character is padded
            // with a space: "A" becomes 'A', ' '.
            codes[j][0] = code.size() > 0 ? code[0] : 0;
            codes[j][1] = code.size() > 1 ? code[1] : ' ';
        }
        changed = line.ReplaceCode(parms.action == 0 ? std::string_view(parms.searchCode) : std::string_view(), codes);
    }
    if (changed) {
        SummariseEditedLine(line);
        MarkLineUnsaved(line);
    }
    return changed;
}

// latest_ holds the highest time up to each record, so it never falls and can be searched by
// halving even when the records are out of order: times 10, 30, 20, 40 give 10, 30, 30, 40. A time
// that is not a number becomes infinity, because the walk in ImportToLine would stop at such a
// record too.
ImportRecords::ImportRecords(std::vector<ImportRecord> records) : records_(std::move(records)) {
    latest_.reserve(records_.size());
    double latest = -std::numeric_limits<double>::infinity();
    for (const ImportRecord& r : records_) {
        latest = std::isnan(r.time) ? std::numeric_limits<double>::infinity() : std::max(latest, r.time);
        latest_.push_back(latest);
    }
}

// Finds the first record at or after from that has exactly this number. With 101 in records 3 and
// 8, a search from 4 gives 8 and one from 9 gives npos. The index is built at the first call, so
// an import by time never pays for it.
std::size_t ImportRecords::FindNumber(double sp, std::size_t from) const {
    if (!numbered_) {
        numbers_.reserve(records_.size());
        // No number equals one that is not a number.
        for (std::size_t i = 0; i < records_.size(); ++i)
            if (!std::isnan(records_[i].sp))
                numbers_.emplace_back(records_[i].sp, i);
        // Pairs sort by number and then by record position, which lets the search below honour
        // from among equal numbers.
        std::sort(numbers_.begin(), numbers_.end());
        numbered_ = true;
    }
    const auto at = std::lower_bound(numbers_.begin(), numbers_.end(), std::make_pair(sp, from));
    return at == numbers_.end() || at->first != sp ? std::string::npos : at->second;
}

// Gives the record where a walk from the start would stop for t, or the last one when all are
// earlier. The empty case is handled first because size() - 1 would wrap around.
std::size_t ImportRecords::FirstNotEarlier(double t) const {
    if (latest_.empty())
        return 0;
    const auto at = std::lower_bound(latest_.begin(), latest_.end(), t);
    return std::min(static_cast<std::size_t>(at - latest_.begin()), latest_.size() - 1);
}

ImportOutcome ImportToLine(TLineData& line, const ImportRecords& table, ImportKey key, int attribute,
                           ImportOperation operation) {
    ImportOutcome outcome;
    const std::vector<ImportRecord>& records = table.List();
    // An attribute out of range or an empty table changes nothing and reports no points; it also
    // keeps the subtraction below from wrapping.
    if (records.empty() || attribute < 0 || attribute >= Domain::SPS::StoredAttributeCount)
        return outcome;
    const std::size_t last = records.size() - 1;
    std::size_t index = 0;
    for (point_struct& point : line.points) {
        bool found = false;
        double value = 0.0;
        if (key == ImportKey::PointNumber) {
            // A point without a record leaves the search where it was for the next point.
            const std::size_t i = table.FindNumber(point.pointNumber, index);
            if (i != std::string::npos) {
                index = i;
                value = records[i].value;
                found = true;
            }
        } else {
            const double t = point.timeOfYear();
            // Each line starts from the first record: a walk there would cross every record before.
            if (index == 0)
                index = table.FirstNotEarlier(t);
            while (records[index].time < t && index < last)
                ++index;
            // The walk stops at the first record not earlier than t; one step back gives the
            // record before t, so that t lies between index and index + 1.
            if (index > 0 && records[index].time > t)
                --index;
            if (records[index].time == t) {
                value = records[index].value;
                // Times strictly on both sides of t keep the divisor above 0. Records (10, 2.0)
                // and (20, 4.0) give 2 + 2 * 5 / 10 = 3 at t = 15. Before the first record or
                // after the last nothing is extrapolated, and the point is reported as without
                // data.
                found = true;
            } else if (index < last && records[index].time < t && t < records[index + 1].time) {
                const ImportRecord& a = records[index];
                const ImportRecord& b = records[index + 1];
                value = a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time);
                found = true;
            }
        }
        if (!found) {
            char text[96];
            std::snprintf(text, sizeof text, " point %.2f no data", point.pointNumber);
            outcome.noData.push_back("Line " + line.name + text);
            continue;
        }
        // Must come before the reference below is taken, since resizing can move the elements.
        // Added attributes start at 0.
        if (point.attributes.size() < Domain::SPS::StoredAttributeCount)
            point.attributes.resize(Domain::SPS::StoredAttributeCount);
        double& target = point.attributes[static_cast<std::size_t>(attribute)];
        const double before = target;
        switch (operation) {
        case ImportOperation::Replace:
            target = value;
            break;
        case ImportOperation::Add:
            target += value;
            break;
        case ImportOperation::Subtract:
            target -= value;
            break;
        case ImportOperation::Multiply:
            target *= value;
            break;
        case ImportOperation::Divide:
            // A divisor of 0 leaves the attribute as it was, and the point does not count as
            // changed.
            if (value != 0.0)
                target /= value;
            break;
        }
        // Counts real differences only: replacing a value with the same one, or adding 0, does not
        // make the line unsaved.
        if (target != before)
            ++outcome.changed;
    }
    if (outcome.changed > 0)
        MarkLineUnsaved(line);
    return outcome;
}

}  // namespace Database
