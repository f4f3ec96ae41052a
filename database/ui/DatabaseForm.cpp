#include "database/ui/DatabaseForm.h"

#include "app/AtomicFileWriter.h"
#include "app/DataSource.h"
#include "app/DateUtils.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "app/ZipArchive.h"
#include "database/DatabaseFiles.h"
#include "database/RecordTable.h"
#include "database/TableExport.h"
#include "database/ui/ExportTableForm.h"
#include "database/ui/FileViewer.h"
#include "database/ui/MergeLinesForm.h"
#include "database/ui/RecordTableModel.h"
#include "domain/SPSFileData.h"
#include "gui/BusyCursor.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/GridSearchDialogForm.h"
#include "gui/MessageBoxes.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QShowEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUtf8StringView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

TDatabase* DatabaseForm = nullptr;

using Database::CellOperation;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

constexpr int RoleCategory = Qt::UserRole;
constexpr int RoleFile = Qt::UserRole + 1;
constexpr int RoleLine = Qt::UserRole + 2;
constexpr int RoleImage = Qt::UserRole + 3;

// 8-bit names as UTF-8 when they are, else as Latin-1.
QString ShowText(const std::string& text) {
    if (QUtf8StringView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8())
        return QString::fromStdString(text);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string EightBit(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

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

void SetImage(QTreeWidgetItem* node, int image) {
    static const QIcon images[3] = {MakeImage(0), MakeImage(1), MakeImage(2)};
    node->setIcon(0, images[std::clamp(image, 0, 2)]);
    node->setData(0, RoleImage, image);
}

const char* const FileCaptions[Database::CategoryCount] = {"Source File", "Receiver File", "Relational File",
                                                          "Auxiliary File"};
const char* const LineCaptions[Database::CategoryCount] = {"Source Line", "Receiver Line", "Relation Line",
                                                          "Auxiliary Line"};

std::string ModifiedText(double dateTime) {
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    Utils::DecodeDateTime(dateTime, year, month, day, hour, minute, second, ms);
    // Day 0 (1899-12-30) was a Saturday.
    const long long whole = static_cast<long long>(std::floor(dateTime));
    const int weekday = static_cast<int>(((whole % 7) + 7 + 6) % 7);
    char text[96];
    std::snprintf(text, sizeof text, "%s %02d %s %04d - %02d:%02d:%02d%s", days[weekday], day,
                  months[std::clamp(month, 1, 12) - 1], year, hour % 12 == 0 ? 12 : hour % 12, minute, second,
                  hour < 12 ? "am" : "pm");
    return text;
}

// The tree, with drops of lines onto files handed to the window's rules.
class ContentsTree : public QTreeWidget {
public:
    explicit ContentsTree(QWidget* parent) : QTreeWidget(parent) {}
    std::function<bool(QTreeWidgetItem*)> CanDrop;
    std::function<void(QTreeWidgetItem*)> Drop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->source() == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (event->source() == this && target && CanDrop && CanDrop(target)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (target && Drop)
            Drop(target);
    }
};

}  // namespace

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

TDatabase::~TDatabase() = default;

void TDatabase::BuildPages() {
    auto* splitter = new QSplitter(this);
    auto* tree = new ContentsTree(splitter);
    Contents = tree;
    Contents->setHeaderHidden(true);
    Contents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Contents->setEditTriggers(QAbstractItemView::EditKeyPressed);
    Contents->setDragEnabled(true);
    Contents->setAcceptDrops(true);
    Contents->setDragDropMode(QAbstractItemView::DragDrop);
    Contents->setDefaultDropAction(Qt::CopyAction);
    Contents->setMinimumWidth(200);
    tree->CanDrop = [this](QTreeWidgetItem* target) {
        const NodeRef to = RefOf(target);
        const NodeRef from = RefOf(SelectedNode());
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
    DataGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    dataLayout->addWidget(DataGrid);
    PageControl->addTab(DataPage, QStringLiteral("Data"));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 760});
    setCentralWidget(splitter);

    connect(Contents, &QTreeWidget::itemSelectionChanged, this, [this] { ContentsSelectionChanged(); });
    connect(Contents, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) {
        if (!rebuilding_ && RefOf(node).level == 1)
            ContentsEdited(node);
    });
    connect(Contents, &QTreeWidget::itemActivated, this, [](QTreeWidgetItem* node, int) {
        if (node->childCount() > 0)
            node->setExpanded(!node->isExpanded());
    });
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int col) { GridItemChanged(row, col); });
    connect(Header, &QPlainTextEdit::modificationChanged, this, [this](bool modified) {
        if (modified && !rebuilding_ && HeaderNode) {
            headerEdited_ = true;
            SetImage(HeaderNode, Database::ImageModified);
        }
    });
    connect(Header, &QPlainTextEdit::cursorPositionChanged, this, [this] { ShowHeaderCaret(); });
    connect(DataModel, &TRecordTableModel::CellEdited, this, [this] { SaveLine->setEnabled(true); });
    connect(PageControl, &QTabWidget::currentChanged, this,
            [this](int) { DeleteRecords->setEnabled(PageControl->currentWidget() == DataPage); });
}

