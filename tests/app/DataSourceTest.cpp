/*
 * Checks that survey lines read the same from a plain file and from a member of a ZIP archive.
 * Most tests write a fixture into a temporary folder, open it through a text of the form "archive
 * > member" or a bare path, and compare lines, consumed byte counts and positions. ReadAll drives
 * the overload that fills a caller's buffer, while other tests use the one that returns a view of
 * the whole line. ErrorRecorder takes the place of the process's error handler while it lives, so
 * the tests can count and read the reports.
 */
#include "app/DataSource.h"
#include "app/FileAccessError.h"
#include "app/StreamSource.h"

#include "ZipFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

// Collects what the readers report instead of showing an error box.
class ErrorRecorder {
public:
    // The handler keeps a pointer to this object, so the recorder must stay where it is until the
    // destructor puts the former handler back.
    ErrorRecorder() {
        previous_ = App::SetFileAccessErrorHandler(
            [this](const std::string&, const std::string& message) { messages.push_back(message); });
    }
    ~ErrorRecorder() { App::SetFileAccessErrorHandler(previous_); }
    std::vector<std::string> messages;

private:
    // Handed back in the destructor, so recorders must end in the reverse order of their creation,
    // as local variables do.
    App::FileAccessErrorHandler previous_;
};

// Reads the way the survey readers do: until EndOfFile, one caller buffer.
std::vector<std::string> ReadAll(App::TDataSource& source, std::int64_t* consumedTotal = nullptr) {
    std::vector<std::string> lines;
    // One more than the line width, for the closing zero byte.
    std::vector<char> buffer(static_cast<std::size_t>(source.GetMaxLineLength()) + 1);
    std::int64_t total = 0;
    while (!source.EndOfFile) {
        int length = -1;
        const std::int64_t consumed = source.ReadLine(buffer.data(), length);
        // Nothing consumed means the end or a failure; without this stop, a source that does not
        // set EndOfFile would keep the loop running forever. A blank line still consumes its line
        // end and so does not stop it.
        if (consumed == 0)
            break;
        total += consumed;
        lines.emplace_back(buffer.data(), static_cast<std::size_t>(length));
        // The position counts every consumed byte, line ends and cut-off parts included, not just
        // the characters delivered.
        EXPECT_EQ(source.GetPosition(), total);
    }
    if (consumedTotal)
        *consumedTotal = total;
    return lines;
}

TEST(DataSource, SameLinesFromPlainFileAndArchiveMember) {
    // A CR, an LF or a CR LF pair each end one line, so "c\r\rd" holds a blank line while "\r\n"
    // alone is a single one. A last line without a line end still counts. The zero byte case needs
    // its explicit length of 8, since a plain literal would stop at the zero.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "S1 1\r\nS2 22\r\n", {"S1 1", "S2 22"}},
        {"LF", "S1 1\nS2 22\n", {"S1 1", "S2 22"}},
        {"CR", "S1 1\rS2 22\r", {"S1 1", "S2 22"}},
        {"no final line end", "S1 1\r\nS2 22", {"S1 1", "S2 22"}},
        {"blank lines kept", "a\r\n\r\nb\n\nc\r\rd", {"a", "", "b", "", "c", "", "d"}},
        {"mixed ends", "abc\rdef\nghi\r\njkl", {"abc", "def", "ghi", "jkl"}},
        {"only a line end", "\r\n", {""}},
        {"empty", "", {}},
        {"cut at a zero byte", std::string("ab\0cd\nef", 8), {"ab", "ef"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.File("plain.sps"), c.bytes);
        // The wanted member comes second, so a reader that ignored the name and took the first one
        // would deliver "x". Its name also holds a blank.
        WriteFileBytes(dir.File("lines.zip"),
                       ZipFixtures::Archive({{"other.sps", "x\n"}, {"Line 1.SPS", c.bytes}}));
        for (const std::string& spec : {dir.File("plain.sps"), dir.File("lines.zip") + " > Line 1.SPS"}) {
            auto source = App::OpenDataSourceFromText(spec, 87);
            ASSERT_TRUE(source) << spec;
            // For an archive member this is the unpacked size, which lets callers compare it with
            // the consumed bytes.
            EXPECT_EQ(source->FileSize, static_cast<std::int64_t>(c.bytes.size()));
            std::int64_t consumed = 0;
            EXPECT_EQ(ReadAll(*source, &consumed), c.lines) << spec;
            EXPECT_EQ(consumed, source->FileSize);
            EXPECT_TRUE(source->EndOfFile);
            // Filled with junk, and the length below set to -1, to show that a read at the end
            // clears both rather than leaving old values.
            char buffer[88] = "junk";
            int length = -1;
            EXPECT_EQ(source->ReadLine(buffer, length), 0);
            EXPECT_EQ(length, 0);
            EXPECT_STREQ(buffer, "");
        }
    }
}

