#pragma once
// One row of a colour legend: a coloured square, ">" and a threshold value, read as "this colour for
// values above this number". Editable keys take a typed value; their square's mouse handler is the
// owner's (it picks the colour).
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "gui/canvas/Canvas.h"

class QLabel;
class QLineEdit;

// The square: its brush colour is the key's colour; the pen width is the outline's.
class TColourSwatch : public QWidget {
public:
    using MouseDownHandler =
        std::function<void(TColourSwatch* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

    explicit TColourSwatch(QWidget* parent);

    Gui::Colour BrushColour() const { return brushColour_; }
    void SetBrushColour(Gui::Colour colour);
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int width);

    MouseDownHandler OnMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Gui::Colour brushColour_ = Gui::COLOUR_WHITE;
    int penWidth_ = 1;
};

class TColourKey : public QObject {
public:
    // The controls are placed on the parent and freed with the key. mouseDown is installed on the
    // square of an editable key.
    TColourKey(QObject* owner, int entry, QWidget* parent, int top, int left, int size, bool editable,
               TColourSwatch::MouseDownHandler mouseDown = {});
    ~TColourKey() override;

    // The value is shown with one decimal, a final "0" and then a final "." dropped.
    void SetColourAndValue(Gui::Colour colour, float value);
    void SetVisible(bool visible);
    // The value as the C library reads the edit's text: its longest leading number, else 0.
    void ValueEditChange();

    static std::string FormatKeyValue(float value);

    TColourSwatch* Swatch = nullptr;
    QLineEdit* ValueEdit = nullptr;
    float Value = 0.0f;
    QLabel* NumberLabel = nullptr;
    QLabel* MarkLabel = nullptr;
    QLabel* ValueLabel = nullptr;
    bool Editable = false;

private:
    // The parent may free the controls first.
    QPointer<QWidget> controls_[5];
};
