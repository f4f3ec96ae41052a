// The five file pages of the Setup window: the folder and project lists of the four SPS kinds and
// the background graphics list.
#include "project/ui/SetupForm.h"

#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSUtils.h"
#include "gui/ColourDialog.h"
#include "gui/ColourKey.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogUtils.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "project/OpenProjectState.h"
#include "project/ui/SetupPageParts.h"
#include "project/ui/SetupWidgets.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryFile>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <charconv>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace {

using namespace SetupWidgets;

// Indexed by kind. The order Source, Receiver, Relation, Auxiliary matches the S, R, X, A tables
// in LoadFilePages, ShowProjectFileList and StoreFilePages, so a change of order has to be made in
// all of them.
constexpr const char* KindCaptions[App::SPS_FILE_KIND_COUNT] = {"Source", "Receiver", "Relation", "Auxiliary"};
constexpr const char* FolderTitles[App::SPS_FILE_KIND_COUNT] = {"Source File Folder", "Receiver File Folder",
                                                                "Relation File Folder", "Auxiliary File Folder"};
using SetupPages::COLOUR_COLUMN_DATA;
using SetupPages::COLOUR_COLUMN_GRAPHICS;
// Wide enough for "dd/mm/yy hh:nn:ss" and "ddd hh:mm:ss" in the desktop's font.
constexpr int MODIFIED_WIDTH = 135;
constexpr int TIME_WIDTH = 105;

using SetupPages::Q;
using SetupPages::S;

// Relation lists carry no tick box, no point and time columns and no colour square; their Visible
// flag therefore travels in VisibleRole instead of the check state.
bool HasTickBoxes(int kind) { return kind != App::KIND_RELATION; }

// Column 0 takes the room left over, so widths starts at column 1: {135, 60} sizes columns 1 and 2
// of a three-column list. Qt's own sorting stays off, so new items land at the end and rows keep
// their numbers until SortList runs. The custom menu policy makes the list emit
// customContextMenuRequested, which BuildFilePages connects.
QTreeWidget* MakeList(QWidget* parent, const QStringList& headers, const std::vector<int>& widths) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->header()->setSortIndicatorShown(false);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (std::size_t i = 0; i < widths.size(); ++i) list->setColumnWidth(static_cast<int>(i) + 1, widths[i]);
    return list;
}

// A point number as its shortest exact text ("1001", "1001.5"), never in exponent form.
std::string NumberText(double value) {
    // A value whose fixed form needs more than 64 characters, such as 1e300, makes to_chars fail
    // and the result is empty text rather than a cut number.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string();
}

}  // namespace

namespace SetupPages {

// The column that shows an item's colour square, -1 for lists without one (the colour then rides
// on column 0, so a relation file keeps the colour its project gave it).
int ColourColumnOf(const QTreeWidget* list) {
    // The answer rests on the caption of the last header, so the "Colour" text given to MakeList
    // must stay the same as the one compared here. Renaming it in one place would make DataOf read
    // the colour from column 0.
    const int last = list->columnCount() - 1;
    return list->headerItem()->text(last) == QStringLiteral("Colour") ? last : -1;
}

// Turns a row back into the record that is saved or moved. Date and size come from the roles in
// column 0, since the cell texts are formatted for reading and may say "missing". With tickBox
// false the flag comes from VisibleRole, whatever a tick box shows.
file_data_struct DataOf(const QTreeWidget* list, const QTreeWidgetItem* item, bool tickBox) {
    file_data_struct data;
    data.FileName = S(item->text(0));
    data.FileDate = item->data(0, DateRole).toDouble();
    data.FileSize = item->data(0, SizeRole).toLongLong();
    const int colourColumn = ColourColumnOf(list);
    data.Colour = item->data(colourColumn > 0 ? colourColumn : 0, ColourRole).toUInt();
    data.Visible = tickBox ? item->checkState(0) == Qt::Checked : item->data(0, VisibleRole).toBool();
    return data;
}

// Rows come out in ascending order, so front() is the topmost selected row;
// MoveSelectedAndReselect relies on that.
std::vector<int> SelectedRows(const QTreeWidget* list) {
    std::vector<int> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->isSelected()) rows.push_back(row);
    return rows;
}

// The error_code overload turns an unreadable or malformed path into false instead of an
// exception, which matters because the path may be half typed.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace SetupPages