// Lines of every length with line ends, zero bytes and other control characters anywhere, also
// across the reader's refills, against a plain byte-by-byte split.
TEST(DataSource, WholeLinesMatchAPlainSplit) {
    // A fixed seed, so a failing line comes up again on the next run.
    std::uint64_t state = 2024;
    const auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so the upper 31 are used.
        return static_cast<std::uint32_t>(state >> 33);
    };
    std::string bytes;
    while (bytes.size() < 1500000) {
        // About one line in 64 may reach 299999 characters, long enough to span refills; the
        // others stay below 120.
        const std::uint32_t length = next() % 64 == 0 ? next() % 300000 : next() % 120;
        for (std::uint32_t i = 0; i < length; ++i) {
            // Besides the line ends and zero bytes, other control characters (which end no line) and
            // bytes above 127.
            const std::uint32_t r = next() % 400;
            // Reached for r from 3 to 9, and r % 7 then runs through 3, 4, 5, 6, 0, 1, 2, so each
            // of the seven occurs.
            static constexpr char others[] = {'\t', '\x01', '\x0b', '\x0c', '\x0e', '\xe9', '\xff'};
            bytes += r == 0 ? '\0'
                            : (r == 1 ? '\r'
                                      : (r == 2 ? '\n'
                                                : (r < 10 ? others[r % 7] : static_cast<char>('A' + r % 26))));
        }
        // Takes one or two bytes from a start of 0 to 3: a lone CR or LF, a CR LF pair, an LF
        // followed by CR (two line ends), or an LF whose next line begins with a zero byte. The
        // length of 5 keeps that zero in the view.
        bytes += std::string_view("\r\n\r\n\0", 5).substr(next() % 4, 1 + next() % 2);
    }
    std::vector<std::string> expected;
    std::vector<std::int64_t> consumed;
    std::vector<bool> zeros;
    // No step in the loop head: the body moves i past the line and its end.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        const std::string line = bytes.substr(start, i - start);
        // Without a zero byte, find gives npos and substr keeps the whole line.
        expected.push_back(line.substr(0, line.find('\0')));
        zeros.push_back(line.find('\0') != std::string::npos);
        // CR LF counts as one end of two bytes; at the end of the text nothing is added. The line
        // "ab\0cd\n" is thus expected as "ab" with 6 bytes consumed.
        if (i < bytes.size())
            i += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
        consumed.push_back(static_cast<std::int64_t>(i - start));
    }
    TempDir dir;
    WriteFileBytes(dir.File("mixed.sps"), bytes);
    // The width of 80 does not limit the overload used below, which must return even the longest
    // lines uncut.
    auto source = App::OpenDataSourceFromText(dir.File("mixed.sps"), 80);
    ASSERT_TRUE(source);
    std::string_view line;
    std::size_t n = 0;
    for (std::int64_t got; (got = source->ReadLine(line)) > 0; ++n) {
        // Stops the test before a surplus line would index past the expected ones.
        ASSERT_LT(n, expected.size());
        ASSERT_EQ(line, expected[n]) << "line " << n;
        ASSERT_EQ(got, consumed[n]) << "line " << n;
        ASSERT_EQ(source->LineCutAtZero(), zeros[n]) << "line " << n;
    }
    // Catches a reader that stops too early, which the checks inside the loop cannot see.
    EXPECT_EQ(n, expected.size());
    EXPECT_FALSE(source->HasError());
}

