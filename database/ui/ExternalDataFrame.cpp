/*
 * Lets the user describe an external data file and reads that description back as a
 * Domain::ExdatParms. SetControls writes parameters into the widgets and GetParms reads them out,
 * so the widgets hold the edited state; parms_ supplies the type and the two switches that have no
 * control here. A new file name runs UpdateControls, which sets graphicsFile_ and shows the
 * matching panels, then LoadPreview, which reads that flag. Edits to the format options end in
 * HighlightPreview, which selects text in the loaded preview. While updating_ is set,
 * UpdateControls and HighlightPreview return at once.
 */
#include "database/ui/ExternalDataFrame.h"

#include "app/PathUtils.h"
#include "app/VectorUtils.h"
#include "gui/ControlUtils.h"
#include "gui/DialogUtils.h"
#include "gui/canvas/ShownText.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The preview and the format edit share this font, as their columns line up only with equal
// character widths. The style hint and fixed pitch steer Qt to another monospaced font where
// Courier New is not installed.
QFont PreviewFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

}  // namespace

TExternalDataFrame::TExternalDataFrame(QWidget* owner, std::string defaultFolder, const Domain::ExdatParms& parms, QWidget* parent)
    : QWidget(parent), owner_(owner), defaultFolder_(std::move(defaultFolder)), parms_(parms) {
    // A parent that already has a layout keeps it and gets the frame added; a bare panel gets a
    // new one. Its margins go to 0, so that the frame reaches the edges.
    if (parent) {
        auto* fill = parent->layout() ? parent->layout() : new QVBoxLayout(parent);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(this);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    FilePanel = new QWidget(this);
    auto* fileRow = new QHBoxLayout(FilePanel);
    fileRow->setContentsMargins(4, 4, 4, 4);
    fileRow->addWidget(new QLabel(QStringLiteral("File:"), FilePanel));
    DataFile = new QLineEdit(FilePanel);
    fileRow->addWidget(DataFile, 1);
    BrowseButton = new QPushButton(QStringLiteral("Browse"), FilePanel);
    fileRow->addWidget(BrowseButton);
    layout->addWidget(FilePanel);

    ShapeFileOptionsPanel = new QWidget(this);
    auto* shapeLayout = new QVBoxLayout(ShapeFileOptionsPanel);
    shapeLayout->setContentsMargins(4, 0, 4, 0);
    ShapefileOptionsGroupBox = new QGroupBox(QStringLiteral("Shapefile Options"), ShapeFileOptionsPanel);
    auto* grid = new QGridLayout(ShapefileOptionsGroupBox);
    // The last two parameters are references to member pointers, so a call both creates the
    // widgets and stores them in the members it names.
    const auto field = [&](int row, const char* caption, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(QString::fromLatin1(caption), ShapefileOptionsGroupBox);
        edit = new QLineEdit(ShapefileOptionsGroupBox);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    field(0, "DB field name for line name: ", DBFieldNameForLineNameLabel, DBFieldNameForLineName);
    field(1, "DB field name for first SP:", DBFieldNameForFSPLabel, DBFieldNameForFSP);
    field(2, "DB field name for last SP:", DBFieldNameForLSPLabel, DBFieldNameForLSP);
    field(3, "DB field name for point SP:", DBFieldNameForSPLabel, DBFieldNameForSP);
    PolylineEndpointsOnly = new QCheckBox(QStringLiteral("Import polyline endpoints only"), ShapefileOptionsGroupBox);
    grid->addWidget(PolylineEndpointsOnly, 4, 0, 1, 2);
    // Row 5 holds no widget; its stretch takes the spare height and keeps rows 0 to 4 together at
    // the top.
    grid->setRowStretch(5, 1);
    shapeLayout->addWidget(ShapefileOptionsGroupBox);
    layout->addWidget(ShapeFileOptionsPanel);

    auto* data = new QWidget(this);
    auto* dataLayout = new QVBoxLayout(data);
    dataLayout->setContentsMargins(4, 0, 4, 0);
    DataPreviewLabel = new QLabel(QStringLiteral("Data:"), data);
    dataLayout->addWidget(DataPreviewLabel);
    DataPreview = new QPlainTextEdit(data);
    DataPreview->setReadOnly(true);
    DataPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    DataPreview->setTabChangesFocus(true);
    DataPreview->setFont(PreviewFont());
    // A tab stop of one space keeps a tab to a single column, so the characters after it stay in
    // line with the format letters.
    DataPreview->setTabStopDistance(QFontMetricsF(PreviewFont()).horizontalAdvance(QLatin1Char(' ')));
    // The selection stays visible while the caret is in the format edit.
    QPalette palette = DataPreview->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    DataPreview->setPalette(palette);
    dataLayout->addWidget(DataPreview, 1);
    layout->addWidget(data, 1);

    FormatOptionsPanel = new QWidget(this);
    auto* options = new QGridLayout(FormatOptionsPanel);
    options->setContentsMargins(4, 4, 4, 4);
    // Label and edit are children of the data panel, so hiding FormatOptionsPanel does not hide
    // them and UpdateControls has to do so separately.
    FormatLabel = new QLabel(QStringLiteral("Format:"), data);
    Format = new QLineEdit(data);
    Format->setFont(PreviewFont());
    // The limit holds for setText too: a longer format given to SetControls is cut to 255
    // characters, and GetParms returns the cut text.
    Format->setMaxLength(255);
    // The format edit lies straight under the preview, so that its letters stand over the columns they describe.
    dataLayout->addWidget(FormatLabel);
    dataLayout->addWidget(Format);
    // The two radio buttons exclude each other because they share a parent; giving them different
    // parents would need a button group.
    FormatTypeFixedWidth = new QRadioButton(QStringLiteral("Fixed width"), FormatOptionsPanel);
    FormatTypeDelimited = new QRadioButton(QStringLiteral("Delimited"), FormatOptionsPanel);
    options->addWidget(FormatTypeFixedWidth, 1, 1);
    options->addWidget(FormatTypeDelimited, 2, 1);
    options->addWidget(new QLabel(QStringLiteral("Field delimiter:"), FormatOptionsPanel), 2, 2);
    Delimiter = new QLineEdit(FormatOptionsPanel);
    Delimiter->setMaxLength(8);
    Delimiter->setMaximumWidth(60);
    options->addWidget(Delimiter, 2, 3);
    ColonAsDelimiter = new QCheckBox(QStringLiteral("Treat colon as delimiter"), FormatOptionsPanel);
    options->addWidget(ColonAsDelimiter, 3, 2, 1, 2);
    options->addWidget(new QLabel(QStringLiteral("Start at record:"), FormatOptionsPanel), 4, 0);
    StartRecord = new QLineEdit(QStringLiteral("1"), FormatOptionsPanel);
    StartRecord->setMaximumWidth(80);
    options->addWidget(StartRecord, 4, 1);
    FormatDescriptionButton = new QToolButton(FormatOptionsPanel);
    FormatDescriptionButton->setText(QStringLiteral("Format Description"));
    FormatDescriptionButton->setCheckable(true);
    options->addWidget(FormatDescriptionButton, 4, 4, Qt::AlignRight);
    options->setColumnStretch(4, 1);
    layout->addWidget(FormatOptionsPanel);

    // Which attribute fields a graphics file needs depends on the data type.
    const bool lines = parms_.Type == Domain::Lines;
    // Widgets hidden here stay hidden when UpdateControls later shows the whole shapefile panel,
    // so this choice is made once, from the type given at construction.
    Utils::SetControlsVisible(DBFieldNameForLineNameLabel, DBFieldNameForLineName, lines);
    Utils::SetControlsVisible(DBFieldNameForFSPLabel, DBFieldNameForFSP, lines);
    Utils::SetControlsVisible(DBFieldNameForLSPLabel, DBFieldNameForLSP, lines);
    Utils::SetControlsVisible(DBFieldNameForSPLabel, DBFieldNameForSP, parms_.Type == Domain::Points);

    description_ = new TLogView(owner_ ? owner_ : this, defaultFolder_, true);
    description_->AddObserver(this);
    description_->SetReleaseOnClose(false);
    description_->setWindowTitle(QStringLiteral("Format Description"));
    description_->AddLine(Domain::FormatDescription(parms_.Type, parms_.UseLineNames, parms_.UsePointNumbers));
    description_->MoveCaretToStart();
    description_->SetReadOnly(true);

    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    // UpdateControls has to come first: it sets graphicsFile_, which decides whether LoadPreview
    // reads the file.
    connect(DataFile, &QLineEdit::textChanged, this, [this] {
        if (updating_) return;
        UpdateControls();
        LoadPreview();
    });
    // Typing, moving the caret and selecting each change the described range, so all three signals
    // are needed. They pass false; a new start record passes true, which also scrolls that record
    // to the top.
    connect(Format, &QLineEdit::cursorPositionChanged, this, [this] { HighlightPreview(false); });
    connect(Format, &QLineEdit::selectionChanged, this, [this] { HighlightPreview(false); });
    connect(Format, &QLineEdit::textChanged, this, [this] { HighlightPreview(false); });
    // A switch toggles both buttons, so this runs twice. It works from the current widget states,
    // so the repeat does no harm.
    for (QRadioButton* b : {FormatTypeFixedWidth, FormatTypeDelimited})
        connect(b, &QRadioButton::toggled, this, [this] {
            UpdateControls();
            HighlightPreview(false);
        });
    connect(Delimiter, &QLineEdit::textChanged, this, [this] { HighlightPreview(false); });
    connect(ColonAsDelimiter, &QCheckBox::toggled, this, [this] { HighlightPreview(false); });
    connect(StartRecord, &QLineEdit::textChanged, this, [this] { HighlightPreview(true); });
    connect(FormatDescriptionButton, &QToolButton::toggled, this, [this] { FormatDescriptionButtonClick(); });

    // The slots are already connected, but updating_ holds them back during SetControls. The three
    // calls after it do that work once, in the order they depend on: panels and graphicsFile_,
    // preview text, highlight.
    SetControls(parms_);
    UpdateControls();
    LoadPreview();
    HighlightPreview(true);
}

// description_ is a QPointer, so a window that was destroyed before the frame reads as null here.
TExternalDataFrame::~TExternalDataFrame() {
    // The window outlives the frame when the owner is another window; it must not call back.
    if (description_) description_->Observers.clear();
}

// Fills the widgets only; the caller must follow with UpdateControls and LoadPreview. parms_ is
// not touched, so a different type or name switch in p has no effect on later GetParms calls.
void TExternalDataFrame::SetControls(const Domain::ExdatParms& p) {
    updating_ = true;
    DataFile->setText(QString::fromStdString(p.DataFilePath));
    Format->setText(QString::fromLatin1(p.Format.c_str()));
    // Qt ignores unchecking the checked button of an exclusive pair, so both calls are made and
    // the one that passes true settles the choice.
    FormatTypeFixedWidth->setChecked(!p.Delimited);
    FormatTypeDelimited->setChecked(p.Delimited);
    Delimiter->setText(QString::fromLatin1(Domain::DelimiterToText(p.Delimiter).c_str()));
    StartRecord->setText(QString::number(p.StartRecord));
    ColonAsDelimiter->setChecked(p.ColonAsDelimiter);
    PolylineEndpointsOnly->setChecked(p.PolylineEndpointsOnly);
    DBFieldNameForLineName->setText(QString::fromStdString(p.DBFieldNameForLineName));
    DBFieldNameForFSP->setText(QString::fromStdString(p.DBFieldNameForFSP));
    DBFieldNameForLSP->setText(QString::fromStdString(p.DBFieldNameForLSP));
    DBFieldNameForSP->setText(QString::fromStdString(p.DBFieldNameForSP));
    updating_ = false;
}

Domain::ExdatParms TExternalDataFrame::GetParms() const {
    Domain::ExdatParms p;
    p.Type = parms_.Type;
    p.UseLineNames = parms_.UseLineNames;
    p.UsePointNumbers = parms_.UsePointNumbers;
    // An empty name skips GetFullPath and stays empty, so a caller can still tell that no file was
    // entered.
    const std::string file = DataFile->text().trimmed().toStdString();
    p.DataFilePath = file.empty() ? file : Utils::GetFullPath(file);
    p.Format = Format->text().toLatin1().toStdString();
    p.Delimited = FormatTypeDelimited->isChecked();
    p.Delimiter = Domain::DelimiterFromText(Delimiter->text().toLatin1().toStdString());
    p.StartRecord = Utils::ToIntTrimmed(StartRecord->text().toStdString(), 0);
    p.ColonAsDelimiter = ColonAsDelimiter->isChecked();
    p.PolylineEndpointsOnly = PolylineEndpointsOnly->isChecked();
    p.DBFieldNameForLineName = DBFieldNameForLineName->text().toStdString();
    p.DBFieldNameForFSP = DBFieldNameForFSP->text().toStdString();
    p.DBFieldNameForLSP = DBFieldNameForLSP->text().toStdString();
    p.DBFieldNameForSP = DBFieldNameForSP->text().toStdString();
    return p;
}

// The early return matters because SetControls toggles the radio buttons and would otherwise get
// here with half the widgets filled.
void TExternalDataFrame::UpdateControls() {
    if (updating_) return;
    Delimiter->setEnabled(FormatTypeDelimited->isChecked());
    ColonAsDelimiter->setEnabled(FormatTypeDelimited->isChecked());
    const std::string file = DataFile->text().toStdString();
    const bool shp = App::IsSHPFileName(file);
    // A .shp name swaps the preview and format for the shapefile options; a .dxf name hides the
    // preview and format and shows no options either.
    graphicsFile_ = shp || App::IsDXFFileName(file);
    DataPreviewLabel->setVisible(!graphicsFile_);
    DataPreview->setVisible(!graphicsFile_);
    FormatOptionsPanel->setVisible(!graphicsFile_);
    FormatLabel->setVisible(!graphicsFile_);
    Format->setVisible(!graphicsFile_);
    ShapeFileOptionsPanel->setVisible(shp);
}

// Clearing comes before the test, so a graphics file leaves an empty document, which in turn makes
// HighlightPreview return.
void TExternalDataFrame::LoadPreview() {
    DataPreview->clear();
    if (graphicsFile_) return;
    const std::vector<std::string> lines = Domain::ReadPreviewLines(DataFile->text().toStdString());
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) text << Gui::ShownText(line);
    // Joining with line feeds gives each line a text block of its own; HighlightPreview relies on
    // this when it takes a record number as a block number.
    DataPreview->setPlainText(text.join(QLatin1Char('\n')));
}

// Turns the caret or selection in the format edit into a selection in the start record. Records
// count from 1 and blocks from 0: with 100 lines shown, record 3 gives row 2, 500 gives row 99 and
// 0 gives row 0.
void TExternalDataFrame::HighlightPreview(bool scroll) {
    if (updating_ || DataPreview->document()->isEmpty()) return;
    const Domain::ExdatParms p = GetParms();
    // A start record outside the preview marks the nearest line shown.
    const int row = std::clamp(p.StartRecord - 1, 0, DataPreview->document()->blockCount() - 1);
    const QTextBlock block = DataPreview->document()->findBlockByNumber(row);
    const std::string line = block.text().toLatin1().toStdString();
    // Selecting the second and third format letters gives start 1 and length 2; a bare caret
    // behind the third gives start 3 and length 0.
    const int start = Format->hasSelectedText() ? Format->selectionStart() : Format->cursorPosition();
    const int length = Format->hasSelectedText() ? static_cast<int>(Format->selectedText().size()) : 0;
    const Domain::TextRange range = Domain::PreviewHighlight(p, line, start, length);
    QTextCursor cursor(block);
    // A block's length counts its separator, hence the 1 taken off. In a line of 10 characters, a
    // range at 8 of length 5 ends at 10, and a range at 20 collapses to an empty one at 10 and
    // does not run into the next line.
    const int end = std::min(range.Start + range.Length, block.length() - 1);
    cursor.setPosition(block.position() + std::min(range.Start, end));
    cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
    DataPreview->setTextCursor(cursor);
    // QPlainTextEdit scrolls in lines, and without wrapping a line is a block, so the row serves
    // as the scroll value. This follows setTextCursor, which may scroll by itself to show the
    // caret.
    if (scroll) DataPreview->verticalScrollBar()->setValue(row);
}

// Setting the text fires textChanged, and that slot updates the panels and the preview. Choosing
// the name already shown fires nothing, and a cancelled dialog leaves the edit alone.
void TExternalDataFrame::BrowseButtonClick() {
    QFileDialog dialog(owner_ ? owner_ : this, QStringLiteral("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(Gui::ToNameFilters("All files|*.*|CSV files|*.csv|Text files|*.txt|Shapefiles|*.shp|"));
    Gui::SetFileDialogFolder(dialog, DataFile->text().toStdString(), defaultFolder_);
    std::string path;
    if (Gui::RunFileDialog(dialog, path)) DataFile->setText(QString::fromStdString(path));
}

void TExternalDataFrame::FormatDescriptionButtonClick() {
    if (!description_) return;
    if (FormatDescriptionButton->isChecked()) {
        // Places the window just right of the owner's frame on each opening, vertical position
        // first. It is as high as the owner but at least 300: an owner 613 high gives 613, one 200
        // high gives 300.
        if (QWidget* w = owner_ ? owner_->window() : window()) {
            description_->resize(450, std::max(w->height(), 300));
            description_->MoveTo(w->geometry().top(), w->frameGeometry().right() + 1);
        }
        description_->show();
        description_->raise();
    } else {
        description_->hide();
    }
}

// Called as the observer of the description window. Signals are blocked so that releasing the
// button does not run FormatDescriptionButtonClick and hide a window that is already closing.
void TExternalDataFrame::LogViewClosed() {
    const QSignalBlocker block(FormatDescriptionButton);
    FormatDescriptionButton->setChecked(false);
}
