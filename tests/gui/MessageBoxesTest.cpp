/*
 * Opens real message boxes through Gui::ShowMessageBox and checks the code each one returns, along
 * with what the user would have seen. The call does not return until the box is answered, so
 * ShowAndAnswer queues a timer beforehand; the timer runs while the box is up, copies its state
 * into a SeenBox and then presses a button or key. The table test covers the kind and button
 * numbers, and further tests cover the Enter key, the text and the override cursor. The last test
 * opens no window: a recorder supplies the results and keeps what was asked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"

namespace {

// Copy of the box's state, taken while it is up so that it can be checked after the call has
// returned. An OverrideCursorShape of -1 means no override cursor was set at that moment.
struct SeenBox {
    std::string Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    std::vector<QMessageBox::StandardButton> Buttons;
    QMessageBox::StandardButton Default = QMessageBox::NoButton;
    bool OnTop = false;
    std::string Text;
    Qt::TextFormat Format = Qt::AutoText;
    int OverrideCursorShape = -1;
};

// Shows a real box and, once it is up, records it and answers it with the given action.
int ShowAndAnswer(int kind, int buttons, const std::string& text,
                  const std::function<void(QMessageBox&)>& answer, SeenBox& seen) {
    // A zero timer fires only when an event loop runs, here the one that serves the open box, so
    // it must be queued before the blocking call. The reference captures rely on the box being
    // answered before this function returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box is up";
            return;
        }
        seen.Title = box->windowTitle().toStdString();
        seen.Icon = box->icon();
        // Buttons are appended and not cleared first, so a SeenBox used for two boxes holds both
        // sets. A test that compares Buttons needs a fresh SeenBox for each box.
        for (QAbstractButton* b : box->buttons()) seen.Buttons.push_back(box->standardButton(b));
        // The order of buttons() is not something to rely on, so both this list and the expected
        // one are sorted by enum value before they are compared.
        std::sort(seen.Buttons.begin(), seen.Buttons.end());
        if (box->defaultButton()) seen.Default = box->standardButton(box->defaultButton());
        seen.OnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.Text = box->text().toStdString();
        seen.Format = box->textFormat();
        if (const QCursor* cursor = QGuiApplication::overrideCursor()) seen.OverrideCursorShape = cursor->shape();
        // Answering comes last because it ends the box; everything above has to be read before
        // that.
        answer(*box);
    });
    return Gui::ShowMessageBox(text, kind, buttons);
}

// The button is captured by value because the returned function is used after this call has ended.
// Pass only a button the box has, as box.button() gives null for others.
std::function<void(QMessageBox&)> Click(QMessageBox::StandardButton which) {
    return [which](QMessageBox& box) { QTest::mouseClick(box.button(which), Qt::LeftButton); };
}

// A key event is sent to the widget that has the focus, as a real key press would be, and to the
// box itself when nothing has it.
void PressEsc(QMessageBox& box) {
    QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
    QTest::keyClick(target, Qt::Key_Escape);
}

void CloseBox(QMessageBox& box) { box.close(); }

TEST(MessageBoxTest, KindsAndButtonsGiveTitlesIconsAndCodes) {
    using SB = QMessageBox::StandardButton;
    struct Press {
        SB Button;
        int Code;
    };
    struct Case {
        int Kind;
        int Buttons;
        const char* Title;
        QMessageBox::Icon Icon;
        SB Default;
        std::vector<Press> Presses;
    };
    // Kinds 0 to 2 pick a title and icon; 3 and -1 give an empty title and no icon. Button sets 2,
    // 6 and -1 fall back to a lone OK. The default is the first button listed in each row.
    const std::vector<Case> cases = {
        {0, 0, "Information", QMessageBox::Information, SB::Ok, {{SB::Ok, 1}}},
        {1, 1, "Warning", QMessageBox::Warning, SB::Ok, {{SB::Ok, 1}, {SB::Cancel, 2}}},
        {2, 3, "Error", QMessageBox::Critical, SB::Yes, {{SB::Yes, 6}, {SB::No, 7}, {SB::Cancel, 2}}},
        {0, 4, "Information", QMessageBox::Information, SB::Yes, {{SB::Yes, 6}, {SB::No, 7}}},
        {1, 5, "Warning", QMessageBox::Warning, SB::Retry, {{SB::Retry, 4}, {SB::Cancel, 2}}},
        {3, 0, "", QMessageBox::NoIcon, SB::Ok, {{SB::Ok, 1}}},
        {-1, 4, "", QMessageBox::NoIcon, SB::Yes, {{SB::Yes, 6}, {SB::No, 7}}},
        {0, 2, "Information", QMessageBox::Information, SB::Ok, {{SB::Ok, 1}}},
        {0, 6, "Information", QMessageBox::Information, SB::Ok, {{SB::Ok, 1}}},
        {0, -1, "Information", QMessageBox::Information, SB::Ok, {{SB::Ok, 1}}},
    };
    for (const Case& c : cases) {
        const std::string where = "kind " + std::to_string(c.Kind) + ", buttons " + std::to_string(c.Buttons);
        std::vector<SB> expectedButtons;
        for (const Press& p : c.Presses) expectedButtons.push_back(p.Button);
        std::sort(expectedButtons.begin(), expectedButtons.end());

        // One box returns one code, so each button gets a box of its own: set 3 is opened three
        // times here, for 6, 7 and 2.
        for (const Press& p : c.Presses) {
            SeenBox seen;
            EXPECT_EQ(ShowAndAnswer(c.Kind, c.Buttons, "text", Click(p.Button), seen), p.Code) << where;
            EXPECT_EQ(seen.Title, c.Title) << where;
            EXPECT_EQ(seen.Icon, c.Icon) << where;
            EXPECT_EQ(seen.Buttons, expectedButtons) << where;
            EXPECT_EQ(seen.Default, c.Default) << where;
            EXPECT_TRUE(seen.OnTop) << where;
        }
        SeenBox seen;
        // Esc and the close box both give 2, the Cancel code, even where no Cancel button is
        // offered, as with a lone OK or Yes and No.
        EXPECT_EQ(ShowAndAnswer(c.Kind, c.Buttons, "text", PressEsc, seen), 2) << where << ", Esc";
        EXPECT_EQ(ShowAndAnswer(c.Kind, c.Buttons, "text", CloseBox, seen), 2) << where << ", close box";
    }
}

TEST(MessageBoxTest, EnterTakesTheFirstButton) {
    SeenBox seen;
    const int code = ShowAndAnswer(2, 3, "text", [](QMessageBox& box) {
        QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
        // Nothing is clicked, so the 6 (Yes) depends on the first of Yes, No and Cancel being the
        // button that Return triggers.
        QTest::keyClick(target, Qt::Key_Return);
    }, seen);
    EXPECT_EQ(code, 6);
}

TEST(MessageBoxTest, TextIsShownAsItStands) {
    const std::string text = "File <a.s> & \"b\" failed\n\nLine 3";
    SeenBox seen;
    ShowAndAnswer(0, 0, text, Click(QMessageBox::Ok), seen);
    EXPECT_EQ(seen.Text, text);
    // Under AutoText, Qt inspects the string and may render it as rich text. PlainText keeps a
    // piece such as <a.s> on screen as typed.
    EXPECT_EQ(seen.Format, Qt::PlainText);
    ShowAndAnswer(0, 0, "", Click(QMessageBox::Ok), seen);
    EXPECT_EQ(seen.Text, "");
}

TEST(MessageBoxTest, BusyCursorGivesWayToTheArrowAndComesBack) {
    SeenBox seen;
    ShowAndAnswer(0, 0, "x", Click(QMessageBox::Ok), seen);
    // With no busy cursor to replace, the box sets no override of its own, so the shape keeps its
    // initial -1.
    EXPECT_EQ(seen.OverrideCursorShape, -1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Override cursors form a stack. The box has to put an arrow on top of this entry and take it
    // off again, also when it is left by Esc.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ShowAndAnswer(1, 4, "x", PressEsc, seen);
    EXPECT_EQ(seen.OverrideCursorShape, Qt::ArrowCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Removes the test's own entry. The stack must then be empty, which shows that the box left
    // nothing extra behind.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MessageBoxTest, ResponderIsAskedInsteadOfTheWindow) {
    Gui::ScopedModalRecorder recorder;
    // Results are used in the order they were queued: 7 (No) goes to the warning and 0 to the
    // error message.
    recorder.QueueResult(7);
    recorder.QueueResult(0);
    EXPECT_EQ(Gui::ShowWarningMessage("Overwrite?", 4), 7);
    EXPECT_EQ(Gui::ShowErrorMessage("Failed"), 1);  // 0 from the dialog reads as OK
    ASSERT_EQ(recorder.Asked().size(), 2u);
    EXPECT_EQ(recorder.Asked()[0].Title, "Warning");
    EXPECT_EQ(recorder.Asked()[0].Text, "Overwrite?");
    EXPECT_EQ(recorder.Asked()[0].Buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(recorder.Asked()[1].Icon, "Error");
}

}  // namespace
