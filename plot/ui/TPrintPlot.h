#pragma once
// The choices before several plots are printed: title, plots, orientation, rows and columns per
// page. The window keeps one and reuses it, so the last choices stay for the next print.
#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

class TPrintPlot : public QDialog {
    Q_OBJECT
public:
    explicit TPrintPlot(QWidget* owner);

    // Refills the list with every plot selected; an empty title takes the given caption. Runs the
    // dialog (or the test's responder) and returns true on OK.
    bool Execute(const std::vector<std::string>& plotNames, const std::string& caption);
    std::vector<int> SelectedPlots() const;
    std::string Title() const;
    int Rows() const;
    int Columns() const;
    bool Landscape() const;

    QLineEdit* PlotTitle = nullptr;
    QListWidget* ListBox = nullptr;
    QRadioButton* Portrait = nullptr;
    QRadioButton* LandscapeButton = nullptr;
    QSpinBox* NRows = nullptr;
    QSpinBox* NCols = nullptr;
};