TEST(DataSource, ArchiveMembersAreChosenByExactNameOrIndex) {
    TempDir dir;
    const std::string zip = dir.File("Survey.ZIP");
    // Two names that differ only in case, with different contents, so the line read tells which
    // member was taken.
    WriteFileBytes(zip, ZipFixtures::Archive({{"lines.sps", "lower\n"}, {"LINES.SPS", "upper\n", 0}}));
    const struct {
        std::string spec;
        const char* firstLine;  // null: no source
    } cases[] = {
        {zip + " > lines.sps", "lower"},
        {zip + " > LINES.SPS", "upper"},  // the stored twin in another case is not taken
        {zip + " > Lines.sps", nullptr},  // names come from listings and must match exactly
        {zip, "lower"},                   // an archive alone reads its first member
        {zip + " > missing.sps", nullptr},
    };
    ErrorRecorder errors;
    for (const auto& c : cases) {
        auto source = App::OpenDataSourceFromText(c.spec, 80);
        if (!c.firstLine) {
            EXPECT_FALSE(source) << c.spec;
            continue;
        }
        ASSERT_TRUE(source) << c.spec;
        EXPECT_TRUE(source->IsZipMember());
        EXPECT_EQ(ReadAll(*source), std::vector<std::string>{c.firstLine}) << c.spec;
    }
    // Asking for a member that is not there gives a null source but no report to the user.
    EXPECT_TRUE(errors.messages.empty());
    // Without a name the index decides, counted from 0: 1 is the second member, and 2 is past the
    // last.
    auto second = App::OpenDataSource(zip.c_str(), nullptr, 1, 80);
    ASSERT_TRUE(second);
    EXPECT_STREQ(second->GetMemberName(), "LINES.SPS");
    EXPECT_FALSE(App::OpenDataSource(zip.c_str(), nullptr, 2, 80));
}

TEST(DataSource, ShortLinesArePaddedAndLongLinesNeverSplit) {
    TempDir dir;
    const std::string huge(150000, 'H');
    const std::string bytes = "S 12\r\n" + huge + "\r\n" + std::string(10, 'w') + "\r\nnext";
    WriteFileBytes(dir.File("long.sps"), bytes);
    WriteFileBytes(dir.File("long.zip"), ZipFixtures::Archive({{"long.sps", bytes}}));
    for (const std::string& spec : {dir.File("long.sps"), dir.File("long.zip") + " > long.sps"}) {
        SCOPED_TRACE(spec);
        auto source = App::OpenDataSourceFromText(spec, 10);
        ASSERT_TRUE(source);
        // Ten characters of width and the closing zero byte.
        char buffer[11];
        int length = 0;
        EXPECT_EQ(source->ReadLine(buffer, length), 6);
        EXPECT_STREQ(buffer, "S 12");
        // The zero byte stands at index 4, right after the text; the blanks follow it up to the
        // width, so code that reads fixed columns finds blanks there, not remains of an earlier
        // line.
        EXPECT_EQ(std::string(buffer + 5, 5), "     ");
        EXPECT_FALSE(source->LineTruncated());
        // Cut to the width and flagged, but consumed whole: the next read is the next line.
        EXPECT_EQ(source->ReadLine(buffer, length), 150002);
        EXPECT_EQ(length, 10);
        EXPECT_STREQ(buffer, "HHHHHHHHHH");
        EXPECT_TRUE(source->LineTruncated());
        // The ten characters and their CR LF.
        EXPECT_EQ(source->ReadLine(buffer, length), 12);
        EXPECT_STREQ(buffer, "wwwwwwwwww");  // exactly the width is not a cut
        EXPECT_FALSE(source->LineTruncated());
        EXPECT_EQ(source->ReadLine(buffer, length), 4);
        EXPECT_STREQ(buffer, "next");
        EXPECT_TRUE(source->EndOfFile);

        // The source is at its end here; going back must clear EndOfFile and the position so that
        // the second pass, with the other overload, starts afresh.
        source->Rewind();
        EXPECT_FALSE(source->EndOfFile);
        EXPECT_EQ(source->GetPosition(), 0);
        std::string_view line;
        EXPECT_EQ(source->ReadLine(line), 6);
        EXPECT_EQ(line, "S 12");
        EXPECT_EQ(source->ReadLine(line), 150002);
        // The view holds all 150000 characters although the source was opened with a width of 10.
        EXPECT_EQ(line, huge);
        // The two lines read since the rewind, 6 + 150002 bytes.
        EXPECT_EQ(source->GetPosition(), 150008);
    }
}