void TDatabase::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* newMenu = file->addMenu(QStringLiteral("New"));
    SourceFiles1 = newMenu->addAction(QStringLiteral("Source Files"), this, [this] { NewFileClick(0); });
    ReceiverFiles1 = newMenu->addAction(QStringLiteral("Receiver Files"), this, [this] { NewFileClick(1); });
    RelationFiles1 = newMenu->addAction(QStringLiteral("Relation Files"), this, [this] { NewFileClick(2); });
    EditFile = file->addAction(QStringLiteral("Edit"), this, [this] { EditFileClick(); });
    SaveFile1 = file->addAction(QStringLiteral("Save"), this, [this] { SaveSelectedFile(); });
    SaveFile1->setShortcut(QKeySequence::Save);
    SaveAs = file->addAction(QStringLiteral("Save As"), this, [this] { SaveSelectedFileAs(); });
    SaveAll1 = file->addAction(QStringLiteral("Save All"), this, [this] { SaveAllFiles(); });
    file->addSeparator();
    ExitItem = file->addAction(QStringLiteral("Exit"), this, [this] { close(); });

    QMenu* database = menuBar()->addMenu(QStringLiteral("&Database"));
    SaveLine = database->addAction(QStringLiteral("Save Line"), this, [this] { SaveLineEdits(); });
    DeleteLines = database->addAction(QStringLiteral("Delete Lines"), this, [this] { DeleteLinesClick(); });
    DeleteRecords = database->addAction(QStringLiteral("Delete Records"), this, [this] { DeleteRecordsClick(); });
    UndoAllEdits = database->addAction(QStringLiteral("Undo All Edits"), this, [this] { UndoAllEditsClick(); });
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
        QAction* action = sortBy->addAction(QString::fromLatin1(caption), this, [this, order] { SortLinesClick(order); });
        action->setCheckable(true);
        sortGroup->addAction(action);
        return action;
    };
    SortDefault = addSort("Default", Database::SortOrder::Default);
    SortTime = addSort("Acquisition Time", Database::SortOrder::Time);
    SortSequence = addSort("Sequence", Database::SortOrder::Sequence);
    SortNumber = addSort("Line Number", Database::SortOrder::Number);
    SortDefault->setChecked(true);
    ExportData1 = utilities->addAction(QStringLiteral("Export Data from Current Table"), this, [this] { ExportData1Click(); });
    ExportData1->setEnabled(false);
    BuildToolMenu(utilities);

    // Leaving for a menu that may act on the store asks about unsaved grid edits first.
    for (QMenu* menu : {file, utilities})
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (SaveLine->isEnabled() && !AskSaveLine())
                Contents->setFocus();
        });

    DataGridMenu = new QMenu(this);
    CopyCellsItem = DataGridMenu->addAction(QStringLiteral("Copy"), this, [this] { CopyCellsClick(); });
    QMenu* paste = DataGridMenu->addMenu(QStringLiteral("Paste"));
    QMenu* function = DataGridMenu->addMenu(QStringLiteral("Function"));
    static const char* const operations[5] = {"Replace", "Add", "Subtract", "Multiply", "Divide"};
    for (int i = 0; i < 5; ++i) {
        const auto op = static_cast<CellOperation>(i);
        PasteItems[i] = paste->addAction(QString::fromLatin1(operations[i]), this, [this, op] { PasteCellsClick(op); });
        FunctionItems[i] = function->addAction(QString::fromLatin1(operations[i]), this, [this, op] { FunctionClick(op); });
    }
    CopyCellsItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    PasteItems[0]->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    for (QAction* action : {CopyCellsItem, PasteItems[0]}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DataGrid->addAction(action);
    }
    connect(DataGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { DataGridMenu->popup(DataGrid->viewport()->mapToGlobal(at)); });
}

// ---- Tree -----------------------------------------------------------------------------------

TDatabase::NodeRef TDatabase::RefOf(const QTreeWidgetItem* node) const {
    NodeRef ref;
    if (!node)
        return ref;
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    ref.level = level;
    ref.category = node->data(0, RoleCategory).toInt();
    ref.file = level >= 1 ? node->data(0, RoleFile).toInt() : -1;
    ref.line = level >= 2 ? node->data(0, RoleLine).toInt() : -1;
    return ref;
}

