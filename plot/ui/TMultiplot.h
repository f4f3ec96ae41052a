#pragma once
// The multiplot viewer window: a stack of plot rows over a MultiplotModel, paged, zoomed and panned
// with buttons, keys and the wheel, with the series and scale boxes below. An owner shows plots so:
//
//   MultiplotParmsBuilder builder("ROV OR Data Trends", {"Mean", "Min", "Max", "SD"});
//   builder.AddPlot("1 Depth", x, {mean, min, max, sd});
//   TMultiplot::Open(builder.Build());   // modeless; the window frees itself and the arrays
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QToolButton>
#include <memory>
#include <vector>

#include "plot/MultiplotModel.h"

class MultiplotSeriesCheckBox;
class QGroupBox;
class QLabel;

class TMultiplot : public QMainWindow {
    Q_OBJECT
public:
    explicit TMultiplot(QWidget* parent = nullptr);
    ~TMultiplot() override;

    // Set-up, series 0 in lime, shown modeless; the window deletes itself when closed.
    static TMultiplot* Open(const multiplot_parms_struct& parms);

    void SetUp(const multiplot_parms_struct& parms);
    MultiplotModel& Model() { return model_; }
    bool SettingUp() const { return settingUp_; }

    void GoToPlot(int row) { model_.GoToPlot(row); }
    void SetPlotsPerScreen(int n);
    void HandleKey(int key);
    void SeriesCheckBoxClick(MultiplotSeriesCheckBox* box);
    void SyncSeriesCheckBoxes(int row);

    // Controls the tests and owners reach.
    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;
    QToolButton* PageUpBtn = nullptr;
    QToolButton* PageDownBtn = nullptr;
    QToolButton* NominalBtn = nullptr;
    QComboBox* ScaleBy = nullptr;
    QLineEdit* ScaleMin = nullptr;
    QLineEdit* ScaleMax = nullptr;
    QLineEdit* ScaleByValue = nullptr;
    QPushButton* ScaleSelectBtn = nullptr;
    QPushButton* ScaleAllBtn = nullptr;
    QGroupBox* SeriesBox = nullptr;
    QWidget* PlotBox = nullptr;
    QLabel* InfoLabel = nullptr;
    std::vector<MultiplotSeriesCheckBox*> SeriesCheckBoxes;
    bool PageScrollsOnWheel = true;

    void ApplyScaleBtnClick(bool all);
    void SelectScaleClick();
    // The visible rows as drawn, for the plot box and for tests.
    const QImage& PlotImage(int visibleIndex);
    int OrdinateWidth() const { return 56; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void UpdateNavigationButtons();
    void PageChanged();
    void ShowPlotInfo(int row);
    int RowAt(int y) const;

    MultiplotModel model_;
    bool settingUp_ = false;
    bool attributesSaved_ = false;
    std::vector<QImage> images_;
    std::vector<bool> imageValid_;
};
