/*
 * Exercises the format, range, about and list dialogs in two ways. In the first the dialog really
 * runs: WhenUp schedules an action, the modal call blocks in its event loop, and the action then
 * clicks or types in the live window until it closes. In the second a ScopedModalRecorder answers
 * from a queue and keeps the title, fields and buttons for checking. Some dialogs are also just
 * constructed, to read their widgets without running them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "support/DesktopRecorder.h"
#include "gui/AboutBox.h"
#include "gui/ListDialog.h"
#include "gui/ModalResponder.h"
#include "gui/RangeDialog.h"
#include "gui/SPSFormatDialog.h"

namespace {

// Acts on the modal window once it is up; the action runs from the window's own event loop.
template <typename Window>
void WhenUp(const std::function<void(Window&)>& act) {
    // The timer fires once an event loop runs, so WhenUp has to be called before the modal call
    // that blocks. The function is captured by copy because the argument may be a temporary that
    // is gone by then.
    QTimer::singleShot(0, [act] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            ADD_FAILURE() << "the window is not up";
            // Another modal window may be holding the test in its event loop; closing it lets the
            // blocked call return after the failure is noted.
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        act(*window);
        // A window the action failed to close must not hang the run.
        QTimer::singleShot(3000, [guard = QPointer<QDialog>(qobject_cast<QDialog*>(window))] {
            // The guarded pointer becomes null when the window is destroyed, so a timer that fires
            // after the dialog has gone does nothing.
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the window is still up";
                guard->done(QDialog::Rejected);
            }
        });
    });
}

// Radio buttons and check boxes take clicks on their mark, not anywhere in their box.
void ClickMark(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2)); }

// Sends the key where a real key press would land, to the focused child, or to the window if no
// child has the focus. A key the child does not use travels on to its parent, which is how Escape
// reaches the dialog.
void Key(QWidget& window, Qt::Key key) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}

TEST(SPSFormatDialogTest, OkWaitsForAChoice) {
    bool okAtStart = true;
    bool stillUpAfterEsc = false;
    // The locals can be captured by reference because the action runs inside AskSPSFormatRevision,
    // while this test function is still waiting in it.
    WhenUp<TSPSFormat>([&](TSPSFormat& w) {
        okAtStart = w.OkButton->isEnabled();
        // Escape must leave this window up, since a revision has to be chosen. The window is still
        // needed for the clicks that follow.
        Key(w, Qt::Key_Escape);
        stillUpAfterEsc = w.isVisible();
        ClickMark(w.Revision10);
        QTest::mouseClick(w.OkButton, Qt::LeftButton);
    });
    int revision = 0, remembered = 0;
    AskSPSFormatRevision("/survey/raw/line_0042.sps", revision, remembered);
    EXPECT_FALSE(okAtStart);
    EXPECT_TRUE(stillUpAfterEsc);
    EXPECT_EQ(revision, 1);
    // The choice was not to be remembered, which is reported as -1 and so differs from the initial
    // 0.
    EXPECT_EQ(remembered, -1);
}

TEST(SPSFormatDialogTest, AnswersAndTheFileNameShown) {
    struct Case {
        std::vector<int> answer;
        int revision;
        int remembered;
    };
    // An answer holds the revision and then 1 or 0 for remembering it. {2, 1} gives revision 2 and
    // remembers 2; {2, 0} gives the same revision but sets the remembered value to -1.
    const Case cases[] = {{{1, 1}, 1, 1}, {{1, 0}, 1, -1}, {{2, 1}, 2, 2}, {{2, 0}, 2, -1}};
    for (const Case& c : cases) {
        Gui::ScopedModalRecorder recorder;
        recorder.Queue({1, "", c.answer});
        int revision = 0, remembered = 0;
        AskSPSFormatRevision("C:\\data\\lines.s", revision, remembered);
        EXPECT_EQ(revision, c.revision);
        EXPECT_EQ(remembered, c.remembered);
        EXPECT_EQ(recorder.Last().Title, "SPS Format Revision");
        EXPECT_EQ(recorder.Last().Fields, (std::vector<std::string>{"lines.s"}));
    }
    // Built but never run, so no radio button has been chosen and the revision reads 0.
    TSPSFormat window(nullptr, "/a/b/c.s");
    EXPECT_EQ(window.FileName->text(), "c.s");
    EXPECT_EQ(window.GetRevision(), 0);
}

TEST(RangeDialogTest, NumbersAsTyped) {
    struct Case {
        const char* from;
        const char* to;
        int fromValue;
        int toValue;
    };
    // Text that is not wholly an integer, or is too big for one, reads as 0. The ends are not
    // swapped, so 90 to 10 stays that way. In hexadecimal $FFFFFFFF becomes -1. The lowest int is
    // written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    const Case cases[] = {
        {" 12 ", "40", 12, 40}, {"", "7", 0, 7}, {"12a", "x", 0, 0}, {"$1F", "0x10", 31, 16},
        {"-5", "+3", -5, 3},    {"90", "10", 90, 10}, {"99999999999", "1.5", 0, 0},
        // Hexadecimal as every other control reads it: "x" as well, 32 bits taken as they stand.
        {"x1F", "$FFFFFFFF", 31, -1}, {"0X7fffffff", "$80000000", 2147483647, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        Gui::TSetRangeDialog dialog(nullptr, "Auto Fill Values", "Key Range:", "", "", 1, 2);
        dialog.From->setText(c.from);
        dialog.To->setText(c.to);
        // Starting at -1 shows that GetRange really writes the 0 expected for unreadable text.
        int from = -1, to = -1;
        dialog.GetRange(from, to);
        EXPECT_EQ(from, c.fromValue) << c.from;
        EXPECT_EQ(to, c.toValue) << c.to;
    }
    // An empty title or label falls back to a built-in one, while the numbers passed in appear as
    // text in the edits.
    Gui::TSetRangeDialog plain(nullptr, "", "Key Range:", "", "", 3, 9);
    EXPECT_EQ(plain.FromLabel->text(), "From");
    EXPECT_EQ(plain.ToLabel->text(), "To");
    EXPECT_EQ(plain.From->text(), "3");
    EXPECT_EQ(plain.windowTitle(), "Set Range");
    Gui::TSetRangeDialog named(nullptr, "", "", "First key", "Last key", 3, 9);
    EXPECT_EQ(named.FromLabel->text(), "First key");
}

TEST(RangeDialogTest, OkHandsBackTheNumbersCancelKeepsThem) {
    int from = 3, to = 9;
    WhenUp<Gui::TSetRangeDialog>([](Gui::TSetRangeDialog& d) { Key(d, Qt::Key_Escape); });
    EXPECT_FALSE(Gui::ShowSetRangeDialog("Auto Fill Values", "Key Range:", "", "", from, to));
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 9);

    WhenUp<Gui::TSetRangeDialog>([](Gui::TSetRangeDialog& d) {
        // Without clearing, the typed digits would join the 3 already in the edit. The other edit
        // is left alone, so its 9 must come back unchanged.
        d.From->clear();
        QTest::keyClicks(d.From, " 20 ");
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    EXPECT_TRUE(Gui::ShowSetRangeDialog("Auto Fill Values", "Key Range:", "", "", from, to));
    EXPECT_EQ(from, 20);
    EXPECT_EQ(to, 9);
}

TEST(AboutBoxTest, RowsLinksAndKeys) {
    // A build day of 0 stands for no date, and then both the date and its caption are hidden.
    Gui::TAboutBox undated(nullptr, "Nolt - Velmor - 8.70", {"Velmor 8.70", 0});
    EXPECT_EQ(undated.windowTitle(), "Nolt - Velmor - 8.70");
    EXPECT_EQ(undated.Title->text(), "Velmor 8.70");
    EXPECT_TRUE(undated.BuildDate->isHidden());
    EXPECT_TRUE(undated.BuildDateCaption->isHidden());
    EXPECT_TRUE(undated.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(undated.WebLink->toolTip().toStdString(), COMPANY_WEB_ADDRESS);
    EXPECT_NE(undated.WebLink->text().toStdString().find(COMPANY_WEB_TEXT), std::string::npos);

    Gui::TAboutBox dated(nullptr, "c", {"Velmor 8.70", 46000});  // 9 December 2025
    EXPECT_FALSE(dated.BuildDate->isHidden());
    // The expected text goes through the same default locale as the program, so the test does not
    // depend on the machine's date format.
    EXPECT_EQ(dated.BuildDate->text(), QLocale().toString(QDate(2025, 12, 9), QLocale::ShortFormat));

    std::vector<std::string> opened;
    {
        // The recorder collects what the two clicks open. Its list is copied out because the
        // recorder ends with the inner block.
        TestSupport::DesktopRecorder desktop;
        dated.WebClick();
        dated.EmailClick();
        opened = desktop.opened;
    }
    EXPECT_EQ(opened, (std::vector<std::string>{COMPANY_WEB_ADDRESS, "mailto:" + SUPPORT_EMAIL}));

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Set by the action itself; if the action never ran, the check inside it would be skipped
        // without a trace.
        bool up = false;
        WhenUp<Gui::TAboutBox>([key, &up](Gui::TAboutBox& box) {
            up = true;
            Key(box, key);
            EXPECT_FALSE(box.isVisible()) << "key " << key << " did not close the box";
        });
        Gui::ShowAboutBox("c", {"Velmor 8.70", 1});
        EXPECT_TRUE(up);
    }
}

TEST(ListDialogTest, ChoosingAndCancelling) {
    struct Case {
        const char* name;
        std::function<void(TListDialog&)> act;
        int selected;
        int result;
    };
    // Execute returns 1 for OK and 2 for cancel. On cancel SelectedIndex is -1 even if a row was
    // current: the Esc and Cancel cases select row 1 first and still expect -1. OK without a
    // selection counts as a cancel too.
    const Case cases[] = {
        {"OK with nothing selected is a cancel", [](TListDialog& d) { QTest::mouseClick(d.OKBtn, Qt::LeftButton); }, -1, 2},
        {"OK on an entry", [](TListDialog& d) {
             d.ListBox->setCurrentRow(2);
             QTest::mouseClick(d.OKBtn, Qt::LeftButton);
         }, 2, 1},
        {"double click", [](TListDialog& d) {
             QListWidget* list = d.ListBox;
             const QRect r = list->visualItemRect(list->item(1));
             // The item rectangle is in viewport coordinates, so the clicks go to the viewport and
             // not to the list. A single click comes first, as it does with a real mouse.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         }, 1, 1},
        {"Esc", [](TListDialog& d) {
             d.ListBox->setCurrentRow(1);
             Key(d, Qt::Key_Escape);
         }, -1, 2},
        {"Cancel", [](TListDialog& d) {
             d.ListBox->setCurrentRow(1);
             QTest::mouseClick(d.CancelBtn, Qt::LeftButton);
         }, -1, 2},
    };
    for (const Case& c : cases) {
        TListDialog dialog(nullptr);
        dialog.ListBox->addItems({"Easting", "Northing", "Depth"});
        // Makes sure no row is current, which the first case relies on.
        dialog.ListBox->setCurrentRow(-1);
        WhenUp<TListDialog>(c.act);
        const int result = dialog.Execute();
        EXPECT_EQ(dialog.SelectedIndex, c.selected) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

// Ctrl+A must leave the single selection alone, so one row stays selected; after the switch to
// extended selection the same key takes all three.
TEST(ListDialogTest, SelectAllOnlyInMultiSelection) {
    TListDialog dialog(nullptr);
    dialog.ListBox->addItems({"a", "b", "c"});
    dialog.ListBox->setCurrentRow(1);
    QTest::keyClick(dialog.ListBox, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialog.ListBox->selectedItems().size(), 1);
    dialog.ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QTest::keyClick(dialog.ListBox, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(dialog.ListBox->selectedItems().size(), 3);
}

TEST(ListDialogTest, ResponderPicksAnEntry) {
    Gui::ScopedModalRecorder recorder;
    // The list at the end of the answer names the row to pick, here row 1, and the recorder
    // reports the entries as if they were buttons.
    recorder.Queue({1, "", {1}});
    TListDialog dialog(nullptr);
    dialog.setWindowTitle("Series");
    dialog.ListBox->addItems({"a", "b"});
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_EQ(dialog.SelectedIndex, 1);
    EXPECT_EQ(recorder.Last().Title, "Series");
    EXPECT_EQ(recorder.Last().Buttons, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
