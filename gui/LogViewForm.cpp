/*
 * Shows a text file, or lines the program appends, in a window with find, replace, filter, print,
 * open and save. The constructors run Build, then Initialise; files are loaded through LoadInto,
 * which sets the text at once or feeds it in parts from a timer. A filter keeps the whole text in
 * snapshot_ and leaves the matching lines in the control, so a save then reads the snapshot.
 * Escape, closing and a running filter work together through StopRequested, filterRunning_ and
 * closeAfterFilter_. Closing or opening another file asks about unsaved edits when AskToSave is
 * set.
 */
#include "gui/LogViewForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/PathUtils.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/FindReplaceDialog.h"
#include "gui/BusyCursor.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"
#include "gui/ModalResponder.h"
#include "gui/QtText.h"

namespace {

using Gui::Q;

// The error_code overload makes a path that cannot be examined give false instead of throwing.
// Directories and the empty path give false too.
bool IsExistingFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// "Description (*.x)|*.x|..." pairs as the dialog's name filters.
QStringList SaveNameFilters() {
    // The description loses its own pattern and gets it back in the form Qt parses: "Text
    // (*.txt)|*.txt" ends as "Text (*.txt)", and "Text|*.txt" gives the same. A last part without
    // a partner is skipped.
    QStringList out;
    const QStringList parts = QString::fromLatin1(TLogView::SAVE_FILTER).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // As a wildcard "*.*" asks for a dot in the name; "*" also shows files without an
        // extension.
        QString pattern = parts[i + 1] == QLatin1String("*.*") ? QStringLiteral("*") : parts[i + 1];
        QString description = parts[i];
        if (const int paren = static_cast<int>(description.indexOf(QLatin1Char('('))); paren > 0)
            description = description.left(paren).trimmed();
        out << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return out;
}

// Cancel has a meaning here: PopupMenuFilterClick takes it as the wish to see the whole text
// again.
constexpr const char* FILTER_PROMPT = "Type filter phrase (cancel to remove filter):";

}  // namespace

// Build has to come first, since Initialise already works on the panels, the control and the menu
// items.
TLogView::TLogView(QWidget* owner) : QWidget(owner, Qt::Window) {
    Build();
    Initialise();
}

// Only notes the file name; the text is not read until one of the load methods is called.
TLogView::TLogView(QWidget* owner, const std::string& fileName, bool plainText) : QWidget(owner, Qt::Window) {
    Build();
    Initialise();
    SetFileName(fileName);
    PlainText = plainText;
}

// AskToSave is set after Initialise, which would reset it to false. With load false the name is
// kept and the control stays empty.
TLogView::TLogView(QWidget* owner, const std::string& fileName, bool load, bool askToSave, bool plainText)
    : QWidget(owner, Qt::Window) {
    Build();
    Initialise();
    SetFileName(fileName);
    LoadFile(load);
    AskToSave = askToSave;
    PlainText = plainText;
}

TLogView::~TLogView() = default;

