// The Setup window's Scan and Format pages: what a scan checks and reports, and the columns the
// SPS records are read from.
#include "project/ui/SetupForm.h"

#include "app/EightBitText.h"
#include "app/StringUtils.h"
#include "gui/ControlUtils.h"
#include "gui/DialogUtils.h"
#include "gui/LogViewForm.h"
#include "project/ui/SetupPageParts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace SetupPages;

namespace {

// Positions in ScanFlagsTable of the four boxes that open or close a group; "Check Relational
// Files", the third row, is 2. They must be changed together with the table.
enum ScanFlagIndex { SCAN_RELATIONAL = 2, SCAN_INTEGRITY = 3, SCAN_FORMAT = 13, SCAN_DATA_RECORDS = 15 };

// The order is that of Scan_Attributes_Selected, because loading and storing match list row i with
// element i. Fewer names than NUM_SCAN_ATTRIBUTES would leave null pointers at the end, which the
// loop building the list would then read.
constexpr const char* ScanAttributeNames[NUM_SCAN_ATTRIBUTES] = {
    "Easting", "Northing", "Static Correction", "Point Depth", "Seismic Datum", "Uphole Time", "Water Depth",
    "Surface Elevation", "Day/Time"};

}  // namespace

// --- Scan page --------------------------------------------------------------------------------------

void TSetup::BuildScanPage() {
    QWidget* page = AddPage(QStringLiteral("Scan"));
    auto* grid = new QGridLayout(page);
    // All boxes are made in table order first and placed by number afterwards, so ScanFlags[i]
    // stays tied to row i of the table wherever it appears on the page.
    for (int i = 0; i < 20; ++i) {
        ScanFlags[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(ScanFlagsTable[i].Caption), page);
        // Ticked before the toggle handlers are connected, so nothing collapses or opens here.
        // LoadFromProject sets the real states later.
        ScanFlags[static_cast<std::size_t>(i)]->setChecked(true);
    }
    auto* top = new QGroupBox(page);
    auto* topLayout = new QVBoxLayout(top);
    for (int i : {0, 1, 2, 3}) topLayout->addWidget(ScanFlags[static_cast<std::size_t>(i)]);

    ScanIntegrityPanel = new QGroupBox(page);
    auto* integrity = new QVBoxLayout(ScanIntegrityPanel);
    // The numbers are table rows in the order wanted on the page, from "Time increment" (6) to
    // "Check instrument codes" (12). Adding a box to this layout also makes it a child of the
    // panel, so it disappears when the panel is collapsed.
    for (int i : {6, 10, 9, 5, 7, 11, 8, 4, 12}) integrity->addWidget(ScanFlags[static_cast<std::size_t>(i)]);

    ScanFormatPanel = new QGroupBox(page);
    auto* format = new QGridLayout(ScanFormatPanel);
    format->addWidget(ScanFlags[SCAN_DATA_RECORDS], 0, 0);
    // Row 0 holds the data records box and the list's label, so the five other boxes take rows 1
    // to 5.
    int r = 1;
    for (int i : {14, 16, 17, 18, 19}) format->addWidget(ScanFlags[static_cast<std::size_t>(i)], r++, 0);
    format->addWidget(Label("Atttributes:", ScanFormatPanel), 0, 1);
    ScanList = new QListWidget(ScanFormatPanel);
    ScanList->setFlow(QListView::TopToBottom);
    for (const char* name : ScanAttributeNames) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), ScanList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item draws a tick box only once it has a check state, so the unticked state has
        // to be set explicitly.
        item->setCheckState(Qt::Unchecked);
    }
    // Every attribute in view at once: nine rows and the frame.
    ScanList->setMinimumHeight(9 * ScanList->sizeHintForRow(0) + 2 * ScanList->frameWidth() + 4);
    // Spans rows 1 to 5 of the second column, beside the five boxes in the first, so the tall list
    // does not stretch a single row.
    format->addWidget(ScanList, 1, 1, 5, 1);
    const QString hint = QStringLiteral("Case sensivity, blank attribute fields and literal parameter descriptions");
    for (int i : {16, 18, 19}) ScanFlags[static_cast<std::size_t>(i)]->setToolTip(hint);

    RelationPanel = new QGroupBox(page);
    auto* relation = new QVBoxLayout(RelationPanel);
    CountShotGathers = new QCheckBox(QStringLiteral("Count shot gathers"), RelationPanel);
    CountRcvrGathers = new QCheckBox(QStringLiteral("Count receiver gathers"), RelationPanel);
    RelationalStats = new QCheckBox(QStringLiteral("Relational statistics"), RelationPanel);
    for (QCheckBox* b : {CountShotGathers, CountRcvrGathers, RelationalStats}) relation->addWidget(b);
    ScanFlags[SCAN_RELATIONAL]->setChecked(true);

    auto* reportRow = new QHBoxLayout;
    reportRow->addWidget(Label("Report File:", page));
    ReportFile = new QLineEdit(page);
    reportRow->addWidget(ReportFile, 1);
    ViewReportBtn = new QPushButton(QStringLiteral("View"), page);
    ReportBrowseBtn = new QPushButton(QStringLiteral("Browse"), page);
    reportRow->addWidget(ViewReportBtn);
    reportRow->addWidget(ReportBrowseBtn);

    auto* left = new QVBoxLayout;
    left->addWidget(top);
    left->addWidget(ScanIntegrityPanel);
    // This box stands outside the panel it controls. Inside, it would vanish with the collapsed
    // panel and could not be ticked again.
    left->addWidget(ScanFlags[SCAN_FORMAT]);
    left->addWidget(ScanFormatPanel);
    left->addStretch(1);
    grid->addLayout(left, 0, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(RelationPanel);
    right->addStretch(1);
    grid->addLayout(right, 0, 1);
    grid->addLayout(reportRow, 1, 0, 1, 2);
    // Column 2 is empty and takes the spare width, so the groups in columns 0 and 1 stay together
    // at the left when the window grows.
    grid->setColumnStretch(2, 1);

    // A collapsed group keeps its place at 1 pixel, as the page was designed.
    connect(ScanFlags[SCAN_INTEGRITY], &QCheckBox::toggled, this, [this](bool on) {
        ScanIntegrityPanel->setMaximumHeight(on ? QWIDGETSIZE_MAX : 1);
    });
    // QWIDGETSIZE_MAX is Qt's default maximum, so setting it lifts the limit. LoadFromProject sets
    // the same heights itself, because a box that does not change state never reaches this
    // handler.
    connect(ScanFlags[SCAN_FORMAT], &QCheckBox::toggled, this, [this](bool on) {
        ScanFormatPanel->setMaximumHeight(on ? QWIDGETSIZE_MAX : 1);
    });
    // The attribute list is hidden outright and gives up its space in the layout, unlike the two
    // panels that shrink.
    connect(ScanFlags[SCAN_DATA_RECORDS], &QCheckBox::toggled, this, [this](bool on) { ScanList->setVisible(on); });
    connect(ScanFlags[SCAN_RELATIONAL], &QCheckBox::toggled, this, [this](bool on) { RelationPanel->setVisible(on); });
    connect(ReportBrowseBtn, &QPushButton::clicked, this, [this] { ReportFileBrowseClick(); });
    connect(ViewReportBtn, &QPushButton::clicked, this, [this] { ViewReportClick(); });
}

