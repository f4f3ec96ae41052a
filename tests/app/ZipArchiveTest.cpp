/*
 * Exercises the ZIP functions of App, from splitting and checking names to reading and writing
 * archives. What WriteZipArchive produces is checked by the external unzip command as well as by
 * ListArchiveMembers, while the member reading functions run on an archive built by ZipFixtures,
 * so reader and writer are not merely checked against each other. Tests that touch the disk work
 * in a TempDir of their own and share no state. A member is opened, read, perhaps reopened and
 * read again, then finished and closed, in that order.
 */
#include "app/ZipArchive.h"

#include "ZipFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

// Output and exit status of a shell command (the unzip oracle).
int RunCommand(const std::string& command, std::string* output = nullptr) {
    const TestSupport::CommandResult result = TestSupport::RunCommand(command + " 2>&1");
    if (output)
        *output = result.output;
    return result.exitCode;
}

// Keeps the reports in the order they come, so that a test can look at the last percentage, the
// number of reports and how often the end was announced.
class ProgressRecorder : public App::ZipProgressObserver {
public:
    void OnProgress(int percent) override { reports.push_back(percent); }
    void OnFinished() override { ++finished; }
    std::vector<int> reports;
    int finished = 0;
};

TEST(ZipArchive, MemberTextsAndArchiveNames) {
    const struct {
        const char* text;
        bool member;
        const char* archive;
        const char* name;
    } cases[] = {
        {"/d/a.zip > line.sps", true, "/d/a.zip", "line.sps"},
        {"/d/a.zip>line.sps", true, "/d/a.zip", "line.sps"},
        {"  /d/a.zip  >  x > y ", true, "/d/a.zip", "x > y"},
        {"\f/d/a.zip\v>\x01line.sps\x1A", true, "/d/a.zip", "line.sps"},  // trimmed as every text is
        {"/d/line.sps", false, "/d/line.sps", "/d/line.sps"},
        {"", false, "", ""},
    };
    // The first > splits the text, so the member in the third case is "x > y" with its own sign
    // kept. Text without the sign is no member, and both name functions give it back whole.
    for (const auto& c : cases) {
        EXPECT_EQ(App::IsArchiveMemberSpec(c.text), c.member) << c.text;
        EXPECT_EQ(App::GetArchiveName(c.text), c.archive) << c.text;
        EXPECT_EQ(App::GetArchiveMemberName(c.text), c.name) << c.text;
    }
    const struct {
        const char* path;
        bool zip;
    } paths[] = {{"a.zip", true},  {"/x/B.Zip", true}, {"C:\\x\\c.ZIP", true}, {"/x.zip/file", false},
                 {"a.zipx", false}, {"zip", false},     {"a.gz", false}};
    for (const auto& p : paths)
        EXPECT_EQ(App::IsZipFile(p.path), p.zip) << p.path;
}

TEST(ZipArchive, EntryNamesStayInsideTheExtractionFolder) {
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"line.sps", true},   {"sub/line.sps", true},          {"/abs/line.sps", false}, {"../../etc/passwd", false},
        {"a/./b/../c", false}, {"C:\\Survey\\line.sps", false}, {"..", false},            {"a//b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(App::IsSafeMemberName(c.path), c.safe) << c.path;
    // A single slash at the end marks a folder entry and is allowed, whereas the empty part inside
    // a//b is refused.
    EXPECT_TRUE(App::IsSafeMemberName("folder/"));
}