// Creates the widgets, the menu and the dialogs once and wires their signals. Everything gets a Qt
// parent within this window, so nothing here is deleted by hand.
void TLogView::Build() {
    setWindowTitle(QStringLiteral("LogView"));
    resize(752, 308);

    HeaderPanel = new QWidget(this);
    HeaderLog = new QLineEdit(HeaderPanel);
    HeaderLog->setReadOnly(true);
    auto* headerLayout = new QVBoxLayout(HeaderPanel);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(HeaderLog);

    MainPanel = new QWidget(this);
    // The label and the control share this panel, and a filter run swaps which one is visible. A
    // child widget paints its own window colour only with auto fill on, so the label stands on
    // white like the text.
    MainPanel->setAutoFillBackground(true);
    QPalette white = MainPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    MainPanel->setPalette(white);
    auto* wait = new QLabel(QStringLiteral("Please wait"), MainPanel);
    wait->setAlignment(Qt::AlignCenter);
    MainLog = new QPlainTextEdit(MainPanel);
    QFont font(QStringLiteral("Courier New"));
    // Should Courier New be absent, the hint and the fixed pitch steer Qt to another monospaced
    // font, so that columns still line up.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    MainLog->setFont(font);
    MainLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MainLog->setTabChangesFocus(false);
    // Turns off the control's built-in menu; the request signal connected below opens PopupMenu
    // instead.
    MainLog->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* mainLayout = new QVBoxLayout(MainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(wait);
    mainLayout->addWidget(MainLog);
    wait->setVisible(false);
    // Key and mouse events of the control reach eventFilter before the control handles them.
    MainLog->installEventFilter(this);
    waitLabel_ = wait;

    FooterPanel = new QWidget(this);
    ClearLogButton = new QPushButton(QStringLiteral("Clear"), FooterPanel);
    auto* footerLayout = new QHBoxLayout(FooterPanel);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    footerLayout->addWidget(ClearLogButton);
    footerLayout->addStretch();
    connect(ClearLogButton, &QPushButton::clicked, MainLog, &QPlainTextEdit::clear);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(HeaderPanel);
    layout->addWidget(MainPanel, 1);
    layout->addWidget(FooterPanel);
    layout->addWidget(StatusBar);

    PopupMenu = new QMenu(this);
    PreviousItem = PopupMenu->addAction(QStringLiteral("Previous"));
    NextItem = PopupMenu->addAction(QStringLiteral("Next"));
    PopupMenu->addSeparator();
    const Gui::TextMenuEntries entries = Gui::AddTextMenuEntries(PopupMenu, MainLog);
    FindItem = entries.Find;
    ReplaceItem = entries.Replace;
    FilterItem = entries.Filter;
    SelectAllItem = entries.SelectAll;
    CopyItem = entries.Copy;
    PasteItem = entries.Paste;
    PrintItem = PopupMenu->addAction(QStringLiteral("Print"));
    SaveAsItem = PopupMenu->addAction(QStringLiteral("Save As"));
    OpenItem = PopupMenu->addAction(QStringLiteral("Open"));
    PopupMenu->addSeparator();
    CloseItem = PopupMenu->addAction(QStringLiteral("Close"));
    connect(MainLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu->popup(MainLog->mapToGlobal(at)); });

    // Two dialogs of one class, with the flag choosing the replace variant. Both search through
    // FindDialogFind, which reads the phrase and options from the dialog it is given.
    FindDialog = new Gui::TFindReplaceDialog(this, false);
    ReplaceDialog = new Gui::TFindReplaceDialog(this, true);
    FindDialog->OnFind = [this] { FindDialogFind(FindDialog); };
    ReplaceDialog->OnFind = [this] { FindDialogFind(ReplaceDialog); };
    ReplaceDialog->OnReplace = [this] { ReplaceDialogReplace(false); };
    ReplaceDialog->OnReplaceAll = [this] { ReplaceDialogReplace(true); };

    // Find and Replace hide each other, so that only one of the two is open at a time.
    connect(FindItem, &QAction::triggered, this, [this] {
        ReplaceDialog->hide();
        FindDialog->Open();
    });
    connect(ReplaceItem, &QAction::triggered, this, [this] {
        FindDialog->hide();
        ReplaceDialog->Open();
    });
    connect(FilterItem, &QAction::triggered, this, [this] { PopupMenuFilterClick(); });
    connect(PrintItem, &QAction::triggered, this, [this] {
        ReplaceDialog->hide();
        PrintClick();
    });
    connect(SaveAsItem, &QAction::triggered, this, [this] {
        ReplaceDialog->hide();
        SaveAs();
    });
    connect(OpenItem, &QAction::triggered, this, [this] {
        ReplaceDialog->hide();
        OpenClick();
    });
    connect(CloseItem, &QAction::triggered, this, &QWidget::close);

    // Also fires for changes made by the program, such as setPlainText, not only for typing.
    connect(MainLog, &QPlainTextEdit::textChanged, this, [this] { ChangedSinceSnapshot = true; });
    connect(MainLog, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateStatus(); });
    // The window filters its own events too, because Escape must be seen while the control is
    // hidden during a filter run.
    installEventFilter(this);
    // The owner closing would free this window with it: unsaved text is asked about first.
    if (parentWidget()) parentWidget()->window()->installEventFilter(this);
}

