/*
 * Shows the rows in a read-only grid, while copying and saving build their text from rows_ rather
 * than from the grid. The first entry of rows_ holds the column headings, so grid row r is rows_[r
 * + 1]. The context menu actions lead to CopySelectionClick and SaveFileClick, and the latter asks
 * for a path before calling SaveToFile.
 */
#include "plot/ui/TDataTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>

#include "app/FileUtils.h"
#include "gui/BusyCursor.h"
#include "gui/DialogUtils.h"
#include "gui/ReplaceQuestion.h"
#include "gui/MessageBoxes.h"
#include "gui/canvas/ShownText.h"
#include "plot/MultiplotExport.h"

TDataTable::TDataTable(QWidget* owner, std::vector<std::vector<std::string>> rows)
    : QMainWindow(owner, Qt::Tool | Qt::WindowStaysOnTopHint), rows_(std::move(rows)) {
    setAttribute(Qt::WA_DeleteOnClose);
    Grid = new QTableWidget(this);
    const int columns = rows_.empty() ? 0 : static_cast<int>(rows_.front().size());
    Grid->setColumnCount(columns);
    // The heading row is not counted: 5 entries in rows_ give 4 grid rows, and an empty table
    // gives none.
    Grid->setRowCount(rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(16);
    for (int c = 0; c < columns; ++c)
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(Gui::ShownText(rows_.front()[static_cast<std::size_t>(c)])));
    for (std::size_t r = 1; r < rows_.size(); ++r)
        for (std::size_t c = 0; c < rows_[r].size(); ++c)
            Grid->setItem(static_cast<int>(r) - 1, static_cast<int>(c), new QTableWidgetItem(Gui::ShownText(rows_[r][c])));
    Grid->resizeColumnsToContents();
    setCentralWidget(Grid);
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction("Copy", Grid);
    copy->setShortcuts({QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    connect(copy, &QAction::triggered, this, &TDataTable::CopySelectionClick);
    auto* save = new QAction("Save Table to File", Grid);
    connect(save, &QAction::triggered, this, &TDataTable::SaveFileClick);
    auto* close = new QAction("Close", Grid);
    connect(close, &QAction::triggered, this, &QWidget::close);
    Grid->addActions({copy, save, close});
    int width = 4;
    // Three columns of 100 pixels give 4 + 3 * 101 = 307, so the window opens 327 wide; wide
    // tables stop at 900 and scroll.
    for (int c = 0; c < columns; ++c) width += Grid->columnWidth(c) + 1;
    resize(std::min(width + 20, 900), 355);
}

std::string TDataTable::SelectionText() const {
    const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
    if (ranges.isEmpty()) {
        const int r = Grid->currentRow() + 1;
        const int c = Grid->currentColumn();
        return MultiplotExport::DataTableCopyText(rows_, r, c, r, c);
    }
    // Only the first range is copied when several blocks are selected. The + 1 steps over the
    // heading row, so grid rows 0 to 2 become entries 1 to 3.
    const QTableWidgetSelectionRange& s = ranges.front();
    return MultiplotExport::DataTableCopyText(rows_, s.topRow() + 1, s.leftColumn(), s.bottomRow() + 1, s.rightColumn());
}

void TDataTable::CopySelectionClick() {
    const Gui::BusyCursor busy;
    QApplication::clipboard()->setText(Gui::ShownText(SelectionText()));
}

bool TDataTable::SaveToFile(const std::string& path, char separator) {
    std::string error;
    if (!Utils::WriteFileAtomically(path, MultiplotExport::DataTableText(rows_, separator), &error)) {
        Gui::ShowErrorMessage(error.empty() ? "Unable to write to file:\n\n" + path : error);
        return false;
    }
    return true;
}

void TDataTable::SaveFileClick() {
    Gui::FileDialogParms parms;
    parms.Title = "Save File";
    parms.Filter = "Comma Separated Value|*.csv|Text (Space Separated)|*.txt|";
    parms.ProposeFileName = true;
    std::string path = DefaultFileName;
    // Cancelling the dialog or declining to replace an existing file ends here with nothing
    // written.
    if (!Gui::ExecuteSaveDialog(parms, path) || !Gui::MayReplaceFile(path)) return;
    // The ending of the chosen path decides the separator, not the filter picked in the dialog;
    // anything but ".txt" gets commas.
    const bool text = path.size() >= 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
    SaveToFile(path, text ? ' ' : ',');
}
