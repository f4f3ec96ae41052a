/*
 * Keeps a sortable, filterable list of SPS lines and shows it in a tree widget. The rows in rows_
 * are the master: each carries its own selection flag, and most commands change the rows and then
 * call Rebuild, which makes the view's items anew in the same order. Row i and top-level item i
 * therefore belong together. Selection changes by the user flow back through
 * SyncSelectionFromView, which rebuilding_ holds off while the code itself changes the view.
 * Statuses arriving line by line go through a look-up of row positions that is dropped whenever
 * rows change.
 */
#include "qc/ui/TSPSList.h"

#include "app/DataSource.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/QCRecords.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include <QCursor>
#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/canvas/ShownText.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QTemporaryFile>
#include <QTreeWidget>
#include <algorithm>

namespace QC {

namespace {

// Not processed, processing error, processing complete, test failed.
QIcon StatusIcon(int status) {
    // The order is that of the status values and of StatusNames; the three must be kept in step.
    static const QColor colours[] = {QColor(190, 190, 190), QColor(220, 40, 40), QColor(40, 170, 60), QColor(240, 160, 20)};
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A status outside the table takes the nearest end: -1 is drawn grey like 0, and 7 orange like
    // 3.
    painter.setBrush(colours[std::clamp(status, 0, 3)]);
    painter.setPen(Qt::darkGray);
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

const char* const StatusNames[] = {"Not Processed", "Processig Error", "Processing Complete", "Test Failed"};

}  // namespace

// The menus, shortcuts and header clicks all lead to the same public-style handlers, which work on
// rows_ and not on the widget. Each column also gets the direction of its first header click here.
TSPSList::TSPSList(QWidget* owner, bool qc) : QObject(owner), qc_(qc) {
    List = new QTreeWidget(owner);
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setContextMenuPolicy(Qt::CustomContextMenu);
    List->setColumnCount(SPSListColumnCount);
    QStringList captions;
    for (int c = 0; c < SPSListColumnCount; ++c) {
        captions << QString::fromStdString(SPSListColumnCaption(c, qc_));
        directions_[static_cast<std::size_t>(c)] = SPSListInitialDirection(c);
    }
    List->setHeaderLabels(captions);
    for (int c = 0; c < SPSListColumnCount; ++c) List->setColumnWidth(c, SPSListColumnWidth(c, qc_));
    List->header()->setSectionsClickable(true);
    List->header()->setSortIndicatorShown(false);
    connect(List->header(), &QHeaderView::sectionClicked, this, [this](int column) { ListColumnClick(column); });
    // This connection brings the user's clicks into the rows' Selected flags, which the commands
    // go by.
    connect(List, &QTreeWidget::itemSelectionChanged, this, [this] { SyncSelectionFromView(); });

    PopupMenu = new QMenu(List);
    PopupMenu->addAction("Select All", this, [this] { SelectAllClick(); });
    PopupMenu->addAction("Select None", this, [this] { SelectNoneClick(); });
    QMenu* selectBy = PopupMenu->addMenu("Select by Attribute");
    QMenu* byStatus = new QMenu("Select by Status", PopupMenu);
    // status is captured by value, as the action runs long after the loop variable has gone; the
    // column loop below does the same.
    for (int status = 0; status < 4; ++status)
        byStatus->addAction(StatusIcon(status), StatusNames[status], this, [this, status] { SelectByStatusClick(status); });
    SelectByStatusMenu = PopupMenu->addMenu(byStatus);
    PopupMenu->addAction("Invert Selection", this, [this] { InvertSelectionClick(); });
    PopupMenu->addSeparator();
    PopupMenu->addAction("Remove", this, [this] { RemoveClick(); });
    PopupMenu->addSeparator();
    QMenu* filter = PopupMenu->addMenu("Filter");
    PopupMenu->addSeparator();
    PopupMenu->addAction("Edit", this, [this] { ViewFileClick(); });
    // Columns before ColStatus hold text to search in. The status column shows an icon, and so has
    // a menu of its own above.
    for (int c = 0; c < ColStatus; ++c) {
        const QString caption = QString::fromStdString(SPSListColumnCaption(c, qc_));
        // Plain captions: no accelerator characters, so a caption names its column exactly.
        filter->addAction(QString(caption).replace("&", "&&"), this, [this, c] { FilterClick(c); });
        selectBy->addAction(QString(caption).replace("&", "&&"), this, [this, c] { SelectByClick(c); });
    }
    connect(List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(List->viewport()->mapToGlobal(at)); });
    auto* remove = new QShortcut(QKeySequence::Delete, List);
    // The key works while the list itself has the focus, so Delete pressed in another control of
    // the window does not remove rows.
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { RemoveClick(); });
    auto* all = new QShortcut(QKeySequence::SelectAll, List);
    all->setContext(Qt::WidgetShortcut);
    connect(all, &QShortcut::activated, this, [this] { SelectAllClick(); });
}