// Puts the state back to an unfiltered, unmodified view that does not ask on closing and is
// deleted when closed. ChangedSinceSnapshot starts true so that the first filter writes a
// snapshot.
void TLogView::Initialise() {
    HeaderPanel->hide();
    FooterPanel->hide();
    MainLog->document()->setModified(false);
    AskToSave = false;
    SaveExtensions.clear();
    ChangedSinceSnapshot = true;
    Filtered = false;
    SetReleaseOnClose(true);
    PreviousItem->setVisible(false);
    NextItem->setVisible(false);
}

// Keeps Folder in step with FileName; neither the title nor the text changes here.
void TLogView::SetFileName(const std::string& path) {
    FileName = path;
    Folder = Utils::ExtractDirectory(path);
}

// Reads the file completely before touching the view, so a failed read returns false with the old
// text, filter and format still in place. The caller shows the error and sets name and title. In
// steps, the first part is visible on return and the rest follows from the event loop.
bool TLogView::LoadInto(const std::string& path, std::string& error, bool inSteps) {
    QString text;
    Gui::TextFileFormat format;
    if (!Gui::ReadTextFile(path, text, format, error)) return false;
    // A text still being shown in steps gives way.
    if (IsLoading()) HoldWhileLoading(false);
    // A new text ends any filter: its snapshot belongs to the old one.
    snapshot_.Delete();
    Filtered = false;
    // A filter had made the control read-only; the caller's own setting applies again.
    MainLog->setReadOnly(readOnly_);
    // Remembered so that WriteTo stores the text with the encoding and line breaks it came with.
    FileFormat = format;
    if (!inSteps || text.isEmpty()) {
        MainLog->setPlainText(text);
        return true;
    }
    // ShowNextPart appends at the end of the document, so it has to start from an empty one.
    MainLog->clear();
    pending_ = std::move(text);
    shown_ = 0;
    HoldWhileLoading(true);
    ShowNextPart();
    return true;
}

// Clears the modified mark even when nothing is loaded.
void TLogView::LoadFile(bool load) {
    if (load) LoadFileName(false);
    MainLog->document()->setModified(false);
}

void TLogView::LoadFileInSteps() {
    LoadFileName(true);
    MainLog->document()->setModified(false);
}

// The message is only collected inside the block and shown after it, so that the busy cursor is
// gone by the time the user has to answer. The title changes only on success.
void TLogView::LoadFileName(bool inSteps) {
    std::string message;
    {
        Gui::BusyCursor busy;
        std::string error;
        if (!IsExistingFile(FileName))
            message = "Unable to find file: " + FileName;
        else if (!LoadInto(FileName, error, inSteps))
            message = "Unable to open file:\n\n" + FileName + "\n\n" + error;
        else
            setWindowTitle(Q(FileName));
    }
    if (!message.empty()) Gui::ShowErrorMessage(message);
}

// Appends parts for about 30 ms, then queues itself with a zero timer so that input and painting
// get their turn. Returns at once if the load has ended meanwhile, which a timer still queued
// relies on.
void TLogView::ShowNextPart() {
    if (!IsLoading()) return;
    // Whole lines, as many as a short while lays out; then the program's events, then the next part.
    constexpr qsizetype PartChars = 64 * 1024;
    constexpr qint64 PartMs = 30;
    QElapsedTimer clock;
    clock.start();
    QTextCursor end(MainLog->document());
    end.movePosition(QTextCursor::End);
    while (shown_ < pending_.size() && clock.elapsed() < PartMs) {
        // The search for a line end starts 64 K further on, capped at the last character. In a
        // text of 200000 characters with a line feed at 65600, the first part is 0 to 65600 and
        // shown_ becomes 65601. Without a further line feed the rest goes in as one part.
        const qsizetype lineEnd = pending_.indexOf(QLatin1Char('\n'), std::min(shown_ + PartChars, pending_.size() - 1));
        const qsizetype to = lineEnd < 0 ? pending_.size() : lineEnd + 1;
        const bool first = shown_ == 0;
        // A document cursor can insert although the control is read-only, which only holds back
        // the user.
        end.insertText(pending_.mid(shown_, to - shown_));
        shown_ = to;
        // The caret stays at the start, as with a text shown at once, and the parts go in after it.
        if (first) MoveCaretToStart();
    }
    // Inserting marks the document as modified, but loaded text is not an edit.
    MainLog->document()->setModified(false);
    if (shown_ < pending_.size()) {
        // Whole percent, rounded down: 65601 of 200000 characters show as 32 %.
        StatusBar->showMessage(QStringLiteral("Loading %1 %").arg(shown_ * 100 / pending_.size()));
        QTimer::singleShot(0, this, [this] { ShowNextPart(); });
        return;
    }
    HoldWhileLoading(false);
    UpdateStatus();
}

