/*
 * Drives the merging of line groups from the store into one written line. The check boxes feed
 * BuildLineList, which fills the combo box, and ShowLineGroup loads the chosen group into grid_,
 * the working copy that the edit buttons change; FillGrid then copies it to the Qt table, which is
 * display only. Saved and ShownGroup tell whether grid_ holds unsaved edits and which group it
 * belongs to, while changing_ silences the combo box during changes made by code. Saving first
 * looks for duplicates and then confirms that the group still matches the store.
 */
#include "database/ui/MergeLinesForm.h"

#include "domain/SPSFileData.h"
#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"
#include "gui/canvas/ShownText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <filesystem>

TMergeLines::TMergeLines(QWidget* owner, App::OpenProjectState& state,
                         std::function<std::set<Database::MergeLineKey>()> selected)
    : QDialog(owner), state_(state), selected_(std::move(selected)) {
    setWindowTitle(QStringLiteral("Merge Lines"));
    setModal(false);
    resize(1037, 502);
    auto* layout = new QVBoxLayout(this);
    auto* options = new QHBoxLayout;
    SelectedLines = new QCheckBox(QStringLiteral("Selected Lines"), this);
    AllSLines = new QCheckBox(QStringLiteral("All Source Lines"), this);
    AllRLines = new QCheckBox(QStringLiteral("All Receiver Lines"), this);
    AllALines = new QCheckBox(QStringLiteral("All Auxilliary Lines"), this);
    UseInstrumentCodes = new QCheckBox(QStringLiteral("Use Instrument Codes"), this);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setToolTip(QStringLiteral("Exit"));
    for (QCheckBox* box : {SelectedLines, AllSLines, AllRLines, AllALines, UseInstrumentCodes}) {
        options->addWidget(box);
        // clicked is not emitted by setChecked, so code that sets a box has to call BuildLineList
        // itself.
        connect(box, &QCheckBox::clicked, this, [this] { BuildLineList(); });
    }
    options->addStretch();
    options->addWidget(CloseBtn);
    layout->addLayout(options);

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Line:"), this));
    LineList = new QComboBox(this);
    LineList->setMinimumWidth(120);
    tools->addWidget(LineList);
    const auto button = [&](const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setToolTip(QString::fromLatin1(hint));
        tools->addWidget(b);
        return b;
    };
    DeleteBtn = button("Delete", "Delete selected points");
    IncreaseIndexBtn = button("Index +", "Increment point index for selected points");
    DecreaseIndexBtn = button("Index -", "Decrement point index for selected points");
    EditCodeBtn = button("Edit Code", "Edit instrument code for selected points");
    RevertBtn = button("Revert", "Undo all changes to current line");
    SaveBtn = button("Save", "Save changes to current line");
    EditCodeBtn->setEnabled(false);
    tools->addStretch();
    layout->addLayout(tools);

    Grid = new QTableWidget(16, 4, this);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A contiguous selection is one rectangle, which is the form that Selection returns and the
    // grid edits take.
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->horizontalHeader()->setDefaultSectionSize(128);
    Grid->verticalHeader()->setDefaultSectionSize(24);
    Grid->verticalHeader()->hide();
    layout->addWidget(Grid, 1);

    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::close);
    // The guard keeps the list from reacting to index changes made by this class itself.
    connect(LineList, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!changing_)
            LineListChange();
    });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(IncreaseIndexBtn, &QPushButton::clicked, this, [this] { IndexBtnClick(+1); });
    connect(DecreaseIndexBtn, &QPushButton::clicked, this, [this] { IndexBtnClick(-1); });
    connect(EditCodeBtn, &QPushButton::clicked, this, [this] { EditCodeBtnClick(); });
    connect(RevertBtn, &QPushButton::clicked, this, [this] { RevertBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
}

// Forms the groups anew from the boxes and shows the first one. grid_ is replaced too, so edits
// not yet saved do not survive the call.
void TMergeLines::BuildLineList() {
    Gui::BusyCursor busy;
    Database::MergeOptions options;
    options.selectedLines = SelectedLines->isChecked();
    options.allSources = AllSLines->isChecked();
    options.allReceivers = AllRLines->isChecked();
    options.allAuxiliary = AllALines->isChecked();
    options.useCodes = UseInstrumentCodes->isChecked();
    LineGroups = Database::CollectLineGroups(state_, options,
                                             options.selectedLines && selected_ ? selected_() : std::set<Database::MergeLineKey>());
    // QComboBox reports index changes while it is cleared and when its first item arrives; without
    // the flag LineListChange would run against a half-filled list.
    changing_ = true;
    LineList->clear();
    for (const Database::MergeGroup& group : LineGroups)
        LineList->addItem(Gui::ShownText(group.caption));
    changing_ = false;
    // The grid's texts belong to groups that are gone now.
    Saved = true;
    ShownGroup = -1;
    if (LineGroups.empty()) {
        // With no group to load, an empty grid replaces the old one, and ShownGroup stays -1,
        // which GroupStillCurrent rejects.
        grid_ = Database::MergeGrid();
        FillGrid();
        return;
    }
    changing_ = true;
    LineList->setCurrentIndex(0);
    changing_ = false;
    ShowLineGroup();
    EditCodeBtn->setEnabled(options.useCodes);
}

void TMergeLines::StoreChanged() { BuildLineList(); }

void TMergeLines::LineListChange() {
    // The combo box has already moved when this runs, so a refusal must put it back. Example:
    // group 2 has edits, the user picks 5 and answers No; the index returns to 2 under the flag
    // and grid_ is left untouched.
    if (!Saved && Gui::ShowWarningMessage("There are unsaved changes - continue without saving?", Gui::MB_YESNO) != Gui::IDYES) {
        changing_ = true;
        LineList->setCurrentIndex(ShownGroup);
        changing_ = false;
        return;
    }
    ShowLineGroup();
}

// Loads the current group afresh, which is also how RevertBtnClick undoes edits. Saved and
// ShownGroup are set only after a successful load, and an index of -1, which an empty combo box
// gives, changes nothing.
void TMergeLines::ShowLineGroup() {
    const int index = LineList->currentIndex();
    if (index < 0 || index >= static_cast<int>(LineGroups.size()))
        return;
    if (!grid_.Load(state_, LineGroups[static_cast<std::size_t>(index)], UseInstrumentCodes->isChecked())) {
        // The store changed since the groups were formed.
        BuildLineList();
        return;
    }
    FillGrid();
    Saved = true;
    ShownGroup = index;
}

// QTableWidget::clear also drops the selection and the headers, so callers read Selection before
// this call and the header texts are set again here.
void TMergeLines::FillGrid() {
    Grid->clear();
    Grid->setColumnCount(grid_.Columns());
    Grid->setRowCount(grid_.Rows());
    QStringList headers;
    for (int c = 0; c < grid_.Columns(); ++c)
        headers << Gui::ShownText(grid_.FileCaption(c) + "\n" + grid_.TimeCaption(c));
    Grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < grid_.Columns(); ++c)
        for (int r = 0; r < grid_.Rows(); ++r)
            Grid->setItem(r, c, new QTableWidgetItem(Gui::ShownText(grid_.Cell(r, c))));
}

