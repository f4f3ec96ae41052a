#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <filesystem>

#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/CRSManagerService.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ModalResponder.h"
#include "project/Settings.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

namespace {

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
    ASSERT_NE(frame.GetInspector(), nullptr);
    EXPECT_EQ(frame.GetInspector()->GetShownCode(), 27700);
    EXPECT_GT(frame.GetInspector()->GetTree()->topLevelItemCount(), 0);
    for (int row = 0; row < frame.GetListMediator().GetCount(); row += 500)
        EXPECT_EQ(frame.CRSList->GetModel()->index(row, 2).data().toString(), "proj");
}

TEST_F(CRSSelectionFrameTest, AMissingCodeIsWarnedAndLeavesNoSelection) {
    ScopedModalRecorder recorder;
    QWidget page;
    CRSManagerMediator mediator(&page);
    TCRSSelectionFrame frame(&page, dir.Path().string(), &mediator, nullptr);
    frame.SetDatabase(working.get(), 999999, EPSG_DB_WORKING);
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "Unable to find selected CRS 999999 in Working DB. Reverting to default.");
    EXPECT_EQ(recorder.Last().Icon, "Warning");
    EXPECT_EQ(frame.GetSelectedCode(), 0);
    EXPECT_FALSE(frame.GetSelectedCRS());
    EXPECT_EQ(frame.GetListMediator().GetItemIndex(), -1);
}

TEST_F(CRSSelectionFrameTest, TheChosenCRSIsStoredWhenTheProjectIsSaved) {
    Settings().SetProjectCRSCode(27700);
    QWidget page;
    CRSManagerMediator mediator(&page);
    ProjectCRSChoice choice(Settings().GetProjectCRSCode());
    TCRSSelectionFrame frame(&page, dir.Path().string(), &mediator, &choice);
    choice.Attach(&frame);
    frame.SetDatabase(working.get(), Settings().GetProjectCRSCode(), EPSG_DB_WORKING);
    EXPECT_FALSE(choice.IsChanged());
    const int row = RowOf(frame.GetListMediator(), 32631);
    ASSERT_GE(row, 0);
    frame.CRSList->setCurrentIndex(row);
    emit frame.CRSList->activated(row);
    EXPECT_EQ(frame.GetSelectedCode(), 32631);
    EXPECT_EQ(choice.GetCode(), 32631);
    EXPECT_TRUE(choice.IsChanged());
    EXPECT_EQ(Settings().GetProjectCRSCode(), 27700) << "nothing stored before the save";
    Settings settings;
    choice.Store(settings);
    EXPECT_EQ(Settings().GetProjectCRSCode(), 32631);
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
    frame.CRSManagerButtonClick();
    frame.UpdateSelection();
    EXPECT_EQ(frame.GetListMediator().GetCount(), 0);
}
