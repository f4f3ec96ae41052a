/*
 * Checks reading and writing of line files, opening of files by the desktop's programs, the
 * desktop folder and the count of usable cores. Files are real ones in a temporary folder. Opening
 * is tested from two sides: first with a launcher that only records the argument vector, then with
 * the real launcher and a small script in the place of xdg-open. The tests change state that the
 * whole process shares, namely locale, environment and launcher, as well as the thread's CPU
 * affinity, and put it back before they end; a new test has to do the same.
 */
#include "app/SystemUtils.h"
#include "app/UserFolders.h"
#include "app/VectorUtils.h"

#include "support/DesktopRecorder.h"
#include "support/TestSupport.h"

#include <clocale>
#include <sched.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

TEST(TextFiles, LinesRoundTripWithCrLf) {
    TempDir dir;
    const std::string file = dir.File("r.txt");
    // The last argument selects appending. Each line gets its own CRLF, the last one too, so an
    // appended block starts on a fresh line. Without appending, an empty list leaves an empty
    // file.
    ASSERT_TRUE(Utils::WriteLinesToFile(file, {"a", "b"}, false));
    EXPECT_EQ(ReadFileBytes(file), "a\r\nb\r\n");
    ASSERT_TRUE(Utils::WriteLinesToFile(file, {"c", ""}, true));
    EXPECT_EQ(ReadFileBytes(file), "a\r\nb\r\nc\r\n\r\n");
    ASSERT_TRUE(Utils::WriteLinesToFile(file, {}, false));
    EXPECT_EQ(ReadFileBytes(file), "");
    EXPECT_TRUE(Utils::WriteLinesToFile(dir.File("new.txt"), {"x"}, true));
    EXPECT_EQ(ReadFileBytes(dir.File("new.txt")), "x\r\n");

    // CRLF, LF and a lone CR each end a line. A last line without an ending still counts, but an
    // ending at the close of the file adds no empty line: "\n" is one empty line and an empty file
    // has none. Bytes outside ASCII come through unchanged.
    const struct {
        const char* bytes;
        std::vector<std::string> lines;
    } reads[] = {{"a\r\n\r\nb", {"a", "", "b"}},
                 {"a\nb\n", {"a", "b"}},
                 {"a\rb\r\n", {"a", "b"}},
                 {"", {}},
                 {"\n", {""}},
                 {"x\xE9y\n", {"x\xE9y"}}};
    for (const auto& r : reads) {
        WriteFileBytes(file, r.bytes);
        // Reading adds to the vector and does not clear it; a caller that reuses one has to empty
        // it first.
        std::vector<std::string> lines{"kept"};
        ASSERT_TRUE(Utils::ReadLinesFromFile(file, lines));
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), r.lines.begin(), r.lines.end());
        EXPECT_EQ(lines, expected) << r.bytes;
    }
}

TEST(TextFiles, LongLinesAreReadWhole) {
    TempDir dir;
    const std::string file = dir.File("long.txt");
    // Long enough to outgrow a usual read buffer. The count of three shows that the line was not
    // broken into several entries.
    const std::string longLine(150000, 'x');
    ASSERT_TRUE(Utils::WriteLinesToFile(file, {"first", longLine, "last"}, false));
    std::vector<std::string> lines;
    ASSERT_TRUE(Utils::ReadLinesFromFile(file, lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], "last");
}