using SetupPages::ColourColumnOf;
using SetupPages::DataOf;
using SetupPages::IsFolder;
using SetupPages::SelectedRows;

// Builds one page per kind and then the graphics page. sortedLists_ and sorters_ are parallel:
// each list is pushed together with its sorter, and SorterOf pairs them by index. The loop at the
// end wires the handlers common to all lists, so a new list has to be pushed before it.
void TSetup::BuildFilePages() {
    FileListPopupMenu = new QMenu(this);
    PopupEdit = FileListPopupMenu->addAction(QStringLiteral("Edit"));
    PopupDelete = FileListPopupMenu->addAction(QStringLiteral("Delete"));
    PopupRefresh = FileListPopupMenu->addAction(QStringLiteral("Refresh (F5)"));
    PopupSetColour = FileListPopupMenu->addAction(QStringLiteral("Set Colour"));
    PopupVisible = FileListPopupMenu->addAction(QStringLiteral("Visible"));
    PopupVisible->setCheckable(true);
    QMenu* format = FileListPopupMenu->addMenu(QStringLiteral("Set Format"));
    PopupSPS1 = format->addAction(QStringLiteral("SPS 1.0"));
    PopupSPS2 = format->addAction(QStringLiteral("SPS 2.1"));

    const QStringList folderHeaders = {QStringLiteral("Name"), QStringLiteral("Modified"), QStringLiteral("Size")};
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) {
        FilePage& p = FilePages[static_cast<std::size_t>(kind)];
        p.Page = AddPage(QString::fromLatin1(KindCaptions[kind]));
        auto* grid = new QGridLayout(p.Page);
        auto* folderRow = new QHBoxLayout;
        folderRow->addWidget(new QLabel(QStringLiteral("Folder:"), p.Page));
        p.Folder = new QLineEdit(p.Page);
        folderRow->addWidget(p.Folder, 1);
        p.BrowseBtn = new QPushButton(QStringLiteral("Browse"), p.Page);
        p.ExplorerBtn = new QPushButton(QStringLiteral("Explorer"), p.Page);
        folderRow->addWidget(p.BrowseBtn);
        folderRow->addWidget(p.ExplorerBtn);
        grid->addLayout(folderRow, 0, 0, 1, 3);

        grid->addWidget(new QLabel(QStringLiteral("Files in Folder:"), p.Page), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("Files in Database:"), p.Page), 1, 2);
        p.SrcList = MakeList(p.Page, folderHeaders, {MODIFIED_WIDTH, 60});
        // The narrower list: its names take the room they need (scrolling if they must), not what
        // the date and size leave, which cut them to their first letters.
        p.SrcList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        // Version is column 3 in both layouts, so AddProjectItem can write it without asking for
        // the kind.
        if (kind == App::KIND_RELATION)
            p.DstList = MakeList(p.Page, {QStringLiteral("Name"), QStringLiteral("Modified"), QStringLiteral("Size"),
                                          QStringLiteral("Version")},
                                 {MODIFIED_WIDTH, 60, 55});
        else {
            // AddProjectItem fills columns 4 to 7 by number in this order: first point, first
            // time, last point, last time. Moving a header here means moving those indexes too.
            p.DstList = MakeList(p.Page,
                                 {QStringLiteral("     Name"), QStringLiteral("Modified"), QStringLiteral("Size"),
                                  QStringLiteral("Version"), QStringLiteral("First Pnt"), QStringLiteral("First Time"),
                                  QStringLiteral("Last Pnt"), QStringLiteral("Last Time"), QStringLiteral("Colour")},
                                 {MODIFIED_WIDTH, 60, 55, 60, TIME_WIDTH, 60, TIME_WIDTH, 50});
            p.DstList->setItemDelegateForColumn(COLOUR_COLUMN_DATA, new ColourCellDelegate(p.DstList));
        }
        grid->addWidget(p.SrcList, 2, 0);
        grid->addWidget(p.DstList, 2, 2);
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(2, 5);

        auto* moves = new QVBoxLayout;
        moves->addStretch(1);
        // Captures p by reference, which holds because it is called only within this pass of the
        // loop. The connections below capture kind by value instead, as they outlive the pass.
        auto tool = [&p, moves](const char* text, const char* hint) {
            auto* b = new QToolButton(p.Page);
            b->setText(QString::fromLatin1(text));
            b->setToolTip(QString::fromLatin1(hint));
            b->setMinimumWidth(32);
            moves->addWidget(b);
            return b;
        };
        p.IncludeBtn = tool(">", "Add the selected files to the project");
        p.IncAllBtn = tool(">>", "Add every file of the folder to the project");
        p.ExcludeBtn = tool("<", "Remove the selected files from the project");
        p.ExcAllBtn = tool("<<", "Remove every file from the project");
        moves->addStretch(1);
        grid->addLayout(moves, 2, 1);

        // Fires on each change of the text, including every keystroke and the setText in
        // BrowseBtnClick, so the folder list follows the box. Passing false means a half-typed
        // path marks project files as missing but does not remove them.
        connect(p.Folder, &QLineEdit::textChanged, this, [this, kind] { FillFolderFileList(kind, false); });
        connect(p.BrowseBtn, &QPushButton::clicked, this, [this, kind] { BrowseBtnClick(kind); });
        connect(p.ExplorerBtn, &QPushButton::clicked, this, [this, kind] { ExplorerBtnClick(kind); });
        connect(p.IncludeBtn, &QToolButton::clicked, this, [this, kind] { IncludeBtnClick(kind); });
        connect(p.IncAllBtn, &QToolButton::clicked, this, [this, kind] { IncAllBtnClick(kind); });
        connect(p.ExcludeBtn, &QToolButton::clicked, this, [this, kind] { ExcludeBtnClick(kind); });
        connect(p.ExcAllBtn, &QToolButton::clicked, this, [this, kind] { ExcAllBtnClick(kind); });
        sortedLists_.push_back(p.SrcList);
        sorters_.push_back(App::FileListSorter::FolderList());
        sortedLists_.push_back(p.DstList);
        sorters_.push_back(kind == App::KIND_RELATION ? App::FileListSorter::RelationList()
                                                      : App::FileListSorter::ProjectList());
        // Both lists are still empty here, so this disables all four move buttons. It has to
        // follow their creation.
        UpdateFileButtons(kind);
    }

    QWidget* graphics = AddPage(QStringLiteral("Graphics"));
    auto* gl = new QVBoxLayout(graphics);
    auto* gButtons = new QHBoxLayout;
    AddGraphicsBtn = new QPushButton(QStringLiteral("Add Files"), graphics);
    RemoveGraphicsBtn = new QPushButton(QStringLiteral("Remove Files"), graphics);
    AddGraphicsBtn->setMinimumWidth(110);
    RemoveGraphicsBtn->setMinimumWidth(110);
    RemoveGraphicsBtn->setEnabled(false);
    gButtons->addWidget(AddGraphicsBtn);
    gButtons->addWidget(RemoveGraphicsBtn);
    gButtons->addStretch(1);
    gl->addLayout(gButtons);
    GDstList = MakeList(graphics, {QStringLiteral("     Name"), QStringLiteral("Modified"), QStringLiteral("Size"),
                                   QStringLiteral("Colour")},
                        {MODIFIED_WIDTH, 60, 50});
    GDstList->setItemDelegateForColumn(COLOUR_COLUMN_GRAPHICS, new ColourCellDelegate(GDstList));
    gl->addWidget(GDstList);
    sortedLists_.push_back(GDstList);
    sorters_.push_back(App::FileListSorter::GraphicsList());
    connect(AddGraphicsBtn, &QPushButton::clicked, this, [this] { AddGraphicsBtnClick(); });
    connect(RemoveGraphicsBtn, &QPushButton::clicked, this, [this] { RemoveGraphicsBtnClick(); });
    connect(GDstList, &QTreeWidget::itemSelectionChanged, this,
            [this] { RemoveGraphicsBtn->setEnabled(!GDstList->selectedItems().isEmpty()); });

    for (QTreeWidget* list : sortedLists_) {
        list->installEventFilter(this);
        connect(list->header(), &QHeaderView::sectionClicked, this, [this, list](int column) { ListColumnClick(list, column); });
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& at) { ShowPopup(list, list->viewport()->mapToGlobal(at)); });
        // The handler is shared by all lists, so the column number alone is not enough: the list
        // must be the graphics list or a project list with a colour square. Folder lists and the
        // relation list drop out here.
        connect(list, &QTreeWidget::itemClicked, this, [this, list](QTreeWidgetItem* item, int column) {
            const bool colourColumn = (list == GDstList && column == COLOUR_COLUMN_GRAPHICS) ||
                                      (IsProjectList(list) && KindOfList(list) != App::KIND_RELATION &&
                                       column == COLOUR_COLUMN_DATA);
            if (!colourColumn) return;
            std::uint32_t colour = item->data(column, ColourRole).toUInt();
            // The new colour goes into the colour column only. DataOf reads that same column for
            // lists that have one, so the older value in column 0 does no harm.
            if (Gui::ExecuteColourDialog(colour)) item->setData(column, ColourRole, colour);
        });
    }
}