// Switches between loading and normal use. Ending a load also drops the text not yet shown, so it
// serves both for a finished load and for one that a new text replaces.
void TLogView::HoldWhileLoading(bool loading) {
    if (!loading) {
        pending_.clear();
        shown_ = 0;
    }
    // Edits would mix with the text still to come, and undo would take the parts back one by one.
    MainLog->document()->setUndoRedoEnabled(!loading);
    // Three reasons for read-only are combined, so the end of a load does not unlock a view that
    // the caller or a filter keeps locked.
    MainLog->setReadOnly(loading || readOnly_ || Filtered);
    for (QAction* action : {FilterItem, ReplaceItem, PasteItem, PrintItem, SaveAsItem, OpenItem}) action->setEnabled(!loading);
    ClearLogButton->setEnabled(!loading);
}

// A path that is not an existing file is ignored without a message.
void TLogView::OpenFile(const std::string& path) {
    if (!IsExistingFile(path)) return;
    if (!FileName.empty()) {
        QString caption = windowTitle();
        const QString old = Q(FileName);
        // Only the old file name inside the caption is exchanged, so any words around it stay. A
        // caption that does not hold the name is left as it is.
        if (const auto at = caption.indexOf(old); at >= 0) caption.replace(at, old.size(), Q(path));
        setWindowTitle(caption);
    }
    SetFileName(path);
    std::string error;
    if (!LoadInto(path, error)) Gui::ShowErrorMessage("Unable to open file:\n\n" + path + "\n\n" + error);
}

// setPlainText resets the modified mark, yet swapping filtered and whole text says nothing about
// unsaved edits, so the mark is put back.
void TLogView::SetTextKeepingMark(const QString& text) {
    const bool modified = MainLog->document()->isModified();
    MainLog->setPlainText(text);
    MainLog->document()->setModified(modified);
}

// Lines added by the program do not count as the user's edits, so the mark is restored. repaint
// draws at once, so the line appears even while the caller keeps the event loop waiting.
void TLogView::AddLine(const std::string& text) {
    const bool modified = MainLog->document()->isModified();
    MainLog->appendPlainText(Q(text));
    MainLog->document()->setModified(modified);
    MainLog->repaint();
}

// Joins the lines and appends them in one go with updates off, so that many lines cost one layout
// and one repaint instead of one each.
void TLogView::AddLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QStringList all;
    all.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) all << Q(line);
    const bool modified = MainLog->document()->isModified();
    MainLog->setUpdatesEnabled(false);
    MainLog->appendPlainText(all.join(QLatin1Char('\n')));
    MainLog->setUpdatesEnabled(true);
    MainLog->document()->setModified(modified);
    MainLog->repaint();
}

// Does not count an empty last line: "a\nb" and "a\nb\n" both give 2, although the second has
// three blocks. A block's length includes its separator, so an empty one has length 1.
int TLogView::GetLineCount() const {
    const QTextDocument* doc = MainLog->document();
    if (doc->isEmpty()) return 0;
    int count = doc->blockCount();
    if (doc->lastBlock().length() <= 1) --count;
    return count;
}

// Under a filter the wish is only remembered, and the control takes it over when the filter is
// removed.
void TLogView::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (!Filtered) MainLog->setReadOnly(readOnly);
}

void TLogView::MoveCaretToStart() {
    QTextCursor cursor = MainLog->textCursor();
    cursor.setPosition(0);
    MainLog->setTextCursor(cursor);
}

