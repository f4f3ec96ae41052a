/*
 * Drives a CRS selection frame against a working database and checks which code ends up selected,
 * what the inspector shows and who hears of it. A database and a wanted code go in through
 * SetDatabase, or through a ProjectCRSChoice bound to an open project. Later deletions reach the
 * frame as notices from the database's DAO. Modal messages are captured by a recorder that each
 * test expecting one creates before the frame.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include "epsg/gui/EntityListModel.h"
#include <QTreeWidget>
#include <cmath>
#include <filesystem>

#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/CRSManagerService.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ModalResponder.h"
#include "project/ModuleData.h"
#include "project/Settings.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

namespace {

// Scans the list from the top and gives the first row holding the code, or -1 when no row does, so
// callers must check before using the result as an index.
int RowOf(const ListControlMediator& list, int code) {
    for (int row = 0; row < list.GetCount(); ++row)
        if (list.GetCode(row) == code)
            return row;
    return -1;
}

}  // namespace

class CRSSelectionFrameTest : public WorkingDBTest {
protected:
    void SetUp() override {
        // The settings path is set before the base SetUp runs, so settings used from there on
        // belong to the fixture's own directory. TearDown clears the path again because it is
        // process-wide and would otherwise carry over into later tests.
        Settings::SetDefaultFilePath(dir.File("velmor.ini"));
        WorkingDBTest::SetUp();
    }
    void TearDown() override { Settings::SetDefaultFilePath(""); }
};

TEST_F(CRSSelectionFrameTest, APresentCodeIsSelectedAndShown) {
    ScopedModalRecorder recorder;
    QWidget page;
    page.resize(700, 500);
    CRSManagerMediator mediator(&page);
    TCRSSelectionFrame frame(&page, dir.Path().string(), &mediator, nullptr);
    frame.SetDatabase(working.get(), 27700, EPSG_DB_WORKING);
    EXPECT_TRUE(recorder.Asked().empty());
    EXPECT_EQ(frame.GetSelectedCode(), 27700);
    EXPECT_EQ(frame.GetListMediator().GetSelectedCode(), 27700);
    ASSERT_TRUE(frame.GetSelectedCRS());
    EXPECT_EQ(frame.GetSelectedCRS()->GetName(), "OSGB36 / British National Grid");
    EXPECT_EQ(frame.GetSourceCode(), 27700);
    EXPECT_EQ(frame.GetSourceKind(), EPSG_DB_WORKING);
    EXPECT_FALSE(frame.CRSManagerButton->isEnabled()) << "no manager window to open";
    ASSERT_NE(frame.GetInspector(), nullptr);
    EXPECT_EQ(frame.GetInspector()->GetShownCode(), 27700);
    EXPECT_GT(frame.GetInspector()->GetTree()->topLevelItemCount(), 0);
    // Samples every 500th row, 0, 500, 1000 and so on, which covers a long list without reading
    // each entry.
    for (int row = 0; row < frame.GetListMediator().GetCount(); row += 500)
        EXPECT_EQ(frame.CRSList->GetModel()->index(row, 2).data().toString(), "proj");
}

TEST_F(CRSSelectionFrameTest, AMissingCodeIsWarnedAndLeavesNoSelection) {
    ScopedModalRecorder recorder;
    QWidget page;
    CRSManagerMediator mediator(&page);
    TCRSSelectionFrame frame(&page, dir.Path().string(), &mediator, nullptr);
    frame.SetDatabase(working.get(), 999999, EPSG_DB_WORKING);
    // Exactly one message is expected: the fallback must neither pass silently nor warn twice.
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "Unable to find selected CRS 999999 in Working DB. Reverting to default.");
    EXPECT_EQ(recorder.Last().Icon, "Warning");
    EXPECT_EQ(frame.GetSelectedCode(), 0);
    EXPECT_FALSE(frame.GetSelectedCRS());
    EXPECT_EQ(frame.GetListMediator().GetItemIndex(), -1);
}

// Picks the row of the code as the user does.
static void PickCRS(TCRSSelectionFrame& frame, int code) {
    // Qt emits activated only for a user's action, not for setCurrentIndex, so the signal is sent
    // by hand after the index is set. A failed ASSERT here leaves only this helper, and the
    // calling test carries on.
    const int row = RowOf(frame.GetListMediator(), code);
    ASSERT_GE(row, 0) << code;
    frame.CRSList->setCurrentIndex(row);
    emit frame.CRSList->activated(row);
}

TEST_F(CRSSelectionFrameTest, OnlyTheUsersPickBecomesTheProjectsCRS) {
    // Gives up the fixture's own handle on working.db before the project opens the same file.
    working.reset();
    ScopedModalRecorder recorder;
    Domain::ModuleData project;
    ASSERT_TRUE(project.Open(dir.File("working.db"), 27700, dir.Path().string())) << project.GetErrorText();
    QWidget page;
    CRSManagerMediator mediator(&page);
    // Declared before the frame that receives its address, so it is destroyed after the frame.
    // Attach supplies the opposite link once the frame exists, and only then is the project bound.
    ProjectCRSChoice choice;
    TCRSSelectionFrame frame(&page, dir.Path().string(), &mediator, &choice);
    choice.Attach(&frame);
    choice.Bind(project);
    EXPECT_EQ(frame.GetSelectedCode(), 27700);
    EXPECT_EQ(project.GetProjectCRSCode(), 27700);

    PickCRS(frame, 32631);
    EXPECT_EQ(frame.GetSelectedCode(), 32631);
    EXPECT_EQ(project.GetProjectCRSCode(), 32631);
    // The projection follows the choice: 3 degrees east on the equator is UTM zone 31's centre.
    double easting = 0, northing = 0;
    ASSERT_TRUE(project.GeographicToGrid(0.0, 3.0 * M_PI / 180.0, easting, northing));
    EXPECT_NEAR(easting, 500000.0, 1e-3);
    EXPECT_NEAR(northing, 0.0, 1e-3);

    // A notice that moves the list's selection is no choice of the user.
    ASSERT_TRUE(project.GetWorkingDB()->GetCoordRefSysDAO()->Delete(32631));
    EXPECT_NE(frame.GetSelectedCode(), 32631);
    EXPECT_EQ(project.GetProjectCRSCode(), 32631);

    // Nor is what a binding falls back to when the project's CRS is missing.
    ASSERT_TRUE(project.Open(dir.File("working.db"), 32631, dir.Path().string()));
    choice.Bind(project);
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "Unable to find selected CRS 32631 in Working DB. Reverting to default.");
    EXPECT_EQ(project.GetProjectCRSCode(), 32631);
}

TEST_F(CRSSelectionFrameTest, ACRSDeletedElsewhereRefillsAndTellsTheObserver) {
    struct Counter : CRSSelectionFrameObserver {
        int selected = 0;
        void OnCRSSelected() override { ++selected; }
        void OnInspectorChanged() override {}
    } counter;
    QWidget page;
    CRSManagerMediator mediator(&page);
    TCRSSelectionFrame frame(&page, dir.Path().string(), &mediator, &counter);
    frame.SetDatabase(working.get(), 27700, EPSG_DB_WORKING);
    // Row and count are taken before the deletion. Removing row r moves the entry at r + 1 up to
    // r, so the index stays while the code under it changes, and the observer hears of that once.
    const int row = frame.GetListMediator().GetItemIndex();
    const int before = counter.selected;
    const int count = frame.GetListMediator().GetCount();
    ASSERT_TRUE(working->GetCoordRefSysDAO()->Delete(27700));
    EXPECT_EQ(frame.GetListMediator().GetCount(), count - 1);
    EXPECT_EQ(frame.GetListMediator().GetItemIndex(), row);
    EXPECT_NE(frame.GetSelectedCode(), 27700);
    EXPECT_EQ(counter.selected, before + 1);
}

TEST_F(CRSSelectionFrameTest, ANullDatabaseKeepsTheBinding) {
    QWidget page;
    TCRSSelectionFrame frame(&page, dir.Path().string(), nullptr, nullptr);
    frame.SetDatabase(nullptr, 27700, EPSG_DB_WORKING);
    EXPECT_EQ(frame.GetModuleData(), nullptr);
    // With no database, no mediator and no observer, the button handler and the refresh must still
    // return normally and leave the list empty.
    frame.CRSManagerButtonClick();
    frame.UpdateSelection();
    EXPECT_EQ(frame.GetListMediator().GetCount(), 0);
}
