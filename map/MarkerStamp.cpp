#include "map/MarkerStamp.h"

#include <QImage>
#include <QPainter>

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

MarkerStamp::MarkerStamp(Gui::Canvas& canvas) : canvas_(canvas) {
    QPainter& p = canvas.Painter();
    QPaintDevice* device = p.device();
    if (device && device->devType() == QInternal::Image && p.transform().isIdentity() && !p.hasClipping() &&
        canvas.PenWidth() <= 1) {
        auto* image = static_cast<QImage*>(device);
        const auto f = image->format();
        if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied)
            image_ = image;
    }
}

const std::vector<std::pair<int, int>>& MarkerStamp::Pixels(Marker kind, int size) {
    auto key = std::make_pair(static_cast<int>(kind), size);
    auto it = sprites_.find(key);
    if (it != sprites_.end()) return it->second;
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
    std::vector<std::pair<int, int>> pixels;
    for (int y = 0; y < sprite.height(); ++y)
        for (int x = 0; x < sprite.width(); ++x)
            if (sprite.pixel(x, y) != qRgb(0, 0, 0)) pixels.emplace_back(x - half, y - half);
    return sprites_.emplace(key, std::move(pixels)).first->second;
}

void MarkerStamp::Draw(Marker kind, int size) {
    if (!image_ || canvas_.GetPenStyle() == Gui::PenStyle::Clear) {
        DrawMarker(canvas_, kind, size);
        return;
    }
    const int x = canvas_.PenX(), y = canvas_.PenY();
    const int w = image_->width(), h = image_->height();
    if (x < -32 || y < -32 || x > w + 32 || y > h + 32) return;
    const Gui::Colour c = canvas_.PenColour();
    const QRgb rgb = qRgb(Gui::RedOf(c), Gui::GreenOf(c), Gui::BlueOf(c));
    const auto& pixels = Pixels(kind, size);
    const auto stride = static_cast<std::size_t>(image_->bytesPerLine() / 4);
    auto* bits = reinterpret_cast<QRgb*>(image_->bits());
    for (const auto& [dx, dy] : pixels) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < w && py < h) bits[static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px)] = rgb;
    }
}

}  // namespace Map
