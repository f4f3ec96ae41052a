#pragma once
// Point markers for large surveys. Drawing a million markers through the painter one stroke at a
// time is far too slow for an interactive map, so on a plain raster image each marker is stamped
// from the pixels the canvas's own marker routine sets (rendered once per shape and size). On any
// other device (a printer, a PDF page) the routine itself draws.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "gui/canvas/Canvas.h"

class QImage;

namespace Map {

enum class Marker { Plus, Circle, Square, FilledSquare, Disc };

class MarkerStamp {
public:
    // `alone`: nothing but this stamp draws on the canvas while it is used, so that a marker in the
    // place, colour and shape of the marker just stamped is left as it is (a layer of a large survey
    // puts many points on one pixel).
    explicit MarkerStamp(Gui::Canvas& canvas, bool alone = false);
    // At the canvas's pen position (x, y), given as well: read from the pen just set, it would wait
    // for the stores. In the pen colour; the pen stays where it is. Inline for the marker that lies
    // wholly on the image in the colour and shape of the last, as nearly every marker of a layer does.
    [[gnu::always_inline]] void Draw(Marker kind, int size, int x, int y) {
        const Sprite* s = last_;
        if (s && lastKind_ == kind && lastSize_ == size && canvas_.PenColour() == lastColour_ &&
            canvas_.GetPenStyle() != Gui::PenStyle::Clear && x + s->left >= 0 && y + s->top >= 0 &&
            x + s->right < width_ && y + s->bottom < height_) {
            // The sprite and colour change only through DrawAny, which forgets the place stamped.
            if (x == stampedX_ && y == stampedY_) return;
            if (alone_) {
                stampedX_ = x;
                stampedY_ = y;
            }
            std::uint32_t* centre = bits_ + y * stride_ + x;
            const std::uint32_t rgb = lastRgb_;
            const std::ptrdiff_t* o = s->offsets.data();
            const std::size_t n = s->offsets.size();
            std::size_t i = 0;
            for (; i + 4 <= n; i += 4) {
                centre[o[i]] = rgb;
                centre[o[i + 1]] = rgb;
                centre[o[i + 2]] = rgb;
                centre[o[i + 3]] = rgb;
            }
            for (; i < n; ++i) centre[o[i]] = rgb;
            return;
        }
        DrawAny(kind, size);
    }

private:
    // The pixels a marker sets around its centre, as (dx, dy) and as offsets in the image's rows,
    // and the box they lie in.
    struct Sprite {
        std::vector<std::pair<int, int>> pixels;
        std::vector<std::ptrdiff_t> offsets;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    const Sprite& SpriteOf(Marker kind, int size) {
        return last_ && lastKind_ == kind && lastSize_ == size ? *last_ : Find(kind, size);
    }
    const Sprite& Find(Marker kind, int size);
    void DrawAny(Marker kind, int size);
    Gui::Canvas& canvas_;
    QImage* image_ = nullptr;
    // The image's pixels, taken once: every call of QImage::bits() asks whether to detach.
    std::uint32_t* bits_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    int width_ = 0, height_ = 0;
    std::map<std::pair<int, int>, Sprite> sprites_;
    // The sprite and colour of the last marker: a layer draws one kind and size in few colours.
    const Sprite* last_ = nullptr;
    Marker lastKind_ = Marker::Plus;
    int lastSize_ = 0;
    bool rgbSet_ = false;
    Gui::Colour lastColour_ = 0;
    std::uint32_t lastRgb_ = 0;
    // Where the last marker was stamped while alone; none otherwise.
    bool alone_ = false;
    int stampedX_ = NOWHERE, stampedY_ = NOWHERE;
    static constexpr int NOWHERE = -0x7FFFFFFF - 1;  // off every image
};

void DrawMarker(Gui::Canvas& canvas, Marker kind, int size);

}  // namespace Map
