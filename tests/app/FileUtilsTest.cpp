/*
 * Checks the file helpers against real files in a temporary folder: error texts, path cutting,
 * opening and sizing, listings, size texts and atomic replacement. Paths may use backslashes and
 * come out with forward slashes where a folder part is kept. Several helpers report failure by a
 * neutral value such as null, 0 or an empty list. The error text is built from errno, which must
 * therefore be set just before the call.
 */
#include "app/FileUtils.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

TEST(FileUtils, AccessErrorTextFollowsErrno) {
    // 0 and -1 name no system error and give the general text; other values add the system's own
    // wording.
    const struct {
        int error;
        const char* text;
    } cases[] = {{0, "Unable to access file - C:\\x.s"},
                 {-1, "Unable to access file - C:\\x.s"},
                 {ENOENT, "File: C:\\x.s - No such file or directory"},
                 {EACCES, "File: C:\\x.s - Permission denied"}};
    for (const auto& c : cases) {
        errno = c.error;
        EXPECT_EQ(Utils::FileAccessErrorText("C:\\x.s"), c.text);
        // Building the text must leave errno as it was, so the caller can still examine it.
        EXPECT_EQ(errno, c.error);
    }
    // A static can be used in the lambda without a capture, which keeps the lambda convertible to
    // a plain function pointer.
    static std::string shown;
    Utils::SetFileAccessErrorPresenter([](const std::string& text) {
        shown = text;
        return 2;
    });
    errno = ENOTDIR;
    EXPECT_EQ(Utils::ShowFileAccessErrorAnsi("/a/b"), 2);
    EXPECT_EQ(shown, "File: /a/b - Not a directory");
    // The presenter is shared by the whole process, so it is reset before other tests run.
    Utils::SetFileAccessErrorPresenter(nullptr);
}

TEST(FileUtils, AnsiPathBuffersAreCutInPlace) {
    using Strip = char* (*)(char*);
    // Only the last dot of the last component starts an extension, so dir.x adds none, and the
    // extension keeps its dot. A final ".." counts as a folder: the folder part is the whole path
    // and the file name is empty.
    const struct {
        const char* path;
        Strip strip;
        const char* result;
    } cases[] = {
        {"C:\\dir\\file.tar.gz", Utils::StripToBaseNameAnsi, "file.tar"},
        {"C:\\dir\\file.tar.gz", Utils::StripToFileNameAnsi, "file.tar.gz"},
        {"C:\\dir\\file.tar.gz", Utils::StripToExtensionAnsi, ".gz"},
        {"C:\\dir\\file.tar.gz", Utils::StripExtensionAnsi, "C:/dir/file.tar"},
        {"C:\\dir\\file.tar.gz", Utils::StripToFolderAnsi, "C:/dir/"},
        {"C:\\dir\\file", Utils::StripToExtensionAnsi, ""},
        {"C:\\dir.x\\file", Utils::StripToExtensionAnsi, ""},
        {"name.", Utils::StripToExtensionAnsi, "."},
        {"/a/..", Utils::StripToFolderAnsi, "/a/.."},
        {"/a/..", Utils::StripToFileNameAnsi, ""},
        {"plain", Utils::StripToFolderAnsi, ""},
    };
    for (const auto& c : cases) {
        // The functions cut the text where it stands, so the literal is copied into a writable
        // buffer first. They return that same buffer.
        char buffer[300];
        std::strcpy(buffer, c.path);
        EXPECT_EQ(c.strip(buffer), buffer);
        EXPECT_STREQ(buffer, c.result) << c.path;
    }
    EXPECT_EQ(Utils::RemoveExtension("\\name.txt"), "/name");
    EXPECT_EQ(Utils::RemoveExtension("C:\\d\\name.txt"), "C:/d/name");
    EXPECT_EQ(Utils::RemoveExtension(""), "");
}

