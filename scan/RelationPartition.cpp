// How the relation check is cut into parts of whole lines for threads of their own.
#include "scan/RelationCheck.h"
#include "scan/RelationParts.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace Scan {

using Domain::SPS::relation_struct;

namespace {

// Whether no two receiver lines share a number: a receiver line is then found wherever its search
// starts. (A NaN is never found, so it shares with nothing.)
bool UniqueLineNumbers(const std::vector<TFileData*>& files) {
    std::vector<double> numbers;
    for (const TFileData* f : files)
        if (f)
            for (const TLineData& l : f->lines)
                if (!std::isnan(l.lineNumber)) numbers.push_back(l.lineNumber);
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}

}  // namespace

// The check keeps two search states from record to record. The source hint moves only at the first
// record of a line, as every record of a line names the same shot line, and it forgets its point
// when it moves to another shot line: a part may start at such a line, with the hint as the lines
// before leave it. The receiver hint moves at every record; when receiver line numbers are unique it
// finds the same line from anywhere, otherwise the record walk is repeated here to know it.
void RelationCheck::plan::Plan(std::size_t parts, std::size_t minRecords) {
    using relation_search::FindLine;
    using relation_search::hint_struct;
    std::size_t records = 0;
    for (const TLineData& line : file.lines) records += line.relations.size();
    parts = std::max<std::size_t>(1, std::min(parts, records / std::max<std::size_t>(minRecords, 1)));
    starts.push_back({});
    if (parts == 1) return;
    const bool walkReceivers = !UniqueLineNumbers(receivers);
    hint_struct sourceHint, receiverHint;
    std::size_t done = 0;
    for (std::size_t l = 0; l < file.lines.size(); ++l) {
        const TLineData& line = file.lines[l];
        if (line.relations.empty()) continue;
        const hint_struct before = sourceHint;
        bool inSequence = true, forward = false;
        const bool found = FindLine(sourceIndex, sourceHint, std::string_view(line.name), &inSequence, &forward);
        const bool forgetsPoint =
            found && (sourceHint.file != before.file ? sourceHint.line != 0 : sourceHint.line != before.line);
        if (forgetsPoint && done >= records / parts * starts.size() && starts.size() < parts)
            starts.push_back({l, before, receiverHint});
        done += line.relations.size();
        if (!found || !walkReceivers) continue;
        for (const relation_struct& r : line.relations)
            FindLine(receiverIndex, receiverHint, r.rcvLineNumber, nullptr, &forward);
    }
}

}  // namespace Scan