TEST(ZipArchive, WrittenArchivePassesUnzipAndHoldsTheBytes) {
    TempDir dir;
    std::string binary;
    // The factor 7919 is odd, so 256 bytes in a row hold each byte value once, NUL, CR and LF
    // included; a text conversion or a stop at NUL would change the extracted bytes. The 100000
    // bytes make three full chunks of 32768 and a rest of 1696.
    for (int i = 0; i < 100000; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.sps", ""},
        {"one_chunk.sps", std::string(32768, 'a')},
        {"two_chunks.sps", std::string(32769, 'b')},
        {"binary.dat", binary},
    };
    std::vector<App::ZipItem> items;
    // Sums the uncompressed bytes of the items, 165540 in the end, with nothing added for the
    // folder. The writer gets this total, and its last report must come out at 100.
    std::int64_t total = 0;
    for (const auto& [name, bytes] : files) {
        WriteFileBytes(dir.File(name), bytes);
        items.push_back({dir.File(name), name});
        total += static_cast<std::int64_t>(bytes.size());
    }
    std::filesystem::create_directory(dir.Path() / "sub");
    WriteFileBytes(dir.Path() / "sub" / "in_sub.sps", "x\r\n");
    // The folder is an item of its own, named without a slash; the archive lists it as sub/.
    items.push_back({dir.File("sub"), "sub"});
    items.push_back({dir.File("sub/in_sub.sps"), "sub/in_sub.sps"});
    total += 3;

    ProgressRecorder progress;
    std::string problem;
    ASSERT_TRUE(App::WriteZipArchive(&progress, dir.File("out.zip"), items, total, &problem)) << problem;
    EXPECT_EQ(progress.finished, 1);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), 100);
    // 1 + 2 chunks for the 32 KiB files, 4 for the binary file, 1 for the file in the folder.
    EXPECT_EQ(progress.reports.size(), 8u);

    const std::string zip = dir.File("out.zip");
    std::string output;
    EXPECT_EQ(RunCommand("unzip -t '" + zip + "'", &output), 0) << output;
    std::vector<std::string> names;
    ASSERT_TRUE(App::ListArchiveMembers(zip, names));
    EXPECT_EQ(names, (std::vector<std::string>{"empty.sps", "one_chunk.sps", "two_chunks.sps", "binary.dat", "sub/",
                                               "sub/in_sub.sps"}));
    const std::string extracted = dir.File("x");
    ASSERT_EQ(RunCommand("unzip -q '" + zip + "' -d '" + extracted + "'", &output), 0) << output;
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(ReadFileBytes(extracted + "/" + name), bytes) << name;
    EXPECT_EQ(ReadFileBytes(extracted + "/sub/in_sub.sps"), "x\r\n");
}

// The target starts out as plain text, which serves to tell whether a failed call changed a single
// byte of it. The last write shows that a good one does replace it.
TEST(ZipArchive, FailedWriteLeavesTheOldArchive) {
    TempDir dir;
    WriteFileBytes(dir.File("a.sps"), "first\n");
    const std::string zip = dir.File("keep.zip");
    WriteFileBytes(zip, "the good archive");
    std::string problem;
    ProgressRecorder progress;
    // The first input exists and the second does not, so the failure may come after work on the
    // archive has begun.
    EXPECT_FALSE(App::WriteZipArchive(&progress, zip, {{dir.File("a.sps"), "a.sps"}, {dir.File("gone.sps"), "gone.sps"}},
                                      0, &problem));
    EXPECT_NE(problem.find(dir.File("gone.sps")), std::string::npos) << problem;
    EXPECT_EQ(progress.finished, 0);
    EXPECT_EQ(ReadFileBytes(zip), "the good archive");
    // Nothing half-written is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    // A folder that does not exist cannot take the archive.
    EXPECT_FALSE(
        App::WriteZipArchiveOfFile(nullptr, dir.File("a.sps") + "/x.zip", dir.File("a.sps"), "a.sps", 0, &problem));
    EXPECT_NE(problem.find("x.zip"), std::string::npos) << problem;
    // Entry names that would leave the extraction folder are refused, and the old archive stays.
    for (const std::string bad : {"", "/abs/a.sps", "../a.sps", "a\\b.sps", "C:a.sps"}) {
        // The names tried are an empty one, an absolute path, a way up to the parent, a backslash
        // and a drive prefix. The last two are harmless characters on POSIX but path syntax on
        // Windows, so they are refused here as well.
        EXPECT_FALSE(App::WriteZipArchiveOfFile(nullptr, zip, dir.File("a.sps"), bad, 0, &problem)) << bad;
        EXPECT_NE(problem.find("no safe entry name"), std::string::npos) << problem;
    }
    EXPECT_EQ(ReadFileBytes(zip), "the good archive");

    // An absolute path is stored under the name given, not under its folders.
    ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, zip, dir.File("a.sps"), "line a.sps", 0, &problem)) << problem;
    std::vector<std::string> names;
    ASSERT_TRUE(App::ListArchiveMembers(zip, names));
    EXPECT_EQ(names, std::vector<std::string>{"line a.sps"});
}

