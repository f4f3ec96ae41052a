/*
 * Lets the user gather SPS lines, from files opened here or from the store, together with
 * edit-list files, and applies the lists to those lines with the chosen action. Each row of
 * SPSList carries an index into targets_, whose entries point at a file and a line; ownFiles_
 * keeps alive the files opened here. Rows, targets_ and ownFiles_ therefore have to be cleared
 * together. parms_ holds the last used folders, read at construction and written when the window
 * closes.
 */
#include "database/ui/SPSEditForm.h"

#include "app/DateUtils.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "database/DatabaseContents.h"
#include "domain/SPSFileData.h"
#include "gui/BusyCursor.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/canvas/ShownText.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace {

// tool and list may arrive with another parent; adding them to the pane's layout makes the pane
// their parent.
QWidget* Pane(QWidget* parent, const char* caption, const char* colour, QWidget* tool, QTreeWidget* list) {
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(QString::fromLatin1(caption), pane);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(QString::fromLatin1(colour)));
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(tool);
    layout->addLayout(bar);
    layout->addWidget(list, 1);
    return pane;
}

// Paths from an open dialog, or the responder's answer (one path per text).
std::vector<std::string> ChooseFiles(QWidget* owner, const QString& title, const std::string& folder) {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::OpenFile;
    question.Title = title.toStdString();
    question.Folder = folder;
    // A responder replaces the dialog altogether. A Result other than 1 gives no paths, which the
    // callers treat as a cancel, and Path counts only when Texts is empty.
    if (Gui::HasModalResponder()) {
        const Gui::ModalAnswer answer = Gui::AskModalResponder(question);
        if (answer.Result != 1)
            return {};
        std::vector<std::string> paths = answer.Texts;
        if (paths.empty() && !answer.Path.empty())
            paths.push_back(answer.Path);
        return paths;
    }
    // The error_code overload keeps a failed folder check from throwing; the dialog then gets an
    // empty start folder instead.
    std::error_code error;
    const QStringList chosen = QFileDialog::getOpenFileNames(
        owner, title, std::filesystem::is_directory(folder, error) ? QString::fromStdString(folder) : QString(),
        QStringLiteral("All Files (*);;Source Files (*.s* *.S*);;Receiver Files (*.r* *.R*)"));
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(path.toStdString());
    return paths;
}

std::string ListTime(double dateTime) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    Utils::DecodeDateTime(dateTime, year, month, day, hour, minute, second, ms);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d:%02d", day, month, year % 100, hour, minute, second);
    return text;
}

}  // namespace

