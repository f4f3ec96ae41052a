#include "database/ReceiverTools.h"
#include "domain/SPSFileData.h"
#include "domain/SPSRecordEdits.h"
#include "tests/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// The relation marks keep indexes of the records, made again when a line's lists move or change
// length, or when the count of the edits that keep those moves on. Each edit below may hand a line
// lists at the places and of the lengths an index was made from (the store reuses the memory), so
// each must move the count on by itself, or a mark would follow the records as they were.
TEST(RecordEdits, EachEditThatMayKeepTheListsInPlaceIsCounted) {
    DatabaseTest::LoadedDemo demo;
    const auto code = [](const Domain::SPS::TLineData& line) { return std::string(line.points.front().pointCode.view()); };
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"a read", [&] { ASSERT_TRUE(demo.Relations().Reload(nullptr)); }},
        {"Clear", [&] { demo.Relations().Clear(); }},
        {"a code replaced",
         [&] {
             Domain::SPS::TLineData& line = demo.Receivers().lines[0];
             ASSERT_TRUE(line.ReplaceCode(code(line), {{{'Q', '9'}}}));
         }},
        {"records removed",
         [&] {
             Domain::SPS::TLineData& line = demo.Sources().lines[0];
             ASSERT_TRUE(line.DeleteByCode(code(line)));
         }},
        {"Renumber Lines", [&] { ASSERT_TRUE(Database::RenumberLine(demo.Receivers().lines[1], 1000)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = Domain::SPS::RecordEdits();
        c.edit();
        EXPECT_GT(Domain::SPS::RecordEdits(), before);
    }
}

}  // namespace