QTreeWidgetItem* TDatabase::SelectedNode() const {
    QTreeWidgetItem* current = Contents->currentItem();
    if (current && current->isSelected())
        return current;
    const QList<QTreeWidgetItem*> selected = Contents->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

void TDatabase::ShowStore() {
    if (isVisible())
        RefreshContents();
    show();
    raise();
    activateWindow();
}

void TDatabase::RefreshContents() {
    rebuilding_ = true;
    // The grid may show a line the store is about to lose.
    DataModel->Load(nullptr);
    int remembered = 0;
    if (QTreeWidgetItem* selected = SelectedNode()) {
        int index = 0;
        for (QTreeWidgetItemIterator it(Contents); *it; ++it, ++index)
            if (*it == selected)
                remembered = index;
    }
    CurrentNode = nullptr;
    Contents->clear();
    HeaderNode = new QTreeWidgetItem(Contents, {QStringLiteral("Header")});
    HeaderNode->setData(0, RoleCategory, -1);
    HeaderNode->setFlags(HeaderNode->flags() & ~Qt::ItemIsDragEnabled);
    SetImage(HeaderNode, Database::ImageSaved);
    const auto contents = Database::BuildContents(State(), order_, filesSorted_);
    for (int c = 0; c < Database::CategoryCount; ++c) {
        const Database::ContentsCategory& category = contents[static_cast<std::size_t>(c)];
        auto* categoryNode = new QTreeWidgetItem(Contents, {QString::fromStdString(category.text)});
        categoryNode->setData(0, RoleCategory, c);
        categoryNode->setFlags(categoryNode->flags() & ~Qt::ItemIsDragEnabled);
        SetImage(categoryNode, category.image);
        CategoryNodes[c] = categoryNode;
        for (const Database::ContentsFile& file : category.files) {
            auto* fileNode = new QTreeWidgetItem(categoryNode, {ShowText(file.text)});
            fileNode->setData(0, RoleCategory, c);
            fileNode->setData(0, RoleFile, file.file);
            fileNode->setFlags(fileNode->flags() | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
            SetImage(fileNode, file.image);
            for (const Database::ContentsLine& line : file.lines) {
                auto* lineNode = new QTreeWidgetItem(fileNode, {ShowText(line.text)});
                lineNode->setData(0, RoleCategory, c);
                lineNode->setData(0, RoleFile, file.file);
                lineNode->setData(0, RoleLine, line.line);
                lineNode->setFlags(lineNode->flags() & ~Qt::ItemIsDropEnabled);
                SetImage(lineNode, line.image);
            }
        }
    }
    ShowHeader();
    int index = 0;
    for (QTreeWidgetItemIterator it(Contents); *it; ++it, ++index)
        if (index == remembered) {
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                p->setExpanded(true);
            Contents->setCurrentItem(*it);
            Contents->scrollToItem(*it);
            break;
        }
    ShowSelection(false);
    GridSearchDialog->close();
    DataGridSearchDialog->close();
    SaveLine->setEnabled(false);
    rebuilding_ = false;
    // The merge dialog's groups name lines of the store as it was.
    if (MergeLinesDialog)
        MergeLinesDialog->StoreChanged();
}

void TDatabase::ShowHeader() {
    const bool wasRebuilding = rebuilding_;
    rebuilding_ = true;
    for (int c = 0; c < App::KIND_AUXILIARY; ++c) {
        bool shown = false;
        for (int f = 0; f < Database::FileCount(State(), c) && !shown; ++f) {
            const TFileData* file = Database::FileAt(State(), c, f);
            if (file->headerLines.empty())
                continue;
            std::string text;
            for (const std::string& line : file->headerLines)
                text += line + "\n";
            Header->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
            shown = true;
        }
        if (shown)
            break;
    }
    Header->document()->setModified(false);
    headerEdited_ = false;
    if (HeaderNode)
        SetImage(HeaderNode, Database::ImageSaved);
    rebuilding_ = wasRebuilding;
}

void TDatabase::ContentsSelectionChanged() {
    if (rebuilding_)
        return;
    QTreeWidgetItem* selected = SelectedNode();
    if (selected != CurrentNode && SaveLine->isEnabled() && !ConfirmLeaveLine()) {
        rebuilding_ = true;
        Contents->clearSelection();
        if (CurrentNode)
            Contents->setCurrentItem(CurrentNode);
        rebuilding_ = false;
        return;
    }
    ShowSelection(false);
    if (SelectionChanged)
        SelectionChanged();
    if (MergeLinesDialog && MergeLinesDialog->SelectedLines->isChecked())
        MergeLinesDialog->BuildLineList();
}

bool TDatabase::AskSaveLine() {
    const int answer = Gui::ShowInformationMessage("Save changes to database?", Gui::MB_YESNOCANCEL);
    if (answer == Gui::IDCANCEL)
        return false;
    if (answer == Gui::IDYES)
        return SaveLineEdits();
    SaveLine->setEnabled(false);
    ShowSelection(true);
    return true;
}

bool TDatabase::ConfirmLeaveLine() {
    const int answer = Gui::ShowInformationMessage("Save changes to database?", Gui::MB_YESNOCANCEL);
    if (answer == Gui::IDCANCEL)
        return false;
    if (answer == Gui::IDYES) {
        QTreeWidgetItem* target = SelectedNode();
        const bool saved = SaveLineEdits();
        rebuilding_ = true;
        if (target)
            Contents->setCurrentItem(target);
        rebuilding_ = false;
        return saved;
    }
    SaveLine->setEnabled(false);
    return true;
}

void TDatabase::ShowSelection(bool force) {
    QTreeWidgetItem* node = SelectedNode();
    if (!node || (node == CurrentNode && !force))
        return;
    const bool wasRebuilding = rebuilding_;
    rebuilding_ = true;
    CurrentNode = node;
    for (QAction* action : {SaveFile1, SaveAs, Search, ExportData1})
        action->setEnabled(true);
    QWidget* page = PageControl->currentWidget();
    const NodeRef ref = RefOf(node);
    if (ref.level == 1) {
        ShowFile(ref.category, ref.file);
        EditFile->setEnabled(true);
        DeleteLines->setEnabled(false);
    } else if (ref.level == 2) {
        ShowLine(ref.category, ref.file, ref.line);
        EditFile->setEnabled(true);
        DeleteLines->setEnabled(true);
    } else {
        ShowCategory(ref.category + 1, node->text(0).toStdString());
        EditFile->setEnabled(false);
        DeleteLines->setEnabled(false);
        if (ref.category < 0) {
            Search->setEnabled(false);
            ExportData1->setEnabled(false);
        } else {
            SaveFile1->setEnabled(false);
            SaveAs->setEnabled(false);
        }
    }
    if (page && PageControl->isTabVisible(PageControl->indexOf(page)))
        PageControl->setCurrentWidget(page);
    DeleteRecords->setEnabled(PageControl->currentWidget() == DataPage);
    rebuilding_ = wasRebuilding;
}

// ---- Pages ----------------------------------------------------------------------------------

void TDatabase::SetCaption(int level, int category) {
    if (category < 0 || category >= Database::CategoryCount)
        return;
    PageControl->setTabText(0, QString::fromLatin1(level == 1 ? FileCaptions[category] : LineCaptions[category]));
}

void TDatabase::SetSummaryRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    const QSignalBlocker blocker(Grid);
    Grid->clearContents();
    Grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        auto* title = new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(r)].first));
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto* value = new QTableWidgetItem(ShowText(rows[static_cast<std::size_t>(r)].second));
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid->setItem(r, 0, title);
        Grid->setItem(r, 1, value);
    }
}

