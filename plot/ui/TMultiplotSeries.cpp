// The multiplot window's scale box, series check boxes, colours, derived series, overlays and
// comparison.
#include "plot/ui/TMultiplot.h"

#include <QColorDialog>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSpinBox>
#include <cstdlib>

#include "gui/BusyCursor.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/canvas/ShownText.h"
#include "plot/ui/MultiplotSeriesCheckBox.h"
#include "plot/ui/TPlotLegend.h"

namespace {

// The colour dialog, or the test's responder when one is installed.
bool PickColour(QWidget* owner, Gui::Colour current, Gui::Colour& chosen) {
    if (Gui::HasModalResponder()) {
        Gui::ModalQuestion q;
        q.Kind = Gui::ModalKind::Colour;
        q.Title = "Colour";
        const Gui::ModalAnswer a = Gui::AskModalResponder(q);
        // On every false return chosen is left alone, so the caller's colour survives a cancelled
        // choice.
        if (a.Result != 1 || a.Values.empty()) return false;
        chosen = static_cast<Gui::Colour>(a.Values[0]);
        return true;
    }
    const QColor c = QColorDialog::getColor(Gui::ToQColor(current), owner);
    // QColorDialog reports a cancelled choice as an invalid colour.
    if (!c.isValid()) return false;
    chosen = Gui::FromQColor(c);
    return true;
}

}  // namespace

// Shows the input boxes that fit the chosen scale entry and fills them from the selected plot. The
// entries after index n are special: with n = 4 series, 5 is a minimum and maximum, 6 a range
// about the mean and 7 a range about the nominal. Lower entries need no input, so all the boxes
// are hidden.
void TMultiplot::SelectScaleClick() {
    const int n = model_.SeriesCount();
    const int item = ScaleBy->currentIndex();
    if (model_.PlotCount() <= 0) return;
    const single_plot_attribute_struct& a = model_.Data().Plots[static_cast<std::size_t>(model_.SelectedPlot())].Attributes;
    ScaleMin->setVisible(item == n + 1);
    ScaleMax->setVisible(item == n + 1);
    ScaleByValue->setVisible(item == n + 2 || item == n + 3);
    ScaleValueLabel->setVisible(item == n + 2 || item == n + 3);
    if (item == n + 1) {
        ScaleMin->setText(QString::number(a.ScaleMin));
        ScaleMax->setText(QString::number(a.ScaleMax));
    } else if (item == n + 2) {
        ScaleValueLabel->setText("Mean \u00b1");
        ScaleByValue->setText(QString::number(a.MeanRange));
    } else if (item == n + 3) {
        ScaleValueLabel->setText("Nominal \u00b1");
        ScaleByValue->setText(QString::number(a.NominalRange));
    }
}

void TMultiplot::ApplyScaleBtnClick(bool all) {
    const Gui::BusyCursor busy;
    // C conversion: a leading number, else 0.
    const auto number = [](QLineEdit* e) { return std::atof(e->text().toStdString().c_str()); };
    // All three boxes are read whatever the entry, so hidden ones are passed too. Text such as
    // "2.5 mm" counts as 2.5, and "mm" as 0.
    const auto [lo, hi] = model_.ApplyScale(ScaleBy->currentIndex(), number(ScaleMin), number(ScaleMax), number(ScaleByValue), all);
    // For typed limits, the pair that ApplyScale returns is written back, so the boxes show the
    // model's limits and not the raw text.
    if (ScaleBy->currentIndex() == model_.SeriesCount() + 1) {
        ScaleMin->setText(QString::number(lo));
        ScaleMax->setText(QString::number(hi));
    }
}

