// Fail codes written into the point codes by precedence, one copy per SPS file.
#include "qc/FailCodeCopies.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TLineData;

TLineData OnePointLine(const std::string& path, const std::string& name, const char* code) {
    TLineData line;
    line.name = name;
    line.filePath = path;
    line.fileCategory = 1;
    Domain::SPS::point_struct p;
    p.pointCode = code;
    line.points.push_back(p);
    return line;
}

TEST(FailCodeCopies, CodesByPrecedence) {
    struct PrecedenceCase {
        const char* label;
        std::vector<char> failCodes;
        const char* code;
        std::vector<char> replaced;
    };
    const std::vector<PrecedenceCase> cases = {
        {"later code replaced by a stronger one", {'X', 'K'}, "K1", {'A', 'X'}},
        {"stronger code kept", {'K', 'X'}, "K1", {'A', 'K'}},
        {"code outside the precedence replaces any", {'K', 'Z'}, "Z1", {'A', 'K'}},
    };
    for (const PrecedenceCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestSupport::TempDir dir;
        QC::FailCodeCopies copies(dir.Path().string(), "KX");
        std::vector<qc_results_struct> results(1);
        for (char code : c.failCodes) results[0].failed_points.push_back({0, code, 0});
        copies.Add(OnePointLine("/d/Swath12.s01", "1", "A1"), results.begin(), results.end(), {});
        std::vector<char> replaced;
        for (const failed_point_struct& p : results[0].failed_points) replaced.push_back(p.old_code);
        EXPECT_EQ(replaced, c.replaced);
        std::vector<std::string> errors;
        ASSERT_TRUE(copies.WriteAll(errors));
        const std::string text = TestSupport::ReadFileBytes(dir.File("Swath12.fail_codes.s01"));
        EXPECT_NE(text.find(c.code), std::string::npos) << text;
    }
}

TEST(FailCodeCopies, OneCopyPerFileWithDistinctCrosslineNames) {
    EXPECT_EQ(QC::FailCodeCopies::CopyName(OnePointLine("/d/Swath12.s01", "1", "A1")), "Swath12.fail_codes.s01");
    TLineData crossline = OnePointLine("Virtual", "SXline-101", "A1");
    crossline.fileCategory = 2;
    EXPECT_EQ(QC::FailCodeCopies::CopyName(crossline), "Crossline_Source.fail_codes");
    crossline.fileCategory = 3;
    EXPECT_EQ(QC::FailCodeCopies::CopyName(crossline), "Crossline_Receiver.fail_codes");

    TestSupport::TempDir dir;
    QC::FailCodeCopies copies(dir.Path().string(), "K");
    std::vector<qc_results_struct> none(1);
    copies.Add(OnePointLine("/d/Swath12.s01", "1001", "A1"), none.begin(), none.end(), {"H26 block"});
    copies.Add(OnePointLine("/d/Swath12.s01", "1002", "A1"), none.begin(), none.end(), {"H26 block"});
    std::vector<std::string> errors;
    ASSERT_TRUE(copies.WriteAll(errors));
    const std::string text = TestSupport::ReadFileBytes(dir.File("Swath12.fail_codes.s01"));
    EXPECT_EQ(text.rfind("H26 block\r\nH26 Written by ", 0), 0u) << text;
    // Both lines are in the one copy.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;

    TestSupport::WriteFileBytes(dir.File("plain"), "x");
    QC::FailCodeCopies unwritable(dir.File("plain/folder"), "K");
    unwritable.Add(OnePointLine("/d/Swath12.s01", "1001", "A1"), none.begin(), none.end(), {});
    errors.clear();
    EXPECT_FALSE(unwritable.WriteAll(errors));
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
