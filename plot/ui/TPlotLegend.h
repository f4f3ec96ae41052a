#pragma once
// The overlay key: the selected plot and its overlays, each with the colour it is drawn in.
#include <QDialog>
#include <string>
#include <vector>

#include "gui/canvas/Canvas.h"

class QFrame;
class QLabel;

class TPlotLegend : public QDialog {
    Q_OBJECT
public:
    static constexpr int SLOTS = 51;

    explicit TPlotLegend(QWidget* owner);

    // activeColour: the plot's own swatch when it has no overlays.
    void ShowOverlays(int row, const std::vector<std::int32_t>& overlays, const std::vector<std::string>& plotNames,
                      Gui::Colour activeColour);
    int ShownCount() const;
    Gui::Colour SwatchColour(int index) const { return colours_[static_cast<std::size_t>(index)]; }

private:
    std::vector<QFrame*> swatches_;
    std::vector<QLabel*> labels_;
    std::vector<Gui::Colour> colours_;
};
