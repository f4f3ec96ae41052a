/*
 * Builds one series selector and passes its mouse events on to the multiplot window. The swatch
 * and name label are siblings of the check box, owned by the same parent. A tick goes through
 * BoxClick to the window, while presses on the label arrive through eventFilter.
 */
#include "plot/ui/MultiplotSeriesCheckBox.h"

#include <QEvent>

#include "plot/ui/TMultiplot.h"

MultiplotSeriesCheckBox::MultiplotSeriesCheckBox(TMultiplot* window, Gui::Colour colour, const QString& seriesName,
                                                 int seriesIndex, QWidget* parent, int seriesBoxWidth)
    : QCheckBox(parent), window_(window), seriesIndex_(seriesIndex), seriesCount_(window->Model().SeriesCount()) {
    if (seriesIndex == 0) {
        Selected = true;
        setChecked(true);
    }
    // Slots share the box width evenly: with width 494 and 4 series, series 1 starts at 400 / 4 =
    // 100.
    const int slot = seriesIndex_ * (seriesBoxWidth - 94) / std::max(seriesCount_, 1);
    setGeometry(slot + 6, 16, 15, 17);
    colourShape_ = new QFrame(parent);
    colourShape_->setGeometry(slot + 2, 14, 22, 22);
    colourShape_->lower();
    seriesLabel_ = new QLabel(seriesName, parent);
    seriesLabel_->move(slot + 6 + 19, 18);
    seriesLabel_->installEventFilter(this);
    SetColour(colour);
    Editable = true;
    connect(this, &QCheckBox::clicked, this, &MultiplotSeriesCheckBox::BoxClick);
}

void MultiplotSeriesCheckBox::SetColour(Gui::Colour colour) {
    colourShape_->setStyleSheet(QString("background-color: %1;").arg(Gui::ToQColor(colour).name()));
}

void MultiplotSeriesCheckBox::BoxClick() {
    if (window_->SettingUp()) return;
    window_->SeriesCheckBoxClick(this);
}

bool MultiplotSeriesCheckBox::eventFilter(QObject* watched, QEvent* event) {
    // Only a selected series can become active.
    if (watched == seriesLabel_ && event->type() == QEvent::MouseButtonPress && Selected) window_->Model().SetActiveSeries(seriesIndex_);
    return QCheckBox::eventFilter(watched, event);
}