void TDatabase::ShowCategory(int root, const std::string& text) {
    PageControl->setTabVisible(1, false);
    DataModel->Load(nullptr);
    if (root == 0) {
        HeaderPanel->show();
        Grid->hide();
        PageControl->setTabText(0, QStringLiteral("Header"));
        return;
    }
    const int category = root - 1;
    Grid->show();
    HeaderPanel->hide();
    PageControl->setTabText(0, QString::fromStdString(text));
    long long lines = 0;
    const int files = Database::FileCount(State(), category);
    for (int f = 0; f < files; ++f)
        lines += static_cast<long long>(Database::FileAt(State(), category, f)->lines.size());
    SetSummaryRows({{"Folder", State().ResolvedFolder(category)},
                    {"No. Files", std::to_string(files)},
                    {"No. Lines", std::to_string(lines)}});
}

void TDatabase::ShowFile(int category, int file) {
    const TFileData* data = Database::FileAt(State(), category, file);
    if (!data)
        return;
    PageControl->setTabVisible(1, false);
    DataModel->Load(nullptr);
    Grid->show();
    HeaderPanel->hide();
    SetCaption(1, category);
    const bool onDisk = !data->searchRec.FileName.empty() || std::filesystem::exists(data->fullPath);
    const Utils::FileAttr attr = Utils::GetFileAttr(data->fullPath);
    static const char* const revisions[] = {"Unknown", "1", "2.1"};
    const bool known = data->revision >= 0 && data->revision <= 2;
    SetSummaryRows({{"Name", data->name},
                    {"Path", data->fullPath},
                    {"Size", onDisk ? std::to_string(attr.Size) : std::string()},
                    {"Modified", onDisk && attr.ModifiedTime != 0.0 ? ModifiedText(attr.ModifiedTime) : std::string()},
                    {"No. Lines", std::to_string(data->lines.size())},
                    {"SPS format revision", known ? revisions[data->revision] : "Unknown"}});
    GridSearchDialog->setWindowTitle(QStringLiteral("Search File Data"));
    SaveLine->setEnabled(false);
}

