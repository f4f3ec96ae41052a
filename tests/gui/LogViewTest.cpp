/*
 * Checks the log window and the text routines under it: closing and saving, searching and
 * replacing, filtering, stepwise loading, and reading and writing files. Windows that delete
 * themselves on closing are made with new and watched through a QPointer, which turns null once
 * the object is gone. Answers to dialogs are queued in a recorder before the action that asks, and
 * are used in the order of the questions. The table tests call the search, file name and format
 * routines directly, and the window tests then go the same way through the buttons and menu
 * handlers. Expected file contents are compared as bytes, so line ends and encoding count.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QAction>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/FindReplaceDialog.h"
#include "gui/LogText.h"
#include "gui/MessageBoxes.h"
#include "gui/LogViewForm.h"
#include "gui/ModalResponder.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::WriteFileBytes;

// A window released with deleteLater stays alive until its deferred delete event is delivered, and
// processEvents alone doesn't do that outside a running event loop. The second call delivers these
// events for all objects.
void FlushDeletes() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers the filter prompt as accepted, with the phrase as its text and the case option as 1 or
// 0.
Gui::ModalAnswer Prompt(const std::string& text, bool caseSensitive = false) {
    Gui::ModalAnswer answer;
    answer.Result = 1;
    answer.Values = {caseSensitive ? 1 : 0};
    answer.Texts = {text};
    return answer;
}

// Serves open dialogs as well as save dialogs, since both take their result from the path.
Gui::ModalAnswer SavePath(const std::string& path) {
    Gui::ModalAnswer answer;
    answer.Path = path;
    return answer;
}

// The anchor goes to start and the caret to end, so equal values give a bare caret without a
// selection.
void Select(QPlainTextEdit* edit, int start, int end) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

class Recorder : public TLogViewObserver {
public:
    void LogViewClosed() override { ++calls; }
    int calls = 0;
};

TEST(LogViewTest, NewWindowAndMissingFile) {
    {
        TLogView view(nullptr);
        view.show();
        EXPECT_EQ(view.windowTitle(), "LogView");
        EXPECT_EQ(view.GetLineCount(), 0);
        EXPECT_EQ(view.StatusBar->currentMessage(), "Line: 1  Col: 1");
        EXPECT_TRUE(view.HeaderPanel->isHidden());
        EXPECT_FALSE(view.PreviousItem->isVisible());
    }
    Gui::ScopedModalRecorder recorder;
    // Made with new because closing releases it. The message about the missing file comes from the
    // constructor, before the window is shown.
    auto* view = new TLogView(nullptr, "/no/such/dir/report.txt", true, true, true);
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "Unable to find file: /no/such/dir/report.txt");
    EXPECT_EQ(view->MainLog->toPlainText(), "");
    EXPECT_FALSE(view->IsModified());
    QPointer<TLogView> guard(view);
    view->show();
    EXPECT_TRUE(view->close());
    FlushDeletes();
    EXPECT_TRUE(guard.isNull());
    // Still the one message from the start: the empty text counts as unmodified, so closing asked
    // nothing.
    EXPECT_EQ(recorder.Asked().size(), 1u);
}

TEST(LogViewTest, ClosingWithUnsavedText) {
    struct Case {
        int answer;
        bool closes;
        const char* fileAfter;
    };
    // Yes writes the typed x in front and keeps the CR LF line ends. No and Cancel both leave the
    // file alone and differ only in whether the window closes.
    const Case cases[] = {{Gui::IDYES, true, "xline one\r\nline two\r\n"},
                          {Gui::IDNO, true, "line one\r\nline two\r\n"},
                          {Gui::IDCANCEL, false, "line one\r\nline two\r\n"}};
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        const std::string file = dir.File("lines.txt");
        WriteFileBytes(file, "line one\r\nline two\r\n");
        Gui::ScopedModalRecorder recorder;
        auto* view = new TLogView(nullptr, file, true, true, true);
        QPointer<TLogView> guard(view);
        view->show();
        EXPECT_TRUE(view->close()) << "unchanged text closes without a question";
        FlushDeletes();
        EXPECT_TRUE(guard.isNull());
        EXPECT_TRUE(recorder.Asked().empty());

        view = new TLogView(nullptr, file, true, true, true);
        guard = view;
        view->show();
        // Puts the caret in front, so that the typed letter lands where the expected file has it.
        view->MoveCaretToStart();
        QTest::keyClicks(view->MainLog, "x");
        recorder.QueueResult(c.answer);
        EXPECT_EQ(view->close(), c.closes) << c.answer;
        // Also run after Cancel, to show that a refused close leaves no deletion waiting.
        FlushDeletes();
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Last().Text, "Save changes?");
        EXPECT_EQ(recorder.Last().Buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
        EXPECT_EQ(guard.isNull(), c.closes);
        EXPECT_EQ(ReadFileBytes(file), c.fileAfter);
        // Only the cancelled case leaves a window behind. It is deleted directly, as another close
        // would ask again.
        if (guard) {
            EXPECT_TRUE(guard->IsModified());
            delete guard;
        }
    }
}

TEST(LogViewTest, FailedSaveOnCloseFallsBackToSaveAsAndCancelKeepsTheWindow) {
    TestSupport::TempDir dir;
    // A plain file stands where the path needs a folder, so the save must fail even if missing
    // folders are created on the way.
    const std::string blocker = dir.File("plain");
    WriteFileBytes(blocker, "x");
    Gui::ScopedModalRecorder recorder;
    auto* view = new TLogView(nullptr);
    QPointer<TLogView> guard(view);
    view->SetFileName(blocker + "/under/a/file.txt");
    view->AskToSave = true;
    view->show();
    QTest::keyClicks(view->MainLog, "text");
    // Yes answers the question about the changes. Cancel answers the save dialog that opens
    // because the first save failed.
    recorder.QueueResult(Gui::IDYES);
    recorder.QueueResult(Gui::IDCANCEL);
    EXPECT_FALSE(view->close());
    FlushDeletes();
    ASSERT_EQ(recorder.Asked().size(), 2u);
    EXPECT_EQ(recorder.Asked()[1].Kind, Gui::ModalKind::SaveFile);
    ASSERT_FALSE(guard.isNull());
    EXPECT_TRUE(view->IsModified());
    delete view;
}

TEST(LogViewTest, SaveAsAsksAboutThePathItWritesAndKeepsTheNameWhenDeclined) {
    TestSupport::TempDir dir;
    const std::string original = dir.File("report.txt");
    const std::string existing = dir.File("old.txt");
    WriteFileBytes(original, "alpha\r\n");
    WriteFileBytes(existing, "keep me");
    TLogView view(nullptr, original, true, false, true);
    Gui::ScopedModalRecorder recorder;

    // The text type is chosen, so "old.log" is written as "old.txt", which exists.
    recorder.Queue(SavePath(dir.File("old.log")));
    recorder.QueueResult(Gui::IDNO);
    EXPECT_FALSE(view.SaveAs());
    ASSERT_EQ(recorder.Asked().size(), 2u);
    EXPECT_EQ(recorder.Asked()[0].Title, "Save File");
    // The dialog is offered the bare file name, without its folder.
    EXPECT_EQ(recorder.Asked()[0].FileName, "report.txt");
    EXPECT_EQ(recorder.Last().Text, "File " + existing + " already exists\n\nReplace it?");
    EXPECT_EQ(recorder.Last().Buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(ReadFileBytes(existing), "keep me");
    // A declined replacement must not rename the window, or the next plain save would go to a file
    // the user refused to replace.
    EXPECT_EQ(view.FileName, original);
    EXPECT_FALSE(std::filesystem::exists(dir.File("old.log")));

    recorder.Queue(SavePath(existing));
    recorder.QueueResult(Gui::IDYES);
    EXPECT_TRUE(view.SaveAs());
    EXPECT_EQ(ReadFileBytes(existing), "alpha\r\n");
    // After a successful save the window belongs to the new file, in its name and in its title.
    EXPECT_EQ(view.FileName, existing);
    EXPECT_EQ(view.windowTitle().toStdString(), existing);

    // Cancel reports "not saved".
    recorder.QueueResult(Gui::IDCANCEL);
    EXPECT_FALSE(view.SaveAs());
}

TEST(LogViewTest, SaveAsFormatFollowsTheExtensionAndTheModeStays) {
    TestSupport::TempDir dir;
    TLogView view(nullptr);
    view.AddLines({"a{b}", "tab\there"});
    Gui::ScopedModalRecorder recorder;
    // Type 3 is rich text in the window's own filter. The braces in the text have a meaning in RTF
    // and must be escaped to come back unchanged.
    view.SaveDialog.FilterIndex = 3;
    recorder.Queue(SavePath(dir.File("out.rtf")));
    ASSERT_TRUE(view.SaveAs());
    const std::string rtf = ReadFileBytes(dir.File("out.rtf"));
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(Gui::RichTextToPlainText(QByteArray::fromStdString(rtf)), "a{b}\ntab\there");
    // In the view's font, with its tab stops, so that columns line up as they do on the screen.
    EXPECT_NE(rtf.find("Courier New;"), std::string::npos) << rtf;
    // A twip is 1/1440 inch, so pixels are divided by the screen's dots per inch and multiplied by
    // 1440. At 96 dpi a tab stop of 80 pixels becomes 1200, and the file must hold \tx1200\tx2400.
    const long twips = std::lround(view.MainLog->tabStopDistance() / view.MainLog->logicalDpiX() * 1440.0);
    EXPECT_NE(rtf.find("\\tx" + std::to_string(twips) + "\\tx" + std::to_string(2 * twips)), std::string::npos) << rtf;
    // Writing one copy as rich text must not turn the window itself into a rich-text view.
    EXPECT_TRUE(view.PlainText);

    // The dialog proposes the name it was last given, and its type follows that name.
    view.SaveDialog.FileName = "out.txt";
    recorder.Queue(SavePath(dir.File("out.txt")));
    ASSERT_TRUE(view.SaveAs());
    // Text made in the window gets CR LF between its lines, and none is added after the last.
    EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "a{b}\r\ntab\there");
}

TEST(LogViewTest, SaveDialogPreparation) {
    const std::vector<std::string> own = TLogView::ReadSaveExtensions(TLogView::SAVE_FILTER);
    EXPECT_EQ(own, (std::vector<std::string>{"txt", "LOG", "rtf"}));
    // The catch-all mask yields no extension, and the spelling of the others is kept as the filter
    // has it.
    EXPECT_EQ(TLogView::ReadSaveExtensions("All|*.*|Shapes|*.shp"), (std::vector<std::string>{"shp"}));

    struct Case {
        const char* file;
        int indexBefore;
        int index;
        const char* defaultExt;
    };
    // The file's extension picks the type without regard to letter case, and the default extension
    // is spelled as in the filter: "a.log" gives type 2 and "LOG". An extension that the filter
    // doesn't list ends at type 4 with no default extension.
    const Case cases[] = {{"/d/a.txt", 4, 1, "txt"}, {"/d/a.log", 2, 2, "LOG"}, {"/d/a.LOG", 1, 2, "LOG"},
                          {"/d/a.rtf", 1, 3, "rtf"}, {"/d/a.sps", 4, 4, ""}};
    for (const Case& c : cases) {
        LogSaveDialogState state;
        state.FilterIndex = c.indexBefore;
        TLogView::PrepareSaveDialog(state, c.file, "/d", own);
        EXPECT_EQ(state.InitialFolder, "/d");
        EXPECT_EQ(state.FilterIndex, c.index) << c.file;
        EXPECT_EQ(state.DefaultExt, c.defaultExt) << c.file;
    }
    LogSaveDialogState state;
    state.FilterIndex = 4;
    // Under type 4 the chosen name stays as it is. Under the text type the extension is replaced,
    // not added: "x.sps" becomes "x.txt".
    EXPECT_EQ(TLogView::SaveAsTarget("/d/x.sps", state, own), "/d/x.sps");
    state.FilterIndex = 1;
    state.DefaultExt = "txt";
    EXPECT_EQ(TLogView::SaveAsTarget("/d/x.sps", state, own), "/d/x.txt");
}

TEST(LogViewTest, FindUpAndDown) {
    struct Case {
        const char* text;
        const char* find;
        int start;
        int length;
        bool down;
        bool matchCase;
        bool wholeWord;
        int found;
    };
    // Searching down starts behind the selection and searching up must end before it, so a match
    // already selected isn't found again. In "ab ab" with 0 and 2 selected, down finds 3 and up
    // finds nothing. The search doesn't wrap around, and empty search text gives -1. For whole
    // words going up, "ab abc" skips the "ab" within "abc" at 3 and finds 0.
    const Case cases[] = {
        {"ab ab", "ab", 5, 0, false, false, false, 3}, {"ab ab", "ab", 3, 2, false, false, false, 0},
        {"ab ab", "ab", 0, 2, false, false, false, -1}, {"ab ab", "ab", 0, 0, true, false, false, 0},
        {"ab ab", "ab", 0, 2, true, false, false, 3},   {"ab ab", "ab", 3, 2, true, false, false, -1},
        {"AB ab", "ab", 0, 0, true, true, false, 3},    {"AB ab", "ab", 0, 0, true, false, false, 0},
        {"abc ab", "ab", 0, 0, true, false, true, 4},   {"ab abc", "ab", 6, 0, false, false, true, 0},
        {"ab", "", 0, 0, true, false, false, -1},
    };
    for (const Case& c : cases) {
        Gui::TextFindOptions options{c.down, c.matchCase, c.wholeWord};
        EXPECT_EQ(Gui::FindTextPosition(c.text, c.find, c.start, c.length, options), c.found)
            << c.text << " / " << c.find << " from " << c.start;
    }

    TLogView view(nullptr);
    view.MainLog->setPlainText("ab ab");
    QTextCursor end(view.MainLog->document());
    end.movePosition(QTextCursor::End);
    // The caret is put at the end, so that searching up passes both matches: first 3 to 5, then 0
    // to 2.
    view.MainLog->setTextCursor(end);
    view.FindDialog->FindText->setText("ab");
    view.FindDialog->Up->setChecked(true);
    view.FindDialogFind(view.FindDialog);
    EXPECT_EQ(view.MainLog->textCursor().selectionStart(), 3);
    EXPECT_EQ(view.MainLog->textCursor().selectionEnd(), 5);
    view.FindDialogFind(view.FindDialog);
    EXPECT_EQ(view.MainLog->textCursor().selectionStart(), 0);
    view.FindDialogFind(view.FindDialog);
    EXPECT_EQ(view.MainLog->textCursor().selectionStart(), 0) << "no match keeps the selection";
}

TEST(LogViewTest, ReplaceAndReplaceAll) {
    struct Case {
        const char* text;
        int selStart;
        int selEnd;
        const char* find;
        const char* replacement;
        const char* result;
        const char* message;
    };
    // Inserted text isn't searched again: "aaa" with "a" turned into "aa" ends after three
    // replacements with six letters. A selection limits the work to itself, so with 1 to 2
    // selected only the middle letter is doubled. The message names the range that was used and
    // has a singular form for one.
    const Case cases[] = {
        {"aaa", 0, 0, "a", "aa", "aaaaaa", "3 replacements made throughout document"},
        {"aaa", 1, 2, "a", "aa", "aaaa", "1 replacement made throughout selection"},
        {"xyz", 0, 0, "a", "b", "xyz", "0 replacements made throughout document"},
        {"cat catalog cat", 0, 0, "cat", "dog", "dog dogalog dog", "3 replacements made throughout document"},
    };
    for (const Case& c : cases) {
        Gui::ScopedModalRecorder recorder;
        TLogView view(nullptr);
        view.MainLog->setPlainText(c.text);
        Select(view.MainLog, c.selStart, c.selEnd);
        view.ReplaceDialog->FindText->setText(c.find);
        view.ReplaceDialog->ReplaceText->setText(c.replacement);
        // Goes through the dialog's button, so the link from the dialog to the window is checked
        // as well.
        view.ReplaceDialog->ReplaceAllBtn->click();
        EXPECT_EQ(view.MainLog->toPlainText(), c.result) << c.text;
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Last().Text, c.message);
    }
    Gui::ScopedModalRecorder recorder;
    TLogView view(nullptr);
    view.MainLog->setPlainText("cat dog");
    // "ca" occurs only within "cat", so with whole words on nothing may change.
    view.ReplaceDialog->WholeWord->setChecked(true);
    view.ReplaceDialog->FindText->setText("ca");
    view.ReplaceDialog->ReplaceText->setText("x");
    view.ReplaceDialog->ReplaceAllBtn->click();
    EXPECT_EQ(view.MainLog->toPlainText(), "cat dog");
    // One undo step puts the whole Replace All back.
    view.ReplaceDialog->WholeWord->setChecked(false);
    view.ReplaceDialog->FindText->setText("o");
    // The replacement is still "x", so the text becomes "cat dxg" before the undo.
    view.ReplaceDialog->ReplaceAllBtn->click();
    view.MainLog->undo();
    EXPECT_EQ(view.MainLog->toPlainText(), "cat dog");

    view.MainLog->setPlainText("AB ab");
    Select(view.MainLog, 0, 2);
    view.ReplaceDialog->FindText->setText("ab");
    view.ReplaceDialog->ReplaceText->setText("zz");
    // Replace changes the selection only if it is the search text. "AB" differs from "ab" in
    // letter case and stays.
    view.ReplaceDialog->ReplaceBtn->click();
    EXPECT_EQ(view.MainLog->toPlainText(), "AB ab");
    // Selects the second word outright, so the check doesn't depend on where the first click left
    // the selection.
    Select(view.MainLog, 3, 5);
    view.ReplaceDialog->ReplaceBtn->click();
    EXPECT_EQ(view.MainLog->toPlainText(), "AB zz");
}

TEST(LogViewTest, StackedFiltersAndTheirUndo) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("f.txt");
    WriteFileBytes(file, "a1\nb2\nab3\nxABCx\n");
    Gui::ScopedModalRecorder recorder;
    TLogView view(nullptr, file, true, true, true);
    view.show();
    // Kept to compare with later, because each removal of the filter has to give back exactly this
    // text.
    const QString whole = view.MainLog->toPlainText();

    recorder.Queue(Prompt("a"));
    view.PopupMenuFilterClick();
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::Prompt);
    EXPECT_EQ(recorder.Last().Title, "Filter");
    EXPECT_EQ(recorder.Last().Text, "Type filter phrase (cancel to remove filter):");
    // Case doesn't count here, so "xABCx" passes the filter for "a". The filtered view has no line
    // end after its last line.
    EXPECT_EQ(view.MainLog->toPlainText(), "a1\nab3\nxABCx");
    const std::string snapshot = view.FilterFile();
    ASSERT_FALSE(snapshot.empty());
    EXPECT_TRUE(std::filesystem::exists(snapshot));
    // The filtered view holds only part of the text, so typing in it is shut off until the filter
    // is removed.
    EXPECT_TRUE(view.MainLog->isReadOnly());

    recorder.Queue(Prompt("b"));
    view.PopupMenuFilterClick();
    EXPECT_EQ(view.MainLog->toPlainText(), "ab3\nxABCx");
    // This phrase is case-sensitive, and neither "ab3" nor "xABCx" contains it in small letters.
    recorder.Queue(Prompt("abc", true));
    view.PopupMenuFilterClick();
    EXPECT_EQ(view.MainLog->toPlainText(), "");
    // The snapshot holds the whole text from before the first filter. Later filters narrow the
    // view but must not replace it, or removing them would bring back only a part.
    EXPECT_EQ(view.FilterFile(), snapshot);

    // Save while filtered writes the whole text, not the view.
    EXPECT_TRUE(view.Save());
    EXPECT_EQ(ReadFileBytes(file), "a1\nb2\nab3\nxABCx\n");

    recorder.QueueResult(Gui::IDCANCEL);
    view.PopupMenuFilterClick();
    EXPECT_EQ(view.MainLog->toPlainText(), whole);
    EXPECT_FALSE(view.Filtered);
    EXPECT_FALSE(view.MainLog->isReadOnly());
    // Filtering and restoring rewrite the editor's text, which must not count as an edit by the
    // user.
    EXPECT_FALSE(view.IsModified());
    EXPECT_FALSE(std::filesystem::exists(snapshot));
    EXPECT_EQ(view.FilterFile(), "");

    struct Case {
        const char* phrase;
        bool caseSensitive;
        const char* shown;
    };
    // An empty phrase matches no line at all, rather than every line.
    const Case cases[] = {{"abc", false, "xABCx"}, {"abc", true, ""}, {"", false, ""}, {"2", false, "b2"}};
    for (const Case& c : cases) {
        recorder.Queue(Prompt(c.phrase, c.caseSensitive));
        view.PopupMenuFilterClick();
        EXPECT_EQ(view.MainLog->toPlainText(), c.shown) << c.phrase;
        // Removes the filter after each case, since the next phrase would otherwise search only
        // the lines left by this one.
        recorder.QueueResult(Gui::IDCANCEL);
        view.PopupMenuFilterClick();
        EXPECT_EQ(view.MainLog->toPlainText(), whole);
    }
}

TEST(LogViewTest, FilterLeftInForceLeavesNoFileAndCloseWaitsForTheLoop) {
    std::string snapshot;
    Gui::ScopedModalRecorder recorder;
    {
        // This window is destroyed with its filter still in force, so its destruction has to
        // remove the snapshot file.
        TLogView view(nullptr);
        view.AddLines({"one", "two"});
        recorder.Queue(Prompt("o"));
        view.PopupMenuFilterClick();
        snapshot = view.FilterFile();
        EXPECT_TRUE(std::filesystem::exists(snapshot));
    }
    EXPECT_FALSE(std::filesystem::exists(snapshot));

    auto* view = new TLogView(nullptr);
    QPointer<TLogView> guard(view);
    std::vector<std::string> lines(2000, "line");
    view->AddLines(lines);
    view->show();
    recorder.Queue(Prompt("line"));
    // The timer fires inside the filter's own loop, which handles events while it works. The close
    // therefore arrives in the middle of PopupMenuFilterClick.
    QTimer::singleShot(0, view, [view] { view->close(); });
    view->PopupMenuFilterClick();
    ASSERT_FALSE(guard.isNull()) << "the window must outlive its filter loop";
    // Every line contains the phrase, so a filter that ran to its end would have kept all 2000.
    EXPECT_LT(view->GetLineCount(), 2000) << "the close stopped the filter";
    snapshot = view->FilterFile();
    EXPECT_TRUE(std::filesystem::exists(snapshot));
    // The window goes only now, after its handler has returned, and its snapshot goes with it. The
    // second round takes what the events of the first have posted.
    FlushDeletes();
    FlushDeletes();
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(std::filesystem::exists(snapshot));
}

TEST(LogViewTest, HiddenCompanionTellsItsObservers) {
    // Both observers are declared before the window and outlive it, so it can call them at its
    // last close.
    Recorder first, second;
    auto* view = new TLogView(nullptr);
    QPointer<TLogView> guard(view);
    view->SetReleaseOnClose(false);
    view->AddObserver(&first);
    view->AddObserver(&second);
    for (int i = 1; i <= 2; ++i) {
        view->show();
        // A window that isn't released on closing only hides: close reports false, but the
        // observers are still told each time.
        EXPECT_FALSE(view->close());
        FlushDeletes();
        ASSERT_FALSE(guard.isNull());
        EXPECT_TRUE(view->isHidden());
        EXPECT_EQ(first.calls, i);
        EXPECT_EQ(second.calls, i);
    }
    // Switched back, the same window closes for good. The observers hear of it before the deletion
    // is carried out.
    view->SetReleaseOnClose(true);
    view->show();
    EXPECT_TRUE(view->close());
    EXPECT_EQ(first.calls, 3);
    FlushDeletes();
    EXPECT_TRUE(guard.isNull());
}

TEST(LogViewTest, OwnerClosingAsksAboutUnsavedText) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("e.txt");
    WriteFileBytes(file, "abc\n");
    QWidget owner;
    owner.show();
    auto* view = new TLogView(&owner, file, true, true, true);
    view->show();
    QTest::keyClicks(view->MainLog, "z");
    Gui::ScopedModalRecorder recorder;
    recorder.QueueResult(Gui::IDCANCEL);
    // The owner's close has to pass through the log window's question, so Cancel there keeps the
    // owner open too.
    EXPECT_FALSE(owner.close());
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "Save changes?");
    recorder.QueueResult(Gui::IDYES);
    EXPECT_TRUE(owner.close());
    // The caret stands at the start after loading, so the letter comes first. The file keeps its
    // LF line end.
    EXPECT_EQ(ReadFileBytes(file), "zabc\n");
}

TEST(LogViewTest, OpenAsksBeforeReplacingUnsavedText) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("a.txt");
    const std::string other = dir.File("b.txt");
    WriteFileBytes(file, "first\n");
    WriteFileBytes(other, "second\n");
    TLogView view(nullptr, file, true, true, true);
    QTest::keyClicks(view.MainLog, "q");
    Gui::ScopedModalRecorder recorder;
    // Cancel at the save question ends the open at once, so no file dialog needs an answer here.
    recorder.QueueResult(Gui::IDCANCEL);
    view.OpenClick();
    EXPECT_EQ(view.MainLog->toPlainText(), "qfirst\n");
    // No drops the typed letter and goes on to the open dialog, which takes the second answer.
    recorder.QueueResult(Gui::IDNO);
    recorder.Queue(SavePath(other));
    view.OpenClick();
    EXPECT_EQ(view.MainLog->toPlainText(), "second\n");
    EXPECT_EQ(view.FileName, other);
    EXPECT_EQ(view.windowTitle().toStdString(), other);
    EXPECT_FALSE(view.IsModified());
    EXPECT_EQ(ReadFileBytes(file), "first\n");

    recorder.Queue(SavePath(dir.File("missing.txt")));
    view.OpenClick();
    EXPECT_EQ(recorder.Last().Text, "Unable to open file:\n\n" + dir.File("missing.txt"));
    // A failed open leaves the window with the file it already showed.
    EXPECT_EQ(view.FileName, other);
}

// A long file is shown in steps between the program's events: the window has its first lines at
// once, can be read but not changed, filtered, printed, saved or opened over while the rest comes,
// and ends with the whole text, unmodified and with nothing to undo. A file opened meanwhile takes
// the place of what was still to come.
TEST(LogViewTest, ALongFileIsShownInStepsAndHeldFromChangesMeanwhile) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("report.txt"), other = dir.File("other.txt");
    // Enough lines that the first step can't show them all, which the checks on IsLoading and the
    // line count rely on.
    constexpr int Lines = 100000;
    std::string text, shown;
    for (int i = 0; i < Lines; ++i) {
        const std::string line = "Line " + std::to_string(i) + " of the report";
        // The file has CR LF line ends, while the editor gives its text back with LF alone, so
        // both forms are built together.
        text += line + "\r\n";
        shown += line + "\n";
    }
    WriteFileBytes(file, text);
    WriteFileBytes(other, "other\n");
    TLogView view(nullptr, file, false, false, true);
    view.show();
    QAction* const held[] = {view.FilterItem, view.ReplaceItem, view.PasteItem, view.PrintItem, view.SaveAsItem, view.OpenItem};
    for (const bool openMeanwhile : {false, true}) {
        SCOPED_TRACE(openMeanwhile ? "a file opened meanwhile" : "to its end");
        view.LoadFileInSteps();
        ASSERT_TRUE(view.IsLoading());
        EXPECT_GT(view.GetLineCount(), 0);
        EXPECT_LT(view.GetLineCount(), Lines);
        EXPECT_TRUE(view.MainLog->isReadOnly());
        EXPECT_FALSE(view.ClearLogButton->isEnabled());
        for (QAction* action : held) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        // Called directly, because the menu item for opening is disabled while the file loads.
        if (openMeanwhile) view.OpenFile(other);
        // Runs the event loop, which the remaining steps need to be carried out. The minute is
        // only an upper bound for a slow machine.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.IsLoading(); }, 60000));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.MainLog->toPlainText().toStdString(), openMeanwhile ? "other\n" : shown);
        EXPECT_EQ(view.windowTitle().toStdString(), openMeanwhile ? other : file);
        EXPECT_FALSE(view.IsModified());
        // Text appended by the later steps must not drag the caret along, so the reader stays at
        // the top.
        EXPECT_EQ(view.MainLog->textCursor().position(), 0);
        EXPECT_FALSE(view.MainLog->document()->isUndoAvailable());
        EXPECT_FALSE(view.MainLog->isReadOnly());
        EXPECT_TRUE(view.ClearLogButton->isEnabled());
        for (QAction* action : held) EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        // The view may now be named after the other file, so it gets the long file's name back for
        // the next round's stepwise load.
        view.SetFileName(file);
    }
}

TEST(LogTextTest, FilesComeBackByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* shown;
    };
    // The format filled in by reading carries the encoding and the kind of line end to the
    // writing. A lone E9 byte isn't valid UTF-8 and is read as a single-byte character, while C3
    // A9 is the same letter in UTF-8. Written back, each has to give its own bytes again.
    const Case cases[] = {
        {"crlf.txt", "S  100 \xE9t\xE9\r\nS  101\r\n", "S  100 \u00e9t\u00e9\nS  101\n"},
        {"lf.txt", "caf\xC3\xA9\nnext", "caf\u00e9\nnext"},
        {"cr.txt", "a\rb\r", "a\nb\n"},
    };
    TestSupport::TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.File(c.name);
        WriteFileBytes(path, c.bytes);
        QString text;
        Gui::TextFileFormat format;
        std::string error;
        ASSERT_TRUE(Gui::ReadTextFile(path, text, format, error)) << error;
        EXPECT_EQ(text, QString::fromUtf8(c.shown)) << c.name;
        ASSERT_TRUE(Gui::WriteTextFile(path, text, false, format, error));
        EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.name;
    }
    std::string error;
    QString text;
    Gui::TextFileFormat format;
    // Mixed line ends: each CR LF and each lone CR is one line end.
    WriteFileBytes(dir.File("mixed.txt"), "a\r\r\nb\rc\n\r\nd\r");
    // Traced: the lone CR after "a" and the CR LF that follows are two line ends, hence the empty
    // line. After "c" an LF and a CR LF do the same.
    ASSERT_TRUE(Gui::ReadTextFile(dir.File("mixed.txt"), text, format, error)) << error;
    EXPECT_EQ(text.toStdString(), "a\n\nb\nc\n\nd\n");
    EXPECT_FALSE(Gui::ReadTextFile(dir.File("none.txt"), text, format, error));
    // The folder doesn't exist and isn't created for the file, so writing fails and leaves a
    // reason in the error text.
    EXPECT_FALSE(Gui::WriteTextFile(dir.File("none/x.txt"), "x", false, format, error));
    EXPECT_FALSE(error.empty());
}

TEST(LogTextTest, RichTextShowsItsTextOnly) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\*\\generator Writer;}\\f0\\fs20 Line \\b bold\\b0  caf\\'e9\\par\r\n"
        "Tab\\tab x \\{y\\} \\\\ \\u8364?\\par\r\n}";
    EXPECT_EQ(Gui::RichTextToPlainText(rtf), QString::fromUtf8("Line bold caf\u00e9\nTab\tx {y} \\ \u20ac\n"));
    // Holds the characters that RTF must escape, a tab, and the euro sign, which lies outside
    // Latin-1.
    const QString text = QString::fromUtf8("a{b}\\c \u00e9\u20ac\tz\nnext");
    EXPECT_EQ(Gui::RichTextToPlainText(Gui::PlainTextToRichText(text)), text);
    // A reader that is not ours finds the same lines in a saved rich-text log.
    if (!TestSupport::HaveCommand("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    TestSupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(Gui::WriteTextFile(dir.File("log.rtf"), QString::fromUtf8("Line 5001 {ok}\nLine 5002 caf\u00e9"), true,
                                   Gui::TextFileFormat{}, error));
    // The accented letter has to arrive as an HTML entity, which shows that the other reader
    // understood how it was encoded.
    const std::string html = TestSupport::CommandOutput("unrtf --html '" + dir.File("log.rtf") + "' 2>&1");
    EXPECT_NE(html.find("Line 5001 {ok}<br>"), std::string::npos) << html;
    EXPECT_NE(html.find("Line 5002 caf&eacute;"), std::string::npos) << html;
    EXPECT_EQ(html.find("rror"), std::string::npos) << html;
}

}  // namespace