TSPSList::~TSPSList() = default;

void TSPSList::ClearList() {
    rows_.clear();
    Rebuild();
}

// The new rows are appended, then sorted in with the old ones, and the view is rebuilt once for
// the whole batch. Null files are skipped.
void TSPSList::AddLines(const std::vector<Domain::SPS::TFileData*>& files) {
    Gui::BusyCursor busy;
    for (Domain::SPS::TFileData* file : files)
        if (file) AddFile(*file);
    SortRows();
    Rebuild();
}

// The rows keep pointers to the file and to its lines, not copies, so both must stay in place in
// memory as long as the rows are listed.
void TSPSList::AddFile(Domain::SPS::TFileData& file) {
    statusIndexBuilt_ = false;
    // The part of a row that depends on the file is made once and copied for each line.
    const sps_list_row_struct proto = MakeSPSListRow(&file, nullptr);
    for (Domain::SPS::TLineData& line : file.lines) {
        auto item = std::make_unique<SPSListItem>();
        item->Row = proto;
        item->Row.line = &line;
        rows_.push_back(std::move(item));
    }
}

namespace {

// The key of a line's rows in the look-up of SetLineStatus: its file's name, trimmed, and its QC name.
std::string StatusKey(std::string_view fileName, std::string_view qcName) {
    std::string key;
    key.reserve(fileName.size() + 1 + qcName.size());
    // The line break keeps the two parts apart: without it, "ab" with "c" and "a" with "bc" would
    // share one key.
    key.append(fileName).push_back('\n');
    key.append(qcName);
    return key;
}

}  // namespace

// Maps each key to the positions of its rows. Positions hold just until rows are added, sorted or
// removed, which is why AddFile, Rebuild and RefreshRows clear the flag that is set here.
void TSPSList::BuildStatusIndex() {
    statusIndex_.clear();
    statusIndex_.reserve(rows_.size());
    std::vector<const Domain::SPS::TLineData*> lines;
    lines.reserve(rows_.size());
    // Rows without a line are passed on as null, so that qcNames[i] still belongs to rows_[i]; the
    // loop below then leaves them out.
    for (const auto& row : rows_) lines.push_back(row->Row.line);
    // Each file's lines looked at once, not once per row.
    const std::vector<std::string> qcNames = Domain::SPS::QCLineNames(lines);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (const Domain::SPS::TLineData* rowLine = rows_[i]->Row.line)
            statusIndex_[StatusKey(Utils::ExtractFileName(Utils::Trim(rowLine->filePath)), qcNames[i])].push_back(i);
    statusIndexBuilt_ = true;
}

