/*
 * Paints the controller's image and turns widget events into controller calls. The image extends
 * one view width and height beyond the widget's top left corner, so mouse positions are shifted by
 * that amount on the way in and the painting by the same amount back. The controller holds the
 * drag state; after passing on a mouse or wheel event the widget repaints to show the outcome.
 */
#include "map/ui/MapImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "map/MapController.h"

namespace {

// Buttons other than right and middle, side buttons included, count as left.
Map::MouseButton ButtonOf(Qt::MouseButton b) {
    if (b == Qt::RightButton) return Map::MouseButton::Right;
    if (b == Qt::MiddleButton) return Map::MouseButton::Middle;
    return Map::MouseButton::Left;
}

}  // namespace

TMapImage::TMapImage(Map::MapController& map, QWidget* parent) : QWidget(parent), map_(map) {
    setObjectName("Image");
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(200, 200);
    // A right click that neither moved nor measured asks for the pop-up menu; the release, which
    // knows the screen position, opens it.
    map_.SetPopupHandler([this](std::int32_t, std::int32_t) { popupAsked_ = true; });
}

// In a 600 by 400 view, widget point (10, 20) is image point (610, 420).
QPoint TMapImage::ToImage(const QPoint& p) const { return p + QPoint(map_.View().ViewWidth, map_.View().ViewHeight); }

void TMapImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // With a view 600 wide and a pan of 30, the image is drawn from -570, and so moves 30 to the
    // right.
    const QPoint offset(-map_.View().ViewWidth + map_.PanDx(), -map_.View().ViewHeight + map_.PanDy());
    p.drawImage(offset, map_.Image());
    const Map::DragFeedback& f = map_.Feedback();
    if (f.kind == Map::DragFeedback::None) return;
    // Feedback is held in image pixels; the shift lets it be drawn with those numbers unchanged.
    p.translate(-map_.View().ViewWidth, -map_.View().ViewHeight);
    p.setPen(QPen(QColor(128, 128, 128), 0, f.kind == Map::DragFeedback::Line ? Qt::SolidLine : Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    switch (f.kind) {
        case Map::DragFeedback::Rectangle: p.drawRect(QRect(QPoint(f.x0, f.y0), QPoint(f.x1, f.y1)).normalized()); break;
        case Map::DragFeedback::Line: p.drawLine(f.x0, f.y0, f.x1, f.y1); break;
        case Map::DragFeedback::Circle: p.drawEllipse(QPointF(f.x0, f.y0), f.radius, f.radius); break;
        case Map::DragFeedback::Freehand: {
            QPolygon poly;
            for (const auto& v : f.polygon) poly << QPoint(v.X, v.Y);
            p.drawPolyline(poly);
            break;
        }
        case Map::DragFeedback::Marker:
            p.setPen(QPen(Qt::white, 0));
            if (f.radius > 0)
                p.drawEllipse(QPoint(f.x1, f.y1), 4, 4);
            else {
                p.drawLine(f.x1 - 4, f.y1, f.x1 + 4, f.y1);
                p.drawLine(f.x1, f.y1 - 4, f.x1, f.y1 + 4);
            }
            break;
        default: break;
    }
}

void TMapImage::mousePressEvent(QMouseEvent* e) {
    const QPoint p = ToImage(e->position().toPoint());
    map_.MouseDown(ButtonOf(e->button()), p.x(), p.y());
    update();
}

void TMapImage::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = ToImage(e->position().toPoint());
    map_.MouseMove(p.x(), p.y());
    update();
}

void TMapImage::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = ToImage(e->position().toPoint());
    const bool click = e->button() == Qt::RightButton;
    // Cleared before MouseUp, whose handler may set it, so that a request from an earlier release
    // cannot open the menu now.
    popupAsked_ = false;
    map_.MouseUp(ButtonOf(e->button()), p.x(), p.y());
    if (click && popupAsked_) emit RightClicked(e->globalPosition().toPoint());
    update();
}

void TMapImage::wheelEvent(QWheelEvent* e) {
    const QPoint p = ToImage(e->position().toPoint());
    const int delta = e->angleDelta().y();
    // A purely sideways scroll has no vertical delta and must not count as a step down.
    if (delta != 0) map_.Wheel(p.x(), p.y(), delta > 0);
    e->accept();
    update();
}

void TMapImage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    emit Resized();
}