TEST(TextFiles, FailuresAreReportedAndLoseNothing) {
    TempDir dir;
    WriteFileBytes(dir.File("plain"), "old\r\n");
    std::vector<std::string> lines{"kept"};
    EXPECT_FALSE(Utils::ReadLinesFromFile(dir.File("missing"), lines));
    // A folder can be opened like a file on some systems, so the failure may show only when
    // reading from it.
    EXPECT_FALSE(Utils::ReadLinesFromFile(dir.Path().string(), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    // "plain" is a file, so nothing can be created beneath it, in either mode.
    EXPECT_FALSE(Utils::WriteLinesToFile(dir.File("plain/under"), {"x"}, false));
    EXPECT_FALSE(Utils::WriteLinesToFile(dir.File("plain/under"), {"x"}, true));
    EXPECT_FALSE(Utils::WriteLinesToFile(dir.Path().string(), {"x"}, false));
    // On Linux /dev/full opens normally and then reports a full disk on writing, so a successful
    // open alone must not count as success.
    EXPECT_FALSE(Utils::WriteLinesToFile("/dev/full", {"x"}, true));  // the write itself fails
    EXPECT_EQ(ReadFileBytes(dir.File("plain")), "old\r\n");
}

TEST(TextFiles, TrimmedNumbersIgnoreTheLocale) {
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    const std::string keep = saved ? saved : "C";
    // If the locale is missing, setlocale returns null and changes nothing, so the checks still
    // run, in the locale already set. They are EXPECTs, which do not return early, and the
    // restoring call below is always reached.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(Utils::ToDoubleTrimmed("\t2.5\r\n", 0), 2.5);
    EXPECT_EQ(Utils::ToDoubleTrimmed(" 1e3 ", 0), 1000.0);
    EXPECT_EQ(Utils::ToDoubleTrimmed("2,5", -1), -1);
    EXPECT_EQ(Utils::ToDoubleTrimmed("", -1), -1);
    EXPECT_EQ(Utils::ToIntTrimmed(" 12 ", 0), 12);
    EXPECT_EQ(Utils::ToIntTrimmed("12a", -1), -1);
    EXPECT_EQ(Utils::ToIntTrimmed(" $1f\n", -1), 31);
    EXPECT_EQ(Utils::ToIntTrimmed("2147483648", -1), -1);
    std::setlocale(LC_NUMERIC, keep.c_str());
    if (!comma) GTEST_LOG_(INFO) << "no comma locale installed; numbers checked in the C locale only";
}

TEST(Shell, OpensExistingTargetsWithAnArgumentVector) {
    TempDir dir;
    const std::string file = dir.File("-report.pdf");
    WriteFileBytes(file, "%PDF");
    // Static, so the lambda can use it without a capture. It outlives the test, hence the clearing
    // in case the test is repeated in one process.
    static std::vector<std::vector<std::string>> launched;
    launched.clear();
    Utils::SetShellLauncher([](const std::vector<std::string>& arguments) {
        launched.push_back(arguments);
        return Utils::ShellOpenResult{};
    });
    EXPECT_TRUE(Utils::ShellOpen(file, "").Succeeded());
    EXPECT_TRUE(Utils::ShellOpen(dir.Path().string(), "").Succeeded());
    // A web address need not exist as a file, and its blank stays inside the one argument.
    EXPECT_TRUE(Utils::ShellOpen("https://example.org/a b", "").Succeeded());
    // Refused before anything starts, each with its reason.
    const struct {
        std::string target, parameters;
        int code;
        const char* reason;
    } refused[] = {
        {dir.File("missing.pdf"), "", Utils::SHELL_FILE_NOT_FOUND, "There is no file or folder of that name."},
        {"$(touch x)", "", Utils::SHELL_FILE_NOT_FOUND, "There is no file or folder of that name."},
        {" ", "", Utils::SHELL_FILE_NOT_FOUND, "No file or folder was named."},
        {file, "/p", Utils::SHELL_NO_ASSOCIATION, "The desktop's opener takes no parameters."},
    };
    for (const auto& r : refused) {
        const Utils::ShellOpenResult result = Utils::ShellOpen(r.target, r.parameters);
        EXPECT_FALSE(result.Succeeded()) << r.target;
        EXPECT_EQ(result.Code, r.code) << r.target;
        EXPECT_EQ(result.Reason, r.reason) << r.target;
    }
    // Taken out before the next check, since a failing ASSERT would leave the recorder in place
    // for later tests.
    Utils::SetShellLauncher(nullptr);
    // Three launches for three accepted targets: none of the refused rows reached the launcher.
    ASSERT_EQ(launched.size(), 3u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", file}));
    EXPECT_EQ(launched[1], (std::vector<std::string>{"xdg-open", dir.Path().string()}));
    EXPECT_EQ(launched[2], (std::vector<std::string>{"xdg-open", "https://example.org/a b"}));
}

// The real launcher, finding on PATH an xdg-open of the test's own or none: what the opener's end
// says becomes the result, and an opener still running after its wait (a viewer it runs itself) is
// a success.
TEST(Shell, TheOpenersFailuresAreToldWithTheirReason) {
    TempDir dir;
    // A name a shell would take apart; the opener gets it whole.
    const std::string file = dir.File("a $(touch x) 'b'.pdf");
    WriteFileBytes(file, "%PDF");
    const std::string got = dir.File("argument");
    // Statuses 2, 3 and 4 have messages of their own, any other is reported by number, and death
    // by a signal is told apart from an exit status. Only status 2 and a missing target count as
    // not found.
    const struct {
        const char* what;
        std::string body;  // of the xdg-open script; none on PATH when empty
        bool succeeded;
        int code;
        const char* reason;
    } cases[] = {
        {"no xdg-open", "", false, Utils::SHELL_NO_ASSOCIATION,
         "xdg-open, which opens files with the desktop's programs, was not found: the xdg-utils package is not "
         "installed."},
        {"no program for the file", "exit 3", false, Utils::SHELL_NO_ASSOCIATION,
         "No program to open it is set up on this desktop (xdg-open status 3)."},
        {"the file gone meanwhile", "exit 2", false, Utils::SHELL_FILE_NOT_FOUND,
         "The desktop's opener found no such file (xdg-open status 2)."},
        {"the viewer failed", "exit 4", false, Utils::SHELL_NO_ASSOCIATION,
         "The program that opens it failed (xdg-open status 4)."},
        {"another status", "exit 9", false, Utils::SHELL_NO_ASSOCIATION, "xdg-open ended with status 9."},
        {"killed", "kill -9 $$", false, Utils::SHELL_NO_ASSOCIATION, "xdg-open was ended by signal 9."},
        {"handed over", "printf '%s' \"$1\" > '" + got + "'", true, Utils::SHELL_OK, ""},
        {"a viewer that stays open", "exec /bin/sleep 2", true, Utils::SHELL_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Utils::ShellOpenResult result;
        {
            TestSupport::OpenerOnPath opener(c.body);
            result = Utils::ShellOpen(file, "");
        }
        EXPECT_EQ(result.Succeeded(), c.succeeded);
        EXPECT_EQ(result.Code, c.code);
        EXPECT_EQ(result.Reason, c.reason);
    }
    // The "handed over" script wrote its first argument here; equality shows that blanks, quotes
    // and $( ) arrived whole.
    EXPECT_EQ(ReadFileBytes(got), file);
    // Had a shell seen the name, its touch command would have left this file in the working
    // folder.
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST(Shell, DesktopFolderFromTheUserDirectories) {
    TempDir dir;
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate what getenv returned. Afterwards the pointers serve
    // only to tell whether the variable was set at all.
    const std::string keepHome = home ? home : "";
    const std::string keepConfig = config ? config : "";
    setenv("HOME", "/home/surveyor", 1);
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(Utils::GetDesktopFolder(), "/home/surveyor/Desktop");
    // The $HOME here is plain text in the file; GetDesktopFolder has to put the folder in.
    WriteFileBytes(dir.File("user-dirs.dirs"), "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(Utils::GetDesktopFolder(), "/home/surveyor/Schreibtisch");
    // Without $HOME the account's home folder stands in.
    unsetenv("HOME");
    EXPECT_EQ(Utils::GetDesktopFolder(), Utils::GetHomeFolder() + "/Schreibtisch");
    // No else is needed: HOME has just been unset, which is also the right state if it was missing
    // at the start.
    if (home) setenv("HOME", keepHome.c_str(), 1);
    if (config) setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

// Threads are sized by the processors the process may use: under taskset or a container's CPU set
// that is fewer than the machine has.
TEST(Shell, UsableCoresFollowTheAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(Utils::UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
    int first = 0;
    // Ends at the first CPU allowed, which need not be number 0. A running thread has at least
    // one.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Kept in a variable so that the full set is back before the result is judged.
    const unsigned narrowed = Utils::UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(narrowed, 1u);
}

}  // namespace
