/*
 * Exercises the stream sources that App::CreateStreamSource builds from a spec, which names a
 * plain file, an archive, or an archive and a member joined by " > ". Many tests write the same
 * bytes in both forms and expect identical behaviour, so archive members must offer the same
 * reading, seeking and counting as files. Input is read as lines when a line feed shows up early
 * and as padded 80-character records otherwise. Errors don't throw: a source stops, reports its
 * end and keeps a text that says why.
 */
#include "app/StreamSource.h"

#include "ZipFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

// Relies on AtEnd turning true once the input is used up or has failed; a source that never did so
// would loop here forever.
std::vector<std::string> ReadAllLines(App::IStreamSource& source) {
    std::vector<std::string> lines;
    while (!source.AtEnd())
        lines.push_back(source.ReadLine());
    return lines;
}

// The same bytes as a plain file and as a member looked up in another letter case.
std::vector<std::string> BothSpecs(const TempDir& dir, const std::string& bytes) {
    WriteFileBytes(dir.File("plain.txt"), bytes);
    // The wanted member comes second and is asked for in lower case, so taking the first member or
    // matching case exactly would fail.
    WriteFileBytes(dir.File("data.zip"), ZipFixtures::Archive({{"first.txt", "x\n"}, {"Data.TXT", bytes}}));
    return {dir.File("plain.txt"), dir.File("data.zip") + " > data.txt"};
}

TEST(StreamSource, LinesAndRecordsFromPlainFileAndMember) {
    // Each record is exactly 80 characters, so r1 + r2 without a line feed must split in the
    // middle. With "X\n" after r1 the line feed sits at offset 81, early enough to switch to
    // lines, and the first line keeps all 81 characters. A lone CR is data, and a last line needs
    // no line feed.
    const std::string r1 = "S" + std::string(79, '1');
    const std::string r2 = "S" + std::string(79, '2');
    const struct {
        const char* name;
        std::string bytes;
        bool lineFeeds;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF and LF", "a\r\nb\n\nc\rd\ne", true, {"a", "b", "", "c\rd", "e"}},
        {"one line", "only", false, {"only" + std::string(76, ' ')}},
        {"records without line ends", r1 + r2, false, {r1, r2}},
        {"record of 80 then a byte and LF", r1 + "X\n" + r2 + std::string(1000, ' '), true, {r1 + "X", r2 + std::string(1000, ' ')}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& spec : BothSpecs(dir, c.bytes)) {
            auto source = App::CreateStreamSource(spec);
            ASSERT_TRUE(source && source->IsOpen()) << spec << ": " << (source ? source->GetErrorText() : "");
            EXPECT_EQ(source->GetSize(), static_cast<std::int64_t>(c.bytes.size()));
            EXPECT_EQ(source->HasLineFeeds(), c.lineFeeds) << spec;
            EXPECT_EQ(ReadAllLines(*source), c.lines) << spec;
            EXPECT_EQ(source->GetLineNumber(), static_cast<int>(c.lines.size()));
            // Reading past the end gives an empty string and is no error.
            EXPECT_EQ(source->ReadLine(), "");
            EXPECT_EQ(source->GetErrorText(), "");
        }
    }
}

TEST(StreamSource, RecordsEndAtLineEndsAndArePadded) {
    // No LF in the first 1000 bytes: records. A short one ended by CR LF is padded, both bytes consumed.
    TempDir dir;
    WriteFileBytes(dir.File("r.txt"), std::string(1000, 'q') + "\r\nab\n");
    auto source = App::CreateStreamSource(dir.File("r.txt"));
    ASSERT_FALSE(source->HasLineFeeds());
    // A width of 0 consumes nothing, or the twelve full records that follow would be shifted.
    EXPECT_EQ(source->ReadRecord(0), "");
    // Twelve records take 960 of the 1000 letters, so the next one finds 40 and then the line end.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(source->ReadRecord(80), std::string(80, 'q'));
    EXPECT_EQ(source->ReadRecord(80), std::string(40, 'q') + std::string(40, ' '));
    EXPECT_EQ(source->ReadRecord(3), "ab ");
    EXPECT_TRUE(source->AtEnd());
    // The byte passes through as it is, with no conversion to UTF-8.
    EXPECT_EQ(App::CharToString('\xE9'), "\xE9");
}