TEST(FileUtils, StdFilesOpenCloseAndSize) {
    TempDir dir;
    const std::string missing = dir.File("missing.txt");
    // A failed open leaves errno at 0 here, so a caller learns of the failure only from the null
    // pointer.
    errno = 0;
    EXPECT_EQ(Utils::OpenStdFileAnsi(missing.c_str(), "r"), nullptr);
    EXPECT_EQ(errno, 0);
    // On Linux, fopen can open a folder for reading, so this refusal has to come from the helper.
    EXPECT_EQ(Utils::OpenStdFile(dir.Path().string(), "rb"), nullptr);

    std::FILE* file = Utils::OpenStdFile(missing, "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("hello\n", file);
    // The position is moved off the end to show that measuring the size puts it back.
    std::fseek(file, 2, SEEK_SET);
    EXPECT_EQ(Utils::GetFileSize(file), 6);
    EXPECT_EQ(std::ftell(file), 2);
    // Closing takes the pointer by reference and sets it to null, which makes a second close a
    // harmless 0.
    EXPECT_EQ(Utils::CloseStdFile(file), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Utils::CloseStdFile(file), 0);
    EXPECT_EQ(ReadFileBytes(missing), "hello\n");  // no line-end translation
    EXPECT_EQ(Utils::GetFileSizeByName(missing), 6);
    // A folder and a missing file both give 0, the same as an empty file.
    EXPECT_EQ(Utils::GetFileSizeByName(dir.Path().string()), 0);
    EXPECT_EQ(Utils::GetFileSizeByName(dir.File("none")), 0);
}

TEST(FileUtils, CanWriteFileKeepsContent) {
    TempDir dir;
    const std::string existing = dir.File("data.sps");
    WriteFileBytes(existing, "precious");
    // The probe must not open the file in a truncating mode, or the existing content would be
    // lost.
    EXPECT_TRUE(Utils::CanWriteFile(existing));
    EXPECT_EQ(ReadFileBytes(existing), "precious");
    EXPECT_TRUE(Utils::CanWriteFile(dir.File("new.sps")));
    EXPECT_FALSE(Utils::CanWriteFile(existing + "/under-a-file"));
    EXPECT_FALSE(Utils::CanWriteFile(dir.Path().string()));
}

TEST(FileUtils, ListingsAndAttributes) {
    TempDir dir;
    WriteFileBytes(dir.File("Line.SPS"), "12345");
    WriteFileBytes(dir.File(".hidden.sps"), "1");
    WriteFileBytes(dir.File("other.txt"), "");
    std::filesystem::create_directory(dir.File("sub.sps"));

    // The mask ignores case and also matches hidden files and folders. The names are sorted
    // because directory order is not fixed.
    std::vector<std::string> names = Utils::ListFileNames(dir.Path().string(), "*.sps");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.sps", "Line.SPS", "sub.sps"}));
    EXPECT_EQ(Utils::ListFileNames(dir.Path().string() + "/", "*.*").size(), 4u);
    // With an empty folder argument the mask carries the path itself, and ? stands for one
    // character.
    EXPECT_EQ(Utils::ListFileNames("", dir.File("o?her.*")), std::vector<std::string>{"other.txt"});
    EXPECT_TRUE(Utils::ListFolder(dir.File("none"), "*").empty());

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The local offset is added before dividing, so the day changes at local midnight. 25569 is
    // the number of days from 1899-12-30 to 1970-01-01.
    localtime_r(&now, &local);
    // Days since 1899-12-30 of today in local time, to within the test's run time.
    const double today = static_cast<double>((now + local.tm_gmtoff) / 86400) + 25569.0;
    for (const Utils::FileAttr& a : Utils::ListFolder(dir.Path().string(), "*")) {
        if (a.FileName == "Line.SPS") {
            EXPECT_EQ(a.Extension, "SPS");
            EXPECT_EQ(a.Size, 5);
            EXPECT_FALSE(a.IsFolder);
            EXPECT_EQ(a.FullPath, dir.File("Line.SPS"));
            // The time of day is unknown, so any moment of today passes: noon plus or minus 0.51
            // days, about 14 minutes beyond each midnight.
            EXPECT_NEAR(a.ModifiedTime, today + 0.5, 0.51);
        } else if (a.FileName == "sub.sps") {
            EXPECT_TRUE(a.IsFolder);
            EXPECT_EQ(a.Size, 0);
        }
    }
    const Utils::FileAttr folder = Utils::GetFileAttr(dir.File("sub.sps"));
    EXPECT_TRUE(folder.IsFolder);
    EXPECT_EQ(folder.Size, 0);
    EXPECT_EQ(folder.ModifiedTime, 0.0);
    // Name and extension come from the path alone, so they are filled even for a missing file. The
    // extension has no dot here, unlike in StripToExtensionAnsi.
    const Utils::FileAttr missing = Utils::GetFileAttr(dir.File("gone.txt"));
    EXPECT_EQ(missing.FileName, "gone.txt");
    EXPECT_EQ(missing.Extension, "txt");
    EXPECT_FALSE(missing.IsFolder);
    EXPECT_EQ(missing.ModifiedTime, 0.0);
}

TEST(FileUtils, SizeTexts) {
    // KB and MB are cut, not rounded, so 1048575 stays at 1023 KB, but one byte already counts as
    // 1 KB. GB are rounded to one decimal, which is dropped when it is zero.
    const struct {
        std::int64_t size;
        const char* text;
    } cases[] = {{-5, "0 KB"},
                 {0, "0 KB"},
                 {1, "1 KB"},
                 {1023, "1 KB"},
                 {1024, "1 KB"},
                 {2047, "1 KB"},
                 {1048575, "1023 KB"},
                 {1048576, "1 MB"},
                 {1073741823, "1023 MB"},
                 {1073741824, "1 GB"},
                 {1610612736, "1.5 GB"},
                 {1342177280, "1.3 GB"},  // 1.25: the half rounds up
                 {2147483648, "2 GB"},
                 {2104533975, "2 GB"},  // 1.96 rounds to a whole number
                 {INT64_MAX, "8589934592 GB"}};
    for (const auto& c : cases) EXPECT_EQ(Utils::FileSizeText(c.size), c.text) << c.size;
    EXPECT_EQ(Utils::Int64ToString(9876543210), "9876543210");
    EXPECT_EQ(Utils::Int64ToString(-12), "-12");
}

TEST(FileUtils, AtomicWriteReplacesWholeOrNothing) {
    TempDir dir;
    const std::string file = dir.File("report.txt");
    WriteFileBytes(file, "old");
    // The mode differs from the usual default, so the check below shows that the replacement takes
    // over the old file's permissions.
    std::filesystem::permissions(file, std::filesystem::perms(0640));
    std::string error;
    ASSERT_TRUE(Utils::WriteFileAtomically(file, "new", &error)) << error;
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0640));
    // A path below a regular file cannot be created; the error has to name both the path and the
    // system's reason.
    EXPECT_FALSE(Utils::WriteFileAtomically(file + "/x", "new", &error));
    EXPECT_NE(error.find(file + "/x"), std::string::npos);
    EXPECT_NE(error.find("Not a directory"), std::string::npos);
}

}  // namespace
