#include "map/PointIndex.h"

#include <algorithm>
#include <cstdlib>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "map/MapView.h"

namespace Map {

namespace {

// Hands a buffer's memory back (an assignment of {} keeps it).
template <typename T>
void Release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

}  // namespace

bool PointIndex::Begin(const SurveyFiles& files, std::int32_t width, std::int32_t height) {
    // Emptied, keeping the memory of the drawing before: Finish sizes the cells' lists anew.
    made_ = false;
    lines_.clear();
    for (auto& f : files_) f.clear();
    codeCount_ = 0;
    runs_.clear();
    std::uint64_t n = 0;
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        categoryStart_[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(n);
        const auto& list = files.Points(c);
        auto& firstLines = files_[static_cast<std::size_t>(c)];
        firstLines.reserve(list.size());
        for (std::size_t f = 0; f < list.size(); ++f) {
            firstLines.push_back(lines_.size());
            if (!list[f]) continue;
            for (std::size_t l = 0; l < list[f]->lines.size(); ++l) {
                lines_.push_back(
                    Line{static_cast<std::uint32_t>(n), c, static_cast<std::int32_t>(f), static_cast<std::int32_t>(l)});
                n += list[f]->lines[l].points.size();
            }
        }
    }
    const std::uint64_t columns = (static_cast<std::uint64_t>(std::max(width, 0)) + 2 * MARGIN + CELL - 1) / CELL;
    const std::uint64_t rows = (static_cast<std::uint64_t>(std::max(height, 0)) + 2 * MARGIN + CELL - 1) / CELL;
    // Numbers and cell codes are 32 bits: far more points than any store holds, and cells for an
    // image of more than four thousand million pixels. Beyond, nothing is indexed or found.
    if (n >= NONE || columns * rows >= NONE / (CELL * CELL) - 1) {
        Clear();
        return false;
    }
    categoryStart_[CATEGORY_COUNT] = static_cast<std::uint32_t>(n);
    columns_ = static_cast<std::uint32_t>(columns);
    width_ = static_cast<std::uint32_t>(columns * CELL);
    height_ = static_cast<std::uint32_t>(rows * CELL);
    offImage_ = static_cast<std::uint32_t>(columns * rows);
    starts_.assign(offImage_ + 2, 0);
    // Room for every point, kept from one drawing to the next: the cursors write without a test of
    // the room left.
    if (codes_.size() < n) codes_.resize(n);
    runEnd_ = NONE;
    return true;
}

void PointIndex::Finish() {
    if (starts_.empty()) return;
    for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    numbers_.resize(starts_.back());
    places_.resize(starts_.back());
    next_.assign(starts_.begin(), starts_.end() - 1);
    // The layers are drawn in another order than their numbers: the runs in numbering order, so that
    // every cell lists its points in that order.
    std::vector<std::size_t> order(runs_.size());
    for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
    std::sort(order.begin(), order.end(),
              [this](std::size_t a, std::size_t b) { return runs_[a].first < runs_[b].first; });
    // Through plain pointers: the stores of single bytes could otherwise alias the vectors' own.
    const std::uint32_t* codes = codes_.data();
    std::uint32_t* next = next_.data();
    std::uint32_t* numbers = numbers_.data();
    std::uint8_t* places = places_.data();
    // The next place of the cell of the last point, kept in a register while the points stay in it,
    // as most points of a line do: each would wait for the last one's store otherwise.
    std::uint32_t cell = NONE, at = 0;
    for (const std::size_t r : order) {
        const std::uint32_t end = r + 1 < runs_.size() ? runs_[r + 1].at : codeCount_;
        std::uint32_t number = runs_[r].first;
        for (std::uint32_t k = runs_[r].at; k < end; ++k, ++number) {
            const std::uint32_t code = codes[k];
            if (code / (CELL * CELL) != cell) {
                if (cell != NONE) next[cell] = at;
                cell = code / (CELL * CELL);
                at = next[cell];
            }
            numbers[at] = number;
            places[at] = static_cast<std::uint8_t>(code % (CELL * CELL));
            ++at;
        }
    }
    if (cell != NONE) next[cell] = at;
    codeCount_ = 0;
    runs_.clear();
    made_ = true;
}

void PointIndex::Clear() {
    made_ = false;
    Release(lines_);
    for (auto& f : files_) Release(f);
    categoryStart_.fill(0);
    width_ = height_ = columns_ = 0;
    offImage_ = 0;
    Release(starts_);
    Release(numbers_);
    Release(places_);
    Release(codes_);
    codeCount_ = 0;
    Release(runs_);
    Release(next_);
}

std::size_t PointIndex::Bytes() const {
    std::size_t n = lines_.capacity() * sizeof(Line) + starts_.capacity() * 4 + numbers_.capacity() * 4 +
                    places_.capacity() + codes_.capacity() * 4 + runs_.capacity() * sizeof(Run) +
                    next_.capacity() * 4;
    for (const auto& f : files_) n += f.capacity() * sizeof(std::size_t);
    return n;
}

std::size_t PointIndex::LineSlot(int category, std::size_t file, std::size_t line) const {
    if (category < 0 || category >= CATEGORY_COUNT) return lines_.size();
    const auto& firstLines = files_[static_cast<std::size_t>(category)];
    if (file >= firstLines.size()) return lines_.size();
    const std::size_t slot = firstLines[file] + line;
    if (slot >= lines_.size()) return lines_.size();
    const Line& l = lines_[slot];
    const bool held = l.category == category && l.file == static_cast<std::int32_t>(file) &&
                      l.line == static_cast<std::int32_t>(line);
    return held ? slot : lines_.size();
}

IndexedPoint PointIndex::Resolve(std::uint32_t number) const {
    // The last line that starts at or before the number holds it: an empty line starts where the
    // next one does.
    auto it = std::upper_bound(lines_.begin(), lines_.end(), number,
                               [](std::uint32_t n, const Line& l) { return n < l.first; });
    const Line& l = *(it - 1);
    return IndexedPoint{l.category, PointRef{l.file, l.line, static_cast<int>(number - l.first)}};
}

std::vector<IndexedPoint> PointIndex::Find(std::int32_t x, std::int32_t y,
                                           const std::array<bool, CATEGORY_COUNT>& categories, std::size_t limit,
                                           const SurveyFiles& files, const MapView& view) const {
    std::vector<IndexedPoint> found;
    if (!made_ || limit == 0) return found;
    // The window of the hit test in cell-area pixels: |px - x| < 3 and |py - y| < 3.
    const std::int64_t gx0 = std::int64_t{x} - 2 + MARGIN, gx1 = gx0 + 4;
    const std::int64_t gy0 = std::int64_t{y} - 2 + MARGIN, gy1 = gy0 + 4;
    struct Range {
        const std::uint32_t* at;
        const std::uint32_t* end;
        std::int64_t left = 0, top = 0;  // of its cell, in image pixels; unused off the image
    };
    std::array<Range, 5> all{};
    std::size_t n = 0;
    const std::uint32_t* base = numbers_.data();
    if (gx1 >= 0 && gy1 >= 0 && gx0 < std::int64_t{width_} && gy0 < std::int64_t{height_}) {
        const std::int64_t cx0 = std::max<std::int64_t>(gx0, 0) / CELL, cx1 = std::min<std::int64_t>(gx1, width_ - 1) / CELL;
        const std::int64_t cy0 = std::max<std::int64_t>(gy0, 0) / CELL, cy1 = std::min<std::int64_t>(gy1, height_ - 1) / CELL;
        for (std::int64_t cy = cy0; cy <= cy1; ++cy)
            for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
                const std::size_t cell = static_cast<std::size_t>(cy) * columns_ + static_cast<std::size_t>(cx);
                all[n++] = Range{base + starts_[cell], base + starts_[cell + 1], cx * CELL - MARGIN, cy * CELL - MARGIN};
            }
    }
    const std::size_t cells = n;
    // Only a window reaching past the cells can hold a point drawn off the image.
    if (gx0 < 0 || gy0 < 0 || gx1 >= std::int64_t{width_} || gy1 >= std::int64_t{height_})
        all[n++] = Range{base + starts_[offImage_], base + starts_[offImage_ + 1]};
    std::size_t line = 0;  // the line of the last point off the image placed: those come in order
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        if (!categories[static_cast<std::size_t>(c)]) continue;
        const std::uint32_t from = categoryStart_[static_cast<std::size_t>(c)];
        const std::uint32_t to = categoryStart_[static_cast<std::size_t>(c) + 1];
        std::array<Range, 5> r = all;
        for (std::size_t k = 0; k < n; ++k) {
            r[k].at = std::lower_bound(r[k].at, r[k].end, from);
            r[k].end = std::lower_bound(r[k].at, r[k].end, to);
        }
        for (;;) {
            std::size_t best = n;
            for (std::size_t k = 0; k < n; ++k)
                if (r[k].at != r[k].end && (best == n || *r[k].at < *r[best].at)) best = k;
            if (best == n) break;
            const std::uint32_t* at = r[best].at++;
            const std::uint32_t number = *at;
            std::int64_t px, py;
            if (best < cells) {
                const std::uint8_t place = places_[static_cast<std::size_t>(at - base)];
                px = r[best].left + place % CELL;
                py = r[best].top + place / CELL;
            } else {
                while (line + 1 < lines_.size() && lines_[line + 1].first <= number) ++line;
                const Line& l = lines_[line];
                const PointRef ref{l.file, l.line, static_cast<int>(number - l.first)};
                const auto* p = PointAt(files.Points(l.category), ref);
                if (!p) continue;  // the files changed since the drawing
                px = view.PixelX(p->easting);
                py = view.PixelY(p->northing);
            }
            if (std::abs(px - x) >= 3 || std::abs(py - y) >= 3) continue;
            found.push_back(Resolve(number));
            if (found.size() == limit) return found;
        }
    }
    return found;
}

}  // namespace Map
