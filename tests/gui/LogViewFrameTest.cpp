/*
 * Checks the log frame that is embedded in another window: its menu, its styles, the caret
 * display, filtering, and opening and saving. Each test builds a form with a panel and puts the
 * frame in it, then works through the frame's public members or through simulated keys. Dialogs
 * are answered by a recorder whose answers are queued before the call that asks for them, in the
 * order of the questions. The recorder keeps what was asked, and the files on disk show what was
 * really written.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppInfo.h"
#include "gui/DialogUtils.h"
#include "gui/LogViewFrame.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/support/TestSupport.h"

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::WriteFileBytes;

// Hidden actions are left out, because the frame keeps its editing items in the menu and only
// changes their visibility.
std::vector<std::string> ShownEntries(const QMenu* menu) {
    std::vector<std::string> out;
    for (const QAction* action : menu->actions())
        if (action->isVisible()) out.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return out;
}

// An answer for a file dialog. The result stays at its default, which the open and save dialogs
// here take as a choice made.
Gui::ModalAnswer Chosen(const std::string& path) {
    Gui::ModalAnswer answer;
    answer.Path = path;
    return answer;
}

// The form must be declared first, since the panel is created as its child and the frame is then
// built from both. The form also owns them: destroying it destroys the panel and the frame inside
// it, so the raw pointers need no delete.
struct FrameHost {
    QWidget form;
    QWidget* panel = new QWidget(&form);
    TLogViewFrame* frame;
    explicit FrameHost(const std::string& path) : frame(new TLogViewFrame(&form, panel, path, "Currents")) {}
};

TEST(LogViewFrameTest, MenuDialogFiltersAndTitle) {
    FrameHost host("/data/currents.log");
    TLogViewFrame& f = *host.frame;
    EXPECT_TRUE(f.Log->isReadOnly());
    EXPECT_TRUE(f.StatusBar->isHidden());
    EXPECT_EQ(f.parentWidget(), host.panel);
    // Two separators stand side by side, because the items between them are hidden while the text
    // is read-only. Making it editable brings the count from 8 to 13.
    EXPECT_EQ(ShownEntries(f.PopupMenu),
              (std::vector<std::string>{"Find", "Filter", "-", "Select All", "Copy", "-", "-", "Print"}));
    f.SetEditable(true);
    EXPECT_EQ(ShownEntries(f.PopupMenu).size(), 13u);
    EXPECT_FALSE(f.Log->isReadOnly());

    EXPECT_EQ(Gui::ToNameFilters(f.DialogFilter).size(), 3);
    EXPECT_EQ(f.DialogFilterIndex, 1);
    f.SetRichText(true);
    const QStringList rich = Gui::ToNameFilters(f.DialogFilter);
    ASSERT_EQ(rich.size(), 4);
    // The filter index counts from 1, as file dialogs do, so 1 is taken off to index the list.
    EXPECT_TRUE(rich[f.DialogFilterIndex - 1].startsWith("Rich Text Files"));

    const std::string caption = Utils::MakeApplicationCaption();
    EXPECT_EQ(f.PrintTitle(), caption + " - Currents");
    f.DocumentName.clear();
    EXPECT_EQ(f.PrintTitle(), caption);
}

TEST(LogViewFrameTest, RichTextKeepsTheStylesSetOnTheText) {
    if (!TestSupport::HaveCommand("unrtf")) GTEST_SKIP() << "unrtf is not installed";
    TestSupport::TempDir dir;
    FrameHost host(dir.File("styled.rtf"));
    TLogViewFrame& f = *host.frame;
    f.SetRichText(true);
    f.SetEditable(true);
    f.AddLine("plain bold italic");
    QTextCursor cursor = f.Log->textCursor();
    // In "plain bold italic" the word bold covers positions 6 to 10 and italic 11 to 17. The
    // cursor is a copy, so it has to be set back on the editor before the style is toggled.
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    f.Log->setTextCursor(cursor);
    f.ToggleStyle(Qt::Key_B);
    cursor.setPosition(11);
    cursor.setPosition(17, QTextCursor::KeepAnchor);
    f.Log->setTextCursor(cursor);
    f.ToggleStyle(Qt::Key_I);
    ASSERT_TRUE(f.Save());
    // Error output is joined to the page, so a complaint from the converter is seen by the search
    // below. That search leaves out the first letter to match both "Error" and "error".
    const std::string html = TestSupport::CommandOutput("unrtf --html '" + dir.File("styled.rtf") + "' 2>&1");
    EXPECT_NE(html.find("plain <b>bold</b> <i>italic</i>"), std::string::npos) << html;
    EXPECT_EQ(html.find("rror"), std::string::npos) << html;
}

TEST(LogViewFrameTest, AddedLinesScrollAndStayUnmodified) {
    FrameHost host("");
    TLogViewFrame& f = *host.frame;
    // The window is small and shown, so that 201 lines overflow it and the scroll bar has a range
    // to reach the end of.
    host.form.resize(300, 120);
    host.form.show();
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i) lines.push_back("current " + std::to_string(i));
    f.AddLines(lines);
    f.AddLine("last");
    EXPECT_EQ(f.Log->textCursor().position(), f.Log->toPlainText().size());
    EXPECT_EQ(f.Log->verticalScrollBar()->value(), f.Log->verticalScrollBar()->maximum());
    EXPECT_FALSE(f.IsModified());
    // Lines and columns count from 1: the caret stands behind the four letters of "last" in the
    // 201st line, with no empty line after it.
    EXPECT_EQ(f.StatusBar->currentMessage().toStdString(), "Line: 201  Col: 5");
    f.MoveCaretToStart();
    EXPECT_EQ(f.StatusBar->currentMessage(), "Line: 1  Col: 1");
}

TEST(LogViewFrameTest, CancelledSaveAsKeepsTheUnsavedText) {
    TestSupport::TempDir dir;
    const std::string other = dir.File("other.txt");
    WriteFileBytes(other, "other\n");
    // The frame's path is the folder itself, so there is no file to save to and a Yes leads on to
    // the save dialog.
    FrameHost host(dir.Path().string());
    TLogViewFrame& f = *host.frame;
    f.SetEditable(true);
    QTest::keyClicks(f.Log, "typed");
    Gui::ScopedModalRecorder recorder;
    recorder.QueueResult(Gui::IDYES);
    // Cancelling the save dialog must stop the whole open. Two questions in all show that no open
    // dialog followed.
    recorder.QueueResult(Gui::IDCANCEL);
    f.Open();
    ASSERT_EQ(recorder.Asked().size(), 2u);
    EXPECT_EQ(recorder.Asked()[0].Text, "Save changes?");
    EXPECT_EQ(recorder.Asked()[1].Kind, Gui::ModalKind::SaveFile);
    EXPECT_EQ(recorder.Asked()[1].Folder, dir.Path().string());
    EXPECT_EQ(f.Log->toPlainText(), "typed");

    // Saved under another name, the open goes on.
    recorder.QueueResult(Gui::IDYES);
    recorder.Queue(Chosen(dir.File("kept.txt")));
    recorder.Queue(Chosen(other));
    f.Open();
    EXPECT_EQ(ReadFileBytes(dir.File("kept.txt")), "typed");
    EXPECT_EQ(f.Log->toPlainText(), "other\n");
    EXPECT_EQ(f.FilePath, dir.Path().string());

    // The text was just loaded and is unmodified, so no save question comes first and this answer
    // goes to the open dialog.
    recorder.Queue(Chosen(dir.File("missing.txt")));
    f.Open();
    // Only the start of the message is compared, since more text follows the path.
    EXPECT_EQ(recorder.Last().Text.rfind("Unable to open file:\n\n    " + dir.File("missing.txt") + "\n\n", 0), 0u);
    recorder.Queue(Chosen(dir.File("no/such/x.txt")));
    EXPECT_FALSE(f.SaveAs());
    EXPECT_EQ(recorder.Last().Text.rfind("Unable to save file:\n\n    " + dir.File("no/such/x.txt"), 0), 0u);
}

TEST(LogViewFrameTest, OwnerClosingAsksAboutUnsavedEdits) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("log.txt");
    FrameHost host(file);
    host.form.show();
    host.frame->SetEditable(true);
    QTest::keyClicks(host.frame->Log, "edit");
    Gui::ScopedModalRecorder recorder;
    recorder.QueueResult(Gui::IDCANCEL);
    // Closing the form has to ask the frame, which is only a child in it. Cancel keeps the form
    // open, and the next close asks again.
    EXPECT_FALSE(host.form.close());
    recorder.QueueResult(Gui::IDYES);
    EXPECT_TRUE(host.form.close());
    EXPECT_EQ(ReadFileBytes(file), "edit");
    EXPECT_EQ(recorder.Asked().size(), 2u);
}

TEST(LogViewFrameTest, StylesFilterAndSnapshot) {
    FrameHost host("");
    TLogViewFrame& f = *host.frame;
    f.SetEditable(true);
    f.AddLines({"alpha", "beta", "gamma"});
    QTextCursor cursor(f.Log->document());
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    f.Log->setTextCursor(cursor);
    QTest::keyClick(f.Log, Qt::Key_B, Qt::ControlModifier);
    QTextCursor probe(f.Log->document());
    // charFormat describes the character before the position, so 3 looks at the third letter of
    // "alpha", inside the styled word.
    probe.setPosition(3);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    QTest::keyClick(f.Log, Qt::Key_B, Qt::ControlModifier);
    probe.setPosition(3);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(f.Log->toPlainText(), "alpha\nbeta\ngamma");

    // Filters add up: all three words contain "a", and of those only "gamma" contains "m".
    f.ApplyFilter("a", false);
    f.ApplyFilter("m", false);
    EXPECT_EQ(f.Log->toPlainText(), "gamma");
    // The path is taken while the filter is in force, because the file has to be gone after
    // RemoveFilter.
    const std::string snapshot = f.FilterFile();
    EXPECT_TRUE(std::filesystem::exists(snapshot));
    f.RemoveFilter();
    EXPECT_EQ(f.Log->toPlainText(), "alpha\nbeta\ngamma");
    EXPECT_FALSE(std::filesystem::exists(snapshot));
    EXPECT_FALSE(f.Log->isReadOnly());

    Gui::ScopedModalRecorder recorder;
    Gui::ModalAnswer phrase;
    phrase.Texts = {"BETA"};
    // The value turns case matching on, so "BETA" finds no "beta" and nothing is shown.
    phrase.Values = {1};
    recorder.Queue(phrase);
    f.PopupMenuFilterClick();
    EXPECT_EQ(recorder.Last().Title, "Filter");
    EXPECT_EQ(f.Log->toPlainText(), "");
    // Cancelling the phrase prompt is how the user removes a filter, so the full text returns.
    recorder.QueueResult(Gui::IDCANCEL);
    f.PopupMenuFilterClick();
    EXPECT_EQ(f.Log->toPlainText(), "alpha\nbeta\ngamma");
}

}  // namespace
