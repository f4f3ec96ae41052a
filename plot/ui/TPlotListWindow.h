#pragma once
// The list of a multiplot window's plots: typing part of a name finds the next plot, and picking a
// plot tells the window. In multi-select mode it is a modal picker of several plots.
#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

class TPlotListWindowObserver {
public:
    virtual ~TPlotListWindowObserver() = default;
    virtual void OnPlotListSelect(int index) = 0;
    virtual void OnPlotListClosed() = 0;
};

class TPlotListWindow : public QDialog {
    Q_OBJECT
public:
    TPlotListWindow(QWidget* owner, TPlotListWindowObserver* observer, const QString& caption);

    void SetItems(const std::vector<std::string>& names, int index);
    void SetItemIndex(int index);
    void EnableMultiSelect();
    std::vector<int> GetSelectedIndexes() const;
    void NotifySelection();
    void FindNext(bool report);
    void FindPrevious(bool report);

    QListWidget* List = nullptr;
    QLineEdit* SearchString = nullptr;
    QPushButton* FindPreviousBtn = nullptr;
    QPushButton* FindNextBtn = nullptr;
    QWidget* SearchPanel = nullptr;
    QWidget* MultiselectPanel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Find(int found, bool report);

    TPlotListWindowObserver* observer_;
    std::vector<std::string> names_;
    int lastReportedIndex_ = -1;
};
