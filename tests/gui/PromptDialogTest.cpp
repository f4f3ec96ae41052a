/*
 * Checks the prompt window TDialog, whose kind number decides which controls it shows, and the
 * list window TDropdownListDlg. Layout and typing tests build a TDialog from DialogParms and
 * inspect it without showing it. The others queue answers in a ScopedModalRecorder, which stands
 * in for the user, and then check both the result and what was asked. A queued answer has to be in
 * place before the call that asks, and for the list window that call is the constructor.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "gui/DialogForm.h"
#include "gui/ModalResponder.h"

namespace {

// These dialogs are not shown, so isVisible() would be false throughout. isVisibleTo() tells
// whether the widget would appear if its window did.
bool Shown(const QWidget* widget, const QWidget* window) { return widget->isVisibleTo(window); }

TEST(PromptDialogTest, KindsPickControlsRowsAndSize) {
    struct Case {
        int kind;
        bool edit1;
        bool browse1;
        bool edit2;
        bool browse2;
        bool combo;
        bool check;
        int rows;
        int width;
    };
    // The two kinds with a browse button, 1 and 4, are 760 wide instead of 380, and kinds 4 to 6
    // have two rows. Kind 4 has its browse button on the second edit only. Unknown kinds such as
    // 12 and -1 behave like kind 0.
    const Case cases[] = {
        {0, true, false, false, false, false, false, 1, 380}, {1, true, true, false, false, false, false, 1, 760},
        {2, false, false, false, false, false, true, 1, 380}, {3, true, false, false, false, false, true, 1, 380},
        {4, true, false, true, true, false, false, 2, 760},   {5, true, false, true, false, false, false, 2, 380},
        {6, true, false, true, false, false, true, 2, 380},   {7, false, false, false, false, true, false, 1, 380},
        {12, true, false, false, false, false, false, 1, 380}, {-1, true, false, false, false, false, false, 1, 380},
    };
    for (const Case& c : cases) {
        DialogParms parms;
        // Short enough to leave the width alone; a long prompt widens the window and would upset
        // the expected sizes.
        parms.Prompt1 = "Name:";
        TDialog d(nullptr, c.kind, parms);
        EXPECT_EQ(Shown(d.Text1Edit, &d), c.edit1) << c.kind;
        EXPECT_EQ(Shown(d.Prompt1Label, &d), c.kind != 7) << c.kind;
        EXPECT_EQ(Shown(d.OpenFileButton1, &d), c.browse1) << c.kind;
        EXPECT_EQ(Shown(d.Text2Edit, &d), c.edit2) << c.kind;
        EXPECT_EQ(Shown(d.OpenFileButton2, &d), c.browse2) << c.kind;
        EXPECT_EQ(Shown(d.ComboBox, &d), c.combo) << c.kind;
        EXPECT_EQ(Shown(d.CheckBox, &d), c.check) << c.kind;
        EXPECT_EQ(d.GetRows(), c.rows) << c.kind;
        EXPECT_EQ(d.height(), c.rows == 1 ? 121 : 187) << c.kind;
        EXPECT_EQ(d.width(), c.width) << c.kind;
    }
}

TEST(PromptDialogTest, TextsAreTrimmedWhicheverButtonCloses) {
    Gui::ScopedModalRecorder recorder;
    Gui::ModalAnswer typed;
    typed.Texts = {"  12 \t"};
    recorder.Queue(typed);
    DialogResult r = TDialog::InputString(nullptr, "Zoom", "Factor:", "1");
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Text1, "12");
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::Prompt);
    EXPECT_EQ(recorder.Last().Title, "Zoom");
    EXPECT_EQ(recorder.Last().Text, "Factor:");
    // Fields holds what the edit contained when the question was asked, before the queued text
    // replaced it.
    EXPECT_EQ(recorder.Last().Fields[0], "1");

    // With result 2 (Cancel) the typed text still comes back, trimmed, so a caller has to look at
    // Ok and not at whether Text1 is empty.
    typed.Result = 2;
    recorder.Queue(typed);
    r = TDialog::InputString(nullptr, "Zoom", "Factor:", "1");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Text1, "12");

    // The number list ticks the check box, which started unticked, and the texts fill the two
    // edits in order.
    recorder.Queue(Gui::ModalAnswer{1, "", {1}, {"a", " b "}});
    r = TDialog::InputTwoStringsWithCheck(nullptr, "QC", "One:", "", "Two:", "", "Both", false);
    EXPECT_EQ(r.Text2, "b");
    EXPECT_TRUE(r.CheckState);
}

TEST(PromptDialogTest, ComboSelectionButtonsAndWidening) {
    struct Case {
        int index;
        int count;
        int selected;
    };
    // An index past the end selects the first item, so 5 of 3 gives 0, while -1 stays unselected.
    // An empty list has nothing to select and gives -1.
    for (const Case& c : {Case{5, 3, 0}, Case{-1, 3, -1}, Case{2, 3, 2}, Case{0, 0, -1}}) {
        DialogParms parms;
        for (int i = 0; i < c.count; ++i) parms.ComboItems.push_back("item " + std::to_string(i));
        parms.ComboIndex = c.index;
        TDialog d(nullptr, 7, parms);
        EXPECT_EQ(d.ReadResult(true).ComboIndex, c.selected) << c.index;
    }

    DialogParms parms;
    parms.HideCancel = true;
    parms.YesNoButtons = true;
    parms.CheckCaption = "Again";
    TDialog d(nullptr, 3, parms);
    EXPECT_FALSE(Shown(d.CancelButton, &d));
    EXPECT_EQ(d.OkButton->text(), "Yes");
    // A hidden button keeps its position, so the gap can still be measured. The check box moves
    // left by that gap and grows by the same amount, which leaves its right edge where it was.
    const int shift = d.CancelButton->x() - d.OkButton->x();
    TDialog plain(nullptr, 3, DialogParms{});
    EXPECT_EQ(d.CheckBox->x(), plain.CheckBox->x() - shift);
    EXPECT_EQ(d.CheckBox->width(), plain.CheckBox->width() + shift);

    DialogParms longPrompt;
    longPrompt.Prompt1 = std::string(120, 'W');
    TDialog wide(nullptr, 3, longPrompt);
    // The width follows the label's preferred width plus a tenth and 8 pixels, cut to a whole
    // number: a hint of 1000 gives 1108.
    EXPECT_EQ(wide.width(), static_cast<int>(8 + 1.1 * wide.Prompt1Label->sizeHint().width()));
    EXPECT_GT(wide.width(), 380);
}

TEST(PromptDialogTest, SecondEditFollowsTheFirstUntilTouched) {
    DialogParms parms;
    // While the second edit follows the first, its starting text serves as the folder, and the
    // typed name is joined to it with a slash.
    parms.Text2 = "dir";
    parms.Text2FollowsText1 = true;
    parms.CheckDisablesEdits = true;
    TDialog d(nullptr, 6, parms);
    QTest::keyClicks(d.Text1Edit, "abc");
    EXPECT_EQ(d.Text2Edit->text(), "dir/abc");
    // End changes no text, yet a key press in the second edit is enough to stop it following, so
    // the d typed next reaches the first edit only.
    QTest::keyClick(d.Text2Edit, Qt::Key_End);
    QTest::keyClicks(d.Text1Edit, "d");
    EXPECT_EQ(d.Text2Edit->text(), "dir/abc");

    // Ticking the box disables both edits and unticking enables them again, as CheckDisablesEdits
    // asks.
    d.CheckBox->click();
    EXPECT_FALSE(d.Text1Edit->isEnabled());
    EXPECT_FALSE(d.Text2Edit->isEnabled());
    d.CheckBox->click();
    EXPECT_TRUE(d.Text2Edit->isEnabled());
}

TEST(PromptDialogTest, BrowseButtonFillsTheEdit) {
    DialogParms parms;
    parms.PickFolder = true;
    TDialog d(nullptr, 4, parms);
    Gui::ScopedModalRecorder recorder;
    recorder.Queue(Gui::ModalAnswer{1, "/data/lines", {}});
    d.OpenFileButton2->click();
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::PickFolder);
    EXPECT_EQ(recorder.Last().Title, "Select Directory");
    EXPECT_EQ(d.Text2Edit->text(), "/data/lines");
    // A cancelled picker must leave the edit as it was, with the folder chosen before.
    recorder.QueueResult(2);
    d.OpenFileButton2->click();
    EXPECT_EQ(d.Text2Edit->text(), "/data/lines");
}

TEST(DropdownListDialogTest, PickAndEmptyList) {
    Gui::ScopedModalRecorder recorder;
    // The constructor itself asks the question, so the answer comes first and ModalResult is
    // already set on the next line. The 1 is an index into the list and picks Depth.
    recorder.Queue(Gui::ModalAnswer{1, "", {1}});
    TDropdownListDlg pick(nullptr, "Choose Test", {"Offset", "Depth"});
    EXPECT_EQ(pick.ModalResult, 1);
    EXPECT_EQ(pick.List->currentText(), "Depth");
    EXPECT_EQ(recorder.Last().Buttons, (std::vector<std::string>{"Offset", "Depth"}));

    recorder.QueueResult(2);
    TDropdownListDlg empty(nullptr, "Choose Test", {});
    EXPECT_EQ(empty.ModalResult, 2);
    EXPECT_EQ(empty.List->currentIndex(), -1);
    // 444 is the width when no item needs more room; the long item below has to push it wider.
    EXPECT_EQ(empty.width(), 444);

    recorder.QueueResult(2);
    TDropdownListDlg wide(nullptr, "Choose Test", {std::string(200, 'M')});
    EXPECT_GT(wide.width(), 444);
}

}  // namespace
