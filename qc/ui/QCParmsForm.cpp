/*
 * Lets the user edit the parameters of one QC item, held as a list of strings with a fixed
 * position for each setting. Edit runs the dialog on a copy and hands it back when the dialog is
 * accepted. The constructor builds the controls and loads them from the list, ShowTypeControls
 * fits them to the item type, FormCloseQuery judges the entries and OkBtnClick writes them back.
 * The attribute ticks are positions in a list that depends on the type, so the type has to be set
 * before they are loaded.
 */
#include "qc/ui/QCParmsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "app/StringUtils.h"
#include "gui/ModalResponder.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "qc/QCConfig.h"
#include "qc/QCParms.h"
#include "qc/ui/QCText.h"

using namespace QC;

namespace {

// The error_code form reports a path that cannot be examined as no folder instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

QLabel* HintLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: blue"));
    return label;
}

const char* const kCodesMessage = "Codes must be 2 characters, multiple codes must be separated by commas";
// The folder labels, captions and both position tables share one index, the tag: 0 is the text
// summary, 1 the summary CSV, 2 the line CSV. A change of order has to be made in all of them.
const char* const kFolderLabels[3] = {"Text summary folder", "Summary CSV folder", "Line CSV folder"};
const char* const kWriteCaptions[3] = {"Write text summary", "Write CSV summary", "Write CSV line"};
// Positions of the three outputs' switches and folders.
const std::size_t kWritePositions[3] = {ItemWriteSummaryTXT, ItemWriteSummaryCSV, ItemWriteLineCSV};
const std::size_t kFolderPositions[3] = {ItemSummaryTXTFolder, ItemSummaryCSVFolder, ItemLineCSVFolder};

}  // namespace

