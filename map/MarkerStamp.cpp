/*
 * Draws a marker at the canvas's pen position, either through the canvas routines or by writing
 * its pixels straight into the image. The constructor decides once whether direct writing is
 * possible. DrawAny serves the markers that the inline Draw passes on: it brings the colour up to
 * date, gets the sprite from Find and stores its pixels. What it leaves in the last-marker fields
 * is what Draw's short path tests next.
 */
#include "map/MarkerStamp.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "gui/canvas/GraphicsUtils.h"

namespace Map {

void DrawMarker(Gui::Canvas& canvas, Marker kind, int size) {
    switch (kind) {
        case Marker::Plus: Gui::DrawPlusMarker(canvas, size); break;
        case Marker::Circle: Gui::DrawCircleMarker(canvas, size); break;
        case Marker::Square: Gui::DrawSquareMarker(canvas, size); break;
        case Marker::FilledSquare: Gui::DrawFilledSquareMarker(canvas, size); break;
        case Marker::Disc: Gui::DrawFilledCircleMarker(canvas, size); break;
    }
}

MarkerStamp::MarkerStamp(Gui::Canvas& canvas, bool alone) : canvas_(canvas), alone_(alone) {
    QPainter& p = canvas.Painter();
    QPaintDevice* device = p.device();
    // Stamping bypasses the painter, so a transform or clip would be ignored, and sprites are
    // drawn with a new canvas's own pen width. These conditions are tested only here and must hold
    // while the stamp is used.
    if (device && device->devType() == QInternal::Image && p.transform().isIdentity() && !p.hasClipping() &&
        canvas.PenWidth() <= 1) {
        auto* image = static_cast<QImage*>(device);
        const auto f = image->format();
        // In these formats a pixel is one 32-bit word and an opaque qRgb value can be stored
        // unchanged.
        if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied) {
            image_ = image;
            bits_ = reinterpret_cast<std::uint32_t*>(image->bits());
            stride_ = image->bytesPerLine() / 4;
            width_ = image->width();
            height_ = image->height();
        }
    }
}

const MarkerStamp::Sprite& MarkerStamp::Find(Marker kind, int size) {
    const auto key = std::make_pair(static_cast<int>(kind), size);
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
        // Room for the shape around a true centre pixel: size 3 gives half 10 and a 21 x 21
        // sprite.
        const int half = 2 * size + 4;
        QImage sprite(2 * half + 1, 2 * half + 1, QImage::Format_RGB32);
        sprite.fill(Qt::black);
        {
            QPainter painter(&sprite);
            Gui::Canvas c(painter);
            c.SetPenColour(0xFFFFFF);
            c.SetBrushColour(0xFFFFFF);
            c.MoveTo(half, half);
            DrawMarker(c, kind, size);
        }
        Sprite s;
        for (int y = 0; y < sprite.height(); ++y)
            for (int x = 0; x < sprite.width(); ++x)
                if (sprite.pixel(x, y) != qRgb(0, 0, 0)) {
                    const int dx = x - half, dy = y - half;
                    s.pixels.emplace_back(dx, dy);
                    // Tied to this image's row length: with a stride of 1000, (-1, 2) becomes
                    // 1999.
                    s.offsets.push_back(dy * stride_ + dx);
                    s.left = std::min(s.left, dx);
                    s.right = std::max(s.right, dx);
                    s.top = std::min(s.top, dy);
                    s.bottom = std::max(s.bottom, dy);
                }
        it = sprites_.emplace(key, std::move(s)).first;
    }
    lastKind_ = kind;
    lastSize_ = size;
    // Map nodes stay put when others are inserted, so this pointer remains valid.
    last_ = &it->second;
    return *last_;
}

void MarkerStamp::DrawAny(Marker kind, int size) {
    stampedX_ = stampedY_ = NOWHERE;
    if (!image_ || canvas_.GetPenStyle() == Gui::PenStyle::Clear) {
        DrawMarker(canvas_, kind, size);
        return;
    }
    const int x = canvas_.PenX(), y = canvas_.PenY();
    if (x < -32 || y < -32 || x > width_ + 32 || y > height_ + 32) return;
    const Gui::Colour c = canvas_.PenColour();
    // The flag matters for a first marker of colour 0, which equals the initial lastColour_ while
    // lastRgb_ is not yet computed.
    if (!rgbSet_ || c != lastColour_) {
        rgbSet_ = true;
        lastColour_ = c;
        lastRgb_ = qRgb(Gui::RedOf(c), Gui::GreenOf(c), Gui::BlueOf(c));
    }
    const std::uint32_t rgb = lastRgb_;
    const Sprite& sprite = SpriteOf(kind, size);
    if (x + sprite.left >= 0 && y + sprite.top >= 0 && x + sprite.right < width_ && y + sprite.bottom < height_) {
        // Wholly on the image, as nearly every marker is.
        std::uint32_t* centre = bits_ + y * stride_ + x;
        for (const std::ptrdiff_t o : sprite.offsets) centre[o] = rgb;
        return;
    }
    // Cut by an edge: each pixel is tested, since px equal to width_ would otherwise land in the
    // next row.
    for (const auto& [dx, dy] : sprite.pixels) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < width_ && py < height_) bits_[py * stride_ + px] = rgb;
    }
}

}  // namespace Map
