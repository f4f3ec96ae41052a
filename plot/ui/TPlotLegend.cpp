/*
 * Keeps a fixed pool of swatch and label pairs, built once in the constructor, and re-dresses it
 * each time ShowOverlays runs. Slot 0 stands for the plot itself and the slots after it for its
 * overlays in order; slots past the last overlay are hidden, not deleted. The three vectors share
 * one index, so a swatch, its label and its stored colour must stay in step.
 */
#include "plot/ui/TPlotLegend.h"

#include <QFrame>
#include <QLabel>

#include "gui/canvas/ShownText.h"
#include "plot/SinglePlot.h"

TPlotLegend::TPlotLegend(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Overlay Key");
    resize(155, 188);
    colours_.assign(SLOTS, 0);
    for (int i = 0; i < SLOTS; ++i) {
        auto* swatch = new QFrame(this);
        swatch->setGeometry(5, i * 25 + 5, 22, 22);
        auto* label = new QLabel(this);
        label->move(35, i * 25 + 10);
        swatches_.push_back(swatch);
        labels_.push_back(label);
        swatch->setVisible(i == 0);
        label->setVisible(i == 0);
    }
}

void TPlotLegend::ShowOverlays(int row, const std::vector<std::int32_t>& overlays, const std::vector<std::string>& plotNames,
                               Gui::Colour activeColour) {
    // One slot is kept for the plot itself, so at most 50 overlays are listed: of 60 only the
    // first 50 appear.
    const int n = std::min(static_cast<int>(overlays.size()), SLOTS - 1);
    const auto name = [&](int r) {
        return r >= 0 && static_cast<std::size_t>(r) < plotNames.size() ? Gui::ShownText(plotNames[static_cast<std::size_t>(r)]) : QString();
    };
    int width = 0;
    for (int j = 0; j <= n; ++j) {
        // The colour rule of the drawing itself, so the key shows what the plot shows.
        const Gui::Colour colour = n > 0 ? OverlayColour(j, n) : activeColour;
        colours_[static_cast<std::size_t>(j)] = colour;
        swatches_[static_cast<std::size_t>(j)]->setStyleSheet(QString("background-color: %1;").arg(Gui::ToQColor(colour).name()));
        labels_[static_cast<std::size_t>(j)]->setText(name(j == 0 ? row : overlays[static_cast<std::size_t>(j - 1)]));
        labels_[static_cast<std::size_t>(j)]->adjustSize();
        swatches_[static_cast<std::size_t>(j)]->show();
        labels_[static_cast<std::size_t>(j)]->show();
        width = std::max(width, labels_[static_cast<std::size_t>(j)]->width());
    }
    for (int j = n + 1; j < SLOTS; ++j) {
        swatches_[static_cast<std::size_t>(j)]->hide();
        labels_[static_cast<std::size_t>(j)]->hide();
    }
    // With 3 overlays and a widest label of 40 pixels this gives 110 by 145, as the width never
    // falls below 110.
    resize(std::max(width + 60, 110), n * 25 + 70);
}

int TPlotLegend::ShownCount() const {
    // isHidden reads each swatch's own flag, so the count holds even while the dialog itself is
    // not on screen.
    return static_cast<int>(std::count_if(swatches_.begin(), swatches_.end(), [](const QFrame* f) { return !f->isHidden(); }));
}
