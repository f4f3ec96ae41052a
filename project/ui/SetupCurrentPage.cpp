// The Setup window's Current page: the ocean-current files and how they are read and drawn.
#include "project/ui/SetupForm.h"

#include "gui/DialogUtils.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "project/ui/SetupPageParts.h"
#include "project/ui/SetupWidgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace SetupPages;

// --- Current page -----------------------------------------------------------------------------------

void TSetup::BuildCurrentPage() {
    // Builds the widgets only; FillCurrentFileList puts the project's values into them. The list
    // takes the left column over four rows, beside the button and the three boxes.
    QWidget* page = AddPage(QStringLiteral("Current"));
    auto* grid = new QGridLayout(page);
    CurrentFileList = new QTreeWidget(page);
    CurrentFileList->setColumnCount(2);
    CurrentFileList->setHeaderLabels({QStringLiteral("File name"), QStringLiteral("Status")});
    CurrentFileList->setColumnWidth(0, 350);
    CurrentFileList->setColumnWidth(1, 110);
    CurrentFileList->setRootIsDecorated(false);
    // Several rows can be selected, which Remove Selected acts on; View opens only the current
    // row.
    CurrentFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CurrentFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    CurrentFileList->setToolTip(QStringLiteral("Right click to view or remove files"));
    connect(CurrentFileList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("View"), this, [this] { CurrentFileViewClick(); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Remove Selected"), this, [this] { CurrentFileRemoveSelectedClick(); });
        menu.addAction(QStringLiteral("Remove All"), this, [this] { CurrentFileRemoveAllClick(); });
        // The position arrives relative to the list's viewport, not to the list itself; mapping it
        // from the list would place the menu off by the height of the header.
        menu.exec(CurrentFileList->viewport()->mapToGlobal(at));
    });
    grid->addWidget(CurrentFileList, 0, 0, 4, 1);
    CurrentFilesBtn = new QPushButton(QStringLiteral("Current files"), page);
    CurrentFilesBtn->setToolTip(QStringLiteral("Nortek V2"));
    connect(CurrentFilesBtn, &QPushButton::clicked, this, [this] { CurrentFilesBtnClick(); });

    auto* plot = new QGroupBox(QStringLiteral("Plot"), page);
    auto* pg = new QGridLayout(plot);
    pg->addWidget(Label("Arrow scale:", plot), 0, 0);
    CurrentArrowScale = new QComboBox(plot);
    // The project keeps the position in this list, not the number shown: FillCurrentFileList turns
    // an ArrowScale of 4 into the item "5".
    for (int i = 1; i <= 20; ++i) CurrentArrowScale->addItem(QString::number(i));
    pg->addWidget(CurrentArrowScale, 0, 1);
    pg->addWidget(Label("Arrow interval:", plot), 1, 0);
    CurrentArrowInterval = new QLineEdit(plot);
    // The upper limit still fits a 32-bit integer.
    CurrentArrowInterval->setValidator(new QIntValidator(0, 1000000000, CurrentArrowInterval));
    pg->addWidget(CurrentArrowInterval, 1, 1);

    auto* formatBox = new QGroupBox(QStringLiteral("File Format"), page);
    auto* fl = new QHBoxLayout(formatBox);
    CurrentFileFormatGroup = RadioGroup(this, formatBox, fl, {"Nortek V1", "Nortek RFC4180 csv"});

    // Not shown: its columns are kept with the project for files of a user-defined layout.
    auto* user = new QGroupBox(QStringLiteral("User Defined Format"), page);
    auto* ug = new QGridLayout(user);
    // Adds one captioned row and returns its edit. The edits have no validator, so they can hold
    // text that is not a number.
    auto field = [user, ug](const char* caption, const char* hint, int row) {
        ug->addWidget(Label(caption, user), row, 0);
        auto* edit = new QLineEdit(user);
        edit->setToolTip(QString::fromLatin1(hint));
        ug->addWidget(edit, row, 1);
        return edit;
    };
    CurrentFileColLat = field("Latitude:", "Latitude column no.", 0);
    CurrentFileColLon = field("Longitude:", "Longitude column no.", 1);
    CurrentFileColVel = field("Speed:", "Speed column no.", 2);
    CurrentFileColDir = field("Direction:", "Direction column no.", 3);
    CurrentFileFirstRecord = field("First data record:", "First record number no. to read", 4);
    auto* description = new QPlainTextEdit(user);
    description->setReadOnly(true);
    description->setPlainText(QStringLiteral("File must contain comma separated values\nLatitude, longitude and "
                                             "direction are in decimal degrees.\nSpeed is in knots"));
    ug->addWidget(description, 5, 0, 1, 2);
    // A hidden box takes no room in the layout, but its edits exist and are filled like the
    // others.
    user->hide();

    grid->addWidget(CurrentFilesBtn, 0, 1, Qt::AlignTop);
    grid->addWidget(plot, 1, 1);
    grid->addWidget(formatBox, 2, 1);
    grid->addWidget(user, 3, 1);
    grid->setColumnStretch(0, 1);
    // Spare height goes to the last row and spare width to the list, which keeps the boxes
    // together at the top right.
    grid->setRowStretch(3, 1);
}