void TDatabase::ShowLine(int category, int file, int line) {
    const TFileData* owner = Database::FileAt(State(), category, file);
    const TLineData* data = Database::LineAt(State(), category, file, line);
    if (!data || !owner)
        return;
    Gui::BusyCursor busy;
    PageControl->setTabVisible(1, true);
    Grid->show();
    HeaderPanel->hide();
    SetCaption(2, category);
    const int kind = Database::RecordKind(*data);
    static const char* const singular[] = {"shot", "station", "shot"};
    static const char* const plural[] = {"shots", "stations", "shots"};
    const bool relations = kind == 2;
    const auto first = [&] {
        if (relations)
            return data->relations.empty() ? std::string() : Database::ShortestNumber(data->relations.front().srcPointNumber);
        return data->points.empty() ? std::string() : Database::ShortestNumber(data->points.front().pointNumber);
    };
    const auto last = [&] {
        if (relations)
            return data->relations.empty() ? std::string() : Database::ShortestNumber(data->relations.back().srcPointNumber);
        return data->points.empty() ? std::string() : Database::ShortestNumber(data->points.back().pointNumber);
    };
    char number[48];
    std::snprintf(number, sizeof number, "%.2f", data->lineNumber);
    std::vector<std::pair<std::string, std::string>> rows = {
        {"Name", data->name},
        {"Sequence", std::to_string(data->sequence)},
        {"Number", number},
        {"File", owner->name},
        {std::string("No. ") + plural[kind], std::to_string(data->RecordCount())},
        {std::string("First ") + singular[kind], first()},
        {std::string("Last ") + singular[kind], last()},
    };
    if (!relations) {
        rows.push_back({std::string("Day-time of first ") + singular[kind], data->FirstTimeText()});
        rows.push_back({std::string("Day-time of last ") + singular[kind], data->LastTimeText()});
    }
    SetSummaryRows(rows);
    {
        const QSignalBlocker blocker(Grid);
        Grid->item(0, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    }
    DataModel->Load(data);
    DataGrid->scrollToTop();
    GridSearchDialog->setWindowTitle(QStringLiteral("Search Line Data"));
    DataGridSearchDialog->setWindowTitle(relations ? QStringLiteral("Search Relation Data")
                                                   : QStringLiteral("Search Point Data"));
    SaveLine->setEnabled(false);
}

void TDatabase::GridItemChanged(int row, int column) {
    if (rebuilding_ || row != 0 || column != 1 || RefOf(CurrentNode).level != 2)
        return;
    const NodeRef ref = RefOf(CurrentNode);
    const TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
    if (line && EightBit(Grid->item(0, 1)->text()) != line->name)
        SaveLine->setEnabled(true);
}

void TDatabase::ShowHeaderCaret() {
    const QTextCursor cursor = Header->textCursor();
    const int position = cursor.selectionStart();
    const QTextBlock block = Header->document()->findBlock(position);
    HeaderRow->setNum(block.blockNumber() + 1);
    HeaderCol->setNum(position - block.position() + 1);
}

void TDatabase::UpdateImages() {
    for (int c = 0; c < Database::CategoryCount; ++c) {
        QTreeWidgetItem* category = CategoryNodes[c];
        if (!category)
            continue;
        bool allSaved = true;
        for (int i = 0; i < category->childCount(); ++i) {
            QTreeWidgetItem* node = category->child(i);
            const TFileData* file = Database::FileAt(State(), c, RefOf(node).file);
            const bool saved = !file || Database::IsFileSaved(*file);
            SetImage(node, saved ? Database::ImageSaved : Database::ImageModified);
            allSaved = allSaved && saved;
        }
        SetImage(category, allSaved ? Database::ImageSaved : Database::ImageModified);
    }
}

// ---- Editing and saving ---------------------------------------------------------------------

bool TDatabase::SaveLineEdits() {
    const NodeRef ref = RefOf(CurrentNode);
    TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
    if (ref.level != 2 || !line) {
        SaveLine->setEnabled(false);
        return false;
    }
    Database::LineHeaderEdit header;
    const std::string name = EightBit(Grid->item(0, 1)->text());
    if (name != line->name)
        header.name = name;
    if (!DataModel->Table().StoreInto(*line, header)) {
        Gui::ShowErrorMessage("Error saving line data\n\nLine " + Utils::Trim(line->name) +
                              " is left as it was; its edits are still in the grid.");
        return false;
    }
    SaveLine->setEnabled(false);
    {
        const QSignalBlocker blocker(Contents);
        CurrentNode->setText(0, ShowText(Utils::Trim(line->name)));
    }
    UpdateImages();
    ShowSelection(true);
    if (StoreChanged)
        StoreChanged();
    return true;
}

bool TDatabase::WriteFile(int category, int file) {
    TFileData* data = Database::FileAt(State(), category, file);
    if (!data)
        return false;
    Database::FileOutcome outcome;
    {
        Gui::BusyCursor busy;
        outcome = Database::SaveFile(*data, std::string());
    }
    if (!outcome.ok && !outcome.message.empty())
        Gui::ShowErrorMessage(outcome.message);
    UpdateImages();
    return outcome.ok;
}

bool TDatabase::SaveHeaderToFiles() {
    if (Gui::ShowWarningMessage("Header will be replaced in all files in project\n\nContinue?", Gui::MB_YESNO) != Gui::IDYES)
        return false;
    const std::vector<std::string> headers = Database::SplitHeaderText(EightBit(Header->toPlainText()));
    std::string failures;
    Gui::BusyCursor busy;
    for (int c = 0; c < App::KIND_AUXILIARY; ++c)
        for (int f = 0; f < Database::FileCount(State(), c); ++f) {
            TFileData& file = *Database::FileAt(State(), c, f);
            if (Database::IsArchiveMemberFile(file)) {
                failures += "\n" + file.fullPath + ": read from a ZIP archive, not changed";
                continue;
            }
            const Database::FileOutcome outcome = Database::ReplaceHeaderRecords(file.fullPath, headers);
            if (!outcome.ok) {
                failures += "\n" + outcome.message;
                continue;
            }
            file.SetHeaderLines(headers);
            file.searchRec = Utils::GetFileAttr(file.fullPath);
        }
    if (!failures.empty()) {
        Gui::ShowErrorMessage("The header was not replaced in every file:" + failures);
        return false;
    }
    Header->document()->setModified(false);
    SetImage(HeaderNode, Database::ImageSaved);
    return true;
}

bool TDatabase::SaveSelectedFile() {
    const NodeRef ref = RefOf(SelectedNode());
    if (ref.level == 0 && ref.category < 0)
        return SaveHeaderToFiles();
    const TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (ref.level < 1 || !file)
        return false;
    if (Gui::ShowWarningMessage("SPS file:\n\n" + file->fullPath + "\n\n will be overwritten\n\nContinue?", Gui::MB_YESNO) ==
        Gui::IDNO)
        return false;
    return WriteFile(ref.category, ref.file);
}

bool TDatabase::SaveSelectedFileAs() {
    const NodeRef ref = RefOf(SelectedNode());
    Gui::FileDialogParms parms;
    if (ref.level == 0 && ref.category < 0) {
        parms.Title = "Save Header File As";
        parms.DefaultFolder = State().ResolvedFolder(App::KIND_SOURCE);
        parms.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
        std::string path;
        if (!Gui::ExecuteSaveDialog(parms, path))
            return false;
        if (std::filesystem::path(path).extension().empty())
            path += ".txt";
        const std::vector<std::string> lines = Database::SplitHeaderText(EightBit(Header->toPlainText()));
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        App::AtomicFileWriter writer(path);
        std::FILE* out = writer.Create() ? writer.Stream() : nullptr;
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || !writer.Commit()) {
            Gui::ShowErrorMessage(Utils::FileAccessErrorText(path));
            return false;
        }
        return true;
    }
    TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (ref.level < 1 || !file)
        return false;
    parms.Title = "Save File As";
    parms.ProposeFileName = true;
    std::string path = Database::IsArchiveMemberFile(*file)
                           ? (std::filesystem::path(App::GetArchiveName(file->fullPath)).parent_path() / file->name).string()
                           : file->fullPath;
    if (!Gui::ExecuteSaveDialog(parms, path))
        return false;
    Database::FileOutcome outcome;
    {
        Gui::BusyCursor busy;
        outcome = Database::SaveFile(*file, path);
    }
    if (!outcome.ok) {
        if (!outcome.message.empty())
            Gui::ShowErrorMessage(outcome.message);
        return false;
    }
    ReportFileListsChanged(ref.category);
    return true;
}

