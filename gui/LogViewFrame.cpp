/*
 * Puts a plain text control with a status line, a context menu and find and replace dialogs inside
 * another form's panel, and lets the text be filtered, edited, saved and printed. Menu actions,
 * dialog callbacks and an event filter on both the text control and the owning form lead into the
 * methods here. Filtering overwrites the shown text, so the full text is first put in a snapshot,
 * which saving and removing the filter read back. `Filtered` and `editable_` together decide
 * whether the control is read-only, and the document's modified flag decides whether closing or
 * opening asks to save.
 */
#include "gui/LogViewFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "app/Definitions.h"
#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/FindReplaceDialog.h"
#include "gui/FormUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"
#include "gui/QtText.h"

namespace {

using Gui::Q;

}  // namespace

// The menu actions must exist before the calls at the end, because SetEditable shows or hides some
// of them. The frame starts as plain text, not editable and with the status bar hidden.
TLogViewFrame::TLogViewFrame(QWidget* ownerForm, QWidget* parentPanel, const std::string& filePath,
                             const std::string& documentName)
    : QWidget(parentPanel), FilePath(filePath), DocumentName(documentName), ownerForm_(ownerForm) {
    Log = new QPlainTextEdit(this);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    Log->setFont(font);
    // With this policy Qt emits customContextMenuRequested instead of showing the control's own
    // menu; the handler below answers it with PopupMenu.
    Log->setContextMenuPolicy(Qt::CustomContextMenu);
    StatusBar = new QStatusBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Log, 1);
    layout->addWidget(StatusBar);
    // A panel that has no layout yet gets one without margins, so the frame fills it; an existing
    // layout is kept and the frame is added to it.
    if (parentPanel) {
        QLayout* fill = parentPanel->layout();
        if (!fill) {
            fill = new QVBoxLayout(parentPanel);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        fill->addWidget(this);
    }
    setObjectName(QString());
    Gui::ScaleForDpi(this);
    Gui::ScaleFontForDpi(Log);

    PopupMenu = new QMenu(this);
    const Gui::TextMenuEntries entries = Gui::AddTextMenuEntries(PopupMenu, Log);
    FindItem = entries.Find;
    ReplaceItem = entries.Replace;
    FilterItem = entries.Filter;
    SelectAllItem = entries.SelectAll;
    CopyItem = entries.Copy;
    PasteItem = entries.Paste;
    OpenItem = PopupMenu->addAction(QStringLiteral("Open"));
    SaveItem = PopupMenu->addAction(QStringLiteral("Save"));
    SaveAsItem = PopupMenu->addAction(QStringLiteral("Save As"));
    PopupMenu->addSeparator();
    PrintItem = PopupMenu->addAction(QStringLiteral("Print"));
    connect(Log, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(Log->mapToGlobal(at)); });

    FindDialog = new Gui::TFindReplaceDialog(this, false);
    ReplaceDialog = new Gui::TFindReplaceDialog(this, true);
    FindDialog->OnFind = [this] { Search(FindDialog); };
    ReplaceDialog->OnFind = [this] { Search(ReplaceDialog); };
    ReplaceDialog->OnReplace = [this] { ReplaceSelection(); };
    ReplaceDialog->OnReplaceAll = [this] { ReplaceAll(); };

    connect(FindItem, &QAction::triggered, this, [this] { FindDialog->Open(); });
    connect(ReplaceItem, &QAction::triggered, this, [this] { ReplaceDialog->Open(); });
    connect(FilterItem, &QAction::triggered, this, [this] { PopupMenuFilterClick(); });
    connect(OpenItem, &QAction::triggered, this, [this] { Open(); });
    connect(SaveItem, &QAction::triggered, this, [this] { Save(); });
    connect(SaveAsItem, &QAction::triggered, this, [this] { SaveAs(); });
    connect(PrintItem, &QAction::triggered, this, [this] { Print(); });
    connect(Log, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateStatus(); });
    // Key releases in the text control reach KeyUp through this filter.
    Log->installEventFilter(this);
    // The owner closing frees the frame: unsaved edits are asked about first.
    if (ownerForm_) ownerForm_->installEventFilter(this);

    SetRichText(false);
    SetEditable(false);
    StatusBar->hide();
    SetDialogFilters();
}

TLogViewFrame::~TLogViewFrame() = default;