TEST(StreamSource, LinesCountsAndSearchesAcrossWindowEnds) {
    TempDir dir;
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; bytes.size() < 2 * App::StreamSource::kWindowSize + 500; ++i) {
        // The varying length moves line ends through different offsets, so that window ends don't
        // keep meeting the same place in a line.
        std::string line = "L" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.');
        if (i == 20000)
            line = std::string(App::StreamSource::kWindowSize + 10, 'W');  // longer than a window
        bytes += line + "\n";
        expected.push_back(line);
    }
    const auto size = static_cast<std::int64_t>(bytes.size());
    const std::int64_t boundary = App::StreamSource::kWindowSize;
    for (const std::string& spec : BothSpecs(dir, bytes)) {
        SCOPED_TRACE(spec);
        auto source = App::CreateStreamSource(spec);
        ASSERT_TRUE(source->IsOpen());
        EXPECT_EQ(ReadAllLines(*source), expected);

        // Counts over a range that starts inside the loaded window and runs past it.
        ASSERT_TRUE(source->Seek(boundary - 100));
        source->ReadLine();
        const auto lfs = [&](std::int64_t from, std::int64_t to) {
            return std::count(bytes.begin() + from, bytes.begin() + to, '\n');
        };
        EXPECT_EQ(source->CountLineFeeds(boundary - 300, boundary + 300), lfs(boundary - 300, boundary + 300));
        EXPECT_EQ(source->CountLineFeedsTo(size), static_cast<std::int64_t>(expected.size()));
        // A reversed range or one past the end answers -1, which can't be mistaken for a count of
        // 0.
        EXPECT_EQ(source->CountLineFeeds(10, 5), -1);
        EXPECT_EQ(source->CountLineFeeds(0, size + 1), -1);

        // Searches back, also from past a window end, put the position back.
        const std::int64_t before = source->GetPosition();
        const std::int64_t at = size - 5;
        // The search covers only bytes before the given position, hence at - 1 in the reference.
        // That is also why the start of a line, just after a line feed, maps to itself.
        const std::int64_t previous = static_cast<std::int64_t>(bytes.rfind('\n', static_cast<std::size_t>(at - 1)));
        EXPECT_EQ(source->FindPreviousLineFeed(at), previous);
        EXPECT_EQ(source->GetLineStart(at), previous + 1);
        EXPECT_EQ(source->GetLineStart(previous + 1), previous + 1);
        // With no line feed before it, a position in the first line gets -1 and not 0, so callers
        // must handle the first line themselves.
        EXPECT_EQ(source->GetLineStart(1), -1);
        // The end of the data is a valid position to seek to but not to search from.
        EXPECT_EQ(source->FindPreviousLineFeed(size), -1);
        EXPECT_EQ(source->GetPosition(), before);

        // Positions round-trip: a seek back to a told position reads the same line again.
        ASSERT_TRUE(source->Seek(0));
        EXPECT_EQ(source->GetLineNumber(), 0);
        for (int i = 0; i < 3; ++i)
            source->ReadLine();
        EXPECT_EQ(source->GetLineNumber(), 3);
        const std::int64_t told = source->GetPosition();
        const std::string fourth = source->ReadLine();
        EXPECT_EQ(fourth, expected[3]);
        ASSERT_TRUE(source->Seek(told));
        // Going back doesn't recount: the number stays 4 after the seek, and only the seek to 0
        // was seen to reset it.
        EXPECT_EQ(source->GetLineNumber(), 4);
        EXPECT_EQ(source->ReadLine(), fourth);
        EXPECT_FALSE(source->Seek(size + 1));
        EXPECT_FALSE(source->Seek(-1));
        // Both refused seeks left the position alone: it lies behind the fourth line and its line
        // feed.
        EXPECT_EQ(source->GetPosition(), told + static_cast<std::int64_t>(fourth.size()) + 1);
        EXPECT_TRUE(source->IsValidPosition(size));
        ASSERT_TRUE(source->Seek(size));
        EXPECT_TRUE(source->AtEnd());

        // Blocks near the end and across a window end.
        std::string block(600, '\0');
        ASSERT_TRUE(source->Seek(size - 200));
        // Near the end a block comes back short, and the return value says how many bytes are
        // valid.
        EXPECT_EQ(source->ReadBlock(block.data(), 600), 200);
        EXPECT_EQ(block.substr(0, 200), bytes.substr(static_cast<std::size_t>(size - 200)));
        ASSERT_TRUE(source->Seek(boundary - 300));
        EXPECT_EQ(source->ReadBlock(block.data(), 600), 600);
        EXPECT_EQ(block, bytes.substr(static_cast<std::size_t>(boundary - 300), 600));
        EXPECT_EQ(source->ReadBlock(nullptr, 5), 0);
    }
}

