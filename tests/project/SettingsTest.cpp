/*
 * Checks how settings are read from, written to and reported about an INI file, with a new
 * temporary folder for each test. A setter writes to disk at once, so the tests check either the
 * file's text, with carriage returns removed, or the values seen by another Settings object on the
 * same path. Failed writes are not returned to the caller; they reach a handler installed for the
 * current thread. Several tests depend on when a Settings object is destroyed, since its
 * destructor writes back too.
 */
#include "project/Settings.h"

#include "app/DateUtils.h"
#include "app/FileAccessError.h"
#include "project/ProjectTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using ProjectTest::FileText;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

TEST(Settings, NewInstallationGivesTheDefaults) {
    TempDir dir;
    // Neither the file nor its two folders exist, and reading must still give the defaults.
    Settings settings(dir.File("Nolt/Velmor/velmor.ini"));
    EXPECT_EQ(settings.GetUpdateCheckFrequency(), 3);
    EXPECT_EQ(settings.GetDatabasesFolder(), DEFAULT_DATABASES_FOLDER);
    EXPECT_EQ(settings.GetCurrentProject(), "");
    EXPECT_TRUE(settings.GetRecentProjects().empty());
    EXPECT_EQ(settings.GetProjectCRSCode(), 0);
    // Times are counted in days, so 1.0 / 24 is one hour. Without a stored value the last check
    // reads as the present time, and the margin covers the moment between the two calls.
    EXPECT_LT(std::fabs(settings.GetLastUpdateCheck() - Utils::LocalNow()), 1.0 / 24);
}

TEST(Settings, DefaultLocationIsInjectable) {
    TempDir dir;
    Settings::SetDefaultFilePath(dir.File("cfg/s.ini"));
    {
        Settings settings;
        settings.SetProjectCRSCode(23031);
        EXPECT_EQ(settings.GetFileName(), dir.File("cfg/s.ini"));
    }
    // An empty path brings back the built-in location. The inner block has ended by then, so the
    // object was destroyed while the scratch path was still set.
    Settings::SetDefaultFilePath("");
    EXPECT_NE(FileText(dir.File("cfg/s.ini")).find("ProjectCRSCode=23031"), std::string::npos);
    EXPECT_NE(Settings::DefaultFilePath(), dir.File("cfg/s.ini"));
}

// A settings file that cannot be written (its folder is a regular file) is reported with the file in
// full and the system's reason, once for a run of the same failure, and again after a good write.
TEST(Settings, AFailedWriteIsReportedWithTheFileAndTheReason) {
    TempDir dir;
    WriteFileBytes(dir.File("config"), "not a folder");
    const std::string bad = dir.File("config") + "/velmor/Velmor.ini";
    // Declared before the scope, so that the vector outlives the handler that refers to it.
    std::vector<std::pair<std::string, std::string>> reported;
    App::ThreadFileAccessErrorScope scope(
        [&reported](const std::string& path, const std::string& message) { reported.emplace_back(path, message); });
    Settings(dir.File("ok.ini")).SetProjectCRSCode(1);
    ASSERT_TRUE(reported.empty());

    const std::vector<std::function<void(Settings&)>> setters = {
        [](Settings& s) { s.SetRecentProjects({"/p/a.prj"}); },
        [](Settings& s) { s.SetDefaultPrinterName("Plotter"); },
        [](Settings& s) { s.SetProjectCRSCode(32631); },
    };
    // Each setter gets its own object on the same bad path, yet one report is expected in total.
    // What has already been reported must therefore be remembered outside the object.
    for (const auto& set : setters) {
        Settings settings(bad);
        set(settings);
    }
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, bad);
    EXPECT_EQ(reported[0].second.rfind("File: " + bad + " - ", 0), 0u) << reported[0].second;
    EXPECT_NE(reported[0].second.find("Not a directory"), std::string::npos) << reported[0].second;

    // The good write goes to another file and still ends the run of failures, so the same bad path
    // is reported a second time.
    Settings(dir.File("ok.ini")).SetProjectCRSCode(2);
    Settings(bad).SetProjectCRSCode(3);
    EXPECT_EQ(reported.size(), 2u);

    // A file that cannot take its new text (a full disk) is named once, with the reason.
    {
        Settings full(dir.File("ok.ini"));
        // Declared after the object, so it is lifted before the object's destructor runs. With 16
        // bytes allowed, the new text cannot fit, and the system answers with EFBIG.
        TestSupport::ScopedFileSizeLimit limit(16);
        full.SetRecentProjects({"/p/a.prj", "/p/b.prj"});
    }
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[2].second, "cannot write " + dir.File("ok.ini") + ": " + std::strerror(EFBIG));
}