// Fills the list from currentFiles_ and all other fields from the opened record, so calling it
// drops any setting the user has changed on the page. Rows are added in the order of
// currentFiles_, and the other methods rely on row n being currentFiles_[n].
void TSetup::FillCurrentFileList() {
    CurrentFileList->clear();
    for (const Domain::current_file_struct& file : currentFiles_)
        new QTreeWidgetItem(CurrentFileList, {Q(file.name), Q(App::CurrentStatusName(file.status))});
    const current_parms_struct& c = opened_->Parms.Current;
    // A stored scale outside the list is brought to its nearest end: 25 selects position 19, and a
    // negative one position 0.
    CurrentArrowScale->setCurrentIndex(std::clamp(c.ArrowScale, 0, CurrentArrowScale->count() - 1));
    CurrentArrowInterval->setText(QString::number(c.ArrowInterval));
    // A stored format with no button of that id gives null, and the group's present choice then
    // stands.
    if (QAbstractButton* b = CurrentFileFormatGroup->button(c.FileFormat)) b->setChecked(true);
    CurrentFileFirstRecord->setText(QString::number(c.FileFirstRecord));
    CurrentFileColLat->setText(QString::number(c.FileColLat));
    CurrentFileColLon->setText(QString::number(c.FileColLon));
    CurrentFileColVel->setText(QString::number(c.FileColVel));
    CurrentFileColDir->setText(QString::number(c.FileColDir));
}

void TSetup::CurrentFilesBtnClick() {
    QFileDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Select Current Files"));
    Gui::SetFileDialogFolder(dialog, "", projectDir_);
    std::vector<std::string> chosen;
    // Cancelling leaves both the list and currentFiles_ as they were.
    if (!SetupWidgets::ChooseFiles(dialog, chosen)) return;
    // Asked only when there is something to replace. Any answer but Yes keeps the existing files,
    // and the new ones are merged into them.
    if (!currentFiles_.empty() &&
        Gui::ShowInformationMessage("Replace existing file selection?\n\n (No to add to existing)", Gui::MB_YESNO) ==
            Gui::IDYES)
        currentFiles_.clear();
    std::vector<Domain::current_file_struct> entries;
    for (const std::string& path : chosen) entries.emplace_back(path);
    App::MergeCurrentFiles(currentFiles_, entries);
    // The page's settings stay as the user set them; only the list is refreshed.
    CurrentFileList->clear();
    // All rows are rebuilt from the merged files, so row numbers and indexes agree again.
    for (const Domain::current_file_struct& file : currentFiles_)
        new QTreeWidgetItem(CurrentFileList, {Q(file.name), Q(App::CurrentStatusName(file.status))});
}

void TSetup::CurrentFileViewClick() {
    QTreeWidgetItem* item = CurrentFileList->currentItem();
    if (!item) return;
    const int row = CurrentFileList->indexOfTopLevelItem(item);
    // Guards the index below in case the row has no matching entry.
    if (row < 0 || row >= static_cast<int>(currentFiles_.size())) return;
    // The viewer is not modal: show returns at once, so it has to live on the heap, with this
    // window as its owner.
    auto* view = new TLogView(this);
    view->setWindowTitle(Q(currentFiles_[static_cast<std::size_t>(row)].path));
    view->OpenFile(currentFiles_[static_cast<std::size_t>(row)].path);
    view->show();
}

void TSetup::CurrentFileRemoveSelectedClick() {
    std::vector<int> rows;
    // Goes from the bottom up, because taking a row out moves those below it. With rows 1 and 3
    // selected, 3 goes first and 1 is still in its place; rows then holds 3, 1.
    for (int row = CurrentFileList->topLevelItemCount() - 1; row >= 0; --row) {
        if (!CurrentFileList->topLevelItem(row)->isSelected()) continue;
        rows.push_back(row);
        // Taking an item out hands its ownership to the caller, so it must be deleted here.
        delete CurrentFileList->takeTopLevelItem(row);
    }
    // Removes the same rows from the files behind the list, so that both stay in step.
    App::RemoveCurrentFiles(currentFiles_, rows);
}

// Empties the list and the files behind it together; the files on disk are not touched.
void TSetup::CurrentFileRemoveAllClick() {
    CurrentFileList->clear();
    currentFiles_.clear();
}