// Gives -1 for a list that belongs to none of the kinds, such as the graphics list. Callers must
// check for it before using the result as an index.
int TSetup::KindOfList(const QTreeWidget* list) const {
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) {
        const FilePage& p = FilePages[static_cast<std::size_t>(kind)];
        if (list == p.SrcList || list == p.DstList) return kind;
    }
    return -1;
}

bool TSetup::IsProjectList(const QTreeWidget* list) const {
    for (const FilePage& p : FilePages)
        if (list == p.DstList) return true;
    return false;
}

// Returns a reference, so whatever the sorter remembers lasts between calls. An unknown list gets
// the first sorter, which requires BuildFilePages to have run.
App::FileListSorter& TSetup::SorterOf(QTreeWidget* list) {
    for (std::size_t i = 0; i < sortedLists_.size(); ++i)
        if (sortedLists_[i] == list) return sorters_[i];
    return sorters_.front();
}

// Reads the box afresh on each call, so the result follows the text as it is typed. Blank text,
// also when it is only spaces, means the project's own directory; other text is resolved against
// the project file's path.
std::string TSetup::ResolvedFolder(int kind) const {
    const std::string text = Utils::Trim(S(FilePages[static_cast<std::size_t>(kind)].Folder->text()));
    if (text.empty()) return projectDir_;
    return App::ResolveProjectPath(projectFilePath_, text);
}