TEST(Settings, EachSetterReachesTheDiskAtOnce) {
    TempDir dir;
    const std::string path = dir.File("s.ini");
    Settings settings(path);
    struct Case {
        const char* line;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"DefaultPrinterName=PDF", [&] { settings.SetDefaultPrinterName("PDF"); }},
        {"UpdateCheckFrequency=0", [&] { settings.SetUpdateCheckFrequency(0); }},
        {"LastUpdateCheck=2026-12-15T08:30:00.000Z",
         [&] { settings.SetLastUpdateCheck(Utils::EncodeDate(2026, 12, 15) + 8.5 / 24); }},
        {"DatabasesFolder=/data/geo dbs", [&] { settings.SetDatabasesFolder("/data/geo dbs"); }},
        {"ProjectCRSCode=4326", [&] { settings.SetProjectCRSCode(4326); }},
        {"CurrentProject=/p/a.prj", [&] { settings.SetCurrentProject("/p/a.prj"); }},
        {"RecentProjects_0=/p/b.prj", [&] { settings.SetRecentProjects({"/p/b.prj"}); }},
    };
    for (const Case& c : cases) {
        // The object stays alive throughout the loop, so a line found in the file was written by
        // the setter and not by the destructor.
        c.set();
        // The added line end makes the match cover the whole value: ProjectCRSCode=43260 would not
        // pass for 4326.
        EXPECT_NE(FileText(path).find(std::string(c.line) + "\n"), std::string::npos) << c.line;
    }
    EXPECT_EQ(settings.GetDatabasesFolder(), "/data/geo dbs");
    // 8.5 / 24 of a day is 08:30, which the file holds as 2026-12-15T08:30:00.000Z.
    EXPECT_DOUBLE_EQ(settings.GetLastUpdateCheck(), Utils::EncodeDate(2026, 12, 15) + 8.5 / 24);
}

TEST(Settings, RecentProjectsCutFromTenToThree) {
    TempDir dir;
    const std::string path = dir.File("s.ini");
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) ten.push_back("/p/" + std::to_string(i) + ".prj");
    Settings(path).SetRecentProjects(ten);
    const std::vector<std::string> three = {"/p/x.prj", "/p/y.prj", "/p/z.prj"};
    // Writing the shorter list must also remove the old keys 3 to 9. The checks below look for the
    // first and the last of them.
    Settings(path).SetRecentProjects(three);
    EXPECT_EQ(Settings(path).GetRecentProjects(), three);
    const std::string text = FileText(path);
    EXPECT_NE(text.find("RecentProjects_Count=3\n"), std::string::npos);
    EXPECT_NE(text.find("RecentProjects_2="), std::string::npos);
    EXPECT_EQ(text.find("RecentProjects_3="), std::string::npos);
    EXPECT_EQ(text.find("RecentProjects_9="), std::string::npos);
}

TEST(Settings, BadStoredValuesReadAsDefaults) {
    TempDir dir;
    const std::string path = dir.File("s.ini");
    WriteFileBytes(path,
                   "[APPLICATION]\nLastUpdateCheck=14/12/2023 10:05:07\nUpdateCheckFrequency=weekly\n"
                   "[Files]\nRecentProjects_0=/a.prj\nRecentProjects_4=/e.prj\n");
    Settings settings(path);
    EXPECT_LT(std::fabs(settings.GetLastUpdateCheck() - Utils::LocalNow()), 1.0 / 24) << "only ISO is understood";
    EXPECT_EQ(settings.GetUpdateCheckFrequency(), 3);
    // There is no stored count and the numbers jump from 0 to 4. The gap is skipped and the order
    // kept, which gives two entries.
    EXPECT_EQ(settings.GetRecentProjects(), (std::vector<std::string>{"/a.prj", "/e.prj"}));
}

TEST(Settings, TwoObjectsKeepEachOthersWrites) {
    TempDir dir;
    const std::string path = dir.File("s.ini");
    {
        Settings first(path);
        // Both objects exist before either writes, so each starts without the other's changes. A
        // setter that wrote out its whole old view would lose them: the second object's first
        // write would erase CurrentProject.
        Settings second(path);
        first.SetCurrentProject("/p/first.prj");
        second.SetUpdateCheckFrequency(1);
        first.SetRecentProjects({"/p/first.prj"});
        second.SetProjectCRSCode(32631);
        // Both destructors write back; neither may bring back the other's old view.
    }
    // A third object, made after both destructors have run, sees only what is on disk.
    Settings after(path);
    EXPECT_EQ(after.GetCurrentProject(), "/p/first.prj");
    EXPECT_EQ(after.GetUpdateCheckFrequency(), 1);
    EXPECT_EQ(after.GetRecentProjects(), (std::vector<std::string>{"/p/first.prj"}));
    EXPECT_EQ(after.GetProjectCRSCode(), 32631);
}

}  // namespace