void TSetup::ReportFileBrowseClick() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(QStringLiteral("Open Report File"));
    const char* filter = "Text files (*.txt)|*.txt|Comma separated files (*.csv)|*.csv|All files (*.*)|*.*";
    dialog.setNameFilters(Gui::ToNameFilters(filter));
    dialog.setProperty("filterText", QString::fromLatin1(filter));
    // The report's own folder, when it exists, is where the user looks for it again.
    const std::string report = App::ResolveProjectPath(projectFilePath_, Utils::Trim(S(ReportFile->text())));
    Gui::SetFileDialogFolder(dialog, report, projectDir_);
    std::string chosen;
    // The field changes only when the dialog reports a choice; a cancelled dialog leaves the typed
    // name alone.
    if (Gui::RunFileDialog(dialog, chosen)) ReportFile->setText(Q(chosen));
}

// Works from the name now in the field, even if it has not yet been stored in the project. The
// file is looked up by its resolved path, while the title shows the name as typed.
void TSetup::ViewReportClick() {
    const std::string path = App::ResolveProjectPath(projectFilePath_, Utils::Trim(S(ReportFile->text())));
    auto* view = new TLogView(this, path, true, false, true);
    view->setWindowTitle(Q("Format Compliance and Record Integrity: " + S(ReportFile->text())));
    view->show();
}

// --- Format page ------------------------------------------------------------------------------------