TEST(ZipArchive, MemberLookupIgnoresCaseButPrefersTheExactName) {
    TempDir dir;
    const std::string zip = dir.File("m.zip");
    // The three names differ in case alone, and Line.SPS comes first. A request spelt exactly like
    // an entry gets that entry; lInE.sPs fits none exactly and gets the first in archive order.
    WriteFileBytes(zip, ZipFixtures::Archive({{"Line.SPS", "mixed"}, {"LINE.SPS", "upper"}, {"line.sps", "lower"}}));
    const struct {
        const char* asked;
        const char* found;
    } cases[] = {{"line.sps", "line.sps"}, {"LINE.SPS", "LINE.SPS"}, {"Line.SPS", "Line.SPS"}, {"lInE.sPs", "Line.SPS"}};
    for (const auto& c : cases) {
        App::ArchiveHandle handle = nullptr;
        App::ArchiveMemberInfo info;
        ASSERT_TRUE(App::OpenArchiveMember(zip, c.asked, handle, info)) << c.asked;
        EXPECT_EQ(info.Name, c.found);
        char buffer[16] = {};
        EXPECT_EQ(App::ReadArchiveMember(handle, buffer, sizeof buffer), 5);
        // The read before this took the member's five bytes, so the next one can return five again
        // only if reopening starts the member over.
        EXPECT_EQ(App::ReopenArchiveMember(handle, c.asked), 0);
        EXPECT_EQ(App::ReadArchiveMember(handle, buffer, sizeof buffer), 5);
        // An empty result means no problem: the five bytes read agree with the size recorded for
        // the member.
        EXPECT_EQ(App::FinishArchiveMember(handle, 5, info.UncompressedSize), "");
        App::CloseArchive(handle);
        EXPECT_EQ(handle, nullptr);
    }
    App::ArchiveHandle handle = nullptr;
    App::ArchiveMemberInfo info;
    std::string problem;
    EXPECT_FALSE(App::OpenArchiveMember(zip, "none.sps", handle, info, &problem));
    EXPECT_NE(problem.find(zip + " > none.sps"), std::string::npos) << problem;
    // The archive itself exists here, so the handle is closed before it is used again. For the
    // missing archive below the handle must be null without a close call.
    App::CloseArchive(handle);
    EXPECT_FALSE(App::OpenArchiveMember(dir.File("none.zip"), "a", handle, info, &problem));
    EXPECT_EQ(handle, nullptr);
    std::vector<std::string> names;
    EXPECT_FALSE(App::ListArchiveMembers(dir.File("none.zip"), names));
}

TEST(ZipArchive, TimeRecords) {
    // 2026-12-15 06:35:17 is day 46371 after 1899-12-30.
    const double when = 46371.0 + (6 * 3600 + 35 * 60 + 17) / 86400.0;
    const App::ZipFileTime t = App::ToZipFileTime(when);
    EXPECT_EQ(t.Year, 2026u);
    EXPECT_EQ(t.Month, 11u);
    EXPECT_EQ(t.Day, 15u);
    EXPECT_EQ(t.Hour, 6u);
    EXPECT_EQ(t.Minute, 35u);
    EXPECT_EQ(t.Second, 17u);
    EXPECT_DOUBLE_EQ(App::ZipFileTimeToDateTime(t), when);
    // Out-of-range fields carry: 2026-12-31 23:59:60 is the start of 2027.
    App::ZipFileTime carry;
    carry.Year = 2026;
    carry.Month = 11;
    carry.Day = 31;
    carry.Hour = 23;
    carry.Minute = 59;
    carry.Second = 60;
    // Going to a date number and back normalizes the fields: second 60 carries through minute,
    // hour, day and month into January, which is month 0 of 2027.
    const App::ZipFileTime next = App::ToZipFileTime(App::ZipFileTimeToDateTime(carry));
    EXPECT_EQ(next.Year, 2027u);
    EXPECT_EQ(next.Month, 0u);
    EXPECT_EQ(next.Day, 1u);
    EXPECT_EQ(next.Second, 0u);

    TempDir dir;
    WriteFileBytes(dir.File("f.sps"), "x");
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 1;
    local.tm_mday = 29;
    local.tm_hour = 13;
    local.tm_min = 14;
    local.tm_sec = 15;
    // With -1 mktime itself works out whether daylight saving time applies, so the file gets
    // 13:14:15 local time whatever the zone of the machine.
    local.tm_isdst = -1;
    const utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(::utime(dir.File("f.sps").c_str(), &times), 0);
    const App::ZipFileTime file = App::GetZipFileTime(dir.File("f.sps"));
    EXPECT_EQ(file.Year, 2024u);
    EXPECT_EQ(file.Month, 1u);
    EXPECT_EQ(file.Day, 29u);
    EXPECT_EQ(file.Hour, 13u);
    // The odd second survives, so the file time is not cut to the two-second steps of DOS stamps.
    EXPECT_EQ(file.Second, 15u);
    EXPECT_THROW(App::GetZipFileTime(dir.File("none")), std::system_error);
}

}  // namespace
