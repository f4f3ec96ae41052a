#pragma once
// The map's drawing area: shows the centre third of the controller's tripled image (moved while
// a pan drags it), the drag feedback over it, and hands mouse and wheel events to the controller
// in image pixels.
#include <QWidget>

namespace Map {
class MapController;
}

class TMapImage : public QWidget {
    Q_OBJECT
public:
    TMapImage(Map::MapController& map, QWidget* parent);

    // Image pixel of a widget position: the visible area starts one view width and height in.
    QPoint ToImage(const QPoint& p) const;

signals:
    void RightClicked(QPoint global);
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Map::MapController& map_;
    bool popupAsked_ = false;
};