// The order matters: controls are created first, stored values are loaded next, attribute ticks
// follow the last rebuild of their list, and the type signal is connected at the end. The list is
// resized here and written by OkBtnClick, so a caller that must be able to cancel passes a copy,
// as Edit does.
TQCParms::TQCParms(QWidget* owner, int category, const std::string& defaultFolder, Domain::QCParmList& list)
    : TCheckedDialog(owner), list(list), category(category), defaultFolder(defaultFolder) {
    setWindowTitle(QStringLiteral("QC Parameters"));
    setToolTip(QStringLiteral("Select CSV report folder for this item"));
    auto* layout = new QVBoxLayout(this);

    // Type, codes, indexes and precision.
    auto* top = new QWidget(this);
    auto* grid = new QGridLayout(top);
    grid->addWidget(new QLabel(QStringLiteral("Type:"), top), 0, 0);
    Type = new QComboBox(top);
    grid->addWidget(Type, 0, 1);
    // A label and its edit on one row, the hint under the edit.
    auto row = [grid, top](int at, const char* caption, QLabel*& label, QLineEdit*& edit, QLabel** hint,
                           const char* hintText) {
        label = new QLabel(QString::fromLatin1(caption), top);
        edit = new QLineEdit(top);
        grid->addWidget(label, at, 0);
        grid->addWidget(edit, at, 1);
        if (hint) {
            *hint = HintLabel(hintText, top);
            grid->addWidget(*hint, at + 1, 1);
        }
    };
    // An entry with a hint takes two grid rows. This one fills rows 1 and 2, which puts Separate
    // Codes on 3, Indexes on 4 and 5, the second code list on 6 and 7, and the precision on 8.
    row(1, "Instrument codes:", Code1Label, Code1, &Code1HintLabel, "comma separated list, blank = all codes");
    SeparateCodes = new QCheckBox(QStringLiteral("Separate Codes"), top);
    grid->addWidget(SeparateCodes, 3, 1);
    row(4, "Indexes:", IndexesLabel, Indexes, &IndexHintLabel, "comma separated list, blank = all indexes");
    row(6, "To instrument code:", Code2Label, Code2, &Code2HintLabel, "comma separated list, blank = all codes");
    row(8, "Data precision (ndp):", DataPrecisionLabel, DataPrecision, nullptr, nullptr);
    DataPrecision->setMaxLength(1);
    // Accepts one digit or nothing; OkBtnClick passes the text through DataPrecisionOf before
    // storing it.
    DataPrecision->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), this));
    DataPrecision->setMaximumWidth(40);
    grid->setAlignment(DataPrecision, Qt::AlignLeft);
    LineQC = new QCheckBox(QStringLiteral("Line"), top);
    SWQC = new QCheckBox(QStringLiteral("Survey-wide"), top);
    // Both boxes are hidden and serve to carry the stored switches through the dialog. A new item
    // gets line QC on and survey-wide QC off.
    LineQC->setChecked(true);
    LineQC->hide();
    SWQC->hide();
    layout->addWidget(top);

    SeriesPanel = new QWidget(this);
    auto* seriesLayout = new QVBoxLayout(SeriesPanel);
    seriesLayout->setContentsMargins(0, 0, 0, 0);
    seriesLayout->addWidget(new QLabel(QStringLiteral("Attributes"), SeriesPanel));
    Series = new QListWidget(SeriesPanel);
    // Two columns of check boxes.
    Series->setFlow(QListView::TopToBottom);
    Series->setWrapping(true);
    Series->setResizeMode(QListView::Adjust);
    Series->setGridSize(QSize(190, 20));
    Series->setMinimumHeight(130);
    seriesLayout->addWidget(Series);
    layout->addWidget(SeriesPanel);

    ComparePanel = new QWidget(this);
    auto* compare = new QGridLayout(ComparePanel);
    compare->setContentsMargins(0, 0, 0, 0);
    compare->addWidget(new QLabel(QStringLiteral("Compare file list:"), ComparePanel), 0, 0);
    Compare = new QComboBox(ComparePanel);
    // The position in this list is what gets stored as the compare set, so the order of the names
    // is part of the stored format.
    for (const char* name : QCDataSetNames) Compare->addItem(QString::fromLatin1(name));
    compare->addWidget(Compare, 0, 1);
    compare->addWidget(new QLabel(QStringLiteral("X offset:"), ComparePanel), 1, 0);
    // The zero lets a new comparison item pass the number check in FormCloseQuery without an
    // entry.
    XOffset = new QLineEdit(QStringLiteral("0"), ComparePanel);
    compare->addWidget(XOffset, 1, 1);
    CompareNearest = new QCheckBox(QStringLiteral("Compare nearest point"), ComparePanel);
    compare->addWidget(CompareNearest, 2, 1);
    layout->addWidget(ComparePanel);

    FolderPanel = new QWidget(this);
    auto* folders = new QGridLayout(FolderPanel);
    folders->setContentsMargins(0, 0, 0, 0);
    for (int tag = 0; tag < 3; ++tag) {
        WriteFolder[tag] = new QCheckBox(QString::fromLatin1(kWriteCaptions[tag]), FolderPanel);
        FolderLabel[tag] = new QLabel(QString::fromLatin1(kFolderLabels[tag]), FolderPanel);
        Folder[tag] = new QLineEdit(FolderPanel);
        BrowseFolder[tag] = new QPushButton(QStringLiteral("Browse"), FolderPanel);
        // An output takes three grid rows: tag 1 has its box on row 3, its label on 4, and the
        // edit with its button on 5.
        folders->addWidget(WriteFolder[tag], tag * 3, 0, 1, 2);
        folders->addWidget(FolderLabel[tag], tag * 3 + 1, 0, 1, 2);
        folders->addWidget(Folder[tag], tag * 3 + 2, 0);
        folders->addWidget(BrowseFolder[tag], tag * 3 + 2, 1);
        // The clicked signal comes from the user and not from setChecked, so the loading below has
        // to call UpdateFolderControls itself.
        connect(WriteFolder[tag], &QCheckBox::clicked, this, [this] { WriteFolderClick(); });
        connect(BrowseFolder[tag], &QPushButton::clicked, this, [this, tag] { BrowseReportFolderClick(tag); });
    }
    layout->addWidget(FolderPanel);
    layout->addStretch();

    AddButtons(layout);
    connect(LineQC, &QCheckBox::clicked, this, [this] { WriteFolderClick(); });
    connect(SWQC, &QCheckBox::clicked, this, [this] { WriteFolderClick(); });

    // Loading.
    for (const char* name : Domain::QCItemTypeNames) Type->addItem(QString::fromLatin1(name));
    // No type is chosen for a new item; FormCloseQuery refuses to accept the dialog until one is.
    Type->setCurrentIndex(-1);
    Compare->setCurrentIndex(2);
    // A shorter stored list is filled up with empty strings, so that the positions read below
    // exist.
    list.resize(QC_ITEM_PARM_COUNT);
    // An empty type marks a new item, which keeps the defaults set above.
    if (!list[ItemType].empty()) {
        // The number is held within the five types: a stored 9 selects type 4.
        Type->setCurrentIndex(std::clamp(Utils::ToInt(list[ItemType], 0), 0, 4));
        ShowTypeControls();
        Code1->setText(Q(list[ItemCode1]));
        Indexes->setText(Q(list[ItemIndexes]));
        Code2->setText(Q(list[ItemCode2]));
        SeparateCodes->setChecked(list[ItemSeparateCodes] == "1");
        // A stored item without a precision is shown with 1.
        DataPrecision->setText(Q(list[ItemPrecision].empty() ? std::string("1") : list[ItemPrecision]));
        Compare->setCurrentIndex(std::clamp(Utils::ToInt(list[ItemCompareSet], 0), 0, 2));
        XOffset->setText(Q(list[ItemXOffset]));
        CompareNearest->setChecked(list[ItemCompareNearest] == "1");
        for (int tag = 0; tag < 3; ++tag) WriteFolder[tag]->setChecked(list[kWritePositions[tag]] == "1");
        UpdateFolderControls();
        for (int tag = 0; tag < 3; ++tag) {
            const std::string& stored = list[kFolderPositions[tag]];
            // A stored folder that no longer exists is replaced by the default folder, even if its
            // output is switched off.
            Folder[tag]->setText(Q(IsFolder(stored) ? stored : defaultFolder));
        }
        LineQC->setChecked(list[ItemLineQC] == "1");
        SWQC->setChecked(list[ItemSurveyWideQC] == "1");
    }
    // Needed for a new item, which skipped the block above. It also empties and refills the
    // attributes, so the ticks can be set only after it.
    ShowTypeControls();
    for (const std::int32_t entry : DialogTickedSeries(list[ItemSeriesCodes], Series->count()))
        Series->item(entry)->setCheckState(Qt::Checked);
    // Connected after loading, because a type change rebuilds the attribute list and would wipe
    // the ticks just set.
    connect(Type, &QComboBox::currentIndexChanged, this, [this] { TypeChange(); });
}