// Takes top before left, while QWidget::move wants x first.
void TLogView::MoveTo(int top, int left) { move(left, top); }

// With release on, Qt deletes the window after an accepted close, so it must then have been
// created with new. With release off, closeEvent hides it and it can be shown again.
void TLogView::SetReleaseOnClose(bool release) {
    ReleaseOnClose = release;
    setAttribute(Qt::WA_DeleteOnClose, release);
}

// The pointer is kept as given and called on closing, so the observer must still exist then. Added
// twice, it is told twice.
void TLogView::AddObserver(TLogViewObserver* observer) { Observers.push_back(observer); }

bool TLogView::IsModified() const { return MainLog->document()->isModified(); }

// Reports the start of the selection, not the end where the caret may be. CaretLine counts from 0
// and the display from 1: at the start of the third line CaretLine is 2 and the bar says "Line: 3
// Col: 1".
void TLogView::UpdateStatus() {
    const QTextCursor cursor = MainLog->textCursor();
    QTextCursor start(MainLog->document());
    start.setPosition(cursor.selectionStart());
    CaretLine = start.blockNumber();
    StatusBar->showMessage(QStringLiteral("Line: %1  Col: %2").arg(CaretLine + 1).arg(start.positionInBlock() + 1));
}

void TLogView::CloseFindDialogs() {
    FindDialog->hide();
    ReplaceDialog->hide();
}

// When nothing is found the selection stays and no message appears.
void TLogView::FindDialogFind(Gui::TFindReplaceDialog* source) {
    {
        Gui::BusyCursor busy;
        Gui::FindInTextControl(MainLog, source->FindString(), source->Options());
    }
    UpdateStatus();
}

void TLogView::ReplaceDialogReplace(bool all) {
    // Also covers a filtered view and a text still loading, since both make the control read-only.
    if (MainLog->isReadOnly()) return;
    if (!all) {
        Gui::ReplaceSelectedText(MainLog, ReplaceDialog->FindString(), ReplaceDialog->ReplaceString());
        return;
    }
    const Gui::TextFindOptions options = ReplaceDialog->Options();
    const Gui::TextReplaceAllOutcome outcome = Gui::ReplaceAllInTextControl(
        MainLog, ReplaceDialog->FindString(), ReplaceDialog->ReplaceString(), options.MatchCase, options.WholeWord);
    Gui::ShowInformationMessage(Gui::ReplaceAllMessage(outcome));
}

// Under a filter the control holds only the matching lines, so the text comes from the snapshot.
QString TLogView::WholeText() const {
    QString text;
    if (Filtered && snapshot_.Read(text)) return text;
    return MainLog->toPlainText();
}