// Bounds are inclusive: rows 3 to 5 give top 3 and bottom 5. Without a selection the default range
// has bottom -1 below top 0, which stands for no cells.
TMergeLines::Range TMergeLines::Selection() const {
    Range range;
    const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
    if (ranges.isEmpty())
        return range;
    range = {ranges.front().topRow(), ranges.front().leftColumn(), ranges.front().bottomRow(), ranges.front().rightColumn()};
    return range;
}

// On a mismatch BuildLineList replaces LineGroups, so a reference into it taken before this call
// must not be used after a false result.
bool TMergeLines::GroupStillCurrent() {
    if (ShownGroup >= 0 && ShownGroup < static_cast<int>(LineGroups.size()) &&
        Database::IsGroupCurrent(state_, LineGroups[static_cast<std::size_t>(ShownGroup)]))
        return true;
    Gui::ShowInformationMessage("The lines of this group changed in the database; the groups are formed again");
    BuildLineList();
    return false;
}

// The edits share one order: read the selection, change grid_, redraw, clear Saved. The cleared
// flag makes LineListChange and closeEvent ask before the edit is lost.
void TMergeLines::DeleteBtnClick() {
    const Range r = Selection();
    grid_.Delete(r.top, r.left, r.bottom, r.right);
    FillGrid();
    Saved = false;
}

