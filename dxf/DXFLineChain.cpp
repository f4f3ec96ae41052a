/*
 * Grows a chain from the picked segment in two passes over the list. The run of equal entity
 * numbers around the pick decides the mode: a run of several keeps the search inside it, a run of
 * one searches all lone segments and first counts the segment ends at each vertex. The forward
 * pass extends the tail, the backward pass the head, and the head part is put in front in reverse.
 */
#include "dxf/DXFLineChain.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace App {

namespace {

struct Vertex {
    double x, y;
    bool operator==(const Vertex& o) const { return x == o.x && y == o.y; }
};

struct VertexHash {
    std::size_t operator()(const Vertex& v) const {
        // +0.0 makes -0 and 0, which compare equal, hash alike.
        const double x = v.x + 0.0, y = v.y + 0.0;
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, &x, sizeof a);
        std::memcpy(&b, &y, sizeof b);
        // Without the factor, a point with x equal to y would always give 0 here.
        return std::hash<std::uint64_t>()(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};

}  // namespace

std::vector<std::uint32_t> DXFLineChain(const std::vector<dxfline_struct>& lines, std::uint32_t picked) {
    const std::size_t n = lines.size();
    const std::uint32_t entity = lines[picked].entity;
    // The segments of one outline are neighbours in the list.
    std::size_t lo = picked, hi = picked;
    while (lo > 0 && lines[lo - 1].entity == entity) --lo;
    while (hi + 1 < n && lines[hi + 1].entity == entity) ++hi;
    const bool outline = hi > lo;
    const auto alone = [&](std::size_t i) {
        return (i == 0 || lines[i - 1].entity != lines[i].entity) && (i + 1 == n || lines[i + 1].entity != lines[i].entity);
    };
    std::unordered_map<Vertex, int, VertexHash> ends;
    if (!outline) {
        ends.reserve(2 * n);
        for (const auto& l : lines) {
            if (l.x1 == l.x2 && l.y1 == l.y2) continue;  // a segment of no length joins nothing
            ++ends[{l.x1, l.y1}];
            ++ends[{l.x2, l.y2}];
        }
    }
    const auto through = [&](double x, double y) {
        if (outline) return true;
        const auto it = ends.find({x, y});
        // A plain joint counts 2, one end from each segment; a third segment makes it 3 and ends
        // the chain.
        return it == ends.end() || it->second <= 2;
    };
    const std::size_t first = outline ? lo : 0, last = outline ? hi : n - 1;
    std::vector<bool> taken(n, false);
    // Marking the pick keeps a closed outline from adding it again when the chain comes back
    // round.
    taken[picked] = true;
    std::vector<std::uint32_t> chain{picked};
    // One pass finds only followers stored later: picking AB in the order AB, CD, BC gives AB, BC,
    // and CD is not revisited.
    for (std::size_t i = first; i <= last; ++i) {
        const auto& end = lines[chain.back()];
        if (taken[i] || (!outline && !alone(i)) || lines[i].x1 != end.x2 || lines[i].y1 != end.y2) continue;
        if (!through(end.x2, end.y2)) break;
        chain.push_back(static_cast<std::uint32_t>(i));
        taken[i] = true;
    }
    std::vector<std::uint32_t> before;  // nearest first
    // The test comes before the decrement, so the unsigned index runs down to first without
    // wrapping below 0.
    for (std::size_t i = last + 1; i-- > first;) {
        const auto& start = lines[before.empty() ? picked : before.back()];
        if (taken[i] || (!outline && !alone(i)) || lines[i].x2 != start.x1 || lines[i].y2 != start.y1) continue;
        if (!through(start.x1, start.y1)) break;
        before.push_back(static_cast<std::uint32_t>(i));
        taken[i] = true;
    }
    chain.insert(chain.begin(), before.rbegin(), before.rend());
    return chain;
}

}  // namespace App