// Returns true with the list replaced when the dialog is accepted. Any other result leaves the
// caller's list as it was, since the dialog worked on the copy.
bool TQCParms::Edit(QWidget* owner, int category, const std::string& defaultFolder, Domain::QCParmList& list) {
    Domain::QCParmList copy = list;
    TQCParms dialog(owner, category, defaultFolder, copy);
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = dialog.windowTitle().toStdString();
    // Answered as shown: a test changes the entries through the list it hands in.
    if (Gui::RunModalDialog(dialog, question, nullptr) != 1) return false;
    list = std::move(copy);
    return true;
}

void TQCParms::TypeChange() { ShowTypeControls(); }

// Hides the controls that depend on the type, then shows the ones the current type uses. The
// attribute ticks are lost, but text in hidden edits stays and OkBtnClick still stores it.
void TQCParms::ShowTypeControls() {
    Series->clear();
    // Set back on each call, because type 2 changes the caption.
    Code1Label->setText(QStringLiteral("Instrument codes:"));
    for (QWidget* w : std::initializer_list<QWidget*>{Code1Label, Code1, Code1HintLabel, Code2Label, Code2,
                                                      Code2HintLabel, IndexesLabel, Indexes, DataPrecisionLabel,
                                                      DataPrecision, SeriesPanel, SeparateCodes, ComparePanel,
                                                      FolderPanel})
        w->hide();
    const int type = Type->currentIndex();
    auto show = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets) w->show();
    };
    // Type 0 works on codes, indexes and attributes; type 1 adds the comparison in place of
    // Separate Codes; type 2 takes a from and a to code list; type 3 has just a code list and type
    // 4 no entries here. With no type chosen, nothing is shown and the size is left alone.
    switch (type) {
    case 0:
        typeHeight = 755;
        show({Code1Label, Code1, Code1HintLabel, IndexesLabel, Indexes, DataPrecisionLabel, DataPrecision, SeriesPanel,
              SeparateCodes, FolderPanel});
        break;
    case 1:
        typeHeight = 820;
        show({Code1Label, Code1, Code1HintLabel, IndexesLabel, Indexes, DataPrecisionLabel, DataPrecision, SeriesPanel,
              ComparePanel, FolderPanel});
        break;
    case 2:
        typeHeight = 755;
        Code1Label->setText(QStringLiteral("From instrument code:"));
        show({Code1Label, Code1, Code1HintLabel, Code2Label, Code2, Code2HintLabel, DataPrecisionLabel, DataPrecision,
              SeriesPanel, FolderPanel});
        break;
    case 3:
        typeHeight = 460;
        show({Code1Label, Code1});
        break;
    case 4: typeHeight = 460; break;
    default: typeHeight = 0; break;
    }
    // isHidden tells what was asked of the edit itself. isVisible would be false here during
    // construction, while the dialog is not yet on screen, and the hint would be lost.
    IndexHintLabel->setVisible(!Indexes->isHidden());
    // The order of the names fixes the positions that OkBtnClick collects as ticks and passes on
    // together with the type.
    for (const std::string& name : DialogSeriesNames(type)) {
        auto* entry = new QListWidgetItem(Q(name), Series);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    // The width is raised to at least 438 but not reduced: 400 becomes 438 and 600 stays, while
    // the height follows the type.
    if (typeHeight > 0) resize(width() < 438 ? 438 : width(), typeHeight);
}