TEST(DataSource, RewindRereadsMembersOfAnySize) {
    TempDir dir;
    std::string big;
    // Each line names the offset at which it starts ("R0", "R3", "R6"), so a block read twice or
    // skipped changes the lines. The text reaches at least 786432 bytes.
    while (big.size() < 3 * 256 * 1024)
        big += "R" + std::to_string(big.size()) + "\n";
    const std::string exact(256 * 1024, 'x');  // one whole refill, no line end
    WriteFileBytes(dir.File("m.zip"),
                   ZipFixtures::Archive({{"big.sps", big}, {"exact.sps", exact}, {"empty.sps", ""}}));
    for (const char* member : {"big.sps", "exact.sps", "empty.sps"}) {
        SCOPED_TRACE(member);
        auto source = App::OpenDataSourceFromText(dir.File("m.zip") + " > " + member, 87);
        ASSERT_TRUE(source);
        const auto first = ReadAll(*source);
        // Read to the end first, so that the rewind has to start the unpacking over again.
        EXPECT_EQ(source->GetPosition(), source->FileSize);
        source->Rewind();
        EXPECT_EQ(ReadAll(*source), first);
        EXPECT_TRUE(source->EndOfFile);
        EXPECT_FALSE(source->HasError());
    }
}

TEST(DataSource, CannotOpenOrDamagedIsReportedNamingTheFile) {
    TempDir dir;
    const std::string good = ZipFixtures::Archive({{"a.sps", "first line\nsecond line\n", 0}});
    std::string badCrc = good;
    // The member is stored unpacked, so its text can be changed in place; the checksum in the
    // archive then no longer matches.
    badCrc[badCrc.find("second")] = 'S';
    std::string badMethod = good;
    // A ZIP archive keeps the compression method twice, at byte 8 of the local header and byte 10
    // of the central entry; both are changed so that they agree.
    badMethod[8] = 12;                                    // local header
    badMethod[badMethod.find("PK\x01\x02") + 10] = 12;  // central directory
    std::string badDeflate = ZipFixtures::Archive({{"a.sps", std::string(5000, 'q') + "\n"}});
    // A local header has 30 bytes and the name 5, so without extra fields the packed data begins
    // at byte 35 and these two bytes lie inside it.
    badDeflate[40] = static_cast<char>(0xFF);
    badDeflate[41] = static_cast<char>(0xFF);
    WriteFileBytes(dir.File("crc.zip"), badCrc);
    WriteFileBytes(dir.File("method.zip"), badMethod);
    WriteFileBytes(dir.File("deflate.zip"), badDeflate);
    // The closing record of an archive lies at its very end, so the cut takes away what leads to
    // the member list.
    WriteFileBytes(dir.File("cut.zip"), good.substr(0, good.size() - 30));
    WriteFileBytes(dir.File("text.zip"), "not an archive");

    const struct {
        std::string spec;
        std::string mentions;
    } cases[] = {
        {dir.File("missing.sps"), "File: " + dir.File("missing.sps") + " - No such file or directory"},
        {dir.Path().string(), "Is a directory"},
        {dir.File("missing.zip"), "No such file or directory"},
        {dir.File("cut.zip") + " > a.sps", dir.File("cut.zip")},
        {dir.File("text.zip"), dir.File("text.zip") + " - not a ZIP archive"},
        {dir.File("method.zip") + " > a.sps", dir.File("method.zip") + " > a.sps - compression method 12"},
        {dir.File("crc.zip") + " > a.sps", dir.File("crc.zip") + " > a.sps - CRC error"},
        {dir.File("deflate.zip") + " > a.sps", dir.File("deflate.zip") + " > a.sps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        // A new recorder for each case, so the count below belongs to this case alone.
        ErrorRecorder errors;
        auto source = App::OpenDataSourceFromText(c.spec, 87);
        // Some faults show when opening and others only when reading. Either is accepted, but a
        // source that opens must end with an error set.
        if (source) {
            // Opened: then reading must fail loudly rather than deliver a short file.
            ReadAll(*source);
            EXPECT_TRUE(source->HasError());
            EXPECT_TRUE(source->EndOfFile);
            EXPECT_NE(source->GetErrorText().find(c.mentions), std::string::npos) << source->GetErrorText();
        }
        // One report for each fault: neither silence nor a repeat when opening or reading fails.
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find(c.mentions), std::string::npos) << errors.messages[0];
    }
}

