#pragma once
// The "Current" window: the loaded source lines with their current status, the processing of the
// project's current files, the threshold report and the Current Analysis plot. One window per press
// of the main window's Current button; the work is done by Domain::CurrentData.
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTreeWidget;
class QWidget;
class TLogViewFrame;

namespace Domain {
class CurrentData;
class ModuleData;
namespace SPS {
class IReadProgress;
}
}  // namespace Domain

class TCurrentUtilsForm : public QMainWindow {
    Q_OBJECT
public:
    TCurrentUtilsForm(QWidget* owner, const Domain::ModuleData* moduleData);
    ~TCurrentUtilsForm() override;

    void ExitBtnClick();
    void ProcessBtnClick();
    // The plot window opened, or null when there are no lines.
    QWidget* TimeSeriesBtnClick();
    void ReportBtnClick();
    void OutputAllClick();

    void LoadControls();
    void FillLineList();
    void FillCellList();
    void StoreControls();
    void SaveSettings();
    void AddLogLine(const std::string& text);
    void AddLogLines(const std::vector<std::string>& lines);
    void WriteLogFile();

    // Process and Report show their progress through what this starts, and stop when it says so
    // (the question asked first); without it they run to their end.
    std::function<std::unique_ptr<Domain::SPS::IReadProgress>(const std::string& stopQuestion)> StartLongWork;

    const std::string& ReportBase() const { return reportBase_; }
    const std::vector<std::string>& LogLines() const { return logLines_; }

    QPushButton* ExitBtn = nullptr;
    QTreeWidget* CurrentLineList = nullptr;
    QRadioButton* MatchTime = nullptr;
    QRadioButton* MatchPosition = nullptr;
    QComboBox* CellList = nullptr;
    QPushButton* ProcessBtn = nullptr;
    QPushButton* TimeSeriesBtn = nullptr;
    QCheckBox* OutputAll = nullptr;
    QLineEdit* CrosslineCurrentThreshold = nullptr;
    QLineEdit* OfflineThreshold = nullptr;
    QLineEdit* MinimumConsecutiveSPs = nullptr;
    QPushButton* ReportBtn = nullptr;
    QStatusBar* ProgressStatus = nullptr;
    QWidget* LogPanel = nullptr;
    TLogViewFrame* LogFrame = nullptr;

private:
    void BuildControls();
    void SaveProjectFile();

    std::unique_ptr<Domain::CurrentData> data_;
    std::vector<std::string> logLines_;
    std::string reportBase_;
    QButtonGroup* match_ = nullptr;
};
