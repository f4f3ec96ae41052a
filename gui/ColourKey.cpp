/*
 * Paints the legend square and builds the row of widgets around it. The widgets are Qt children of
 * the given parent, while the key holds guarded pointers to them, so either side can be destroyed
 * first. Setting a colour and value pushes both into the widgets; in an editable key a changed
 * text comes back through ValueEditChange, which parses it into Value.
 */
#include "gui/ColourKey.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

TColourSwatch::TColourSwatch(QWidget* parent) : QWidget(parent) {}

void TColourSwatch::SetBrushColour(Gui::Colour colour) {
    brushColour_ = colour;
    update();
}

void TColourSwatch::SetPenWidth(int width) {
    penWidth_ = width;
    update();
}

void TColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Gui::ToQColor(brushColour_));
    QPen pen(Qt::black);
    pen.setWidth(penWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The pen is centred on its path, so the rectangle moves in by half the pen width to keep the
    // outline inside the widget. The extra 1 makes up for drawRect ending one pixel past the given
    // size: a 20 pixel square with pen 3 gets a 17 by 17 path starting at 1.
    const int inset = penWidth_ / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void TColourSwatch::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), at.x(), at.y());
        return;
    }
    QWidget::mousePressEvent(event);
}

TColourKey::TColourKey(QObject* owner, int entry, QWidget* parent, int top, int left, int size, bool editable,
                       TColourSwatch::MouseDownHandler mouseDown)
    : QObject(owner), Editable(editable) {
    Swatch = new TColourSwatch(parent);
    MarkLabel = new QLabel(QStringLiteral(">"), parent);
    const int labelTop = top + (size - MarkLabel->sizeHint().height()) / 2 - 1;
    if (editable) {
        NumberLabel = new QLabel(QString::number(entry + 1), parent);
        NumberLabel->move(left, top + (size - NumberLabel->sizeHint().height()) / 2 - 1);
        Swatch->setGeometry(left + 15, top, size, size);
        Swatch->OnMouseDown = std::move(mouseDown);
        MarkLabel->move(left + 15 + size + 5, labelTop);
        ValueEdit = new QLineEdit(parent);
        ValueEdit->setFixedWidth(35);
        ValueEdit->move(left + size + 30, top + (size - ValueEdit->sizeHint().height()) / 2);
        connect(ValueEdit, &QLineEdit::textChanged, this, [this] { ValueEditChange(); });
    } else {
        Swatch->setGeometry(left, top, size, size);
        MarkLabel->move(left + size + 5, labelTop);
        ValueLabel = new QLabel(parent);
        ValueLabel->setFixedWidth(35);
        ValueLabel->move(left + size + 15, labelTop);
    }
    // Widgets that this kind of key lacks are still null here; SetVisible skips them and deleting
    // them does nothing.
    controls_[0] = NumberLabel;
    controls_[1] = Swatch;
    controls_[2] = MarkLabel;
    controls_[3] = ValueEdit;
    controls_[4] = ValueLabel;
}

TColourKey::~TColourKey() {
    for (QPointer<QWidget>& control : controls_) delete control.data();
}

std::string TColourKey::FormatKeyValue(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    std::string out = text;
    // At most one zero and one point go: 2.0 becomes "2", 10.0 becomes "10" and 0.5 stays "0.5".
    if (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

void TColourKey::SetColourAndValue(Gui::Colour colour, float value) {
    Swatch->SetBrushColour(colour);
    Value = value;
    const QString text = QString::fromStdString(FormatKeyValue(value));
    // In an editable key a changed text runs ValueEditChange at once, so Value ends up as
    // displayed: 1.26 shows as "1.3" and Value becomes 1.3.
    if (Editable)
        ValueEdit->setText(text);
    else
        ValueLabel->setText(text);
}

void TColourKey::SetVisible(bool visible) {
    for (QPointer<QWidget>& control : controls_)
        if (control) control->setVisible(visible);
}

void TColourKey::ValueEditChange() {
    const QByteArray text = ValueEdit->text().toLatin1();
    Value = static_cast<float>(std::strtod(text.constData(), nullptr));
}