// Gives the status to the first row that matches and changes that one icon, with no rebuild, so it
// suits a run that reports line after line. The file name in line must be bare, since the look-up
// is keyed by names without a folder.
void TSPSList::SetLineStatus(const qc_line_struct& line) {
    const std::string file = Utils::Trim(line.file_name);
    const std::string_view bare = Utils::TrimView(line.name);
    const std::string key = StatusKey(file, line.name);
    // The rows are found by their key; a line not found there has the look-up made again once, in
    // case a row's line was renamed since it was made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Limits the work to one building per call. A look-up made in this very pass cannot be
        // improved on, so a miss ends the search; a miss in an older one clears the flag, and the
        // second pass builds it again.
        const bool fresh = !statusIndexBuilt_;
        if (fresh) BuildStatusIndex();
        const auto found = statusIndex_.find(key);
        if (found != statusIndex_.end())
            for (const std::size_t i : found->second) {
                // Positions were stored in rising order, so after the first one past the end the
                // others are past it too.
                if (i >= rows_.size()) break;
                Domain::SPS::TLineData* rowLine = rows_[i]->Row.line;
                // The row's line still has the file and the name the look-up was made with.
                if (!rowLine || Utils::TrimView(rowLine->name) != bare ||
                    Utils::ExtractFileName(Utils::Trim(rowLine->filePath)) != file)
                    continue;
                rowLine->qcStatus = line.qc_status;
                if (QTreeWidgetItem* item = List->topLevelItem(static_cast<int>(i)))
                    item->setIcon(ColStatus, StatusIcon(line.qc_status));
                return;
            }
        if (fresh) return;
        statusIndexBuilt_ = false;
    }
}

// Rows that compare equal keep their present order, so sorting by one column and then another
// leaves the first order inside the groups of the second. Direction -1 turns the comparison round
// and 0 keeps the rows as they are. The view is not touched: callers follow with Rebuild.
void TSPSList::SortRows() {
    const int column = sortColumn_;
    const int direction = sortDirection_;
    if (direction == 0) return;
    std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
        return direction * CompareSPSListRows(a->Row, b->Row, column, qc_) < 0;
    });
}

// A key without a column repeats the last sort. Otherwise the sort is ascending, and as
// directions_ is set to 1 too, the next click on that header sorts ascending once more before it
// turns.
void TSPSList::SortBy(int key) {
    const int column = SortKeyColumn(key);
    if (column >= 0) {
        directions_[static_cast<std::size_t>(column)] = 1;
        sortColumn_ = column;
        sortDirection_ = 1;
    }
    SortRows();
    Rebuild();
}

std::vector<int> TSPSList::GetSortOrder() const {
    std::vector<const sps_list_row_struct*> rows;
    for (const auto& item : rows_) rows.push_back(&item->Row);
    return SortOrderOf(rows);
}

// Sets what the next click on each header will do. With 0, header clicks leave the order alone,
// since turning 0 round gives 0 again.
void TSPSList::SetAllDirections(int direction) { directions_.fill(direction); }

std::vector<const SPSListItem*> TSPSList::Rows() const {
    std::vector<const SPSListItem*> rows;
    for (const auto& item : rows_) rows.push_back(item.get());
    return rows;
}

// The pointers are to items owned by rows_. Sorting moves the owners and not the items, so they
// survive it, but removing or filtering out a row ends its pointer.
std::vector<const SPSListItem*> TSPSList::SelectedRows() const {
    std::vector<const SPSListItem*> rows;
    for (const auto& item : rows_)
        if (item->Selected) rows.push_back(item.get());
    return rows;
}

int TSPSList::CurrentRow() const {
    QTreeWidgetItem* item = List->currentItem();
    return item ? List->indexOfTopLevelItem(item) : -1;
}

// NoUpdate moves the focus without touching the selection.
void TSPSList::SetCurrentRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    rebuilding_ = true;
    List->setCurrentItem(List->topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
    rebuilding_ = false;
}

// Flag and view are set together; the guard spares a pass of SyncSelectionFromView over every row
// for one change.
void TSPSList::SetSelected(int row, bool selected) {
    if (row < 0 || row >= RowCount()) return;
    rows_[static_cast<std::size_t>(row)]->Selected = selected;
    rebuilding_ = true;
    List->topLevelItem(row)->setSelected(selected);
    rebuilding_ = false;
}