void TMergeLines::IndexBtnClick(int step) {
    const Range r = Selection();
    grid_.ChangeIndex(r.top, r.left, r.bottom, r.right, step);
    FillGrid();
    Saved = false;
}

void TMergeLines::EditCodeBtnClick() {
    const DialogResult result = TDialog::InputString(this, "Specify Instrument Code", "New code (max 2 characters):", "");
    // Cancel and an empty code both leave grid_ and Saved as they were.
    if (!result.Ok || result.Text1.empty())
        return;
    const Range r = Selection();
    grid_.SetCode(r.top, r.left, r.bottom, r.right, result.Text1);
    FillGrid();
    Saved = false;
}

void TMergeLines::RevertBtnClick() {
    if (Gui::ShowInformationMessage("All changes will be lost", Gui::MB_OKCANCEL) == Gui::IDOK)
        ShowLineGroup();
}

bool TMergeLines::SaveBtnClick() {
    int row = 0, first = 0, second = 0;
    // A duplicate stops the save before a file name is asked for. The selection spans both columns
    // reported for the row: row 7 with columns 1 and 3 selects columns 1 to 3.
    if (grid_.FindDuplicate(row, first, second)) {
        Gui::ShowErrorMessage("Duplicate found");
        Grid->clearSelection();
        Grid->setRangeSelected(QTableWidgetSelectionRange(row, first, row, second), true);
        Grid->scrollToItem(Grid->item(row, first));
        return false;
    }
    if (LineList->currentIndex() < 0 || !GroupStillCurrent())
        return false;
    // Taken only after GroupStillCurrent has confirmed the group, since that call can rebuild
    // LineGroups.
    const Database::MergeGroup& group = LineGroups[static_cast<std::size_t>(ShownGroup)];
    const Database::MergeLineRef& firstLine = group.lines.front();
    Gui::FileDialogParms parms;
    parms.Title = "Save";
    parms.Filter = "All Files (*.*)|*.*|Source Files (*.S*)|*.S*|Receiver Files (*.R*)|*.R*|";
    parms.ProposeFileName = true;
    std::string chosen =
        (std::filesystem::path(firstLine.filePath).parent_path() / Database::MergedFileName(firstLine.number, firstLine.type))
            .string();
    if (!Gui::ExecuteSaveDialog(parms, chosen))
        return false;
    const std::filesystem::path path(chosen);
    std::error_code error;
    // Becomes true only when the file exists and the user agreed to replace it.
    bool overwrite = false;
    if (std::filesystem::exists(path, error)) {
        if (!Gui::MayReplaceFile(chosen))
            return false;
        overwrite = true;
    }
    std::string problem;
    bool written = false;
    {
        // The inner block ends the busy cursor before an error message can open.
        Gui::BusyCursor busy;
        written = Database::WriteMergedLine(state_, group, grid_, path, overwrite, problem);
    }
    if (!written) {
        if (!problem.empty())
            Gui::ShowErrorMessage(problem);
        return false;
    }
    Saved = true;
    return true;
}

void TMergeLines::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open with its edits.
    if (!Saved && Gui::ShowWarningMessage("There are unsaved changes - close without saving?", Gui::MB_YESNO) != Gui::IDYES) {
        event->ignore();
        return;
    }
    event->accept();
}