// Shows the folder row of an output while its box is ticked. An empty folder gets the default even
// for an unticked output, so ticking the box later shows a usable entry.
void TQCParms::UpdateFolderControls() {
    for (int tag = 0; tag < 3; ++tag) {
        const bool on = WriteFolder[tag]->isChecked();
        FolderLabel[tag]->setVisible(on);
        Folder[tag]->setVisible(on);
        BrowseFolder[tag]->setVisible(on);
        if (Folder[tag]->text().isEmpty()) Folder[tag]->setText(Q(defaultFolder));
    }
}

void TQCParms::WriteFolderClick() { UpdateFolderControls(); }

void TQCParms::BrowseReportFolderClick(int tag) {
    // The tag indexes arrays of three, so other values are turned away.
    if (tag < 0 || tag > 2) return;
    const std::string current = S(Folder[tag]->text());
    QFileDialog picker(this);
    // The picker starts in the folder typed in the edit if it exists, otherwise in the default
    // folder.
    Gui::SetFolderDialogFolder(picker, kFolderLabels[tag], IsFolder(current) ? current : defaultFolder);
    std::string chosen;
    Folder[tag]->setText(Q(Gui::RunFileDialog(picker, chosen) ? chosen : defaultFolder));
}

// Stores the controls whatever the type, hidden ones included. The lists without their trailing
// commas go back into the edits, which are read again below and by FormCloseQuery.
void TQCParms::OkBtnClick() {
    for (QLineEdit* edit : {Code1, Code2, Indexes}) edit->setText(Q(RemoveTrailingComma(S(edit->text()))));
    const int type = Type->currentIndex();
    list.resize(QC_ITEM_PARM_COUNT);
    list[ItemType] = std::to_string(type);
    list[ItemCode1] = Utils::Trim(S(Code1->text()));
    list[ItemIndexes] = Utils::Trim(S(Indexes->text()));
    list[ItemCode2] = Utils::Trim(S(Code2->text()));
    list[ItemPrecision] = std::to_string(DataPrecisionOf(S(DataPrecision->text())));
    // The data set comes from the category given to the constructor; the dialog has no control for
    // it.
    list[ItemDataSet] = std::to_string(category);
    list[ItemCompareSet] = std::to_string(Compare->currentIndex());
    list[ItemSeparateCodes] = SeparateCodes->isChecked() ? "1" : "0";
    list[ItemXOffset] = S(XOffset->text());
    list[ItemCompareNearest] = CompareNearest->isChecked() ? "1" : "0";
    // The ticks are gathered as positions, so a tick on the first and fourth attribute gives 0 and
    // 3. The type goes along to MakeSeriesCodes because the same position can stand for another
    // attribute under another type.
    std::vector<std::int32_t> ticked;
    for (int i = 0; i < Series->count(); ++i)
        if (Series->item(i)->checkState() == Qt::Checked) ticked.push_back(i);
    list[ItemSeriesCodes] = MakeSeriesCodes(ticked, type);
    for (int tag = 0; tag < 3; ++tag) {
        list[kWritePositions[tag]] = WriteFolder[tag]->isChecked() ? "1" : "0";
        list[kFolderPositions[tag]] = S(Folder[tag]->text());
    }
    list[ItemLineQC] = LineQC->isChecked() ? "1" : "0";
    list[ItemSurveyWideQC] = SWQC->isChecked() ? "1" : "0";
}