// Passes the click to the model, then sets the boxes from the model's list of shown series, so
// that the window follows what the model made of the click.
void TMultiplot::SeriesCheckBoxClick(MultiplotSeriesCheckBox* box) {
    const Gui::BusyCursor busy;
    for (MultiplotSeriesCheckBox* b : SeriesCheckBoxes) b->Selected = b->isChecked();
    model_.SeriesChecked(box->SeriesIndex(), box->isChecked());
    SyncSeriesCheckBoxes(model_.SelectedPlot());
    ShowPlotInfo(model_.SelectedPlot());
    // An open overlay key is rebuilt, because its colour is taken from the active series. A closed
    // one is not opened by this.
    if (overlayKey_) ShowOverlayKey();
}

void TMultiplot::ApplySeriesSelectedBtnClick(bool all) {
    const Gui::BusyCursor busy;
    model_.ApplySeriesSelection(all);
    SyncSeriesCheckBoxes(model_.SelectedPlot());
}

// Ticks the boxes whose series are in the plot's list of shown series. The data is only read.
void TMultiplot::SyncSeriesCheckBoxes(int row) {
    if (row < 0 || row >= model_.PlotCount()) return;
    const auto& shown = model_.Data().Plots[static_cast<std::size_t>(row)].Attributes.ShownSeries;
    for (MultiplotSeriesCheckBox* b : SeriesCheckBoxes) {
        // Setting a box from code must not send its signals, or the update could come back as
        // though the user had clicked.
        const QSignalBlocker block(b);
        b->setChecked(std::find(shown.begin(), shown.end(), b->SeriesIndex()) != shown.end());
    }
}

void TMultiplot::ViewColourClick(int tag) {
    // A tag outside the series slots has no series colour to start from, so the dialog then starts
    // at colour value 0.
    const Gui::Colour current = tag >= 0 && tag < MULTIPLOT_COLOUR_SLOTS ? model_.View().SeriesColours[static_cast<std::size_t>(tag)] : 0;
    Gui::Colour chosen = current;
    if (!PickColour(this, current, chosen)) return;
    const Gui::BusyCursor busy;
    model_.SetSeriesColour(tag, chosen);
    // The background may be the colour just changed, so the area behind the plots is styled again
    // after every choice.
    PlotScroll->setStyleSheet(QString("background: %1;").arg(Gui::ToQColor(model_.View().BackgroundColour).name()));
    // Only tags that match a check box recolour one; the model has already taken the colour for
    // the others.
    if (tag >= 0 && tag < static_cast<int>(SeriesCheckBoxes.size())) SeriesCheckBoxes[static_cast<std::size_t>(tag)]->SetColour(chosen);
}

void TMultiplot::ROCDeltaBtnClick(QToolButton* sender) {
    const Gui::BusyCursor busy;
    // At most one of the four is down; pressing the one that is down releases it.
    for (QToolButton* b : {ROCBtn, AccBtn, DeltaBtn, PolyDeltaBtn})
        if (b != sender) b->setChecked(false);
    // The order is put into the view before SetDerivedModes is called, so it is already there when
    // the modes change.
    if (sender == PolyDeltaBtn && PolyDeltaBtn->isChecked()) model_.View().PolyDeltaOrder = DPolyOrderUpDown->value();
    DerivedModes modes;
    modes.ROC = ROCBtn->isChecked();
    modes.Acc = AccBtn->isChecked();
    modes.Delta = DeltaBtn->isChecked();
    modes.PolyD = PolyDeltaBtn->isChecked();
    model_.SetDerivedModes(modes);
}