// Appends one row and compares the record with the disk. withSpan is true for a file the user has
// just added: its revision is then looked up or read from the file, and it starts ticked. With
// false the row shows what the project saved. The folder box must already hold its text, because
// both the path and the revision key are built from it.
void TSetup::AddProjectItem(int kind, QTreeWidget* list, const file_data_struct& data, bool withSpan) {
    const bool graphics = list == GDstList;
    // A graphics record holds its whole path in FileName, while the other kinds hold a bare name
    // below their folder. The graphics case must not call ResolvedFolder, since LoadFilePages
    // passes -1 as its kind.
    const std::string path = graphics ? data.FileName : ResolvedFolder(kind) + "/" + data.FileName;
    const Utils::FileAttr disk = Utils::GetFileAttr(path);
    std::error_code ec;
    const bool exists = std::filesystem::is_regular_file(path, ec);
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, Q(data.FileName));
    // The date and size on disk win over the saved ones. A missing file keeps the saved values, so
    // storing the project again does not lose them.
    item->setData(0, DateRole, exists ? disk.ModifiedTime : data.FileDate);
    item->setData(0, SizeRole, static_cast<qlonglong>(exists ? disk.Size : data.FileSize));
    item->setData(0, VisibleRole, data.Visible);
    item->setData(0, MissingRole, !exists);
    item->setData(0, ColourRole, data.Colour);
    item->setText(1, exists ? Q(App::ModifiedText(disk.ModifiedTime)) : QStringLiteral("missing"));
    item->setText(2, exists ? Q(Utils::FileSizeText(disk.Size)) : QString());
    if (!exists) item->setToolTip(0, Q(path + " is not there"));
    // Returns before kind is used as an index, and before column 3, which is Version in the other
    // lists, is written.
    if (graphics) {
        item->setData(COLOUR_COLUMN_GRAPHICS, ColourRole, data.Colour);
        item->setCheckState(0, data.Visible ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // The key takes the folder text as it stands in the box, not the resolved path. Both branches
    // below use this one key, so a revision stored for a file is found again when the project is
    // opened with the same text.
    const std::string key = App::OpenProjectState::RevisionKey(S(FilePages[static_cast<std::size_t>(kind)].Folder->text()), data.FileName);
    std::int32_t code = 0;
    if (withSpan) {
        // The callback ignores the argument it is handed and reads the file at the resolved path.
        // A missing file is not read at all and gets -1.
        code = exists ? App::GetCachedFileRevision(revisionMap_, key, [&path](const std::string&) {
            return Domain::SPS::GetFileRevision(path);
        })
                      : -1;
    } else {
        // Opening a project only shows the revision the user chose; nothing new enters the map.
        const auto it = revisionMap_.find(key);
        code = it != revisionMap_.end() ? it->second : 0;
    }
    // For a file just added any code is shown by name, also -1. For a file from the project only 1
    // and 2 are shown, so 0, which stands for no entry in the map, leaves the cell blank.
    item->setText(3, withSpan || code == 1 || code == 2 ? Q(App::RevisionName(code)) : QString());
    if (HasTickBoxes(kind)) {
        double first = 0, last = 0;
        std::string firstTime, lastTime;
        // If the file is missing or no span can be read, the four cells stay empty and the row is
        // still listed.
        if (exists && Domain::SPS::ReadFileSpan(path, first, last, firstTime, lastTime)) {
            item->setText(4, Q(NumberText(first)));
            item->setText(5, Q(firstTime));
            item->setText(6, Q(NumberText(last)));
            item->setText(7, Q(lastTime));
        }
        item->setData(COLOUR_COLUMN_DATA, ColourRole, data.Colour);
        // A file just added is ticked whatever its Visible flag says; one from the project keeps
        // its saved state.
        item->setCheckState(0, withSpan || data.Visible ? Qt::Checked : Qt::Unchecked);
    }
}

// The order matters. The revision map comes first because AddProjectItem looks up codes in it; the
// folder text comes next because paths and keys are built from it; the project list comes before
// FillFolderFileList, which leaves listed names out of the folder list. opened_ must be set, as it
// receives the state StoreFilePages later compares with.
void TSetup::LoadFilePages(const proj_parms_struct& parms) {
    Opened& o = *opened_;
    revisionMap_.clear();
    for (const std::string& entry : parms.Format_List) {
        // Entries have the form key=code. The last '=' splits them, so a key may hold one itself:
        // "a=b/x.s01=2" gives the key "a=b/x.s01" and code 2. Entries without '=', with an empty
        // key or with a code that does not parse are skipped.
        const std::size_t eq = entry.rfind('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::int32_t code = 0;
        if (Utils::TryParseInt(Utils::Trim(std::string_view(entry).substr(eq + 1)), code)) revisionMap_[entry.substr(0, eq)] = code;
    }
    // Taken before any file is added, so StoreFilePages can tell whether a revision has changed
    // since opening.
    o.RevisionMap = revisionMap_;
    const std::string* folders[App::SPS_FILE_KIND_COUNT] = {&parms.S_Folder, &parms.R_Folder, &parms.X_Folder, &parms.A_Folder};
    const std::vector<file_data_struct>* files[App::SPS_FILE_KIND_COUNT] = {&parms.S_Files, &parms.R_Files, &parms.X_Files,
                                                                           &parms.A_Files};
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) {
        FilePage& p = FilePages[static_cast<std::size_t>(kind)];
        const std::string folder = folders[kind]->empty() ? parms.DIR : *folders[kind];
        {
            // Without the blocker, textChanged would run FillFolderFileList while DstList still
            // holds the rows of the project shown before.
            const QSignalBlocker block(p.Folder);
            p.Folder->setText(Q(folder));
        }
        // Read back from the box rather than copied from folder, so StoreFilePages compares two
        // texts that went through the same conversion.
        o.Folders[static_cast<std::size_t>(kind)] = S(p.Folder->text());
        p.DstList->clear();
        // Every listed file stays listed, also one missing today: only the user takes files out.
        for (const file_data_struct& data : *files[kind]) AddProjectItem(kind, p.DstList, data, false);
        FillFolderFileList(kind, false);
    }
    GDstList->clear();
    for (const file_data_struct& data : parms.Graphics_Files) AddProjectItem(-1, GDstList, data, false);
    graphicsFile_ = parms.Graphics_File;
}

// refused maps a graphics file name, as shown in column 0, to the reason it was not drawn. It is
// taken as the full current state: rows not in it lose the grey text and tooltip of an earlier
// call.
void TSetup::ShowGraphicsNotDrawn(const std::map<std::string, std::string>& refused) {
    for (int row = 0; row < GDstList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = GDstList->topLevelItem(row);
        if (item->data(0, MissingRole).toBool()) continue;  // its tooltip says it is not there
        const auto it = refused.find(S(item->text(0)));
        if (it == refused.end()) {
            // An empty QVariant removes the stored brush, so the cell goes back to the list's
            // normal text colour.
            for (int c = 0; c < GDstList->columnCount(); ++c) item->setData(c, Qt::ForegroundRole, QVariant());
            item->setToolTip(0, QString());
            continue;
        }
        for (int c = 0; c < GDstList->columnCount(); ++c) item->setForeground(c, GDstList->palette().brush(QPalette::Disabled, QPalette::Text));
        item->setToolTip(0, Q("Not drawn: " + it->second));
    }
}

// Rebuilds the two lists of one kind from parms. The folder box, the revision map and the state
// kept at opening stay as they are, so paths still resolve against the folder now in the box.
void TSetup::ShowProjectFileList(int kind, const proj_parms_struct& parms) {
    if (kind < 0 || kind >= App::SPS_FILE_KIND_COUNT) return;
    const std::vector<file_data_struct>* files[App::SPS_FILE_KIND_COUNT] = {&parms.S_Files, &parms.R_Files, &parms.X_Files,
                                                                           &parms.A_Files};
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    p.DstList->clear();
    for (const file_data_struct& data : *files[kind]) AddProjectItem(kind, p.DstList, data, false);
    FillFolderFileList(kind, false);
}

// Writes the pages back to parms without touching the widgets. Files are stored in the order of
// the rows, so a sorted list is saved sorted, and rows marked missing are stored like the others.
void TSetup::StoreFilePages(proj_parms_struct& parms) const {
    const Opened& o = *opened_;
    std::string* folders[App::SPS_FILE_KIND_COUNT] = {&parms.S_Folder, &parms.R_Folder, &parms.X_Folder, &parms.A_Folder};
    std::vector<file_data_struct>* files[App::SPS_FILE_KIND_COUNT] = {&parms.S_Files, &parms.R_Files, &parms.X_Files,
                                                                     &parms.A_Files};
    const std::string* openedFolders[App::SPS_FILE_KIND_COUNT] = {&o.Parms.S_Folder, &o.Parms.R_Folder, &o.Parms.X_Folder,
                                                                 &o.Parms.A_Folder};
    for (int kind = 0; kind < App::SPS_FILE_KIND_COUNT; ++kind) {
        const FilePage& p = FilePages[static_cast<std::size_t>(kind)];
        // LoadFilePages shows the project's DIR when a folder is empty. If the text is unchanged
        // since then, the value from opening is put back: an empty S_Folder shown as "/jobs/a"
        // stays empty. Only an edited text is trimmed and stored.
        const std::string text = S(p.Folder->text());
        *folders[kind] = text == o.Folders[static_cast<std::size_t>(kind)] ? *openedFolders[kind] : Utils::Trim(text);
        files[kind]->clear();
        for (int row = 0; row < p.DstList->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = p.DstList->topLevelItem(row);
            files[kind]->push_back(DataOf(p.DstList, item, HasTickBoxes(kind)));
        }
    }
    parms.Graphics_Files.clear();
    for (int row = 0; row < GDstList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = GDstList->topLevelItem(row);
        parms.Graphics_Files.push_back(DataOf(GDstList, item, true));
    }
    parms.Graphics_File = graphicsFile_;
    // With an unchanged map the list from opening is returned as it was, with its order and the
    // entries LoadFilePages could not parse. After a change it is rebuilt from the map, and those
    // entries are gone.
    if (revisionMap_ == o.RevisionMap) {
        parms.Format_List = o.Parms.Format_List;
    } else {
        parms.Format_List.clear();
        for (const auto& [key, code] : revisionMap_) parms.Format_List.push_back(key + "=" + std::to_string(code));
    }
}

// Refills the folder list with the files not yet in the project, then checks each project row
// against the disk. keep is true for a refresh, which removes project rows whose file is not
// found; with false they are only marked.
void TSetup::FillFolderFileList(int kind, bool keep) {
    if (kind < 0 || kind >= App::SPS_FILE_KIND_COUNT) return;
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    const std::string folder = ResolvedFolder(kind);
    // Cleared before the folder is tested, so a path that is no folder leaves the list empty
    // instead of showing the files of the former one.
    p.SrcList->clear();
    // Names compare without letter case, in a set: project lists run to thousands of files.
    std::unordered_set<std::string> listed;
    // Lower-cased on both sides, so "LINE1.S01" in the project hides "line1.s01" in the folder.
    for (int row = 0; row < p.DstList->topLevelItemCount(); ++row)
        listed.insert(Utils::LowerAscii(S(p.DstList->topLevelItem(row)->text(0))));
    const bool isFolder = IsFolder(folder);
    if (isFolder) {
        p.SrcList->setUpdatesEnabled(false);
        // The starting colour of a file not yet in the project. It waits in column 0, where DataOf
        // finds it because this list has no colour column, and AddProjectItem copies it to the
        // square once the file is added.
        const std::uint32_t colour = kind == App::KIND_SOURCE      ? StationSwatches[0]->BrushColour()
                                     : kind == App::KIND_RECEIVER  ? StationSwatches[2]->BrushColour()
                                     : kind == App::KIND_AUXILIARY ? StationSwatches[4]->BrushColour()
                                                                   : 0u;
        for (const Utils::FileAttr& entry : Utils::ListFolder(folder, "*.*")) {
            if (entry.IsFolder || listed.count(Utils::LowerAscii(entry.FileName)) != 0) continue;
            auto* item = new QTreeWidgetItem(p.SrcList);
            item->setText(0, Q(entry.FileName));
            item->setText(1, Q(App::ModifiedText(entry.ModifiedTime)));
            item->setText(2, Q(Utils::FileSizeText(entry.Size)));
            item->setData(0, DateRole, entry.ModifiedTime);
            item->setData(0, SizeRole, static_cast<qlonglong>(entry.Size));
            item->setData(0, ColourRole, colour);
            item->setData(0, VisibleRole, true);
        }
        p.SrcList->setUpdatesEnabled(true);
        SortList(p.SrcList);
    }
    // Files gone from the folder: a refresh takes them out of the project; a changed folder box only
    // marks them, so a mistyped folder never empties the list.
    for (int row = p.DstList->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = p.DstList->topLevelItem(row);
        std::error_code ec;
        const bool exists = isFolder && std::filesystem::is_regular_file(folder + "/" + S(item->text(0)), ec);
        if (!exists && keep) {
            delete p.DstList->takeTopLevelItem(row);
            continue;
        }
        // Both ways are handled: a file that is back gets its normal colour, and its date text is
        // rebuilt from DateRole in place of "missing".
        item->setData(0, MissingRole, !exists);
        item->setForeground(0, exists ? p.DstList->palette().text() : QBrush(Qt::gray));
        if (!exists) item->setText(1, QStringLiteral("missing"));
        else if (item->text(1) == QStringLiteral("missing"))
            item->setText(1, Q(App::ModifiedText(item->data(0, DateRole).toDouble())));
    }
    UpdateFileButtons(kind);
}

// The buttons depend on whether a list has rows, not on what is selected. Code that adds or
// removes rows must call this afterwards, as the lists do not report it themselves.
void TSetup::UpdateFileButtons(int kind) {
    if (kind < 0 || kind >= App::SPS_FILE_KIND_COUNT) return;
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    const bool folderItems = p.SrcList->topLevelItemCount() > 0;
    const bool projectItems = p.DstList->topLevelItemCount() > 0;
    p.IncludeBtn->setEnabled(folderItems);
    p.IncAllBtn->setEnabled(folderItems);
    p.ExcludeBtn->setEnabled(projectItems);
    p.ExcAllBtn->setEnabled(projectItems);
}

void TSetup::RemoveSelectedItems(QTreeWidget* list) {
    // From the last row up: with rows 2 and 3 selected, taking row 2 first would move row 3 into
    // its place and the loop would step over it.
    for (int row = list->topLevelItemCount() - 1; row >= 0; --row)
        if (list->topLevelItem(row)->isSelected()) delete list->takeTopLevelItem(row);
}

// Copies the selected rows to the other list first and deletes them from their own list last, so
// the row numbers in the plan stay valid throughout. The count of the receiving list and
// MAX_SPS_FILES decide which rows may move. Sorting and button states are left to the callers.
void TSetup::MoveSelected(int kind, QTreeWidget* from, QTreeWidget* to) {
    const App::MovePlan plan = App::PlanMove(to->topLevelItemCount(), SelectedRows(from), App::MAX_SPS_FILES);
    const bool toProject = IsProjectList(to);
    for (int row : plan.Moved) {
        // The tick is not read, because it does not survive a move: a file entering the project is
        // ticked, and one leaving it gets VisibleRole true. The colour does survive, until the
        // folder list is filled again.
        const file_data_struct data = DataOf(from, from->topLevelItem(row), false);
        if (toProject) {
            AddProjectItem(kind, to, data, true);
        } else {
            auto* item = new QTreeWidgetItem(to);
            item->setText(0, Q(data.FileName));
            item->setText(1, Q(App::ModifiedText(data.FileDate)));
            item->setText(2, Q(Utils::FileSizeText(data.FileSize)));
            item->setData(0, DateRole, data.FileDate);
            item->setData(0, SizeRole, static_cast<qlonglong>(data.FileSize));
            item->setData(0, ColourRole, data.Colour);
            item->setData(0, VisibleRole, true);
        }
    }
    // RemoveSelectedItems deletes whatever is still selected, so refused rows must be deselected
    // first or they would vanish from both lists.
    for (int row : plan.Refused) from->topLevelItem(row)->setSelected(false);
    if (plan.ShowLimitMessage()) Gui::ShowInformationMessage(App::FileLimitMessage(App::MAX_SPS_FILES));
    RemoveSelectedItems(from);
}

// ">" and "<": the selection moves, and the row where it began is selected again in what is left.
void TSetup::MoveSelectedAndReselect(int kind, QTreeWidget* from, QTreeWidget* to) {
    const std::vector<int> selected = SelectedRows(from);
    // Has to be taken before the move, which deletes the selected rows. -1 records that nothing
    // was selected.
    const int remembered = selected.empty() ? -1 : selected.front();
    MoveSelected(kind, from, to);
    const int next = App::SelectionAfterMove(remembered, from->topLevelItemCount());
    if (next >= 0) {
        from->setFocus();
        from->clearSelection();
        from->setCurrentItem(from->topLevelItem(next));
        from->topLevelItem(next)->setSelected(true);
    }
    UpdateFileButtons(kind);
    // Moved rows were appended at the end, so the receiving list is sorted again; the other one
    // only lost rows and keeps its order.
    SortList(to);
}

void TSetup::MoveAll(int kind, QTreeWidget* from, QTreeWidget* to) {
    from->selectAll();
    MoveSelected(kind, from, to);
    // Rows are left only when the limit refused some. They were deselected by MoveSelected, so the
    // first is selected to give the user a place to go on from.
    if (from->topLevelItemCount() > 0) from->topLevelItem(0)->setSelected(true);
    UpdateFileButtons(kind);
    SortList(to);
}

// The order of the two lists sets the direction. MoveSelected works it out from whether the target
// is a project list, so no separate flag is passed.
void TSetup::IncludeBtnClick(int kind) {
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    MoveSelectedAndReselect(kind, p.SrcList, p.DstList);
}

void TSetup::IncAllBtnClick(int kind) {
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    MoveAll(kind, p.SrcList, p.DstList);
}

void TSetup::ExcludeBtnClick(int kind) {
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    MoveSelectedAndReselect(kind, p.DstList, p.SrcList);
}

void TSetup::ExcAllBtnClick(int kind) {
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    MoveAll(kind, p.DstList, p.SrcList);
}

void TSetup::BrowseBtnClick(int kind) {
    FilePage& p = FilePages[static_cast<std::size_t>(kind)];
    QFileDialog dialog(this);
    Gui::SetFolderDialogFolder(dialog, FolderTitles[kind], ResolvedFolder(kind));
    std::string chosen;
    // Setting the text fires textChanged, which refills the folder list, so no call is needed
    // here. If the dialog returns false the box keeps its text.
    if (Gui::RunFileDialog(dialog, chosen)) p.Folder->setText(Q(chosen));
}

void TSetup::ExplorerBtnClick(int kind) {
    const std::string folder = ResolvedFolder(kind);
    // Checked first so that a mistyped folder gives a message naming the resolved path, which may
    // differ from the text in the box.
    if (!IsFolder(folder)) {
        Gui::ShowErrorMessage("Folder not found: " + folder);
        return;
    }
    Gui::OpenWithDesktop(folder);
}
