#pragma once
// The selector of one series in the multiplot window's series box: a check box in front of a
// colour swatch and the series name. Ticking selects the series; pressing the name makes it the
// active series of the selected plot.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>

#include "gui/canvas/Canvas.h"

class TMultiplot;

class MultiplotSeriesCheckBox : public QCheckBox {
    Q_OBJECT
public:
    MultiplotSeriesCheckBox(TMultiplot* window, Gui::Colour colour, const QString& seriesName, int seriesIndex,
                            QWidget* parent, int seriesBoxWidth);

    int SeriesIndex() const { return seriesIndex_; }
    void SetColour(Gui::Colour colour);
    QFrame* ColourShape() const { return colourShape_; }
    QLabel* SeriesLabel() const { return seriesLabel_; }

    bool Selected = false;
    bool Editable = false;
    bool ReadOutInvalid = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BoxClick();

    TMultiplot* window_;
    QFrame* colourShape_;
    QLabel* seriesLabel_;
    int seriesIndex_;
    int seriesCount_;
};
