/*
 * Builds the database window: a tree of categories, files and lines on the left, and on the right
 * a page with header text and line fields beside a page with the line's records. Construction runs
 * in a fixed order, pages, then menus, then search dialogs, because later steps use widgets and
 * actions made by earlier ones. Signals and menu actions reach the window's methods through small
 * lambdas. SaveLine being enabled doubles as the mark of unsaved grid edits, and rebuilding_ tells
 * changes made by code from those of the user.
 */
#include "database/ui/DatabaseForm.h"

#include "app/EightBitText.h"
#include "database/RecordTable.h"
#include "database/ui/DatabaseFormParts.h"
#include "database/ui/ExportTableForm.h"
#include "database/ui/RecordTableModel.h"
#include "gui/GridSearchDialogForm.h"

#include <QAction>
#include <QActionGroup>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUtf8StringView>
#include <QVBoxLayout>

#include <algorithm>

// The constructor does not set this pointer; it stays null until other code assigns it.
TDatabase* DatabaseForm = nullptr;

namespace DatabaseWindow {

// fromStdString reads its input as UTF-8, so 8-bit text is converted first; otherwise single bytes
// beyond ASCII would come out as replacement characters.
QString ShowText(const std::string& text) { return QString::fromStdString(Utils::EightBitToUtf8(text)); }

namespace {

// Draws a grey dash for a line and a dot for the others, red when modified and green when not. The
// transparent fill is needed because a new pixmap's contents are undefined.
QIcon MakeImage(int image) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (image == Database::ImageLine) {
        painter.setPen(QPen(QColor(90, 90, 90), 2));
        painter.drawLine(3, 8, 13, 8);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(image == Database::ImageModified ? QColor(210, 40, 40) : QColor(40, 150, 60));
        painter.drawEllipse(3, 3, 10, 10);
    }
    return QIcon(pixmap);
}

}  // namespace

void SetImage(QTreeWidgetItem* node, int image) {
    // Made at the first call and then shared by all nodes. They cannot be globals built at program
    // start, because a QPixmap needs the running GUI application.
    static const QIcon images[3] = {MakeImage(0), MakeImage(1), MakeImage(2)};
    node->setIcon(0, images[std::clamp(image, 0, 2)]);
    // The role keeps the number as given while the icon uses the clamped one: 5 would show icon 2
    // and store 5. Setting icon or role can emit itemChanged; for a file node ContentsEdited then
    // finds the caption unchanged and returns.
    node->setData(0, RoleImage, image);
}

}  // namespace DatabaseWindow

using Database::CellOperation;
using namespace DatabaseWindow;