void TSetup::BuildFormatPage() {
    QWidget* page = AddPage(QStringLiteral("Format"));
    auto* layout = new QVBoxLayout(page);
    auto* h31Row = new QHBoxLayout;
    h31Row->addWidget(Label("Line Num Format (H31):", page));
    H31 = new QLineEdit(page);
    H31->setReadOnly(true);
    // This field is for display only and takes no focus. The record fields further down accept it
    // by click, because their caret position is what gives the column number.
    H31->setFocusPolicy(Qt::NoFocus);
    H31->setStyleSheet(QStringLiteral("background: #e8e8e8; font-family: monospace;"));
    h31Row->addWidget(H31, 1);
    layout->addLayout(h31Row);

    // The maximum length is in characters: 2 lets a column or length go up to 99, and 12 leaves
    // room for increments with decimals.
    auto number = [](QWidget* parent, int maxLength) {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(maxLength);
        edit->setMaximumWidth(60);
        return edit;
    };
    auto record = [this](QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setStyleSheet(QStringLiteral("background: #e8e8e8; font-family: monospace;"));
        edit->setMinimumWidth(640);
        // The event filter lets this window see the record field's events before the field handles
        // them.
        edit->installEventFilter(this);
        return edit;
    };
    auto preview = [](QWidget* parent) {
        auto* label = new QLabel(parent);
        label->setMinimumWidth(120);
        label->setStyleSheet(QStringLiteral("font-family: monospace; color: navy;"));
        return label;
    };

    // "from col:", "length:" and the preview of one field, on a row of a group.
    auto columnRow = [&](QGroupBox* group, QGridLayout* grid, int row, const char* caption, QLineEdit*& col,
                         QLineEdit*& len, QLabel*& label) {
        grid->addWidget(Label(caption, group), row, 0);
        // col, len and label are references to pointers, so these assignments fill the window's
        // own members, such as SLineCol. Until its row is built, such a member must not be used.
        col = number(group, 2);
        grid->addWidget(col, row, 1);
        grid->addWidget(Label("length:", group), row, 2);
        len = number(group, 2);
        grid->addWidget(len, row, 3);
        label = preview(group);
        grid->addWidget(label, row, 4);
    };
    // The caption goes in the given column and the edit in the next. That lets the receiver group
    // put two pairs on one row, at columns 0 and 2.
    auto numberRow = [&](QGroupBox* group, QGridLayout* grid, int row, int column, const char* caption, QLineEdit*& edit) {
        grid->addWidget(Label(caption, group), row, column);
        edit = number(group, 12);
        grid->addWidget(edit, row, column + 1);
    };
    auto recordRow = [&](QGroupBox* group, QGridLayout* grid, int row, QLineEdit*& edit, QLabel*& column) {
        grid->addWidget(Label("First Record:", group), row, 0);
        edit = record(group);
        // The record spans columns 1 to 5 and only column 5 stretches, so extra width goes to the
        // record while the short number edits above it keep their size.
        grid->addWidget(edit, row, 1, 1, 5);
        column = new QLabel(QStringLiteral("Col:"), group);
        column->setMinimumWidth(60);
        grid->addWidget(column, row, 6);
        grid->setColumnStretch(5, 1);
    };

    auto* source = new QGroupBox(QStringLiteral("Source Records"), page);
    auto* sg = new QGridLayout(source);
    columnRow(source, sg, 0, "Line no. from col:", SLineCol, SLineLen, SLineLabel);
    columnRow(source, sg, 1, "Seq. no. from col:", SeqCol, SeqLen, SeqLabel);
    numberRow(source, sg, 2, 0, "Point no. inc:", SPInc);
    recordRow(source, sg, 3, SRecord1, SCol);

    auto* receiver = new QGroupBox(QStringLiteral("Receiver Records"), page);
    auto* rg = new QGridLayout(receiver);
    columnRow(receiver, rg, 0, "Line no. from col:", RLineCol, RLineLen, RLineLabel);
    numberRow(receiver, rg, 1, 0, "Line no. inc:", RLineInc);
    numberRow(receiver, rg, 1, 2, "Station no. inc:", RxInc);
    numberRow(receiver, rg, 2, 0, "No. components:", NumComponents);
    // numberRow has allowed 12 characters; a component count is held to two.
    NumComponents->setMaxLength(2);
    recordRow(receiver, rg, 3, RRecord1, RCol);

    auto* aux = new QGroupBox(QStringLiteral("Auxiliary Records"), page);
    auto* ag = new QGridLayout(aux);
    columnRow(aux, ag, 0, "Line no. from col:", ALineCol, ALineLen, ALineLabel);
    recordRow(aux, ag, 1, ARecord1, ACol);

    layout->addWidget(source);
    layout->addWidget(receiver);
    layout->addWidget(aux);
    OverrideV2Cols = new QCheckBox(QStringLiteral("Override SPS format v2.1 line number columns"), page);
    TwoDigitPointIndex = new QCheckBox(QStringLiteral("Two digit point index (format v2.1)"), page);
    TwoDigitPointIndex->setToolTip(QStringLiteral("Format rev 2.1 only: S/R: col 23-24; X: col 37-38 & 79-80"));
    KeepLineName = new QCheckBox(QStringLiteral("Keep original line name when saving"), page);
    for (QCheckBox* b : {OverrideV2Cols, TwoDigitPointIndex, KeepLineName}) layout->addWidget(b);
    layout->addStretch(1);

    // Connected only after every row is built, since the list copies the pointers as they are now.
    // textChanged is also sent when the program sets a text, so loading a project updates the
    // previews as typing does.
    for (QLineEdit* e : {SLineCol, SLineLen, SeqCol, SeqLen, RLineCol, RLineLen, ALineCol, ALineLen})
        connect(e, &QLineEdit::textChanged, this, [this] { RunPreviews(); });
    for (auto [edit, label] : {std::pair{SRecord1, SCol}, std::pair{RRecord1, RCol}, std::pair{ARecord1, ACol}})
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this, edit, label] { Record1Caret(edit, label); });
}