void TDatabase::SaveAllFiles() {
    if (Gui::ShowInformationMessage("All unsaved files will be overwritten with the latest database changes",
                                    Gui::MB_OKCANCEL) != Gui::IDOK)
        return;
    for (int c = 0; c < Database::CategoryCount; ++c)
        for (int i = 0; CategoryNodes[c] && i < CategoryNodes[c]->childCount(); ++i) {
            const NodeRef ref = RefOf(CategoryNodes[c]->child(i));
            const TFileData* file = Database::FileAt(State(), ref.category, ref.file);
            if (file && !Database::IsFileSaved(*file))
                WriteFile(ref.category, ref.file);
        }
}

bool TDatabase::QueryClose() {
    if (SaveLine->isEnabled()) {
        const int answer = Gui::ShowInformationMessage("Save changes to database?", Gui::MB_YESNOCANCEL);
        if (answer == Gui::IDCANCEL)
            return false;
        if (answer == Gui::IDYES && !SaveLineEdits())
            return false;
        SaveLine->setEnabled(false);
    }
    bool asked = false;
    bool allWritten = true;
    for (int c = 0; c < Database::CategoryCount; ++c)
        for (int f = 0; f < Database::FileCount(State(), c); ++f) {
            const TFileData* file = Database::FileAt(State(), c, f);
            if (Database::IsFileSaved(*file))
                continue;
            if (!asked) {
                asked = true;
                const int answer = Gui::ShowInformationMessage(
                    "Save changes to files?\n\nWarning: SPS files will be overwritten corresponding to database changes",
                    Gui::MB_YESNOCANCEL);
                if (answer == Gui::IDNO)
                    return true;
                if (answer == Gui::IDCANCEL)
                    return false;
            }
            allWritten = WriteFile(c, f) && allWritten;
        }
    return allWritten;
}

void TDatabase::closeEvent(QCloseEvent* event) {
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    GridSearchDialog->close();
    DataGridSearchDialog->close();
    event->accept();
}

void TDatabase::showEvent(QShowEvent* event) {
    // Never while grid edits wait for Save Line: a rebuild would drop them.
    if (!event->spontaneous() && !SaveLine->isEnabled())
        RefreshContents();
    QMainWindow::showEvent(event);
}

void TDatabase::ReportFileListsChanged(int category) {
    const Database::FileOutcome saved = Database::SaveProjectFileLists(State());
    if (!saved.ok)
        Gui::ShowErrorMessage(saved.message);
    if (FileListsChanged)
        FileListsChanged(category);
}

void TDatabase::NewFileClick(int category) {
    Contents->setFocus();
    std::string message;
    const int slot = Database::NewFile(State(), category, message);
    if (slot < 0) {
        Gui::ShowErrorMessage(message);
        return;
    }
    RefreshContents();
    ReportFileListsChanged(category);
    QTreeWidgetItem* categoryNode = CategoryNodes[category];
    for (int i = 0; categoryNode && i < categoryNode->childCount(); ++i) {
        QTreeWidgetItem* node = categoryNode->child(i);
        if (RefOf(node).file != slot)
            continue;
        categoryNode->setExpanded(true);
        Contents->clearSelection();
        Contents->setCurrentItem(node);
        ShowSelection(false);
        Contents->editItem(node);
        break;
    }
}

void TDatabase::ContentsEdited(QTreeWidgetItem* node) {
    const NodeRef ref = RefOf(node);
    TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (!file)
        return;
    const std::string typed = EightBit(node->text(0));
    if (typed == file->name)
        return;
    const Database::FileOutcome outcome = Database::RenameFile(State(), ref.category, *file, typed);
    if (!outcome.ok) {
        {
            const QSignalBlocker blocker(Contents);
            node->setText(0, ShowText(file->name));
        }
        Gui::ShowErrorMessage(outcome.message);
        return;
    }
    if (node == CurrentNode)
        ShowSelection(true);
    ReportFileListsChanged(ref.category);
}

void TDatabase::EditFileClick() {
    const NodeRef ref = RefOf(SelectedNode());
    const TFileData* file = Database::FileAt(State(), ref.category, ref.file);
    if (ref.level < 1 || !file)
        return;
    std::string path = file->fullPath;
    QTemporaryDir temporary;
    if (Database::IsArchiveMemberFile(*file)) {
        const std::string copy = temporary.filePath(QString::fromStdString(file->name)).toStdString();
        std::unique_ptr<App::TDataSource> source = App::OpenDataSourceFromText(file->fullPath, 0);
        if (!temporary.isValid() || !source || !source->CopyToTextFile(copy)) {
            Gui::ShowErrorMessage("Unable to open temporary file");
            return;
        }
        path = copy;
    }
    OpenFileViewer(this, path, ShowText(file->fullPath));
}

std::vector<TDatabase::NodeRef> TDatabase::SelectedLines(bool fileAndCategoryCount) const {
    std::vector<NodeRef> lines;
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) {
        const NodeRef ref = RefOf(*it);
        if (ref.level != 2)
            continue;
        const QTreeWidgetItem* fileNode = (*it)->parent();
        const bool chosen = (*it)->isSelected() ||
                            (fileAndCategoryCount && (fileNode->isSelected() || fileNode->parent()->isSelected()));
        if (chosen)
            lines.push_back(ref);
    }
    return lines;
}