// Returns true when the entries suit the chosen type. The first entry that does not is reported
// and gets the focus, and false is returned; the later ones are not looked at in that pass.
bool TQCParms::FormCloseQuery() {
    // Returns false itself, so that a check can report and refuse in one return statement.
    auto refuse = [](const char* message, QWidget* focus) {
        Gui::ShowErrorMessage(message);
        focus->setFocus();
        return false;
    };
    auto anyTicked = [this] {
        for (int i = 0; i < Series->count(); ++i)
            if (Series->item(i)->checkState() == Qt::Checked) return true;
        return false;
    };
    const std::string code1 = S(Code1->text()), code2 = S(Code2->text());
    switch (Type->currentIndex()) {
    case 0:
        // A blank list stands for all codes, so it skips the format check here and for type 3.
        if (!code1.empty() && !IsValidCodeList(code1)) return refuse(kCodesMessage, Code1);
        if (!anyTicked()) return refuse("Select at least 1 attribute", Series);
        return true;
    case 1:
        if (!anyTicked()) return refuse("Select at least 1 attribute", Series);
        // The offset is a distance the comparison adds: it must read as a number.
        if (!IsNumberParameter(S(XOffset->text()))) return refuse("X offset must be a number", XOffset);
        return true;
    case 2:
        // Both lists go to the check even when blank; there is no shortcut for an empty list as in
        // types 0 and 3.
        if (!IsValidCodeList(code1)) return refuse(kCodesMessage, Code1);
        if (!IsValidCodeList(code2)) return refuse(kCodesMessage, Code2);
        return true;
    case 3:
        if (!code1.empty() && !IsValidCodeList(code1)) return refuse(kCodesMessage, Code1);
        return true;
    case 4: return true;
    default:
        // Without a type the item would be stored as type -1, which no QC run can compute.
        return refuse("Select an item type", Type);
    }
}