namespace {

// The tree, with drops of lines onto files handed to the window's rules.
class ContentsTree : public QTreeWidget {
public:
    explicit ContentsTree(QWidget* parent) : QTreeWidget(parent) {}
    // While this is unset, no node accepts a drop.
    std::function<bool(QTreeWidgetItem*)> CanDrop;
    std::function<void(QTreeWidgetItem*)> Drop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Accepts only drags that began in this tree. Without acceptance here Qt would send no
        // move events, and it is the move handler that judges the target.
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (event->source() == this && target && CanDrop && CanDrop(target)) {
            // Copy, because after a finished move the view would remove the dragged nodes itself.
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    void dropEvent(QDropEvent* event) override {
        // The base class is not called, so Qt inserts no nodes of its own; the Drop callback does
        // the work. A drop on empty space has no target and changes nothing.
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (target && Drop)
            Drop(target);
    }
};

}  // namespace

// A null state means the program's own project from App::ProjectState. BuildMenus must run before
// the search dialogs are made, because one of them is handed the SaveLine action.
TDatabase::TDatabase(QWidget* parent, App::OpenProjectState* state)
    : QMainWindow(parent), state_(state ? state : &App::ProjectState()) {
    setWindowTitle(QStringLiteral("Velmor Database"));
    resize(1000, 640);
    BuildPages();
    BuildMenus();
    gridAccess_ = std::make_unique<Gui::TableViewSearchGrid>(Grid, 0, 0);
    dataGridAccess_ = std::make_unique<Gui::TableViewSearchGrid>(DataGrid, 1, 1);
    GridSearchDialog = new TGridSearchDialog(this, false, gridAccess_.get(), nullptr, nullptr);
    DataGridSearchDialog = new TGridSearchDialog(this, true, dataGridAccess_.get(), nullptr, SaveLine);
    ExportTableParms = new TExportTableParms(this);
}

// Defined where the search grids' full type is known, which unique_ptr needs to delete them.
TDatabase::~TDatabase() = default;

void TDatabase::BuildPages() {
    auto* splitter = new QSplitter(this);
    // Kept under its own type as well, because the two drop callbacks are not part of QTreeWidget.
    auto* tree = new ContentsTree(splitter);
    Contents = tree;
    Contents->setHeaderHidden(true);
    Contents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Captions open for typing on the platform's edit key or through editItem in code, not on a
    // double click.
    Contents->setEditTriggers(QAbstractItemView::EditKeyPressed);
    Contents->setDragEnabled(true);
    Contents->setAcceptDrops(true);
    Contents->setDragDropMode(QAbstractItemView::DragDrop);
    Contents->setDefaultDropAction(Qt::CopyAction);
    Contents->setMinimumWidth(200);
    tree->CanDrop = [this](QTreeWidgetItem* target) {
        const NodeRef to = RefOf(target);
        const NodeRef from = RefOf(SelectedNode());
        // Lines may be dropped on a file of their own category only: a line from category 0 is
        // refused by a file of category 1. Dragging a whole file counts too, while category and
        // header nodes cannot be dragged onto anything.
        return to.level == 1 && from.level >= 1 && to.category == from.category;
    };
    tree->Drop = [this](QTreeWidgetItem* target) { CopyLinesToFile(target); };

    PageControl = new QTabWidget(splitter);
    FilePage = new QWidget;
    auto* fileLayout = new QVBoxLayout(FilePage);
    HeaderPanel = new QWidget(FilePage);
    auto* headerLayout = new QVBoxLayout(HeaderPanel);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    Header = new QPlainTextEdit(HeaderPanel);
    QFont courier(QStringLiteral("Liberation Mono"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPixelSize(13);
    Header->setFont(courier);
    Header->setLineWrapMode(QPlainTextEdit::NoWrap);
    headerLayout->addWidget(Header);
    auto* caret = new QHBoxLayout;
    HeaderRow = new QLabel(QStringLiteral("1"), HeaderPanel);
    HeaderCol = new QLabel(QStringLiteral("1"), HeaderPanel);
    caret->addWidget(new QLabel(QStringLiteral("Line:"), HeaderPanel));
    caret->addWidget(HeaderRow);
    caret->addSpacing(20);
    caret->addWidget(new QLabel(QStringLiteral("Col:"), HeaderPanel));
    caret->addWidget(HeaderCol);
    caret->addStretch();
    headerLayout->addLayout(caret);
    fileLayout->addWidget(HeaderPanel);
    Grid = new QTableWidget(FilePage);
    Grid->setColumnCount(2);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->setColumnWidth(0, 160);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    fileLayout->addWidget(Grid);
    PageControl->addTab(FilePage, QStringLiteral("File"));

    DataPage = new QWidget;
    auto* dataLayout = new QVBoxLayout(DataPage);
    DataGrid = new QTableView(DataPage);
    DataModel = new TRecordTableModel(this);
    DataGrid->setModel(DataModel);
    DataGrid->horizontalHeader()->setDefaultSectionSize(85);
    DataGrid->verticalHeader()->setDefaultSectionSize(20);
    // Rows of equal height let the view place a million rows without measuring them.
    DataGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A contiguous selection keeps the chosen cells one rectangle, which a single CellRange with
    // top and bottom can describe.
    DataGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    dataLayout->addWidget(DataGrid);
    PageControl->addTab(DataPage, QStringLiteral("Data"));
    // Only the pages take up extra width when the window grows; the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 760});
    setCentralWidget(splitter);

    connect(Contents, &QTreeWidget::itemSelectionChanged, this, [this] { ContentsSelectionChanged(); });
    connect(Contents, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
        // itemChanged comes for any change to a node, also from code, so it is passed on as a
        // rename only for file nodes and outside a rebuild.
        if (!rebuilding_ && RefOf(node).level == 1)
            ContentsEdited(node);
    });
    connect(Contents, &QTreeWidget::itemActivated, this, [](QTreeWidgetItem* node, int) {
        if (node->childCount() > 0)
            node->setExpanded(!node->isExpanded());
    });
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int col) { GridItemChanged(row, col); });
    connect(Header, &QPlainTextEdit::modificationChanged, this, [this](bool modified) {
        // modificationChanged comes when the state flips, not at each keystroke. Text set during a
        // rebuild is not the user's edit and leaves the icon alone.
        if (modified && !rebuilding_ && HeaderNode) {
            headerEdited_ = true;
            SetImage(HeaderNode, Database::ImageModified);
        }
    });
    connect(Header, &QPlainTextEdit::cursorPositionChanged, this, [this] { ShowHeaderCaret(); });
    // An edited record is not stored at once; it only makes Save Line available, which marks the
    // edits as pending.
    connect(DataModel, &TRecordTableModel::CellEdited, this, [this] { SaveLine->setEnabled(true); });
    // Connected after both tabs were added. The first addTab emits currentChanged, and the lambda
    // uses DeleteRecords, which does not exist until BuildMenus has run.
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int) { DeleteRecords->setEnabled(PageControl->currentWidget() == DataPage); });
}