void TDatabase::DeleteLinesClick() {
    const std::vector<NodeRef> lines = SelectedLines(false);
    if (lines.empty())
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%d line%c will be deleted", static_cast<int>(lines.size()), lines.size() == 1 ? ' ' : 's');
    if (Gui::ShowWarningMessage(text, Gui::MB_OKCANCEL) != Gui::IDOK)
        return;
    DataModel->Load(nullptr);
    std::vector<std::pair<int, int>> files;
    for (const NodeRef& ref : lines) {
        Database::LineAt(State(), ref.category, ref.file, ref.line)->deleteMark = true;
        if (std::find(files.begin(), files.end(), std::make_pair(ref.category, ref.file)) == files.end())
            files.emplace_back(ref.category, ref.file);
    }
    for (const auto& [c, f] : files)
        Database::FileAt(State(), c, f)->DeleteMarkedLines();
    SaveLine->setEnabled(false);
    RefreshContents();
    rebuilding_ = true;
    Contents->clearSelection();
    for (const auto& [c, f] : files)
        for (int i = 0; CategoryNodes[c] && i < CategoryNodes[c]->childCount(); ++i)
            if (RefOf(CategoryNodes[c]->child(i)).file == f) {
                CategoryNodes[c]->setExpanded(true);
                CategoryNodes[c]->child(i)->setExpanded(true);
                Contents->setCurrentItem(CategoryNodes[c]->child(i));
            }
    rebuilding_ = false;
    ShowSelection(true);
    if (StoreChanged)
        StoreChanged();
}

void TDatabase::DeleteRecordsClick() {
    const Database::CellRange range = SelectedCells();
    if (range.IsEmpty() || DataModel->Table().RowCount() == 0)
        return;
    const int count = range.bottom - range.top + 1;
    DataModel->DeleteRows(range.top, count);
    if (Grid->rowCount() > 4)
        Grid->item(4, 1)->setText(QString::number(DataModel->Table().RowCount()));
    const int row = std::min(range.top, DataModel->rowCount() - 1);
    if (row >= 0)
        DataGrid->setCurrentIndex(DataModel->index(row, 0));
    SaveLine->setEnabled(true);
}

void TDatabase::UndoAllEditsClick() {
    DataModel->Load(nullptr);
    SaveLine->setEnabled(false);
    if (ReloadStore)
        ReloadStore();
    RefreshContents();
    Contents->setFocus();
}

void TDatabase::SortLinesClick(Database::SortOrder order) {
    const NodeRef before = RefOf(SelectedNode());
    order_ = order;
    filesSorted_ = true;
    if (SaveLine->isEnabled() && !AskSaveLine())
        return;
    RefreshContents();
    rebuilding_ = true;
    for (QTreeWidgetItemIterator it(Contents); *it; ++it) {
        const NodeRef ref = RefOf(*it);
        if (ref.level == before.level && ref.category == before.category && ref.file == before.file && ref.line == before.line) {
            Contents->clearSelection();
            Contents->setCurrentItem(*it);
            break;
        }
    }
    rebuilding_ = false;
    ShowSelection(true);
}

int TDatabase::CopyLinesToFile(QTreeWidgetItem* fileNode) {
    const NodeRef target = RefOf(fileNode);
    TFileData* targetFile = Database::FileAt(State(), target.category, target.file);
    if (target.level != 1 || !targetFile)
        return 0;
    if (SaveLine->isEnabled()) {
        Gui::ShowInformationMessage("Line data not saved\n\nSave before copying data");
        return 0;
    }
    std::vector<NodeRef> sources;
    for (QTreeWidgetItem* node : Contents->selectedItems()) {
        const NodeRef ref = RefOf(node);
        if (ref.level == 1)
            for (int i = 0; i < node->childCount(); ++i)
                sources.push_back(RefOf(node->child(i)));
        else if (ref.level == 2)
            sources.push_back(ref);
    }
    DataModel->Load(nullptr);
    std::string lastName;
    int copied = 0;
    for (const NodeRef& ref : sources) {
        // A line goes only to another file of its own category.
        if (ref.category != target.category || ref.file == target.file)
            continue;
        const TLineData* line = Database::LineAt(State(), ref.category, ref.file, ref.line);
        if (!line)
            continue;
        const TLineData copy = *line;
        targetFile->AddLine(copy, false);
        for (TLineData& l : targetFile->lines)
            l.owner = targetFile;
        lastName = copy.name;
        ++copied;
    }
    if (copied == 0) {
        ShowSelection(true);
        return 0;
    }
    targetFile->readOk = false;
    RefreshContents();
    QTreeWidgetItem* newFileNode = nullptr;
    for (int i = 0; CategoryNodes[target.category] && i < CategoryNodes[target.category]->childCount(); ++i)
        if (RefOf(CategoryNodes[target.category]->child(i)).file == target.file)
            newFileNode = CategoryNodes[target.category]->child(i);
    if (newFileNode) {
        CategoryNodes[target.category]->setExpanded(true);
        newFileNode->setExpanded(true);
        for (int i = 0; i < newFileNode->childCount(); ++i) {
            const NodeRef ref = RefOf(newFileNode->child(i));
            if (targetFile->lines[static_cast<std::size_t>(ref.line)].name == lastName) {
                Contents->clearSelection();
                Contents->setCurrentItem(newFileNode->child(i));
            }
        }
    }
    ShowSelection(true);
    ReportFileListsChanged(target.category);
    if (StoreChanged)
        StoreChanged();
    return copied;
}

