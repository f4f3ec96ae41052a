/*
 * Checks the menus and the hint window that the GUI mediators drive, together with the recent-file
 * list behind one of those menus. The menu tests let a mediator fill a real QMenu, read it back as
 * captions and trigger its actions, while small observers note the requests that come out. Opened
 * documents and message boxes go to recorders, so a test can read them back instead of waiting for
 * a user. The list and the hint rectangle are also checked on their own, by tables of cases.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppInfo.h"
#include "support/DesktopRecorder.h"
#include "gui/GuiMediators.h"
#include "gui/ModalResponder.h"
#include "gui/RecentFileList.h"

namespace {

using Strings = std::vector<std::string>;

// Gives the menu from top to bottom, with a dash for a separator. The text comes as stored, so an
// ampersand that Qt displays once appears here doubled.
std::vector<std::string> Captions(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* a : menu.actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
}

// Compares the stored text exactly, so a name with an ampersand has to be given in its doubled
// form. Null means that the menu has no such item.
QAction* ActionNamed(const QMenu& menu, const std::string& caption) {
    for (QAction* a : menu.actions())
        if (a->text().toStdString() == caption) return a;
    return nullptr;
}

TEST(RecentFileListTest, AddDeduplicateAndCut) {
    struct Case {
        const char* name;
        Strings start;
        std::string added;
        Strings expected;
    };
    // The limit counts the files behind the current one, so a limit of 10 keeps 11 entries. In the
    // last case N goes in front of eleven files, which makes twelve, and "11" at the end is
    // dropped.
    const Case cases[] = {
        {"new file goes in front", {"A", "B"}, "C", {"C", "A", "B"}},
        {"known file moves to the front", {"A", "B", "C"}, "C", {"C", "A", "B"}},
        {"letter case makes another entry", {"a.prj"}, "A.prj", {"A.prj", "a.prj"}},
        {"empty text changes nothing", {"A", "B"}, "", {"A", "B"}},
        {"the oldest go beyond ten recent ones",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, "N",
         {"N", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases) {
        Gui::RecentFileList list(10);
        list.SetFiles(c.start);
        list.AddFile(c.added);
        EXPECT_EQ(list.Files(), c.expected) << c.name;
    }
    Gui::RecentFileList list(10);
    // A repeated name keeps its first place: the second A and the second B go, and the others stay
    // in order.
    list.SetFiles({"A", "B", "A", "C", "B"});
    EXPECT_EQ(list.Files(), (Strings{"A", "B", "C"}));
}

TEST(RecentFileListTest, ChoosingAnEntry) {
    struct Case {
        const char* name;
        int index;
        bool opens;
        Strings expected;
        int asked;
    };
    const Case cases[] = {
        {"entry 3 opened moves to the front", 3, true, {"D", "A", "B", "C"}, 1},
        {"entry not opened changes nothing", 3, false, {"A", "B", "C", "D"}, 1},
        {"the current file stays", 0, true, {"A", "B", "C", "D"}, 1},
        {"index past the end is ignored", 4, true, {"A", "B", "C", "D"}, 0},
        {"negative index is ignored", -1, true, {"A", "B", "C", "D"}, 0},
    };
    for (const Case& c : cases) {
        Gui::RecentFileList list(10);
        list.SetFiles({"A", "B", "C", "D"});
        int asked = 0;
        // Choose reorders the list only if the callback answers true. With four files the valid
        // indexes are 0 to 3, so 4 and -1 must not reach the callback at all, while 0 does reach
        // it and leaves the order as it was.
        list.Choose(c.index, [&](const std::string&) {
            ++asked;
            return c.opens;
        });
        EXPECT_EQ(list.Files(), c.expected) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

struct RecentObserver : Gui::RecentMenuMediator::Observer {
    // Handed back to the mediator as the outcome of the opening, so a test can play a project that
    // fails to load.
    bool answer = true;
    Strings opened;
    bool OpenRecentProject(const std::string& file) override {
        opened.push_back(file);
        return answer;
    }
    void RecentFilesChanged() override {}
};

TEST(RecentMenuMediatorTest, MenuShowsRecentEntriesAndReopensThem) {
    QMenu menu;
    RecentObserver observer;
    Gui::RecentMenuMediator mediator(&menu, &observer, 10);

    // The first file is the current one and the menu leaves it out, so a list of one file has
    // nothing to offer.
    mediator.SetFiles({"only.prj"});
    EXPECT_FALSE(menu.menuAction()->isEnabled());
    EXPECT_TRUE(menu.actions().isEmpty());

    mediator.SetFiles({"A", "B", "C & D", "D"});
    EXPECT_TRUE(menu.menuAction()->isEnabled());
    // Qt takes a single ampersand as the mark of a shortcut letter. The caption therefore doubles
    // it, while the list keeps the real file name.
    EXPECT_EQ(Captions(menu), (Strings{"B", "C && D", "D"}));

    // A refused opening must leave the order alone, or a file that can't be opened would become
    // the current one.
    observer.answer = false;
    ActionNamed(menu, "D")->trigger();
    EXPECT_EQ(observer.opened, (Strings{"D"}));
    EXPECT_EQ(mediator.GetFiles(), (Strings{"A", "B", "C & D", "D"}));

    observer.answer = true;
    ActionNamed(menu, "D")->trigger();
    EXPECT_EQ(observer.opened, (Strings{"D", "D"}));
    EXPECT_EQ(mediator.GetFiles(), (Strings{"D", "A", "B", "C & D"}));
    // D is now current and leaves the menu, and A, which was current before, takes its place among
    // the items.
    EXPECT_EQ(Captions(menu), (Strings{"A", "B", "C && D"}));
    QCoreApplication::processEvents();  // the replaced items go now

    Strings many;
    for (int i = 0; i < 15; ++i) many.push_back("P" + std::to_string(i));
    // P0 is current and P1 to P10 are shown, while P11 to P14 fall off the end of the list.
    mediator.SetFiles(many);
    EXPECT_EQ(menu.actions().size(), 10);
    EXPECT_EQ(mediator.GetFiles().size(), 11u);
}

struct HelpObserver : Gui::HelpMenuMediator::Observer {
    Strings calls;
    void OnlineServicesRequested() override { calls.push_back("online"); }
    void ShowAbout() override { calls.push_back("about"); }
    void CheckForUpdatesRequested() override { calls.push_back("updates"); }
};

TEST(HelpMenuMediatorTest, MenuItemsFollowTheOptions) {
    struct Case {
        Gui::HelpMenuOptions options;
        Strings expected;
    };
    // The first option adds Online Services with a separator of its own. The other three together
    // add the manuals in front of the release notes.
    const Case cases[] = {
        {{false, false, false, false}, {"Release Notes", "-", "Check For Updates", "About"}},
        {{true, false, false, false},
         {"Release Notes", "-", "Online Services", "-", "Check For Updates", "About"}},
        {{false, true, true, true},
         {"Manual", "CRS Manual", "Multiplot Manual", "Release Notes", "-", "Check For Updates", "About"}},
    };
    for (const Case& c : cases) {
        QMenu menu;
        // Has to be gone once the mediator has filled the menu, or it would head the captions.
        menu.addAction("stale");
        Gui::HelpMenuMediator mediator("Velmor", &menu, nullptr, c.options);
        EXPECT_EQ(Captions(menu), c.expected);
    }
}

TEST(HelpMenuMediatorTest, CommandsGoToTheObserver) {
    QMenu menu;
    HelpObserver observer;
    // The first option is needed here, as the menu has no Online Services item without it.
    Gui::HelpMenuMediator mediator("Velmor", &menu, &observer, {true, false, false, false});
    ActionNamed(menu, "About")->trigger();
    ActionNamed(menu, "Check For Updates")->trigger();
    ActionNamed(menu, "Online Services")->trigger();
    EXPECT_EQ(observer.calls, (Strings{"about", "updates", "online"}));

    QMenu bare;
    Gui::HelpMenuMediator alone("Velmor", &bare, nullptr, {});
    ActionNamed(bare, "About")->trigger();  // nothing to tell, nothing happens
}

TEST(HelpMenuMediatorTest, ManualsOpenWhenPresentAndAreReportedWhenMissing) {
    TestSupport::DesktopRecorder desktop;
    const Strings& opened = desktop.opened;
    Gui::ScopedModalRecorder recorder;
    // Document names of this test's own, as other tests may run beside it in the same folder.
    const std::string folder = Utils::GetApplicationFolder();
    const std::string present = folder + "/HelpMenuTestDoc_Release.pdf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // menu looks for it.
    std::ofstream(present) << "%PDF";

    QMenu menu;
    Gui::HelpMenuMediator mediator("HelpMenuTestDoc", &menu, nullptr, {false, true, false, false});
    ActionNamed(menu, "Release Notes")->trigger();
    ActionNamed(menu, "Manual")->trigger();
    // Removed before the checks, so that a failed ASSERT can't leave the document behind in the
    // application folder.
    std::filesystem::remove(present);

    EXPECT_EQ(opened, (Strings{present}));
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Title, "Error");
    // Named where an installed program keeps its manuals.
    EXPECT_EQ(recorder.Last().Text, "Unable to find file:\n\n" +
                                         (std::filesystem::path(folder).parent_path() / "share/velmor/Manual/HelpMenuTestDoc_Manual.pdf")
                                             .string());
    EXPECT_EQ(recorder.Last().Buttons, (Strings{"OK"}));
}

TEST(HintWindowTest, HintSitsAboveLeftOfThePointInsideTheScreen) {
    struct Case {
        const char* name;
        int x, y, lines, lineHeight, widest;
        Gui::HintRect expected;
    };
    // The right edge lies 5 left of the point and the bottom 10 above it. The width is the widest
    // line plus 5 and the height is lines times line height plus 2: three lines of 13 give 41, so
    // the top is 390 - 41 = 349. Near the corner the box would start at -80 and is moved to 0 with
    // its full width of 105.
    const Case cases[] = {
        {"room enough", 500, 400, 1, 13, 100, {390, 375, 495, 390}},
        {"three lines", 500, 400, 3, 13, 100, {390, 349, 495, 390}},
        // Whole from the screen's edges, over the point, rather than cut to a few pixels.
        {"near the top-left corner", 30, 20, 2, 13, 100, {0, 0, 105, 28}},
        {"wider than the screen", 1900, 500, 1, 13, 5000, {0, 475, 1915, 490}},
    };
    for (const Case& c : cases) {
        const Gui::HintRect r = Gui::GetHintRect(c.x, c.y, c.lines, c.lineHeight, c.widest, 1920, 1080);
        EXPECT_EQ(r.Left, c.expected.Left) << c.name;
        EXPECT_EQ(r.Top, c.expected.Top) << c.name;
        EXPECT_EQ(r.Right, c.expected.Right) << c.name;
        EXPECT_EQ(r.Bottom, c.expected.Bottom) << c.name;
    }
}

TEST(HintWindowTest, ShowAndHide) {
    Gui::HintWindowMediator hint(nullptr);
    hint.ShowLines(QPoint(600, 500), {"Line 12", "Point 3301"});
    EXPECT_TRUE(hint.Window()->isVisible());
    // QRect's bottom and right name the last pixel inside, so 1 is added to get the edge that the
    // rectangle cases use: 500 - 10 and 600 - 5.
    EXPECT_EQ(hint.Window()->geometry().bottom() + 1, 490);
    EXPECT_EQ(hint.Window()->geometry().right() + 1, 595);
    hint.Show(QPoint(600, 500), "one");
    EXPECT_EQ(hint.Lines(), (Strings{"one"}));
    hint.Hide();
    EXPECT_FALSE(hint.Window()->isVisible());
}

}  // namespace