// A row outside the list, such as -1, leaves nothing selected.
void TSPSList::SelectOnly(int row) {
    rebuilding_ = true;
    for (int i = 0; i < RowCount(); ++i)
        rows_[static_cast<std::size_t>(i)]->Selected = i == row;
    // The view's selection cleared at once: a change of each row's item in turn is a selection
    // change of the view each, and a run selects every line in turn.
    List->clearSelection();
    if (row >= 0 && row < RowCount())
        List->topLevelItem(row)->setSelected(true);
    // Lowered before SetCurrentRow, which raises and lowers the same flag for itself.
    rebuilding_ = false;
    if (row >= 0 && row < RowCount()) {
        SetCurrentRow(row);
        List->scrollToItem(List->topLevelItem(row));
    }
}

// Writes the texts and icons again into the items already there, keeping order, focus and
// selection. The look-up is dropped because the lines may have changed their names.
void TSPSList::RefreshRows() {
    statusIndexBuilt_ = false;
    for (int i = 0; i < RowCount(); ++i) {
        QTreeWidgetItem* item = List->topLevelItem(i);
        const SPSListItem& row = *rows_[static_cast<std::size_t>(i)];
        for (int c = 0; c < ColStatus; ++c) item->setText(c, Gui::ShownText(SPSListCellText(row.Row, c, qc_)));
        item->setIcon(ColStatus, StatusIcon(row.Row.line ? row.Row.line->qcStatus : 0));
    }
}

void TSPSList::Rebuild() {
    statusIndexBuilt_ = false;
    rebuilding_ = true;
    // The focus is remembered as a position and not as a line, so after a sort it rests on
    // whichever line now has that place.
    const int current = CurrentRow();
    List->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(RowCount());
    for (const auto& row : rows_) {
        auto* item = new QTreeWidgetItem();
        for (int c = 0; c < ColStatus; ++c)
            item->setText(c, Gui::ShownText(SPSListCellText(row->Row, c, qc_)));
        item->setIcon(ColStatus, StatusIcon(row->Row.line ? row->Row.line->qcStatus : 0));
        items.append(item);
    }
    // The items are filled while outside the tree and added together, which spares the view an
    // update for each row.
    List->addTopLevelItems(items);
    // Columns grow to show their texts whole; they never shrink below their set widths.
    for (int c = 0; c < ColStatus; ++c) {
        const int width = List->columnWidth(c);
        List->resizeColumnToContents(c);
        // With a set width of 80, contents needing 60 are put back to 80, while contents needing
        // 120 stay at 120.
        if (List->columnWidth(c) < width) List->setColumnWidth(c, width);
    }
    // Selecting has to wait until the items are in the tree, because an item without a view
    // ignores it.
    for (int i = 0; i < RowCount(); ++i)
        if (rows_[static_cast<std::size_t>(i)]->Selected) items[i]->setSelected(true);
    if (current >= 0 && current < RowCount())
        List->setCurrentItem(items[current], 0, QItemSelectionModel::NoUpdate);
    rebuilding_ = false;
}

void TSPSList::SyncSelectionFromView() {
    // Clearing the tree in Rebuild can report a selection change too. Without this guard the flags
    // would be read from items that are no longer there.
    if (rebuilding_) return;
    for (int i = 0; i < RowCount(); ++i)
        rows_[static_cast<std::size_t>(i)]->Selected = List->topLevelItem(i)->isSelected();
}

// Sorts with the column's stored direction and then turns it round for the next click: a stored 1
// gives ascending now and descending next time. Column and direction stay in force for lines added
// later.
void TSPSList::ListColumnClick(int column) {
    if (column < 0 || column >= SPSListColumnCount) return;
    sortColumn_ = column;
    sortDirection_ = directions_[static_cast<std::size_t>(column)];
    SortRows();
    Rebuild();
    directions_[static_cast<std::size_t>(column)] = -directions_[static_cast<std::size_t>(column)];
}

void TSPSList::SelectAllClick() {
    // Just the flags are changed, and Rebuild carries them over to the view; the selection
    // commands below work the same way.
    for (auto& row : rows_) row->Selected = true;
    Rebuild();
}

void TSPSList::SelectNoneClick() {
    for (auto& row : rows_) row->Selected = false;
    Rebuild();
}

void TSPSList::InvertSelectionClick() {
    for (auto& row : rows_) row->Selected = !row->Selected;
    Rebuild();
}

