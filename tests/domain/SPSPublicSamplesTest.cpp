// Public SPS files from real surveys (see ../shared/data/public/SOURCES.md), read whole and checked
// against an independent count of their records by type.
#include "domain/SPSFileData.h"
#include "SPSTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using Domain::SPS::SPSFileData_parms_struct;
using Domain::SPS::TFileData;

std::filesystem::path Samples() { return TestSupport::SharedDir() / "data" / "public" / "sps"; }

// Lines beginning with one of the characters, counted by grep.
long GrepCount(const std::filesystem::path& file, const char* types) {
    // Each letter of `types` becomes one choice in a bracket expression tied to column 1: "SR"
    // gives ^[SR], which counts source and receiver records together. The single quotes keep
    // blanks in the path from splitting it.
    const std::string command = std::string("grep -c '^[") + types + "]' '" + file.string() + "'";
    const std::string out = TestSupport::RunCommand(command).output;
    long count = -1;
    // For a missing file grep prints no number to its output, and the -1 then fails the caller's
    // ASSERT_GT; a file without matches gives 0 and fails it too.
    if (std::sscanf(out.c_str(), "%ld", &count) != 1)
        count = -1;
    return count;
}

long Records(const TFileData& file) {
    long n = 0;
    for (const auto& line : file.lines)
        n += line.RecordCount();
    return n;
}

// Type 0 leaves the record type for Open to find. The empty map and the null pointer hand over no
// revision settled earlier, so the revision has to come from the file or from the resolver.
bool OpenSample(TFileData& file, const std::filesystem::path& path, char type) {
    SPSFileData_parms_struct p;
    p.fileName = path.string();
    p.recordType = type;
    p.openMode = 1;
    // Columns count from 1, so the line name takes columns 2 to 17; the name checked further down
    // therefore keeps its blanks up to 16 characters.
    p.slineCol = p.rlineCol = 2;
    p.slineLen = p.rlineLen = 16;
    return file.Open(p, {}, nullptr);
}

TEST(SPSPublicSamples, RecordCountsMatchAnIndependentCount) {
    if (!std::filesystem::exists(Samples()))
        GTEST_SKIP() << "no public samples";
    // Neither survey states its revision; both are 1.0.
    SPSTest::FakeResolver resolver(1);
    SPSTest::RecordingSink sink;
    // A read for S or R takes both kinds of point record, hence "SR" for either. The last file
    // mixes points and relations: its two rows read one kind each, and type 0 settles on X.
    const struct {
        const char* file;
        char type;
        const char* counted;
        char detected;
    } cases[] = {
        {"poland_2d_line001_rev1/Line_001.SPS", 'S', "SR", 'S'},
        {"poland_2d_line001_rev1/Line_001.RPS", 'R', "SR", 'R'},
        {"poland_2d_line001_rev1/Line_001.XPS", 'X', "X", 'X'},
        {"seismic_unix_contrib_DX08-01G/sps.txt", 'S', "SR", 'X'},
        {"seismic_unix_contrib_DX08-01G/sps.txt", 'X', "X", 'X'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.type);
        const std::filesystem::path path = Samples() / c.file;
        const long expected = GrepCount(path, c.counted);
        ASSERT_GT(expected, 0);
        TFileData file;
        ASSERT_TRUE(OpenSample(file, path, c.type));
        // A record skipped for its time is counted by grep but kept in no line, so it has to be
        // added back for the two sums to agree.
        EXPECT_EQ(Records(file) + file.skippedRecords, expected);
        EXPECT_EQ(file.revision, 1);
        EXPECT_EQ(static_cast<long>(file.headerLines.size()), GrepCount(path, "H"));
        TFileData detected;
        ASSERT_TRUE(OpenSample(detected, path, 0));
        EXPECT_EQ(detected.recType, c.detected);
    }
    EXPECT_TRUE(sink.errors.empty());

    TFileData receivers;
    ASSERT_TRUE(OpenSample(receivers, Samples() / "poland_2d_line001_rev1/Line_001.RPS", 'R'));
    ASSERT_EQ(receivers.lines.size(), 1u);
    EXPECT_EQ(receivers.lines[0].name, "LINE_001        ");
    EXPECT_DOUBLE_EQ(receivers.lines[0].firstPoint, 561);
    EXPECT_DOUBLE_EQ(receivers.lines[0].lastPoint, 1342);
    TFileData relations;
    ASSERT_TRUE(OpenSample(relations, Samples() / "poland_2d_line001_rev1/Line_001.XPS", 'X'));
    EXPECT_EQ(relations.lines[0].shotCount, 251);
    const auto& first = relations.lines[0].relations[0];
    EXPECT_EQ(first.fieldRecord, 231);
    EXPECT_DOUBLE_EQ(first.srcPointNumber, 701);
    // Receivers 561 to 842 are 842 - 561 + 1 = 282 stations, the same number as the last channel.
    EXPECT_EQ(first.toChannel, 282);
    EXPECT_DOUBLE_EQ(first.fromReceiver, 561);
    EXPECT_DOUBLE_EQ(first.toReceiver, 842);

    // A fractional shot point between receiver stations.
    TFileData mixed;
    ASSERT_TRUE(OpenSample(mixed, Samples() / "seismic_unix_contrib_DX08-01G/sps.txt", 'X'));
    EXPECT_DOUBLE_EQ(mixed.lines[0].relations[0].srcPointNumber, 151.5);
}