TEST(StreamSource, ByteOrderMarksAndCopies) {
    TempDir dir;
    // The marks stand at the start of the first and the second line, one in UTF-8 and one in
    // UTF-16 form, so stripping has to look at each line and not just at the start of the data.
    const std::string bytes = "\xEF\xBB\xBFH1\r\n\xFF\xFEH2\nS 1\n";
    for (const std::string& spec : BothSpecs(dir, bytes)) {
        SCOPED_TRACE(spec);
        auto plain = App::CreateStreamSource(spec);
        EXPECT_EQ(plain->ReadLine(), "\xEF\xBB\xBFH1");
        auto stripped = App::CreateStreamSource(spec);
        stripped->StripByteOrderMarks();
        EXPECT_EQ(ReadAllLines(*stripped), (std::vector<std::string>{"H1", "H2", "S 1"}));
        // The source is already at its end, so the copy must start over from the beginning. It is
        // written with CR LF whatever the input used, and without the marks.
        ASSERT_TRUE(stripped->CopyToTextFile(dir.File("copy.txt")));
        EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("copy.txt")), "H1\r\nH2\r\nS 1\r\n");
        EXPECT_TRUE(stripped->AtEnd());
        // The target would lie below a plain file, so it can't be created.
        EXPECT_FALSE(stripped->CopyToTextFile(dir.File("copy.txt") + "/below"));
    }
}

TEST(StreamSource, ArchiveAloneNamesTheMemberCalledLikeIt) {
    TempDir dir;
    // Without a member in the spec, the one named like the archive without its extension is taken,
    // in any letter case, though another comes first.
    WriteFileBytes(dir.File("Line12.ZIP"), ZipFixtures::Archive({{"readme.txt", "no\n"}, {"LINE12", "yes\n"}}));
    auto source = App::CreateStreamSource(dir.File("Line12.ZIP"));
    ASSERT_TRUE(source->IsOpen()) << source->GetErrorText();
    EXPECT_EQ(source->ReadLine(), "yes");
    EXPECT_EQ(App::CreateStreamSource(""), nullptr);
    EXPECT_EQ(App::CreateStreamFilter(""), nullptr);
}