// The wish is remembered in `editable_` even while a filter holds the control read-only, and
// RemoveFilter applies it later.
void TLogViewFrame::SetEditable(bool editable) {
    editable_ = editable;
    Log->setReadOnly(!editable || Filtered);
    for (QAction* item : {ReplaceItem, PasteItem, OpenItem, SaveItem, SaveAsItem}) item->setVisible(editable);
}

// Changes how the text is saved and which file types the dialogs offer; the text on screen stays
// as it is.
void TLogViewFrame::SetRichText(bool rich) {
    PlainText = !rich;
    SetDialogFilters();
}

void TLogViewFrame::SetWordWrap(bool wrap) {
    Log->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Log->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// The index counts from 1, while Qt's filter list counts from 0, so the dialogs subtract 1. In
// rich-text mode FILTER_RTF is the third part, so index 3 becomes list entry 2; in plain mode that
// part is left out and index 1 becomes entry 0.
void TLogViewFrame::SetDialogFilters() {
    DialogFilter = std::string(FILTER_TEXT) + FILTER_LOG + (PlainText ? "" : FILTER_RTF) + FILTER_ALL;
    DialogFilterIndex = PlainText ? 1 : 3;
}

void TLogViewFrame::AddLine(const std::string& text) { AddLines({text}); }

void TLogViewFrame::AddLines(const std::vector<std::string>& lines) {
    QStringList all;
    for (const std::string& line : lines) all << Q(line);
    // Lines the program adds are not edits of the user.
    const bool modified = Log->document()->isModified();
    // The lines go in as one joined append with painting held back, so a long batch does not
    // repaint the control line by line.
    Log->setUpdatesEnabled(false);
    Log->appendPlainText(all.join(QLatin1Char('\n')));
    Log->setUpdatesEnabled(true);
    Log->document()->setModified(modified);
    if (AutoScroll) ScrollToEnd();
    UpdateStatus();
}

void TLogViewFrame::MoveCaretToStart() {
    QTextCursor cursor = Log->textCursor();
    cursor.setPosition(0);
    Log->setTextCursor(cursor);
    UpdateStatus();
}

void TLogViewFrame::Clear() {
    Log->clear();
    UpdateStatus();
}

// Moving the caret to the end also drops the current selection, so lines added with AutoScroll on
// clear what the user had selected.
void TLogViewFrame::ScrollToEnd() {
    QTextCursor cursor = Log->textCursor();
    cursor.movePosition(QTextCursor::End);
    Log->setTextCursor(cursor);
    Log->verticalScrollBar()->setValue(Log->verticalScrollBar()->maximum());
    Log->viewport()->update();
    UpdateStatus();
}

// Reports the start of the selection, not the caret, so selecting forwards or backwards over the
// same text shows the same position. Blocks and positions count from 0: the very start of the text
// shows as Line: 1 Col: 1.
void TLogViewFrame::UpdateStatus() {
    QTextCursor start(Log->document());
    start.setPosition(Log->textCursor().selectionStart());
    StatusBar->showMessage(
        QStringLiteral("Line: %1  Col: %2").arg(start.blockNumber() + 1).arg(start.positionInBlock() + 1));
}

// The dialogs are hidden, not destroyed, because F3 still reads the search text and options from
// FindDialog.
void TLogViewFrame::CloseFindDialogs() {
    FindDialog->hide();
    ReplaceDialog->hide();
}

// Returns false and leaves the status line alone when nothing is found.
bool TLogViewFrame::Search(Gui::TFindReplaceDialog* source) {
    if (!Gui::FindInTextControl(Log, source->FindString(), source->Options())) return false;
    UpdateStatus();
    return true;
}

void TLogViewFrame::ReplaceSelection() {
    // The Replace item stays visible while an editable text is filtered, and the dialog may
    // already be open, so the read-only state has to be tested here.
    if (Log->isReadOnly()) return;
    Gui::ReplaceSelectedText(Log, ReplaceDialog->FindString(), ReplaceDialog->ReplaceString());
}

void TLogViewFrame::ReplaceAll() {
    if (Log->isReadOnly()) return;
    const Gui::TextFindOptions options = ReplaceDialog->Options();
    const Gui::TextReplaceAllOutcome outcome = Gui::ReplaceAllInTextControl(
        Log, ReplaceDialog->FindString(), ReplaceDialog->ReplaceString(), options.MatchCase, options.WholeWord);
    Gui::ShowInformationMessage(Gui::ReplaceAllMessage(outcome));
}

void TLogViewFrame::PopupMenuFilterClick() {
    if (filterRunning_) return;
    const DialogResult answer = TDialog::InputStringWithCheck(
        ownerForm_, "Filter", "Type filter phrase (cancel to remove filter):", "", "Case sensitive", false);
    // Cancel is an answer of its own here: it brings back the unfiltered text.
    if (answer.Ok)
        ApplyFilter(answer.Text1, answer.CheckState);
    else
        RemoveFilter();
}

// A second filter works on the lines the first one left, but the snapshot stays that of the full
// text. If 100 lines are filtered to 20 and then filtered again, removing the filter brings back
// all 100.
void TLogViewFrame::ApplyFilter(const std::string& phrase, bool caseSensitive) {
    if (filterRunning_) return;
    // The frame can be destroyed during the filter run, so `self` is tested after it, before any
    // member is touched again.
    QPointer<TLogViewFrame> self(this);
    {
        Gui::BusyCursor busy;
        // The snapshot is written before anything changes; if that fails, the text and the editing
        // state stay as they were.
        if (!Filtered) {
            std::string error;
            if (!snapshot_.Write(Log->toPlainText(), error)) {
                Gui::ShowErrorMessage("Unable to filter: the text could not be kept in a temporary file.\n\n" + error);
                return;
            }
        }
        Filtered = true;
        // The filtered lines are a view of the text; edits there could not be put back into it.
        Log->setReadOnly(true);
        StopRequested = false;
        filterRunning_ = true;
        FilterItem->setEnabled(false);
        if (!Gui::FilterTextControl(Log, QString::fromStdString(phrase), caseSensitive, StopRequested) || !self)
            return;
        filterRunning_ = false;
        FilterItem->setEnabled(true);
    }
    MoveCaretToStart();
}

void TLogViewFrame::RemoveFilter() {
    if (filterRunning_) return;
    if (Filtered) {
        QString text;
        // Replacing the text resets the document's modified flag, so it is read first and put back
        // afterwards; edits made before filtering still count as unsaved.
        const bool modified = Log->document()->isModified();
        if (snapshot_.Read(text)) Log->setPlainText(text);
        Log->document()->setModified(modified);
        MoveCaretToStart();
        // Deleted only after the text has been read back from it.
        snapshot_.Delete();
    }
    Filtered = false;
    // Editing comes back only if SetEditable had allowed it.
    Log->setReadOnly(!editable_);
}

QString TLogViewFrame::WholeText() const {
    QString text;
    if (Filtered && snapshot_.Read(text)) return text;
    return Log->toPlainText();
}

void TLogViewFrame::ToggleStyle(int key) {
    QTextCursor cursor = Log->textCursor();
    QTextCursor probe(Log->document());
    // A cursor's charFormat describes the character before it, so the probe stands one past the
    // selection start. For a selection from 5 to 9 it stands at 6 and reads character 5, whose
    // style decides whether the whole selection is switched on or off.
    probe.setPosition(cursor.hasSelection() ? cursor.selectionStart() + 1 : cursor.position());
    const QTextCharFormat current = cursor.hasSelection() ? probe.charFormat() : cursor.charFormat();
    QTextCharFormat change;
    if (key == Qt::Key_B) change.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    if (key == Qt::Key_I) change.setFontItalic(!current.fontItalic());
    if (key == Qt::Key_U) change.setFontUnderline(!current.fontUnderline());
    cursor.mergeCharFormat(change);
    // Makes the style apply to text typed next as well.
    Log->mergeCurrentCharFormat(change);
    Log->setFocus();
}

bool TLogViewFrame::IsModified() const { return Log->document()->isModified(); }

// True means the caller may go on. Cancel gives false, and so does Yes when the save does not
// succeed, for example because the Save As dialog was cancelled.
bool TLogViewFrame::QuerySave() {
    if (!IsModified() || Log->isReadOnly()) return true;
    const int answer = Gui::ShowInformationMessage("Save changes?", Gui::MB_YESNOCANCEL);
    if (answer == Gui::IDCANCEL) return false;
    return answer != Gui::IDYES || Save();
}

void TLogViewFrame::Open() {
    if (!QuerySave()) return;
    CloseFindDialogs();
    QFileDialog dialog(this, QStringLiteral("Open File"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(Gui::ToNameFilters(DialogFilter));
    dialog.selectNameFilter(dialog.nameFilters().value(DialogFilterIndex - 1));
    Gui::SetFileDialogFolder(dialog, FilePath, "");
    std::string chosen;
    if (!Gui::RunFileDialog(dialog, chosen)) return;
    QString text;
    Gui::TextFileFormat format;
    std::string error;
    // The file is read before the current text, filter or snapshot is touched, so a file that
    // cannot be read leaves them in place.
    if (!Gui::ReadTextFile(chosen, text, format, error)) {
        Gui::ShowErrorMessage("Unable to open file:\n\n    " + chosen + "\n\n" + error);
        return;
    }
    // The snapshot belongs to the text being replaced, so it goes together with the filter state.
    snapshot_.Delete();
    Filtered = false;
    Log->setReadOnly(!editable_);
    Log->setPlainText(text);
    Log->document()->setModified(false);
    // Kept for WriteFile, which passes it on when the text is written again.
    FileFormat = format;
}

// The tab distance is turned from pixels into inches for the rich-text writer: 48 pixels at 96
// dots per inch give 0.5.
bool TLogViewFrame::WriteFile(const std::string& path, std::string& error) {
    // In rich-text mode the styles set on the text go with it; a filtered view writes the whole
    // text it stands for, which carries none.
    if (!PlainText && !Filtered)
        return Gui::WriteRichTextFile(path, *Log->document(), Log->tabStopDistance() / Log->logicalDpiX(), error);
    return Gui::WriteTextFile(path, WholeText(), !PlainText, FileFormat, error);
}

// With no path, or when writing to it fails, the user is asked for another place through SaveAs.
bool TLogViewFrame::Save() {
    std::string error;
    if (!FilePath.empty() && WriteFile(FilePath, error)) {
        Log->document()->setModified(false);
        return true;
    }
    return SaveAs();
}

bool TLogViewFrame::SaveAs() {
    QFileDialog dialog(this, QStringLiteral("Save File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Asked below, naming a file of the project as such.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(Gui::ToNameFilters(DialogFilter));
    dialog.selectNameFilter(dialog.nameFilters().value(DialogFilterIndex - 1));
    Gui::SetFileDialogFile(dialog, FilePath, "");
    std::string chosen;
    // A cancelled dialog, an empty choice and a refused overwrite all return false, which makes
    // QuerySave hold back the close or open that asked for the save.
    if (!Gui::RunFileDialog(dialog, chosen) || chosen.empty() || !Gui::MayReplaceFile(chosen)) return false;
    std::string error;
    if (!WriteFile(chosen, error)) {
        Gui::ShowErrorMessage("Unable to save file:\n\n    " + chosen + "\n\n" + error);
        return false;
    }
    Log->document()->setModified(false);
    return true;
}

std::string TLogViewFrame::PrintTitle() const {
    std::string title = Utils::MakeApplicationCaption();
    if (!DocumentName.empty()) title += " - " + DocumentName;
    return title;
}

void TLogViewFrame::Print() {
    // Prints the lines on screen, so a filtered view prints filtered, whereas saving writes the
    // whole text.
    Gui::PrintPlainText(this, Log->toPlainText(), Log->font(), Q(PrintTitle()), FilePath, false);
}

void TLogViewFrame::KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (key == Qt::Key_Escape) {
        CloseFindDialogs();
        // ApplyFilter clears this flag before each run and hands it to the filter, so Escape
        // pressed at another time does not stop a later run.
        StopRequested = true;
    } else if (key == Qt::Key_F3) {
        // F3 repeats the search of FindDialog, even if the last one was made from ReplaceDialog.
        Search(FindDialog);
    } else if (ctrl && key == Qt::Key_F) {
        FindDialog->Open();
    } else if (ctrl && (key == Qt::Key_B || key == Qt::Key_I || key == Qt::Key_U)) {
        ToggleStyle(key);
    }
    UpdateStatus();
}

bool TLogViewFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ownerForm_ && event->type() == QEvent::Close) {
        // Closing the owner would free the frame in the middle of the run, so the run is asked to
        // stop and this close is refused.
        if (filterRunning_) {
            StopRequested = true;
            event->ignore();
            return true;
        }
        if (!QuerySave()) {
            // Ignoring the event keeps the form open, and returning true keeps the form's own
            // close handling from seeing it.
            event->ignore();
            return true;
        }
        // Returning false lets the owner handle its close as usual.
        return false;
    }
    if (watched == Log) {
        if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            KeyUp(key->key(), key->modifiers());
        } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            UpdateStatus();
        }
    }
    return QWidget::eventFilter(watched, event);
}