void TDatabase::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* newMenu = file->addMenu(QStringLiteral("New"));
    // The numbers are category indexes, the same ones NewFileClick uses for CategoryNodes, so they
    // must follow the store's order of categories.
    NewSourceFile = newMenu->addAction(QStringLiteral("Source Files"), this, [this] { NewFileClick(0); });
    NewReceiverFile = newMenu->addAction(QStringLiteral("Receiver Files"), this, [this] { NewFileClick(1); });
    NewRelationFile = newMenu->addAction(QStringLiteral("Relation Files"), this, [this] { NewFileClick(2); });
    EditFile = file->addAction(QStringLiteral("Edit"), this, [this] { EditFileClick(); });
    SaveFile = file->addAction(QStringLiteral("Save"), this, [this] { SaveSelectedFile(); });
    SaveFile->setShortcut(QKeySequence::Save);
    SaveAs = file->addAction(QStringLiteral("Save As"), this, [this] { SaveSelectedFileAs(); });
    SaveAll = file->addAction(QStringLiteral("Save All"), this, [this] { SaveAllFiles(); });
    file->addSeparator();
    ExitItem = file->addAction(QStringLiteral("Exit"), this, [this] { close(); });

    QMenu* database = menuBar()->addMenu(QStringLiteral("&Database"));
    SaveLine = database->addAction(QStringLiteral("Save Line"), this, [this] { SaveLineEdits(); });
    DeleteLines = database->addAction(QStringLiteral("Delete Lines"), this, [this] { DeleteLinesClick(); });
    DeleteRecords = database->addAction(QStringLiteral("Delete Records"), this, [this] { DeleteRecordsClick(); });
    UndoAllEdits = database->addAction(QStringLiteral("Undo All Edits"), this, [this] { UndoAllEditsClick(); });
    // No line is loaded yet, so the actions on lines and records start disabled.
    SaveLine->setEnabled(false);
    DeleteLines->setEnabled(false);
    DeleteRecords->setEnabled(false);

    QMenu* utilities = menuBar()->addMenu(QStringLiteral("&Utilities"));
    Search = utilities->addAction(QStringLiteral("Search"), this, [this] {
        (PageControl->currentWidget() == FilePage ? GridSearchDialog : DataGridSearchDialog)->ShowSearch();
    });
    Search->setShortcut(QKeySequence::Find);
    Search->setEnabled(false);
    QMenu* sortBy = utilities->addMenu(QStringLiteral("Sort Lines By"));
    auto* sortGroup = new QActionGroup(this);
    const auto addSort = [&](const char* caption, Database::SortOrder order) {
        // The order is captured by value because the action outlives this method; a reference to
        // the parameter would dangle.
        QAction* action = sortBy->addAction(QString::fromLatin1(caption), this, [this, order] { SortLinesClick(order); });
        action->setCheckable(true);
        // The group is exclusive by default, so checking one order unchecks the one before.
        sortGroup->addAction(action);
        return action;
    };
    SortDefault = addSort("Default", Database::SortOrder::Default);
    SortTime = addSort("Acquisition Time", Database::SortOrder::Time);
    SortSequence = addSort("Sequence", Database::SortOrder::Sequence);
    SortNumber = addSort("Line Number", Database::SortOrder::Number);
    // setChecked does not emit triggered, so this marks the default without starting a sort.
    SortDefault->setChecked(true);
    ExportData = utilities->addAction(QStringLiteral("Export Data from Current Table"), this, [this] { ExportDataClick(); });
    ExportData->setEnabled(false);
    BuildToolMenu(utilities);

    // Leaving for a menu that may act on the store asks about unsaved grid edits first.
    for (QMenu* menu : {file, utilities})
        connect(menu, &QMenu::aboutToShow, this, [this] {
            // The Database menu is not in the list, so Save Line and Undo All Edits can be reached
            // without the question coming first.
            if (SaveLine->isEnabled() && !AskSaveLine())
                Contents->setFocus();
        });

    DataGridMenu = new QMenu(this);
    CopyCellsItem = DataGridMenu->addAction(QStringLiteral("Copy"), this, [this] { CopyCellsClick(); });
    QMenu* paste = DataGridMenu->addMenu(QStringLiteral("Paste"));
    QMenu* function = DataGridMenu->addMenu(QStringLiteral("Function"));
    // The captions must stay in the order of CellOperation's values, since the index is cast to
    // the operation: place 1, Add, runs whatever operation has the value 1.
    static const char* const operations[5] = {"Replace", "Add", "Subtract", "Multiply", "Divide"};
    for (int i = 0; i < 5; ++i) {
        const auto op = static_cast<CellOperation>(i);
        PasteItems[i] = paste->addAction(QString::fromLatin1(operations[i]), this, [this, op] { PasteCellsClick(op); });
        FunctionItems[i] = function->addAction(QString::fromLatin1(operations[i]), this, [this, op] { FunctionClick(op); });
    }
    CopyCellsItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    PasteItems[0]->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    for (QAction* action : {CopyCellsItem, PasteItems[0]}) {
        // Limits the shortcuts to times when the table or a child of it has the focus, so Ctrl+C
        // in the header text still copies text there. That context works through the widget the
        // action belongs to, so the action is added to DataGrid too.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DataGrid->addAction(action);
    }
    connect(DataGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { DataGridMenu->popup(DataGrid->viewport()->mapToGlobal(at)); });
}