TEST(StreamSource, NotOpenOrDamagedSourcesStopAndSayWhy) {
    TempDir dir;
    const std::string good = ZipFixtures::Archive({{"a.txt", "first line\n" + std::string(3000, 's') + "\n", 0}});
    std::string badCrc = good;
    // Changing one data byte leaves the stored checksum as it was. The search finds the text
    // because this member is stored uncompressed.
    badCrc[badCrc.find("sss")] = 'S';
    WriteFileBytes(dir.File("crc.zip"), badCrc);
    // Cutting 10 bytes damages the record at the end of the archive, which a reader needs to find
    // the members.
    WriteFileBytes(dir.File("cut.zip"), good.substr(0, good.size() - 10));
    const struct {
        std::string spec;
        bool opens;
        std::string mentions;
    } cases[] = {
        {dir.File("none.txt"), false, dir.File("none.txt") + " - No such file or directory"},
        {dir.File("cut.zip") + " > a.txt", false, dir.File("cut.zip")},
        {dir.File("crc.zip") + " > b.txt", false, dir.File("crc.zip") + " > b.txt - the archive holds no such member"},
        {dir.File("crc.zip") + " > a.txt", true, dir.File("crc.zip") + " > a.txt - CRC error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        auto source = App::CreateStreamSource(c.spec);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->IsOpen(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(source->GetSize(), -1);
            EXPECT_EQ(source->CountLineFeedsTo(0), -1);
            EXPECT_EQ(source->ReadLine(), "");
        }
        int reads = 0;
        // The limit on reads turns a source that never reaches its end into a failed check instead
        // of a hang. The reads are needed as well: the damaged member opens normally, and its
        // checksum error appears only when its data is read.
        while (!source->AtEnd() && reads < 10) {
            source->ReadLine();
            ++reads;
        }
        EXPECT_TRUE(source->AtEnd());
        EXPECT_NE(source->GetErrorText().find(c.mentions), std::string::npos) << source->GetErrorText();
        EXPECT_FALSE(source->CopyToTextFile(dir.File("copy.txt")));
    }
}

TEST(StreamSource, PositionsPastFourGigabytesAndFileDates) {
    TempDir dir;
    const std::string path = dir.File("sparse.txt");
    WriteFileBytes(path, "head\n");
    // Just above 4 GB: cut to 32 bits this position would be 7, so a narrowed offset would land
    // near the start of the file.
    const std::int64_t far = (std::int64_t{1} << 32) + 7;
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Writing far past the end leaves a hole that reads as zeros, so the file is huge in size
        // but takes little disk space. The line feed at the front ends the hole's line, and "tail"
        // starts at far + 1.
        ASSERT_EQ(::pwrite(fd, "\ntail\n", 6, static_cast<off_t>(far)), 6);
        ::close(fd);
    }
    auto source = App::CreateStreamSource(path);
    ASSERT_TRUE(source->IsOpen());
    EXPECT_EQ(source->GetSize(), far + 6);
    ASSERT_TRUE(source->Seek(far + 1));
    EXPECT_EQ(source->ReadLine(), "tail");
    EXPECT_EQ(source->GetPosition(), far + 6);
    EXPECT_EQ(source->GetLineStart(far + 3), far + 1);
    EXPECT_EQ(source->CountLineFeeds(far - 10, far + 6), 2);

    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 1;
    local.tm_hour = 12;
    // Lets mktime work out whether daylight saving applies, so that the stamp is local noon in any
    // time zone; noon is the .5 in the expected date.
    local.tm_isdst = -1;
    const utimbuf times{std::mktime(&local), std::mktime(&local)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
    // 2025-07-01 is day 45839 after 1899-12-30.
    EXPECT_DOUBLE_EQ(App::CreateStreamSource(path)->GetFileDate(), 45839.5);
    // ZIP stamps count seconds in steps of two, so the even 8 comes back exactly.
    WriteFileBytes(dir.File("d.zip"), ZipFixtures::Archive({{"d.txt", "x\n"}}));
    // The fixture's stamp, 2026-03-04 05:06:08.
    EXPECT_DOUBLE_EQ(App::CreateStreamSource(dir.File("d.zip") + " > d.txt")->GetFileDate(),
                     46085.0 + (5 * 3600 + 6 * 60 + 8) / 86400.0);
}

}  // namespace
