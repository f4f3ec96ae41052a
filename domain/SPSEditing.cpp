// Editing a line's records in memory: code replacement and deletion, removal of marked records and
// renumbering the line's name.
#include "domain/SPSLineData.h"
#include "domain/SPSRecordEdits.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace Domain::SPS {

namespace {

// After records went, posInLine counts again from 0 in read order, as a read of the saved file
// would give it: the Scan names records by it. Points may be sorted otherwise, so each takes the
// rank of its old place among those left (copies of one record by their order in the list).
template <class Records>
void RenumberInReadOrder(Records& records) {
    const auto place = [&records](std::size_t i) { return records[i].posInLine; };
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!std::is_sorted(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return place(a) < place(b); }))
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        records[order[rank]].posInLine = static_cast<std::int32_t>(rank);
}

}  // namespace

bool TLineData::ReplaceCode(std::string_view pattern, const NewCodes& newCodes) {
    std::size_t n = 0;
    while (n < newCodes.size() && newCodes[n][0] != 0)
        ++n;
    const bool hasPattern = pattern.size() >= 2;
    const bool keep1 = hasPattern && pattern[0] == '#';
    const bool keep2 = hasPattern && pattern[1] == '#';
    bool changed = false;
    NoteRecordEdit();
    editPoints.clear();
    editPoints.reserve(points.size());
    for (const point_struct& point : points) {
        const std::string_view code = point.pointCode.view();
        const char c1 = code.size() > 0 ? code[0] : ' ';
        const char c2 = code.size() > 1 ? code[1] : ' ';
        const bool matches = !hasPattern || ((keep1 || pattern[0] == c1) && (keep2 || pattern[1] == c2));
        if (!matches) {
            editPoints.push_back(point);
            continue;
        }
        // Without a new code the point goes: that changes the line too.
        changed = changed || n == 0;
        for (std::size_t j = 0; j < n; ++j) {
            point_struct copy = point;
            const char second = newCodes[j][1] ? newCodes[j][1] : ' ';
            const char text[2] = {keep1 ? c1 : newCodes[j][0], keep2 ? c2 : second};
            copy.pointCode.assign(std::string_view(text, 2));
            changed = changed || !keep1 || !keep2;
            editPoints.push_back(std::move(copy));
        }
    }
    points.swap(editPoints);
    editPoints.clear();
    RenumberInReadOrder(points);
    return changed;
}

bool TLineData::DeleteByCode(std::string_view code) {
    bool marked = false;
    for (point_struct& point : points) {
        point.deleteMark = point.pointCode.view() == code ? 1 : 0;
        marked = marked || point.deleteMark;
    }
    const char instrument = code.empty() ? '\0' : code[0];
    for (relation_struct& relation : relations) {
        relation.deleteMark = relation.instrumentCode == instrument ? 1 : 0;
        marked = marked || relation.deleteMark;
    }
    RemoveMarkedRecords();
    return marked;
}

void TLineData::RemoveMarkedRecords() {
    // The lists swap memory with the edit lists: a later edit may give them back their old place and size.
    NoteRecordEdit();
    editPoints.clear();
    for (point_struct& point : points)
        if (point.deleteMark == 0)
            editPoints.push_back(std::move(point));
    points.swap(editPoints);
    editPoints.clear();
    editRelations.clear();
    for (relation_struct& relation : relations)
        if (relation.deleteMark == 0)
            editRelations.push_back(std::move(relation));
    relations.swap(editRelations);
    editRelations.clear();
    RenumberInReadOrder(points);
}

bool TLineData::PutLineNumberInName(int startColumn, int count) {
    // Record column c is name character c - 1; the field's first character is at index c - 2.
    const int first = startColumn - 2;
    if (first < 0 || count <= 0 || static_cast<std::size_t>(first + count) > name.size())
        return false;
    const std::size_t dot = name.find('.', static_cast<std::size_t>(first));
    const int decimals = dot != std::string::npos && dot < static_cast<std::size_t>(first + count)
                             ? first + count - 1 - static_cast<int>(dot)
                             : 0;
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%0*.*f", count, decimals, lineNumber);
    if (n != count)
        return false;
    name.replace(static_cast<std::size_t>(first), static_cast<std::size_t>(count), text, static_cast<std::size_t>(count));
    return true;
}

}  // namespace Domain::SPS