// OK filters by the phrase, Cancel removes the filter. A second filter works on the lines still
// shown and so narrows the first result, while the snapshot keeps the whole text for the later
// Cancel.
void TLogView::PopupMenuFilterClick() {
    // The event loop runs during filtering, so this can be called again before the first run has
    // finished.
    if (filterRunning_) return;
    const DialogResult answer =
        TDialog::InputStringWithCheck(this, "Filter", FILTER_PROMPT, "", "Case sensitive", false);
    if (!answer.Ok) {
        if (Filtered) {
            QString text;
            if (snapshot_.Read(text)) SetTextKeepingMark(text);
            MoveCaretToStart();
            snapshot_.Delete();
        }
        Filtered = false;
        MainLog->setReadOnly(readOnly_);
        return;
    }

    // The window may be destroyed while the filter lets events through; self turns null then, and
    // no member may be touched afterwards.
    QPointer<TLogView> self(this);
    {
        Gui::BusyCursor busy;
        // With a filter in force the control no longer holds the whole text, so writing now would
        // replace the snapshot by a part of it.
        if (!Filtered && (ChangedSinceSnapshot || !snapshot_.Exists())) {
            std::string error;
            if (!snapshot_.Write(MainLog->toPlainText(), error)) {
                Gui::ShowErrorMessage("Unable to filter: the text could not be kept in a temporary file.\n\n" + error);
                return;
            }
            ChangedSinceSnapshot = false;
        }
        Filtered = true;
        // The filtered lines are a view of the text; edits there could not be put back into it.
        MainLog->setReadOnly(true);
        MainLog->hide();
        waitLabel_->show();
        // Clears an Escape pressed earlier, which would otherwise stop this run at once.
        StopRequested = false;
        filterRunning_ = true;
        FilterItem->setEnabled(false);
        // On this exit the control or the window is gone, so the flags and widgets below are not
        // reset.
        if (!Gui::FilterTextControl(MainLog, QString::fromStdString(answer.Text1), answer.CheckState, StopRequested) ||
            !self)
            return;
        filterRunning_ = false;
        FilterItem->setEnabled(true);
        waitLabel_->hide();
        MainLog->show();
        MoveCaretToStart();
    }
    // closeEvent turned down a close during the run. It is repeated from the event loop, after
    // this function has returned.
    if (closeAfterFilter_) {
        closeAfterFilter_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// Takes the extension out of each pattern and skips wildcards: "Text (*.txt)|*.txt|All (*.*)|*.*"
// gives just "txt". Callers match entry i with dialog filter i + 1, which holds only while the
// skipped filters come after the others.
std::vector<std::string> TLogView::ReadSaveExtensions(const std::string& filter) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = filter.find('|', at)) != std::string::npos) {
        const std::size_t star = filter.find('*', at);
        if (star == std::string::npos) break;
        const std::size_t next = filter.find('|', star);
        // Steps over "*."; for a pattern that is a lone "*" at the end this lies past the text,
        // which the test below catches before substr could throw.
        const std::size_t from = star + 2;
        const std::size_t end = next == std::string::npos ? filter.size() : next;
        if (from <= end) {
            const std::string entry = filter.substr(from, end - from);
            if (!entry.empty() && entry[0] != '*') out.push_back(entry);
        }
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return out;
}

// Folder and name are taken from the open file only while the state has no folder, so later
// dialogs start where the last one ended. With extensions "rtf" and "txt", the name "a.txt" sets
// FilterIndex 2 and DefaultExt "txt"; an unknown extension leaves the index alone.
void TLogView::PrepareSaveDialog(LogSaveDialogState& state, const std::string& fileName, const std::string& folder,
                                 const std::vector<std::string>& extensions) {
    if (!fileName.empty() && state.InitialFolder.empty()) {
        state.InitialFolder = folder;
        state.FileName = Utils::ExtractFileName(fileName);
    }
    const std::string extension = Utils::GetFileExtension(state.FileName);
    for (std::size_t i = 0; i < extensions.size(); ++i)
        if (extensions[i] == extension) {
            state.FilterIndex = static_cast<int>(i) + 1;
            break;
        }
    if (state.FilterIndex >= 1 && state.FilterIndex <= static_cast<int>(extensions.size()))
        state.DefaultExt = extensions[static_cast<std::size_t>(state.FilterIndex - 1)];
}

// A filter with an extension decides the ending: "a.log" chosen under "txt" becomes "a.txt". An
// index past the list means the wildcard filter, and the name stays as typed.
std::string TLogView::SaveAsTarget(const std::string& chosen, const LogSaveDialogState& state,
                                   const std::vector<std::string>& extensions) {
    if (state.FilterIndex >= 1 && state.FilterIndex <= static_cast<int>(extensions.size()))
        return Utils::ChangeFileExtension(chosen, state.DefaultExt);
    return chosen;
}

bool TLogView::WriteTo(const std::string& path, bool richText, std::string& error) {
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // Rich text keeps the view's font and tab stops, so that its columns line up as they do here;
    // a filtered view writes the whole text it stands for.
    if (richText && !Filtered)
        return Gui::WriteRichTextFile(path, *MainLog->document(), MainLog->tabStopDistance() / MainLog->logicalDpiX(),
                                      error);
    return Gui::WriteTextFile(path, WholeText(), richText, FileFormat, error);
}

// Any failed write, including one without a file name, leads to the Save As dialog. False
// therefore means the text is still unsaved, and callers then call off closing or opening.
bool TLogView::Save() {
    std::string error;
    if (OnSavePath) OnSavePath(FileName);
    if (WriteTo(FileName, !PlainText, error)) {
        MainLog->document()->setModified(false);
        return true;
    }
    return SaveAs();
}

