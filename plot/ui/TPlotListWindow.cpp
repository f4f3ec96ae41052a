/*
 * Shows plot names in a list and reports the chosen row to an observer, with a search box that
 * moves the highlight. Clicks, keyboard moves and searches meet in NotifySelection, which drops a
 * row equal to the last one reported. Row numbers are positions in the names given to SetItems,
 * and names_ keeps the same order for the search. EnableMultiSelect swaps the search panel for OK,
 * Cancel, All and None, after which the choice is read with GetSelectedIndexes.
 */
#include "plot/ui/TPlotListWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/canvas/ShownText.h"
#include "plot/MultiplotExport.h"

TPlotListWindow::TPlotListWindow(QWidget* owner, TPlotListWindowObserver* observer, const QString& caption)
    : QDialog(owner, Qt::Tool), observer_(observer) {
    setWindowTitle(caption);
    resize(176, 299);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    List = new QListWidget(this);
    layout->addWidget(List, 1);
    SearchPanel = new QWidget(this);
    auto* search = new QHBoxLayout(SearchPanel);
    search->setContentsMargins(0, 0, 0, 0);
    SearchString = new QLineEdit(SearchPanel);
    SearchString->setToolTip("Enter search string");
    FindPreviousBtn = new QPushButton("<", SearchPanel);
    FindPreviousBtn->setToolTip("Find previous");
    FindNextBtn = new QPushButton(">", SearchPanel);
    FindNextBtn->setToolTip("Find next");
    for (QPushButton* b : {FindPreviousBtn, FindNextBtn}) b->setFixedWidth(25);
    search->addWidget(SearchString, 1);
    search->addWidget(FindPreviousBtn);
    search->addWidget(FindNextBtn);
    layout->addWidget(SearchPanel);
    MultiselectPanel = new QWidget(this);
    auto* multi = new QHBoxLayout(MultiselectPanel);
    multi->setContentsMargins(0, 0, 0, 0);
    auto* ok = new QPushButton("OK", MultiselectPanel);
    auto* cancel = new QPushButton("Cancel", MultiselectPanel);
    auto* all = new QPushButton("All", MultiselectPanel);
    auto* none = new QPushButton("None", MultiselectPanel);
    for (QPushButton* b : {ok, cancel, all, none}) multi->addWidget(b);
    layout->addWidget(MultiselectPanel);
    MultiselectPanel->hide();

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(all, &QPushButton::clicked, List, &QListWidget::selectAll);
    connect(none, &QPushButton::clicked, List, &QListWidget::clearSelection);
    connect(List, &QListWidget::itemClicked, this, [this] { NotifySelection(); });
    connect(List, &QListWidget::currentRowChanged, this, [this] {
        // The focus test lets arrow keys in the list report their row. A click on a new row can
        // arrive both here and through itemClicked; the check in NotifySelection keeps the second
        // from being reported again.
        if (List->hasFocus()) NotifySelection();
    });
    // Typing only moves the highlight, so the observer is not called for each letter; the handlers
    // for Enter and the arrow buttons do the reporting.
    connect(SearchString, &QLineEdit::textChanged, this, [this] { FindNext(false); });
    connect(SearchString, &QLineEdit::returnPressed, this, [this] { NotifySelection(); });
    connect(FindPreviousBtn, &QPushButton::clicked, this, [this] { FindPrevious(true); });
    connect(FindNextBtn, &QPushButton::clicked, this, [this] { FindNext(true); });
}

void TPlotListWindow::SetItems(const std::vector<std::string>& names, int index) {
    names_ = names;
    List->clear();
    for (const std::string& n : names) List->addItem(Gui::ShownText(n));
    SetItemIndex(index);
}

void TPlotListWindow::SetItemIndex(int index) {
    // Without the blocker, a row set by code while the list has focus would run the
    // currentRowChanged handler and be reported as a user's pick.
    const QSignalBlocker block(List);
    List->setCurrentRow(index);
}

void TPlotListWindow::EnableMultiSelect() {
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SearchPanel->hide();
    MultiselectPanel->show();
    // Qt selects all rows only in a multi-selection mode, so the mode is set first. Call this
    // after SetItems, since refilling the list loses the selection.
    List->selectAll();
}

std::vector<int> TPlotListWindow::GetSelectedIndexes() const {
    std::vector<int> rows;
    // Rows come out in ascending order, whatever order they were picked in; no selection gives an
    // empty vector.
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

void TPlotListWindow::NotifySelection() {
    const int index = List->currentRow();
    if (index == lastReportedIndex_) return;
    if (observer_) observer_->OnPlotListSelect(index);
    lastReportedIndex_ = index;
}

void TPlotListWindow::Find(int found, bool report) {
    // A negative index means no match, and the current row then stays where it was.
    if (found < 0) return;
    SetItemIndex(found);
    if (report) NotifySelection();
}

void TPlotListWindow::FindNext(bool report) {
    Find(MultiplotExport::FindNext(names_, List->currentRow(), SearchString->text().toStdString()), report);
}

void TPlotListWindow::FindPrevious(bool report) {
    Find(MultiplotExport::FindPrevious(names_, List->currentRow(), SearchString->text().toStdString()), report);
}

void TPlotListWindow::closeEvent(QCloseEvent* event) {
    if (observer_) observer_->OnPlotListClosed();
    // The observer hears of the closing once; from here on the null pointer keeps later selections
    // from reaching it.
    observer_ = nullptr;
    QDialog::closeEvent(event);
}