// Returns the record's bytes as held in shownHeaders_, not the text on screen, which may have been
// converted. A pointer that is neither the receiver nor the auxiliary field gives the source
// record. The reference shows new contents after the next ShowFileHeaders.
const std::string& TSetup::RecordBytes(const QLineEdit* record) const {
    return record == RRecord1 ? shownHeaders_.RRecord1 : record == ARecord1 ? shownHeaders_.ARecord1 : shownHeaders_.SRecord1;
}

void TSetup::Record1Caret(QLineEdit* record, QLabel* column) {
    // With a selection, the column counted is the one just past its end, whichever way it was
    // dragged: start 4 and length 3 give 7 characters before it, hence "Col: 8". Without one, the
    // caret counts, and a caret at 0 gives "Col: 1".
    const int start = record->hasSelectedText() ? record->selectionStart() : record->cursorPosition();
    const int length = record->hasSelectedText() ? static_cast<int>(record->selectedText().size()) : 0;
    // A record's columns are its bytes: a character shown from UTF-8 may take more than one.
    const QString before = record->text().left(start + length);
    // For a valid UTF-8 record the text before the caret is converted back and its bytes are
    // counted: after "Né" that is 3 bytes, so "Col: 4". Any other record counts one byte per
    // character shown.
    const qsizetype bytes = Utils::IsValidUtf8(RecordBytes(record)) ? before.toUtf8().size() : before.size();
    column->setText(QStringLiteral("Col: ") + QString::number(bytes + 1));
}

// Redraws all four previews whichever edit changed. The line and sequence numbers of the source
// group are both cut from the source record.
void TSetup::RunPreviews() {
    auto show = [this](QLabel* label, const QLineEdit* record, const QLineEdit* col, const QLineEdit* len) {
        label->setText(Q(App::ColumnPreview(RecordBytes(record), Utils::GetControlInt(col, 0), Utils::GetControlInt(len, 0))));
    };
    show(RLineLabel, RRecord1, RLineCol, RLineLen);
    show(SLineLabel, SRecord1, SLineCol, SLineLen);
    show(SeqLabel, SRecord1, SeqCol, SeqLen);
    show(ALineLabel, ARecord1, ALineCol, ALineLen);
}

// shownHeaders_ is replaced before any field is set, because setting a text can move the caret,
// and Record1Caret then reads the record's bytes. In the other order it would judge the new text
// by the old record.
void TSetup::ShowFileHeaders(const App::file_headers& headers) {
    shownHeaders_ = headers;
    H31->setText(Q(headers.H31));
    SRecord1->setText(Q(headers.SRecord1));
    RRecord1->setText(Q(headers.RRecord1));
    ARecord1->setText(Q(headers.ARecord1));
    // setText leaves the caret at the end, which would scroll a long record to its tail; position
    // 0 brings its first columns into view.
    for (QLineEdit* e : {H31, SRecord1, RRecord1, ARecord1}) e->setCursorPosition(0);
    // New headers do not change the column edits, so no textChanged arrives and the previews have
    // to be refreshed here.
    RunPreviews();
}
