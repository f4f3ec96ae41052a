/*
 * Tests the search dialog, both through SelectCRS with queued answers and by building the dialog
 * and calling its click handlers directly. The points checked are what OK and Cancel do to the
 * recent codes and to a combo's selection, and how a caller's candidate list limits the results.
 */
#include <gtest/gtest.h>

#include <QListWidget>

#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntitySearch.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

using SearchDialog = WorkingDBTest;

namespace {

// The kind goes into the description, the field in which search results carry their type. Fields
// not set here keep their defaults.
EntitySummary Summary(int code, const std::string& name, const std::string& kind = std::string()) {
    EntitySummary summary;
    summary.code = code;
    summary.name = name;
    summary.description = kind;
    return summary;
}

}  // namespace

// Uses no database fixture: a null database must return 0 without opening a dialog.
TEST(SearchDialogNoDB, SelectWithoutADatabaseShowsNothing) {
    ScopedModalRecorder recorder;
    EXPECT_EQ(SelectCRS("Select CRS", 0, nullptr, false), 0);
    EXPECT_TRUE(recorder.Asked().empty());
}

TEST_F(SearchDialog, OkRecordsTheChoiceAndCancelLeavesTheSelection) {
    ScopedModalRecorder recorder;
    // "ALL" is the last filter; result row 0 of "ALL" filtered by nothing is the lowest code.
    recorder.Queue(ModalAnswer{1, {}, {0, 7}});
    const int chosen = SelectCRS("Select CRS", 0, working.get(), false);
    // The code depends on the dataset, so the test keeps whatever came back and compares with it
    // later. Index 7 reaches "ALL" because kind 0 offers eight filters.
    ASSERT_GT(chosen, 0);
    EXPECT_EQ(recorder.Last().Buttons.back(), "ALL");
    // A separate search object on the same database sees the code, so the choice was not just held
    // by the dialog.
    CRSEntitySearch search(0, working.get(), false);
    EXPECT_EQ(search.GetRecentCodes(), std::vector<int>{chosen});

    ColumnComboBox combo;
    CRS_ColumnComboMediator list(&combo, nullptr);
    list.SetItems({Summary(27700, "OSGB36 / British National Grid", "projected")});
    list.SetItemIndex(0);
    // Result 2 stands for Cancel.
    recorder.QueueResult(2);
    ApplySearchChoice(list, SelectCRS("Select CRS", 2, working.get(), false));
    EXPECT_EQ(list.GetSelectedCode(), 27700) << "a cancelled search leaves the selection as it was";
    EXPECT_EQ(search.GetRecentCodes(), std::vector<int>{chosen}) << "Cancel records nothing";
}

TEST_F(SearchDialog, AFreshDialogShowsRecentlyUsedAndOkWithoutARowWarns) {
    ScopedModalRecorder recorder;
    // The working database has no recent codes yet, so the default filter lists nothing and OK
    // finds no row to take.
    TEntitySearchDialog dialog(nullptr, false, working.get(), TEntitySearchDialog::SearchKind::CRS, 2, "Select");
    EXPECT_EQ(dialog.SelectionList->currentItem()->text(), "RECENTLY USED");
    EXPECT_EQ(dialog.GetResults().GetCount(), 0);
    dialog.OkBtnClick();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "No Coordinate Reference System selected\n\n");
    EXPECT_EQ(dialog.GetSelectedCode(), 0);
}

TEST_F(SearchDialog, ACandidateListLimitsEveryFilter) {
    ScopedModalRecorder recorder;
    TEntitySearchDialog dialog(nullptr, true, working.get(), TEntitySearchDialog::SearchKind::CoordOp, 4, "Pick");
    dialog.SetCandidates({Summary(1314, "OSGB36 to WGS 84 (6)")});
    // The default filter would hide a candidate that was not used recently, so the last one,
    // "ALL", is selected. The click handler is then called by hand to run the search.
    dialog.SelectionList->setCurrentRow(dialog.SelectionList->count() - 1);
    dialog.SelectionListClick();
    // Even "ALL" covers only the candidates, so one candidate gives one row and not the operations
    // in the database.
    ASSERT_EQ(dialog.GetResults().GetCount(), 1);
    EXPECT_EQ(dialog.GetResults().GetCode(0), 1314);
}