void TSPSList::SelectByStatusClick(int status) {
    // A row without a line matches no status, not even 0, although it is drawn with the icon of 0.
    for (auto& row : rows_) row->Selected = row->Row.line && row->Row.line->qcStatus == status;
    Rebuild();
}

// A plain substring search in the cell's text that heeds upper and lower case. An empty text would
// match every row, which is why the two menu handlers turn it away.
bool TSPSList::Contains(const SPSListItem& item, int column, const std::string& text) const {
    return SPSListCellText(item.Row, column, qc_).find(text) != std::string::npos;
}

void TSPSList::SelectByText(int column, const std::string& text) {
    for (auto& row : rows_) row->Selected = Contains(*row, column, text);
    Rebuild();
}

// Rows without the text leave the list itself and are not just hidden, so they come back only by
// being added again. The lines in their files are untouched.
void TSPSList::FilterByText(int column, const std::string& text) {
    std::erase_if(rows_, [&](const auto& row) { return !Contains(*row, column, text); });
    Rebuild();
}

void TSPSList::SelectByClick(int column) {
    // filterText_ is shared with FilterClick, so a text typed for the one command is offered by
    // the other.
    const DialogResult answer = TDialog::InputString(List->window(), "Filter", SPSListColumnCaption(column, qc_) + ":", filterText_);
    if (!answer.Ok || answer.Text1.empty()) return;
    filterText_ = answer.Text1;
    SelectByText(column, filterText_);
}

void TSPSList::FilterClick(int column) {
    const DialogResult answer = TDialog::InputString(List->window(), "Filter", SPSListColumnCaption(column, qc_) + ":", filterText_);
    if (!answer.Ok || answer.Text1.empty()) return;
    filterText_ = answer.Text1;
    FilterByText(column, filterText_);
}

void TSPSList::RemoveClick() {
    int topmost = -1;
    // Goes from the end upwards, so that an erased row does not shift those still to be looked at;
    // topmost thus ends as the smallest position removed.
    for (int i = RowCount() - 1; i >= 0; --i)
        if (rows_[static_cast<std::size_t>(i)]->Selected) {
            rows_.erase(rows_.begin() + i);
            topmost = i;
        }
    // The row that moved up into the gap becomes selected: with rows 1 and 3 of six removed, it is
    // the old row 2, now at 1. When the removed rows reached to the end, topmost equals the new
    // count and nothing is selected.
    if (topmost >= 0 && topmost < RowCount()) rows_[static_cast<std::size_t>(topmost)]->Selected = true;
    Rebuild();
    if (topmost >= 0 && topmost < RowCount()) SetCurrentRow(topmost);
}

void TSPSList::ViewFileClick() {
    const int row = CurrentRow();
    if (row < 0) return;
    const sps_list_row_struct& data = rows_[static_cast<std::size_t>(row)]->Row;
    // The file's own path comes first and the line's path serves when the row has no file; with
    // neither there is nothing to show.
    const std::string path = data.file ? data.file->fullPath : (data.line ? data.line->filePath : std::string());
    if (path.empty()) return;
    // An archive shows its first member, copied to a temporary file that goes once the viewer has it.
    std::string shown = path;
    // Declared outside the branch so that the temporary file lasts to the end of the function,
    // where QTemporaryFile deletes it; the viewer must have read it by then.
    std::unique_ptr<QTemporaryFile> copy;
    if (Utils::LowerAscii(Utils::GetFileExtension(path)) == "zip") {
        copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/velmor-sps-XXXXXX.txt");
        std::unique_ptr<App::TDataSource> source = App::OpenDataSourceFromText(path, 87);
        if (copy->open() && source && source->CopyToTextFile(copy->fileName().toStdString()))
            shown = copy->fileName().toStdString();
        else
            Gui::ShowErrorMessage("Unable to open temporary file");
    }
    auto* viewer = new TLogView(List->window(), shown, true, true, true);
    viewer->setWindowTitle(Gui::ShownText(shown));
    viewer->show();
}

}  // namespace QC