TEST(SPSPublicSamples, OnePointInBothRevisions) {
    const std::filesystem::path doc = Samples() / "fixed-width-text-parser_doc_snippets" / "SPS.md";
    if (!std::filesystem::exists(doc))
        GTEST_SKIP() << "no public samples";
    // The fenced blocks of the document: 2.1 points, 2.1 relations, the same points as SPS001.
    std::ifstream in(doc);
    std::vector<std::string> blocks;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // A fence line toggles `inside` and is not stored itself; a block is started at an opening
        // fence but not at a closing one, so three fenced pairs give three blocks, not six.
        if (line.rfind("```", 0) == 0) {
            if (!inside)
                blocks.emplace_back();
            inside = !inside;
        } else if (inside) {
            blocks.back() += line + "\n";
        }
    }
    ASSERT_EQ(blocks.size(), 3u);
    TestSupport::TempDir dir;
    // Blocks 0 and 2 hold the same points in two layouts, so one set of expected values serves
    // both and only the revision differs. The test sets up no resolver to ask for it.
    for (std::size_t block : {0u, 2u}) {
        SCOPED_TRACE(block);
        const std::string path = dir.File("points.sps");
        TestSupport::WriteFileBytes(path, blocks[block]);
        TFileData file;
        ASSERT_TRUE(OpenSample(file, path, 0));
        EXPECT_EQ(file.revision, block == 0 ? 2 : 1);
        ASSERT_EQ(file.lines.size(), 1u);
        ASSERT_EQ(file.lines[0].points.size(), 2u);
        const auto& p = file.lines[0].points[0];
        EXPECT_EQ(file.lines[0].lineNumber, 3762);
        EXPECT_DOUBLE_EQ(p.pointNumber, 3961);
        EXPECT_EQ(p.pointIndex, 1);
        EXPECT_EQ(p.pointCode.view(), "A2");
        EXPECT_DOUBLE_EQ(p.attributes[1], 7.2);
        EXPECT_DOUBLE_EQ(p.attributes[4], 64.8);
        EXPECT_DOUBLE_EQ(p.easting, 454773.4);
        EXPECT_DOUBLE_EQ(p.northing, 3008241.9);
        EXPECT_DOUBLE_EQ(p.attributes[5], -0.2);
        EXPECT_EQ(p.dayOfYear, 177);
        EXPECT_EQ(p.timeText().view(), "04:28:21");
    }
    const std::string path = dir.File("relations.xps");
    TestSupport::WriteFileBytes(path, blocks[1]);
    TFileData relations;
    ASSERT_TRUE(OpenSample(relations, path, 0));
    EXPECT_EQ(relations.revision, 2);
    ASSERT_EQ(relations.lines.size(), 1u);
    EXPECT_EQ(relations.lines[0].relations[1].fromChannel, 436);
    EXPECT_EQ(relations.lines[0].shotCount, 1);
}

}  // namespace