// Qt::Window makes this a window of its own although it has an owner.
TSPSEdit::TSPSEdit(QWidget* owner, App::OpenProjectState& state) : QWidget(owner, Qt::Window), state_(state) {
    setWindowTitle(QStringLiteral("SPS Edit"));
    resize(725, 647);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);

    auto* spsTools = new QWidget(this);
    auto* spsToolRow = new QHBoxLayout(spsTools);
    spsToolRow->setContentsMargins(0, 0, 0, 0);
    LinesFromCombo = new QComboBox(spsTools);
    LinesFromCombo->addItems({QStringLiteral("File"), QStringLiteral("Source"), QStringLiteral("Receiver"), QStringLiteral("Auxiliary")});
    AddSPSBtn = new QPushButton(QStringLiteral("Add Files"), spsTools);
    spsToolRow->addWidget(LinesFromCombo);
    spsToolRow->addWidget(AddSPSBtn);
    SPSList = new QTreeWidget(this);
    SPSList->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Points")});
    SPSList->setRootIsDecorated(false);
    splitter->addWidget(Pane(splitter, "  SPS Files", "blue", spsTools, SPSList));

    AddScriptBtn = new QPushButton(QStringLiteral("Add Files"), this);
    ScriptList = new QTreeWidget(this);
    ScriptList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Modified"), QStringLiteral("Size")});
    ScriptList->setRootIsDecorated(false);
    ScriptList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Key events of the list pass through eventFilter first, which is how the Delete key reaches
    // DeleteSelectedScripts.
    ScriptList->installEventFilter(this);
    splitter->addWidget(Pane(splitter, "  Edit List Files", "red", AddScriptBtn, ScriptList));
    layout->addWidget(splitter, 1);

    auto* bottom = new QHBoxLayout;
    auto* actionBox = new QGroupBox(QStringLiteral("Action"), this);
    auto* actionRow = new QHBoxLayout(actionBox);
    Action = new QButtonGroup(this);
    // Ids follow the caption order, Delete 0 and Kill 1, and ProcessBtnClick relies on them. No
    // button starts checked, so checkedId gives -1 until the user chooses.
    int id = 0;
    for (const char* caption : {"Delete", "Kill"}) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), actionBox);
        Action->addButton(button, id++);
        actionRow->addWidget(button);
    }
    ProcessBtn = new QPushButton(QStringLiteral("Process"), this);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    bottom->addWidget(actionBox);
    bottom->addStretch();
    bottom->addWidget(ProcessBtn);
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);

    parms_ = Database::ReadSPSEditParms(Database::SPSEditParmsPath());
    // activated fires only on a user's choice, even of the entry already shown, so picking File
    // again starts a new file selection.
    connect(LinesFromCombo, &QComboBox::activated, this, [this](int) { LinesFromComboChange(); });
    connect(AddSPSBtn, &QPushButton::clicked, this, [this] { AddSPSBtnClick(); });
    connect(AddScriptBtn, &QPushButton::clicked, this, [this] { AddScriptBtnClick(); });
    connect(ProcessBtn, &QPushButton::clicked, this, [this] { ProcessBtnClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

TSPSEdit::~TSPSEdit() = default;

// Adds one target and one row per line. Targets hold raw pointers, so the file and its lines must
// stay in place for as long as targets_ lists them.
void TSPSEdit::AddLines(Domain::SPS::TFileData& file) {
    for (auto& line : file.lines) {
        targets_.push_back({&file, &line});
        auto* row = new QTreeWidgetItem(SPSList, {Gui::ShownText(file.name), Gui::ShownText(Utils::Trim(line.name)),
                                                  QString::number(line.RecordCount())});
        // The index ties the row to its target: the third line added gets 2. ProcessBtnClick uses
        // it to find the line again.
        row->setData(0, Qt::UserRole, static_cast<int>(targets_.size() - 1));
    }
}

// Starts the list over for the chosen origin. The rows index targets_, and targets_ may point into
// ownFiles_, so none of the three can outlive the others. For File the user is asked for paths at
// once; the other choices list the lines of each store file in the category.
void TSPSEdit::LinesFromComboChange() {
    SPSList->clear();
    targets_.clear();
    ownFiles_.clear();
    const int choice = LinesFromCombo->currentIndex();
    AddSPSBtn->setVisible(choice == 0);
    if (choice == 0) {
        AddSPSBtnClick();
        return;
    }
    const int category = choice == 1 ? App::KIND_SOURCE : (choice == 2 ? App::KIND_RECEIVER : App::KIND_AUXILIARY);
    for (int f = 0; f < Database::FileCount(state_, category); ++f)
        AddLines(*Database::FileAt(state_, category, f));
}

// Targets from the store are collected again because the old pointers may no longer fit it. Files
// opened here do not come from the store, and a rebuild for them would ask for paths again.
void TSPSEdit::StoreChanged() {
    if (LinesFromCombo->currentIndex() != 0) LinesFromComboChange();
}

// Without given paths the user is asked, and a cancel changes neither the list nor the remembered
// folder. New files are added to those already listed.
void TSPSEdit::AddSPSBtnClick(std::vector<std::string> paths) {
    if (paths.empty())
        paths = ChooseFiles(this, QStringLiteral("Select SPS Files for Editing"), parms_.spsFolder);
    if (paths.empty())
        return;
    parms_.spsFolder = std::filesystem::path(paths.front()).parent_path().string();
    Gui::BusyCursor busy;
    for (const std::string& path : paths) {
        auto file = std::make_unique<Domain::SPS::TFileData>();
        Domain::SPS::SPSFileData_parms_struct parms;
        parms.folder = std::filesystem::path(path).parent_path().string();
        parms.fileName = std::filesystem::path(path).filename().string();
        parms.openMode = 1;
        parms.fileKind = 1;
        parms.category = -1;
        std::map<std::string, int> revisions(state_.FileRevisionMap.begin(), state_.FileRevisionMap.end());
        // A file that does not open is skipped and the others still load. The remembered answer is
        // passed by address from state_, so the files of one run share it.
        if (!file->Open(parms, revisions, &state_.RememberedRevisionAnswer))
            continue;
        for (auto& line : file->lines)
            line.owner = file.get();
        AddLines(*file);
        // Moving the unique_ptr leaves the file object where it is, so the pointers that AddLines
        // has just stored stay valid.
        ownFiles_.push_back(std::move(file));
    }
}

void TSPSEdit::AddScriptBtnClick(std::vector<std::string> paths) {
    if (paths.empty())
        paths = ChooseFiles(this, QStringLiteral("Select QVX Edit Script Files"), parms_.scriptFolder);
    if (paths.empty())
        return;
    parms_.scriptFolder = std::filesystem::path(paths.front()).parent_path().string();
    for (const std::string& path : paths) {
        const Utils::FileAttr attr = Utils::GetFileAttr(path);
        // Column 0 keeps the full path because ProcessBtnClick reads the list from that text.
        // Passing ScriptList as parent already adds the item to it.
        new QTreeWidgetItem(ScriptList, {QString::fromStdString(path), QString::fromStdString(ListTime(attr.ModifiedTime)),
                                         QString::number(attr.Size)});
    }
}

// Runs from the bottom up so that a removal does not shift rows still to be visited; top ends as
// the lowest removed index. Example: with rows 1 and 3 of five selected, 3 goes first, then 1, and
// the former row 2, now at 1, becomes current. If nothing follows the removed rows, no row is made
// current here.
void TSPSEdit::DeleteSelectedScripts() {
    int top = -1;
    for (int i = ScriptList->topLevelItemCount() - 1; i >= 0; --i)
        if (ScriptList->topLevelItem(i)->isSelected()) {
            delete ScriptList->takeTopLevelItem(i);
            top = i;
        }
    if (top >= 0 && top < ScriptList->topLevelItemCount())
        ScriptList->setCurrentItem(ScriptList->topLevelItem(top));
}

bool TSPSEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScriptList && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedScripts();
        // Returning true ends the handling of this key release; other events go on as usual.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TSPSEdit::ProcessBtnClick() {
    if (Action->checkedId() < 0) {
        Gui::ShowInformationMessage("Select action to take");
        return;
    }
    Gui::BusyCursor busy;
    std::vector<Database::MissingPoint> entries;
    std::string unreadable;
    // Every list is read before a line is touched, so one unreadable list stops the whole run with
    // nothing half applied. The problems are gathered first so that a single message names them
    // all.
    for (int i = 0; i < ScriptList->topLevelItemCount(); ++i) {
        std::vector<Database::MissingPoint> listed;
        std::string problem;
        if (Database::ReadEditList(ScriptList->topLevelItem(i)->text(0).toStdString(), listed, problem))
            entries.insert(entries.end(), listed.begin(), listed.end());
        else
            unreadable += "\n" + problem;
    }
    if (!unreadable.empty()) {
        Gui::ShowErrorMessage("These edit lists cannot be read; nothing was changed:" + unreadable);
        return;
    }
    const Database::EditOutcome outcome = Database::ApplyEditLists(
        entries, targets_, Action->checkedId() == 0 ? Database::EditAction::Delete : Database::EditAction::Kill);
    // Applying the lists can change the record counts, so the Points column is read again through
    // each row's target.
    for (int i = 0; i < SPSList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = SPSList->topLevelItem(i);
        const auto& target = targets_[static_cast<std::size_t>(row->data(0, Qt::UserRole).toInt())];
        row->setText(2, QString::number(target.line->RecordCount()));
    }
    if (!outcome.problems.empty()) {
        std::string text;
        for (const std::string& p : outcome.problems)
            text += (text.empty() ? "" : "\n") + p;
        Gui::ShowInformationMessage(text);
    }
}

// The remembered folders reach the disk only here, so choices made since opening are stored once,
// on closing.
void TSPSEdit::closeEvent(QCloseEvent* event) {
    Database::WriteSPSEditParms(Database::SPSEditParmsPath(), parms_);
    event->accept();
}