// ---- Export ---------------------------------------------------------------------------------

void TDatabase::ExportData1Click() {
    if (SaveLine->isEnabled() && !AskSaveLine())
        return;
    QTreeWidgetItem* node = SelectedNode();
    const NodeRef ref = RefOf(node);
    NodeRef columns;
    if (ref.level == 2)
        columns = ref;
    else if (ref.level == 1 && node->childCount() > 0)
        columns = RefOf(node->child(0));
    else if (ref.level == 0 && ref.category >= 0)
        for (int f = 0; f < node->childCount(); ++f)
            if (QTreeWidgetItem* file = node->child(f); file->childCount() > 0)
                columns = RefOf(file->child(file->childCount() - 1));
    const TLineData* shape = Database::LineAt(State(), columns.category, columns.file, columns.line);
    if (!shape)
        return;
    Database::RecordTable table;
    table.Load(*shape);
    ExportTableParms->SetFields(Database::ExportFieldNames(table));
    if (!ExportTableParms->Execute())
        return;
    const bool csv = ExportTableParms->CSVFile->isChecked();
    const std::string path = Database::ExportPath(ExportTableParms->FileName->text().toStdString(), csv);
    ExportTableParms->FileName->setText(QString::fromStdString(path));
    Database::TableExportWriter writer(path, csv);
    if (!writer.Open()) {
        Gui::ShowErrorMessage(writer.Problem());
        return;
    }
    const std::vector<bool> ticked = ExportTableParms->Ticked();
    const bool titleRow = ExportTableParms->HeaderRow->isChecked();
    {
        Gui::BusyCursor busy;
        for (const NodeRef& line : SelectedLines(true)) {
            const TLineData* data = Database::LineAt(State(), line.category, line.file, line.line);
            table.Load(*data);
            writer.WriteLine(data->name, table, ticked, titleRow);
        }
    }
    if (!writer.Close()) {
        Gui::ShowErrorMessage(writer.Problem());
        return;
    }
    ShowSelection(true);
    if (Gui::ShowInformationMessage("Open file?", Gui::MB_YESNO) == Gui::IDYES && !Gui::OpenWithDesktop(path))
        Gui::ShowErrorMessage(Utils::FileAccessErrorText(path));
}

// ---- Grid block operations ------------------------------------------------------------------

Database::CellRange TDatabase::SelectedCells() const {
    Database::CellRange range;
    const QItemSelection selection = DataGrid->selectionModel() ? DataGrid->selectionModel()->selection() : QItemSelection();
    bool any = false;
    for (const QItemSelectionRange& r : selection) {
        if (!r.isValid())
            continue;
        const int left = TRecordTableModel::TableColumn(r.left());
        const int right = TRecordTableModel::TableColumn(r.right());
        range.left = any ? std::min(range.left, left) : left;
        range.right = any ? std::max(range.right, right) : right;
        range.top = any ? std::min(range.top, r.top()) : r.top();
        range.bottom = any ? std::max(range.bottom, r.bottom()) : r.bottom();
        any = true;
    }
    if (!any && DataGrid->currentIndex().isValid()) {
        const QModelIndex current = DataGrid->currentIndex();
        range.left = range.right = TRecordTableModel::TableColumn(current.column());
        range.top = range.bottom = current.row();
    }
    return range;
}

void TDatabase::SelectCells(const Database::CellRange& range) {
    if (range.IsEmpty())
        return;
    const QModelIndex topLeft = DataModel->index(range.top, TRecordTableModel::ViewColumn(range.left));
    const QModelIndex bottomRight = DataModel->index(range.bottom, TRecordTableModel::ViewColumn(range.right));
    DataGrid->selectionModel()->select(QItemSelection(topLeft, bottomRight), QItemSelectionModel::ClearAndSelect);
}

void TDatabase::CopyCellsClick() {
    const std::string text = Database::CopyCells(DataModel->Table(), SelectedCells());
    QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void TDatabase::PasteCellsClick(CellOperation operation) {
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty() || DataModel->Table().RowCount() == 0)
        return;
    Database::CellRange at = SelectedCells();
    if (at.IsEmpty())
        at = {1, 0, 1, 0};
    const Database::CellRange covered = Database::PasteCells(DataModel->Table(), at, EightBit(clip), operation);
    if (covered.IsEmpty())
        return;
    DataModel->CellsChanged(covered.top, TRecordTableModel::ViewColumn(covered.left), covered.bottom,
                            TRecordTableModel::ViewColumn(covered.right));
    SelectCells(covered);
    SaveLine->setEnabled(true);
}

void TDatabase::FunctionClick(CellOperation operation) {
    static const char* const prompts[5] = {"Replace With:", "Add:", "Subtract:", "Multiply By:", "Divide By:"};
    const Database::CellRange range = SelectedCells();
    const DialogResult result = TDialog::InputString(this, "Function", prompts[static_cast<int>(operation)], functionArgument_);
    if (!result.Ok || result.Text1.empty())
        return;
    const std::string argument = result.Text1.substr(0, 255);
    if (!Database::ApplyFunction(DataModel->Table(), range, argument, operation)) {
        Gui::ShowInformationMessage("Numeric argument required");
        return;
    }
    functionArgument_ = argument;
    if (!range.IsEmpty())
        DataModel->CellsChanged(range.top, TRecordTableModel::ViewColumn(std::max(range.left, 1)), range.bottom,
                                TRecordTableModel::ViewColumn(range.right));
    SaveLine->setEnabled(true);
}