// Name, title and modified mark change only after a successful write. Cancelling, refusing to
// overwrite or a failed write returns false and leaves them alone.
bool TLogView::SaveAs() {
    SaveExtensions = ReadSaveExtensions(SAVE_FILTER);
    PrepareSaveDialog(SaveDialog, FileName, Folder, SaveExtensions);

    QFileDialog dialog(this, QStringLiteral("Save File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The window asks about overwriting itself, for the path it will really write.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = SaveNameFilters();
    dialog.setNameFilters(filters);
    Gui::SetFileDialogFile(dialog, Utils::CombinePath(SaveDialog.InitialFolder, SaveDialog.FileName), "");
    if (SaveDialog.FilterIndex >= 1 && SaveDialog.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[SaveDialog.FilterIndex - 1]);
    dialog.setDefaultSuffix(Q(SaveDialog.DefaultExt));
    // Changing the filter inside the dialog has to change the suffix added to a name typed without
    // one. Under the wildcard filter the previous suffix stays.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [this, &dialog, &filters](const QString& filter) {
        SaveDialog.FilterIndex = static_cast<int>(filters.indexOf(filter)) + 1;
        if (SaveDialog.FilterIndex >= 1 && SaveDialog.FilterIndex <= static_cast<int>(SaveExtensions.size()))
            SaveDialog.DefaultExt = SaveExtensions[static_cast<std::size_t>(SaveDialog.FilterIndex - 1)];
        dialog.setDefaultSuffix(Q(SaveDialog.DefaultExt));
    });

    std::string chosen;
    if (!Gui::RunFileDialog(dialog, chosen) || chosen.empty()) return false;
    if (const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())); index >= 0)
        SaveDialog.FilterIndex = index + 1;
    if (SaveDialog.FilterIndex <= static_cast<int>(SaveExtensions.size()))
        SaveDialog.DefaultExt = SaveExtensions[static_cast<std::size_t>(SaveDialog.FilterIndex - 1)];
    // Kept even if the write does not happen, so the next dialog opens at this choice.
    SaveDialog.InitialFolder = Utils::ExtractDirectory(chosen);
    SaveDialog.FileName = Utils::ExtractFileName(chosen);

    const std::string target = SaveAsTarget(chosen, SaveDialog, SaveExtensions);
    if (OnSavePath) OnSavePath(target);
    // Asked for the target and not for the chosen name, since SaveAsTarget may have changed the
    // extension.
    if (!Gui::MayReplaceFile(target)) return false;
    const std::string extension = Utils::GetFileExtension(target);
    // The extension outranks PlainText: "a.rtf" is written as rich text and "a.txt" as plain,
    // while "a.log" follows PlainText.
    const bool rich = extension == "rtf" ? true : extension == "txt" ? false : !PlainText;
    std::string error;
    if (!WriteTo(target, rich, error)) {
        Gui::ShowErrorMessage("Unable to save file:\n\n" + target + "\n\n" + error);
        return false;
    }
    SetFileName(target);
    MainLog->document()->setModified(false);
    setWindowTitle(Q(FileName));
    return true;
}

