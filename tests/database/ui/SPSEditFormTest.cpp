/*
 * Drives the SPS edit window through its click handlers, as a user would, and checks both the
 * loaded sources and the files on disk. Each test builds a fresh EditWindow, fills its lists,
 * checks an action button and calls ProcessBtnClick; message boxes go to the recorder, where the
 * test reads the last text.
 */
#include "database/ui/SPSEditForm.h"
#include "gui/ModalResponder.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The order of members counts: the window takes demo.state when it is built, so demo has to exist
// before it and outlive it.
struct EditWindow {
    DatabaseTest::LoadedDemo demo;
    Gui::ScopedModalRecorder modal;
    TSPSEdit window{nullptr, demo.state};
    void UseSources() {
        window.LinesFromCombo->setCurrentIndex(1);
        window.LinesFromComboChange();
    }
};

TEST(SPSEditForm, KillsTheListedPointsOfTheLoadedSources) {
    EditWindow w;
    w.UseSources();
    ASSERT_EQ(w.window.SPSList->topLevelItemCount(), 3);
    const std::string list = w.demo.dir.File("qvx.txt");
    TestSupport::WriteFileBytes(list, "Navigation file Demo.p190\n  - Missing      5001     103\n");
    w.window.AddScriptBtnClick({list});
    w.window.ProcessBtnClick();
    // No action is checked yet, so the first click only asks for one.
    EXPECT_EQ(w.modal.Last().Text, "Select action to take");
    w.window.Action->button(1)->setChecked(true);
    w.window.ProcessBtnClick();
    EXPECT_EQ(w.demo.Sources().lines[0].points[2].pointCode.view(), "KL");
    Domain::SPS::TFileData back;
    // The file is read back because the loaded sources alone would not prove a save.
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', w.demo.sps / "Demo.s01", back));
    EXPECT_EQ(back.lines[0].points[2].pointCode.view(), "KL");
}

TEST(SPSEditForm, EmptyOrUnreadableListsChangeNoFile) {
    EditWindow w;
    w.window.AddSPSBtnClick({(w.demo.sps / "Demo.r01").string()});
    ASSERT_EQ(w.window.SPSList->topLevelItemCount(), 4);
    w.window.Action->button(0)->setChecked(true);
    const std::string before = TestSupport::ReadFileBytes(w.demo.sps / "Demo.r01");

    const std::string empty = w.demo.dir.File("empty.txt");
    TestSupport::WriteFileBytes(empty, "");
    w.window.AddScriptBtnClick({empty});
    w.window.ProcessBtnClick();
    EXPECT_NE(w.modal.Last().Text.find("no SPS file was changed"), std::string::npos);

    w.window.AddScriptBtnClick({w.demo.dir.File("gone.txt")});
    w.window.ProcessBtnClick();
    EXPECT_NE(w.modal.Last().Text.find("gone.txt"), std::string::npos);
    EXPECT_EQ(TestSupport::ReadFileBytes(w.demo.sps / "Demo.r01"), before);

    // The empty list still holds row 0, so the unreadable one is row 1.
    w.window.ScriptList->topLevelItem(1)->setSelected(true);
    w.window.DeleteSelectedScripts();
    EXPECT_EQ(w.window.ScriptList->topLevelItemCount(), 1);
}

}  // namespace