TEST(DataSource, ReadsZip64Members) {
    // python3's zipfile writes ZIP64 records on request even for a small member.
    TempDir dir;
    const std::string zip = dir.File("z64.zip");
    const std::string script = "import zipfile,sys\n"
                               "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
                               "  with z.open('big.sps','w',force_zip64=True) as f: f.write(b'S 1\\r\\nS 2\\r\\n')\n";
    WriteFileBytes(dir.File("make.py"), script);
    // A missing python3 skips the test instead of failing it, since only the fixture depends on
    // it.
    if (TestSupport::RunCommand("python3 '" + dir.File("make.py") + "' '" + zip + "' 2>/dev/null").exitCode != 0)
        GTEST_SKIP() << "python3 cannot write the ZIP64 fixture";
    // In ZIP64 the two neighbouring 32-bit size fields are filled with FF and the true sizes stand
    // in an extra field. Eight such bytes in a row show that the fixture really has that form.
    ASSERT_NE(TestSupport::ReadFileBytes(zip).find(std::string(8, '\xFF')), std::string::npos);  // sizes in ZIP64
    auto source = App::OpenDataSourceFromText(zip + " > big.sps", 87);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->FileSize, 10);
    EXPECT_EQ(ReadAll(*source), (std::vector<std::string>{"S 1", "S 2"}));
    EXPECT_FALSE(source->HasError());
}

TEST(DataSource, CopyToTextFileWritesTheRestWithCrLf) {
    TempDir dir;
    WriteFileBytes(dir.File("in.sps"), "H header\nS 1\rS 2\n\nS 3");
    auto source = App::OpenDataSourceFromText(dir.File("in.sps"), 87);
    ASSERT_TRUE(source);
    char buffer[88];
    // Uses up the header line, so the copy has to begin at the second line and not at the start of
    // the file.
    source->GetLine(buffer);
    ASSERT_TRUE(source->CopyToTextFile(dir.File("out.sps")));
    // The lone CR and the LFs all become CR LF, the blank line stays, and the last line gains the
    // end it lacked.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("out.sps")), "S 1\r\nS 2\r\n\r\nS 3\r\n");
    // The copy has used up the source, so it goes back to the start and has lines to write again.
    source->Rewind();
    // A target that cannot be created: a path below a regular file.
    EXPECT_FALSE(source->CopyToTextFile(dir.File("in.sps") + "/out.sps"));
}

TEST(DataSource, PositionsPastTwoGigabytes) {
    TempDir dir;
    const std::string path = dir.File("sparse.sps");
    WriteFileBytes(path, "");
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // The value is widened before the shift, because 1 << 31 does not fit in a 32-bit int.
        const off_t at = (off_t{1} << 31) + 100;
        // Only these five bytes are written; what lies before them is a hole. The size is
        // therefore 2^31 + 100 + 5.
        ASSERT_EQ(::pwrite(fd, "\nlast", 5, at), 5);
        ::close(fd);
    }
    auto source = App::OpenDataSourceFromText(path, 87);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->FileSize, (std::int64_t{1} << 31) + 105);
    char buffer[88];
    // The first line consumes 2^31 + 100 zero bytes and the LF, a count that a 32-bit int could
    // not hold.
    int length = 0;
    // The hole reads as zero bytes: one line, cut at its first zero byte, consumed whole.
    EXPECT_EQ(source->ReadLine(buffer, length), (std::int64_t{1} << 31) + 101);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(source->GetPosition(), (std::int64_t{1} << 31) + 101);
    EXPECT_EQ(source->ReadLine(buffer, length), 4);
    EXPECT_STREQ(buffer, "last");
    EXPECT_TRUE(source->EndOfFile);
}

}  // namespace

TEST(DataSource, PlainFileWithGreaterThanInItsNameIsThatFile) {
    TempDir dir;
    // The last name has the very form of an archive and its member. A file that exists under the
    // whole text must win over that reading.
    for (const std::string name : {"a>b.sps", "a > b.sps", "survey.zip > line.sps"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        WriteFileBytes(path, "S1 " + name + "\n");
        ErrorRecorder errors;
        auto source = App::OpenDataSourceFromText(path, 87);
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->IsZipMember());
        EXPECT_EQ(ReadAll(*source), std::vector<std::string>{"S1 " + name});
        EXPECT_TRUE(errors.messages.empty());
        // The stream reader has to settle such names in the same way as the data source.
        auto stream = App::CreateStreamSource(path);
        ASSERT_TRUE(stream->IsOpen()) << stream->GetErrorText();
        EXPECT_EQ(stream->ReadLine(), "S1 " + name);
    }
    // A missing one is reported under its whole name, not under the folder before ">".
    ErrorRecorder errors;
    EXPECT_EQ(App::OpenDataSourceFromText(dir.File("gone>b.sps"), 87), nullptr);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find(dir.File("gone>b.sps") + " - No such file"), std::string::npos)
        << errors.messages[0];
}