void TLogView::OpenClick() {
    // Opening replaces the text: unsaved edits are asked about as on closing.
    if (AskToSave && IsModified()) {
        const int answer = Gui::ShowWarningMessage("Save changes?", Gui::MB_YESNOCANCEL);
        // Cancel, or Yes followed by a save that did not happen, keeps the current text; No goes
        // on and gives up the edits.
        if (answer == Gui::IDCANCEL || (answer == Gui::IDYES && !Save())) return;
    }
    QFileDialog dialog(this, QStringLiteral("Open File"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(SaveNameFilters());
    Gui::SetFileDialogFolder(dialog, Folder, "");
    std::string chosen;
    if (!Gui::RunFileDialog(dialog, chosen)) return;
    // Opening the file tests the right to read it. Since fopen can also succeed on a directory,
    // the regular-file test is needed as well.
    std::FILE* probe = std::fopen(chosen.c_str(), "r");
    if (!probe || !IsExistingFile(chosen)) {
        if (probe) std::fclose(probe);
        Gui::ShowErrorMessage("Unable to open file:\n\n" + chosen);
        return;
    }
    std::fclose(probe);
    std::string error;
    bool loaded = false;
    {
        Gui::BusyCursor busy;
        loaded = LoadInto(chosen, error);
    }
    // LoadInto has left the old text in place, so name and title stay with it.
    if (!loaded) {
        Gui::ShowErrorMessage("Unable to open file:\n\n" + chosen + "\n\n" + error);
        return;
    }
    setWindowTitle(Q(chosen));
    SetFileName(chosen);
    MainLog->document()->setModified(false);
}

// Prints what the control shows, so a filtered view prints its matching lines only, whereas saving
// writes the whole text.
void TLogView::PrintClick() {
    Gui::PrintPlainText(this, MainLog->toPlainText(), MainLog->font(), Q(FileName), FileName, true);
}

// Escape only raises the flag that a running filter watches; outside a run it has no effect. F3
// repeats the search with the phrase and options of the find dialog, even when that is hidden.
void TLogView::KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Escape) {
        StopRequested = true;
        return;
    }
    if (key == Qt::Key_F3) {
        FindDialogFind(FindDialog);
        return;
    }
    if (key == Qt::Key_F && (modifiers & Qt::ControlModifier)) {
        ReplaceDialog->hide();
        FindDialog->Open();
        return;
    }
    UpdateStatus();
}

// Serves three sources: the owner's window for its close, the control for keys and clicks, and
// this window for Escape. Returning true swallows the event, which happens only when the owner's
// close is refused.
bool TLogView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != this && watched != MainLog && event->type() == QEvent::Close) {
        // The owner's window is closing.
        if (filterRunning_ || (AskToSave && IsModified() && isVisible())) {
            if (filterRunning_) {
                StopRequested = true;
                event->ignore();
                return true;
            }
            raise();
            const int answer = Gui::ShowWarningMessage("Save changes?", Gui::MB_YESNOCANCEL);
            if (answer == Gui::IDCANCEL || (answer == Gui::IDYES && !Save())) {
                event->ignore();
                return true;
            }
            // The question has been answered, so this window's own closeEvent must not ask it
            // again.
            AskToSave = false;
        }
        return false;
    }
    if (watched == MainLog || watched == this) {
        if (event->type() == QEvent::KeyPress && watched == MainLog) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) CloseFindDialogs();
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // A filter run hides the control, which then gets no keys, so Escape is also taken
            // from the window.
            if (watched == MainLog || key->key() == Qt::Key_Escape) KeyUp(key->key(), key->modifiers());
            if (watched == this) return false;
        } else if (event->type() == QEvent::MouseButtonPress && watched == MainLog) {
            UpdateStatus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TLogView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    MainLog->setFocus();
    UpdateStatus();
}

// The order of the tests matters: a running filter puts off any close, a window that is kept is
// hidden without a question, and only one about to be released asks about unsaved edits.
void TLogView::closeEvent(QCloseEvent* event) {
    if (filterRunning_) {
        // The filter loop still works on this window: it stops, and the close follows.
        StopRequested = true;
        closeAfterFilter_ = true;
        event->ignore();
        return;
    }
    if (!ReleaseOnClose) {
        event->ignore();
        hide();
        // Observers are told when the window is only hidden too, so the call does not mean that it
        // will be deleted.
        for (TLogViewObserver* observer : Observers) observer->LogViewClosed();
        return;
    }
    if (AskToSave && IsModified()) {
        raise();
        activateWindow();
        const int answer = Gui::ShowWarningMessage("Save changes?", Gui::MB_YESNOCANCEL);
        if (answer == Gui::IDCANCEL || (answer == Gui::IDYES && !Save())) {
            event->ignore();
            return;
        }
    }
    // Reached only when the close can no longer be refused; the window still exists while the
    // observers are called.
    for (TLogViewObserver* observer : Observers) observer->LogViewClosed();
    CloseFindDialogs();
    event->accept();
}