// Adds plots to the selected plot's overlays. The reference below points into the model's data, so
// clearing and appending take effect there at once.
void TMultiplot::OverlayBtnClick() {
    const int row = model_.SelectedPlot();
    if (row < 0 || row >= model_.PlotCount()) return;
    std::vector<std::int32_t>& overlays = model_.Data().Overlays[static_cast<std::size_t>(row)];
    // At the limit the user must agree to drop the present overlays, else nothing changes. They
    // are cleared before the list opens.
    if (static_cast<int>(overlays.size()) >= single_plot_attribute_struct::MAX_OVERLAYS) {
        if (Gui::ShowInformationMessage("Maximum " + std::to_string(single_plot_attribute_struct::MAX_OVERLAYS) +
                                            " overlays allowed\n\nDelete current overlays?",
                                        Gui::MB_YESNO) != Gui::IDYES)
            return;
        overlays.clear();
    }
    TListDialog dialog(this);
    dialog.setWindowTitle(QString("Overlay Plots (max %1)").arg(single_plot_attribute_struct::MAX_OVERLAYS));
    dialog.ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const std::string& n : model_.Data().PlotNames) dialog.ListBox->addItem(Gui::ShownText(n));
    dialog.ListBox->setCurrentRow(row);
    dialog.Execute();
    const Gui::BusyCursor busy;
    std::vector<int> chosen;
    for (int i = 0; i < dialog.ListBox->count(); ++i)
        if (dialog.ListBox->item(i)->isSelected()) chosen.push_back(i);
    MultiplotExport::AppendOverlays(overlays, chosen);
    // The plot on the page has an overlay list of its own, which must match the data before
    // PageChanged, as the mouse hint reads it to name a line.
    if (SinglePlot* plot = model_.Plot(row)) plot->overlays = overlays;
    PageChanged();
    ShowOverlayKey();
}

// Sets the plot that the selected one is compared with. A cancelled dialog or an empty choice
// leaves the present comparison in place.
void TMultiplot::DeltaABBtnClick() {
    const int row = model_.SelectedPlot();
    if (row < 0 || row >= model_.PlotCount()) return;
    TListDialog dialog(this);
    dialog.setWindowTitle("Comparison Plot");
    for (const std::string& n : model_.Data().PlotNames) dialog.ListBox->addItem(Gui::ShownText(n));
    dialog.ListBox->setCurrentRow(row);
    if (dialog.Execute() != 1 || dialog.SelectedIndex < 0) return;
    const Gui::BusyCursor busy;
    // The choice is stored in the view by row and also given to the plot object, so both agree.
    model_.View().ComparisonPlot[static_cast<std::size_t>(row)] = dialog.SelectedIndex;
    if (SinglePlot* plot = model_.Plot(row)) {
        plot->comparePlot = dialog.SelectedIndex;
        // comparePlot must be set first, and the statistics follow the comparison so that
        // ShowPlotInfo below shows figures from after the change.
        plot->BuildComparison();
        plot->ComputeAllRangeStats();
    }
    PageChanged();
    ShowPlotInfo(row);
}

// Shows the key for the selected plot, creating its window if there is none and filling the same
// window again otherwise.
void TMultiplot::ShowOverlayKey() {
    const int row = model_.SelectedPlot();
    if (row < 0 || row >= model_.PlotCount()) return;
    if (!overlayKey_) {
        overlayKey_ = new TPlotLegend(this);
        overlayKey_->setAttribute(Qt::WA_DeleteOnClose);
    }
    const int active = model_.Data().Plots[static_cast<std::size_t>(row)].ActiveSeries;
    // The active series may be negative or too high for the colour slots. The clamp turns -1 into
    // 0, so that the index is always valid.
    overlayKey_->ShowOverlays(row, model_.Data().Overlays[static_cast<std::size_t>(row)], model_.Data().PlotNames,
                              model_.View().SeriesColours[static_cast<std::size_t>(std::clamp(active, 0, MULTIPLOT_COLOUR_SLOTS - 1))]);
    overlayKey_->show();
    // Showing the key can take the focus, so this window is made active again.
    activateWindow();
}

// A pressed button means the x axis is in seconds, a released one shot points. The label is more
// than display: CSV export and the data table derive their x column name from its text.
void TMultiplot::Shot_TimeBtnClick() {
    const Gui::BusyCursor busy;
    model_.View().XIsShotPoint = !Shot_TimeBtn->isChecked();
    XLabel->setText(model_.View().XIsShotPoint ? "SP:" : "Secs:");
    PageChanged();
}
