#pragma once
// Where the points of the last screen drawing lie on the screen image, so that the mouse finds the
// points under the cursor without a walk over the survey. The points are numbered in the order the
// mouse tools search them (category, file, line, point). The image, with a margin of 2 pixels (the
// reach of the hit test from its edge), is cut into cells of 8 x 8 pixels; each cell lists the
// numbers of the points drawn in it, in that order, with each point's place in the cell. The points
// drawn off the image are listed in one more cell. Five bytes per drawn point, and four more that a
// drawing fills as it goes: they are kept for the next drawing, since fresh memory for every drawing
// costs more than the points.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/SurveyFiles.h"

namespace Map {

class MapView;

// A point found, by category and place in its category's files.
struct IndexedPoint {
    int category = -1;
    PointRef ref;
};

class PointIndex {
public:
    // Before a drawing: numbers the points of every file of every category and empties the cells of
    // an image of width x height pixels. False (and nothing to fill) when the numbers or cells would
    // not fit in 32 bits.
    bool Begin(const SurveyFiles& files, std::int32_t width, std::int32_t height);
    // The number of the first point of a line that Begin numbered.
    std::uint32_t LineStart(int category, std::size_t file, std::size_t line) const {
        return lines_[files_[static_cast<std::size_t>(category)][file] + line].first;
    }
    // A layer places the points it draws through a cursor that it keeps among its own variables:
    // the index's members, reached through a pointer, would be read again after every pixel the
    // drawing stores, since those stores may alias them.
    class Cursor {
    public:
        // Point `number` was drawn at pixel (x, y).
        void Add(std::uint32_t number, std::int32_t x, std::int32_t y) {
            if (count_ == limit_) return;  // the room holds each point once: a layer drawn twice adds no more
            const std::uint32_t gx = static_cast<std::uint32_t>(x + MARGIN), gy = static_cast<std::uint32_t>(y + MARGIN);
            std::uint32_t cell = offImage_, place = 0;
            if (gx < width_ && gy < height_) {
                cell = (gy / CELL) * columns_ + gx / CELL;
                place = (gy % CELL) * CELL + gx % CELL;
            }
            ++starts_[cell + 1];
            if (number != runEnd_) index_->runs_.push_back(Run{number, count_});
            runEnd_ = number + 1;
            codes_[count_++] = cell * (CELL * CELL) + place;
        }

    private:
        friend class PointIndex;
        PointIndex* index_ = nullptr;
        std::uint32_t* starts_ = nullptr;
        std::uint32_t* codes_ = nullptr;
        std::uint32_t count_ = 0, limit_ = 0;
        std::uint32_t width_ = 0, height_ = 0, columns_ = 0, offImage_ = 0, runEnd_ = NONE;
    };
    // Between Begin and Finish: a cursor where the points added so far end; Put takes back what a
    // layer added through it.
    Cursor Take() {
        Cursor c;
        c.index_ = this;
        c.starts_ = starts_.data();
        c.codes_ = codes_.data();
        c.count_ = codeCount_;
        // Nothing is placed outside Begin and Finish.
        c.limit_ = made_ || starts_.empty() ? codeCount_ : static_cast<std::uint32_t>(codes_.size());
        c.width_ = width_;
        c.height_ = height_;
        c.columns_ = columns_;
        c.offImage_ = offImage_;
        c.runEnd_ = runEnd_;
        return c;
    }
    // Inline and by value, as Take: a cursor whose address escapes is read from memory again.
    void Put(Cursor cursor) {
        codeCount_ = cursor.count_;
        runEnd_ = cursor.runEnd_;
    }
    // After the drawing: sorts the drawn points into their cells.
    void Finish();
    // Nothing is found until the next drawing, and all memory is handed back.
    void Clear();

    // The drawn points within 2 pixels of (x, y) in both directions, of the categories whose flag is
    // set, in numbering order, at most `limit`. Points off the image are placed through `view`, the
    // view of the drawing, and `files`, the files Begin numbered.
    std::vector<IndexedPoint> Find(std::int32_t x, std::int32_t y, const std::array<bool, CATEGORY_COUNT>& categories,
                                   std::size_t limit, const SurveyFiles& files, const MapView& view) const;

    // A place for each line numbered (category, file, line), for what is kept per line until the
    // next drawing; LineCount() for a line Begin did not number.
    std::size_t LineCount() const { return lines_.size(); }
    std::size_t LineSlot(int category, std::size_t file, std::size_t line) const;
    // What the index keeps, in bytes (the part a drawing fills as reserved).
    std::size_t Bytes() const;

private:
    static constexpr std::uint32_t CELL = 8;
    static constexpr std::int32_t MARGIN = 2;
    static constexpr std::uint32_t NONE = 0xFFFFFFFF;

    struct Line {
        std::uint32_t first;  // number of its first point
        std::int32_t category, file, line;
    };
    IndexedPoint Resolve(std::uint32_t number) const;

    std::vector<Line> lines_;
    std::array<std::vector<std::size_t>, CATEGORY_COUNT> files_;  // per category and file, its first line
    std::array<std::uint32_t, CATEGORY_COUNT + 1> categoryStart_{};
    std::uint32_t width_ = 0, height_ = 0, columns_ = 0;  // the cells' area in pixels; cells per row
    std::uint32_t offImage_ = 0;                           // the cell of the points off the image
    // Per cell, where its points start in numbers_ (one more entry at the end); while a drawing runs,
    // at cell + 1 the count of its points.
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> numbers_;
    std::vector<std::uint8_t> places_;  // row * CELL + column of each point within its cell
    // While a drawing runs: per point drawn, in the order drawn, its cell * CELL * CELL + place (room
    // for every point numbered, codeCount_ of them filled); and where each run of points numbered one
    // after the other starts among them.
    struct Run {
        std::uint32_t first, at;
    };
    std::vector<std::uint32_t> codes_;
    std::uint32_t codeCount_ = 0;
    std::vector<Run> runs_;
    std::uint32_t runEnd_ = NONE;
    std::vector<std::uint32_t> next_;  // Finish's place for the next point of each cell
    bool made_ = false;                // from Finish to the next Begin
};

}  // namespace Map
