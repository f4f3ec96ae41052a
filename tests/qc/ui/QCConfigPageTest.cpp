/*
 * Operates the item dialog, the test dialog and the QC setup page through their widgets, then
 * checks the parameter lists behind them. The dialogs work on a list passed in by the caller, and
 * an accepted OK leaves the stored form there. A ScopedModalRecorder collects messages while it is
 * in scope, so a refusal can be compared as text. The page tests replace the EditItem and EditTest
 * hooks, so no dialog opens; the page keeps its edits in Editor until a category switch or
 * StoreQCParms moves them to the project.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include "gui/ModalResponder.h"
#include "project/ProjectParms.h"
#include "qc/ui/QCParmsForm.h"
#include "qc/ui/QCSetupPage.h"
#include "qc/ui/QCTestParmsForm.h"
#include "support/TestSupport.h"

using namespace QC;
using Domain::QCParmList;

namespace {

// Shows the dialog so that focus moves are real, then presses OK.
void PressOk(QDialog& dialog, QPushButton* ok) {
    dialog.show();
    // A widget has the focus only while its window is active. Without the activation and the event
    // run before the click, the hasFocus checks in the tests could fail although the dialog moved
    // the focus correctly.
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    ok->click();
    QApplication::processEvents();
}

// Makes an item of type 0 with the given series codes and all other fields empty. The list gets
// its full length first, so that indexing by the field constants stays in bounds.
QCParmList AttributeItem(const std::string& codes) {
    QCParmList item(QC_ITEM_PARM_COUNT);
    item[ItemType] = "0";
    item[ItemSeriesCodes] = codes;
    return item;
}

}  // namespace

TEST(QCParmsDialog, NewItemLayoutFoldersAndRefusals) {
    TestSupport::TempDir dir;
    QCParmList list;
    TQCParms dialog(nullptr, 1, dir.Path().string(), list);
    EXPECT_EQ(dialog.Type->currentIndex(), -1);
    EXPECT_TRUE(dialog.SeriesPanel->isHidden());
    EXPECT_TRUE(dialog.Code1->isHidden());

    {
        // OK without a type is refused: the item would carry no type a QC run can compute.
        Gui::ScopedModalRecorder recorder;
        PressOk(dialog, dialog.OkBtn);
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Last().Text, "Select an item type");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Type->hasFocus());
    }

    dialog.Type->setCurrentIndex(0);
    EXPECT_EQ(dialog.Series->count(), 11);
    EXPECT_EQ(dialog.TypeHeight(), 755);
    EXPECT_FALSE(dialog.FolderPanel->isHidden());
    EXPECT_TRUE(dialog.Folder[1]->text().isEmpty()) << "a new item's folders stay empty until a box is clicked";
    // Ticking a box fills in the project folder as the default and shows that one edit; the two
    // others stay hidden.
    dialog.WriteFolder[1]->click();
    EXPECT_EQ(dialog.Folder[1]->text().toStdString(), dir.Path().string());
    EXPECT_FALSE(dialog.Folder[1]->isHidden());
    EXPECT_TRUE(dialog.Folder[0]->isHidden());
    EXPECT_TRUE(dialog.Folder[2]->isHidden());

    struct Case {
        const char* codes;
        bool ticked;
        const char* refusal;
        QWidget* focus;
    } cases[] = {
        {"A1,B", true, "Codes must be 2 characters, multiple codes must be separated by commas", dialog.Code1},
        {"A1;B2", true, "Codes must be 2 characters, multiple codes must be separated by commas", dialog.Code1},
        {"A1,B2,", false, "Select at least 1 attribute", dialog.Series},
    };
    // A refused OK leaves the dialog open with its contents, so each case sets both the codes and
    // the tick again. The trailing comma in the last case passes the code check, which is why the
    // refusal there is about the missing attribute.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        Gui::ScopedModalRecorder recorder;
        dialog.Code1->setText(QString::fromLatin1(c.codes));
        dialog.Series->item(1)->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
        PressOk(dialog, dialog.OkBtn);
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Last().Text, c.refusal);
        EXPECT_TRUE(c.focus->hasFocus()) << "the focus goes to the offending control";
        EXPECT_TRUE(dialog.isVisible());
    }
    Gui::ScopedModalRecorder recorder;
    dialog.Code1->setText(QStringLiteral("A1,B2,"));
    dialog.Series->item(1)->setCheckState(Qt::Checked);
    // Rows 1 and 10 are ticked. The stored text has one character per ticked row, with A for row
    // 10, and is padded with underscores: 1A and then the padding.
    dialog.Series->item(10)->setCheckState(Qt::Checked);
    // A precision of 9 is not refused but lowered: the item stores 6.
    dialog.DataPrecision->setText(QStringLiteral("9"));
    PressOk(dialog, dialog.OkBtn);
    EXPECT_TRUE(recorder.Asked().empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Code1->text(), QStringLiteral("A1,B2"));
    EXPECT_EQ(list[ItemCode1], "A1,B2");
    EXPECT_EQ(list[ItemSeriesCodes], "1A____________");
    EXPECT_EQ(list[ItemPrecision], "6");
    EXPECT_EQ(list[ItemDataSet], "1");
    EXPECT_EQ(list[ItemWriteSummaryCSV], "1");
    EXPECT_EQ(list.size(), QC_ITEM_PARM_COUNT);
}

// The reverse of the test above: codes 1 and A must tick rows 1 and 10 again. Fields that cannot
// be used as stored, an empty precision and a folder that does not exist, are shown with defaults.
TEST(QCParmsDialog, StoredItemsLoadBack) {
    TestSupport::TempDir dir;
    QCParmList list = AttributeItem("1A____________");
    list[ItemWriteLineCSV] = "1";
    list[ItemLineCSVFolder] = dir.File("missing");
    TQCParms dialog(nullptr, 0, dir.Path().string(), list);
    EXPECT_EQ(dialog.Series->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.Series->item(10)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.Series->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.DataPrecision->text(), QStringLiteral("1")) << "an empty stored precision shows 1";
    EXPECT_EQ(dialog.Folder[2]->text().toStdString(), dir.Path().string()) << "a missing folder gives the default";

    QCParmList killed(QC_ITEM_PARM_COUNT);
    killed[ItemType] = "3";
    TQCParms stations(nullptr, 0, "", killed);
    Gui::ScopedModalRecorder recorder;
    // Type 3 asks for neither codes nor a ticked series: OK succeeds at once and the item gets the
    // single series code 0.
    PressOk(stations, stations.OkBtn);
    EXPECT_TRUE(recorder.Asked().empty());
    EXPECT_EQ(killed[ItemSeriesCodes], "0_____________");
}

TEST(QCTestParmsDialog, KindsLabelsAndChecks) {
    QCParmList killed(QC_TEST_PARM_COUNT);
    TQCTestParms stations(nullptr, 3, killed);
    ASSERT_EQ(stations.TestType->count(), 5);
    EXPECT_EQ(stations.TestType->itemText(4), QStringLiteral("No. killed stns over specified distance"));
    EXPECT_TRUE(stations.Minimum->isHidden());
    stations.Parm1->setText(QStringLiteral("2"));
    {
        Gui::ScopedModalRecorder recorder;
        PressOk(stations, stations.OkBtn);
        EXPECT_TRUE(recorder.Asked().empty());
    }
    // The limits are hidden for type 3, so they are written as 0 on OK and not left empty.
    EXPECT_EQ(killed[TestMinimum], "0");
    EXPECT_EQ(killed[TestMaximum], "0");
    EXPECT_EQ(killed[TestUseFailCode], "0");

    QCParmList test(QC_TEST_PARM_COUNT);
    TQCTestParms dialog(nullptr, 0, test);
    EXPECT_EQ(dialog.ChosenKind(), 0);
    EXPECT_FALSE(dialog.Parm1->isHidden());
    EXPECT_TRUE(dialog.Parm2->isHidden());
    struct Case {
        const char *min, *max;
        int kind;
        const char *parm1, *parm2;
        const char* refusal;
        QWidget* focus;
    } cases[] = {
        {"", "1", 0, "1", "", "Enter value for minimum", dialog.Minimum},
        {"0,5", "1", 0, "1", "", "Minimum must be a number", dialog.Minimum},
        {"0", "", 0, "1", "", "Enter value for maximum", dialog.Maximum},
        {"0", "1", 4, "3", "", "Enter value for Distance (grid units)", dialog.Parm2},
        {"0", "1", 4, "3", "ten", "Distance (grid units) must be a number", dialog.Parm2},
    };
    // The same dialog serves all cases, so each sets every field it depends on. A decimal comma as
    // in 0,5 is no number here, and kind 4 needs a second parameter where kind 0 needs one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        Gui::ScopedModalRecorder recorder;
        dialog.Minimum->setText(QString::fromLatin1(c.min));
        dialog.Maximum->setText(QString::fromLatin1(c.max));
        dialog.TestType->setCurrentIndex(c.kind);
        dialog.Parm1->setText(QString::fromLatin1(c.parm1));
        dialog.Parm2->setText(QString::fromLatin1(c.parm2));
        PressOk(dialog, dialog.OkBtn);
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Last().Text, c.refusal);
        EXPECT_TRUE(c.focus->hasFocus());
    }
    // A fail code goes into one byte of the SPS copies' point codes: none beyond ASCII.
    dialog.Minimum->setText(QStringLiteral("0"));
    dialog.Maximum->setText(QStringLiteral("1"));
    dialog.TestType->setCurrentIndex(0);
    dialog.Parm1->setText(QStringLiteral("1"));
    // The first code is U+00E9, which would fit into one byte in Latin-1 and is refused all the
    // same: the limit is ASCII. The second, U+20AC, takes three bytes in UTF-8.
    for (const char* code : {"\xC3\xA9", "\xE2\x82\xAC"}) {
        SCOPED_TRACE(code);
        Gui::ScopedModalRecorder recorder;
        dialog.FailCode->setText(QString::fromUtf8(code));
        PressOk(dialog, dialog.OkBtn);
        ASSERT_EQ(recorder.Asked().size(), 1u);
        // The second UTF-8 byte tells the two codes apart, A9 for the first and 82 for the other,
        // and so picks the code point expected in the message.
        EXPECT_EQ(recorder.Last().Text, "The fail code must be an ASCII character: the point codes hold no " +
                                            std::string(code) + (code[1] == '\xA9' ? " (U+00E9)" : " (U+20AC)") + " in one byte");
        EXPECT_TRUE(dialog.FailCode->hasFocus());
    }
    dialog.FailCode->setText(QStringLiteral("K"));
    dialog.TestType->setCurrentIndex(7);
    EXPECT_TRUE(dialog.Parm1->isHidden());
    Gui::ScopedModalRecorder recorder;
    PressOk(dialog, dialog.OkBtn);
    EXPECT_TRUE(recorder.Asked().empty()) << "kind 7 needs only the limits";
    EXPECT_EQ(test[TestKind], "7");
    EXPECT_EQ(test[TestFailCode], "K");
}

// Sets up a page on a project with four categories, showing category 0. Categories 0 and 1 get
// different settings, so a test can see whether a switch loads the right one. EditItem notes the
// folder it is given and returns an item with the series codes 0, 1 and 2.
class QCSetupPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        project.DIR = "/survey";
        project.QCParms.resize(4);
        project.QCParms[0].Plots_Per_Page = 4;
        project.QCParms[1].Trend_Sort = 3;
        page.SetProject(&project);
        // The item dialog stands in: it gives attribute items with three series.
        page.EditItem = [this](int, const std::string& folder, QCParmList& item) {
            folders.push_back(folder);
            item = AttributeItem("012___________");
            return true;
        };
        page.ShowQCParms(0);
    }
    QTreeWidgetItem* Node(int i) { return page.QCTreeView->topLevelItem(i); }

    // The page holds a pointer to the project. Members are destroyed in reverse order, so
    // declaring the project first keeps it alive until the page is gone.
    proj_parms_struct project;
    TQCSetupPage page;
    std::vector<std::string> folders;
};

TEST_F(QCSetupPageTest, ShowAddStoreAndSwitchCategories) {
    EXPECT_FALSE(page.RightClickHint->isHidden()) << "an empty tree shows the hint";
    // No report folder is stored yet, so the edit shows one derived from the project folder. The
    // stored field stays empty, which the check on the last noted folder relies on.
    EXPECT_EQ(page.QCReportFolder->text().toStdString(), "/survey/Source QC Reports");
    page.QCPopupMenuPopup();
    EXPECT_TRUE(page.QCAddItem->isEnabled());
    EXPECT_FALSE(page.QCEditSelectedItem->isEnabled());

    page.QCAddItemClick();
    page.QCAddItemClick();
    EXPECT_TRUE(page.RightClickHint->isHidden());
    ASSERT_EQ(page.QCTreeView->topLevelItemCount(), 2);
    EXPECT_EQ(page.Editor.Items[0][ItemEnabled], "1");
    EXPECT_EQ(Node(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(Node(0)->isExpanded());
    EXPECT_EQ(Node(1)->childCount(), 3);
    EXPECT_EQ(page.Editor.Items[1][ItemId], "1");

    // Unchecking a node reaches the item; a typed folder loses its blanks, the fail-code folder keeps them.
    Node(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(page.Editor.Items[1][ItemEnabled], "0");
    page.QCReportFolder->setText(QStringLiteral("  /r  "));
    page.FailCodeSPSFolder->setText(QStringLiteral(" /f "));
    page.QCTrendSort->setCurrentIndex(1);

    page.QCCategoryList->setCurrentIndex(1);  // stores Source, shows Receiver
    EXPECT_EQ(page.QCCategory, 1);
    EXPECT_EQ(page.QCTreeView->topLevelItemCount(), 0);
    // List positions and stored codes are not the same numbers: position 2 stands for code 3,
    // while position 1 is stored as code 1.
    EXPECT_EQ(page.QCTrendSort->currentIndex(), 2) << "stored code 3 is Line number";
    const qc_parms_struct& source = project.QCParms[0];
    EXPECT_EQ(source.Parms.size(), 2u);
    EXPECT_EQ(source.Report_Folder, "/r");
    EXPECT_EQ(source.Fail_Code_SPS_Folder, " /f ");
    EXPECT_EQ(source.Trend_Sort, 1);
    EXPECT_EQ(source.Plots_Per_Page, 4);
    EXPECT_EQ(folders.back(), "") << "the item dialog gets the stored folder, not the edit's text";

    // Switching back reads category 0 from the project again, so the two items and the unticked
    // node must have been stored by the first switch.
    page.QCCategoryList->setCurrentIndex(0);
    EXPECT_EQ(page.QCTreeView->topLevelItemCount(), 2) << "edits survive a switch and back";
    EXPECT_EQ(Node(1)->checkState(0), Qt::Unchecked);
    page.StoreQCParms();
    EXPECT_EQ(project.Current_Category, 0);
}

// Text that is no number leaves the stored count of 4 alone; a valid 2 replaces it.
TEST_F(QCSetupPageTest, PlotsPerPageStoresOnlyACount) {
    page.QCPlotsPerPage->setText(QStringLiteral("three"));
    page.StoreQCParms();
    EXPECT_EQ(project.QCParms[0].Plots_Per_Page, 4) << "never 0, which the reports divide by";
    page.QCPlotsPerPage->setText(QStringLiteral("2"));
    page.StoreQCParms();
    EXPECT_EQ(project.QCParms[0].Plots_Per_Page, 2);
}

TEST_F(QCSetupPageTest, DropReordersTheModelAndSeriesNodesStay) {
    for (int i = 0; i < 4; ++i) page.QCAddItemClick();
    page.show();
    QApplication::processEvents();
    auto drop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* onto) {
        page.QCTreeView->setCurrentItem(dragged);
        page.QCTreeView->DropOn(onto);
    };
    // Item 0 takes the place of the node it is dropped on: 0, 1, 2, 3 becomes 1, 2, 0, 3. The ids
    // travel with the items, so they show the new order.
    drop(Node(0), Node(2));
    std::vector<std::string> ids;
    for (const auto& item : page.Editor.Items) ids.push_back(item[ItemId]);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "0", "3"}));
    EXPECT_EQ(page.QCTreeView->topLevelItemCount(), 4);

    // A series node does not move.
    drop(Node(0)->child(1), Node(3));
    ids.clear();
    for (const auto& item : page.Editor.Items) ids.push_back(item[ItemId]);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "0", "3"}));
    EXPECT_EQ(Node(0)->childCount(), 3);
}

TEST_F(QCSetupPageTest, TestCommandsThroughThePopup) {
    page.QCAddItemClick();
    page.QCAddItemClick();
    page.EditTest = [](int, QCParmList& test) {
        test = {"0", "5", "", "0", "1", "", "0"};
        return true;
    };
    // Add one test to series 2 of item 0 and series 0 of item 1 at once.
    Node(0)->child(2)->setSelected(true);
    Node(1)->child(0)->setSelected(true);
    // NoUpdate moves the focus without touching the selection. A plain setCurrentItem would select
    // this node alone, and the command would reach one series instead of two.
    page.QCTreeView->setCurrentItem(Node(1)->child(0), 0, QItemSelectionModel::NoUpdate);
    page.QCPopupMenuPopup();
    EXPECT_TRUE(page.QCAddTestForSelected->isEnabled());
    EXPECT_FALSE(page.QCEditTestForSelected->isEnabled()) << "series 2 of item 0 has no test list yet";
    page.QCAddTestForSelected->trigger();
    // The first added test gives item 0 a test list for each of its three series, though only
    // series 2 gets an entry.
    ASSERT_EQ(page.Editor.Tests[0].size(), 3u);
    EXPECT_EQ(page.Editor.Tests[0][2].size(), 1u);
    EXPECT_EQ(page.Editor.Tests[1][0].size(), 1u);
    EXPECT_TRUE(Node(0)->child(0)->text(1).isEmpty());
    EXPECT_FALSE(Node(0)->child(2)->text(1).isEmpty());

    // Copy from the focused series, apply on another; an item node focused refuses both.
    page.QCCopyTestsClick();
    // Copying takes the tests of the focused node, here series 0 of item 1; the focus then moves
    // to the series that receives them.
    page.QCTreeView->setCurrentItem(Node(0)->child(1));
    page.QCApplyCopiedTestsClick();
    EXPECT_EQ(page.Editor.Tests[0][1].size(), 1u);
    page.QCTreeView->setCurrentItem(Node(0));
    Gui::ScopedModalRecorder recorder;
    page.QCCopyTestsClick();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "Select a level 2 node");

    // Editing the item with new series codes carries the tests over; the node keeps its state.
    page.EditItem = [](int, const std::string&, QCParmList& item) {
        // The codes change from 0, 1, 2 to 2, 1. Tests follow the code and not the position: the
        // list of code 2 moves from index 2 to index 0, and the list of the dropped code 0 goes.
        // The edit applies to item 0, which has the focus since the refused copy.
        item[ItemSeriesCodes] = "21____________";
        return true;
    };
    page.QCEditSelectedItemClick();
    ASSERT_EQ(page.Editor.Tests[0].size(), 2u);
    EXPECT_EQ(page.Editor.Tests[0][0].size(), 1u) << "code 2 kept its test";
    EXPECT_EQ(Node(0)->childCount(), 2);
    EXPECT_FALSE(Node(0)->child(0)->text(1).isEmpty());

    // Remove Selected Items with only series nodes selected removes nothing.
    page.QCTreeView->clearSelection();
    Node(1)->child(0)->setSelected(true);
    // The selection counts here, not the focus. The recorder declared further up is still in scope
    // and catches this refusal too.
    page.QCRemoveSelectedItemsClick();
    EXPECT_EQ(page.QCTreeView->topLevelItemCount(), 2);
    EXPECT_EQ(recorder.Last().Text, "Select a level one entity");
}
