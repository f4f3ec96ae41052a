#include "app/CsvText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CsvText, FieldsAreQuotedOnlyWhenTheyNeedIt) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"}, {"  padded  ", "  padded  "}, {"1,2,3", "\"1,2,3\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""}, {"cr\ronly", "\"cr\ronly\""}, {"", ""}, {"x,y=\"z", "\"x,y=\"\"z\""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(Utils::CsvField(in), out) << in;
    EXPECT_EQ(Utils::CsvField("a b", ' '), "\"a b\"");
    EXPECT_EQ(Utils::CsvField("a,b", '\t'), "a,b");
    EXPECT_EQ(Utils::CsvLine({"a", "b,c", "", "\"; DROP TA"}), "a,\"b,c\",,\"\"\"; DROP TA\"");
    std::string row = "1,";
    Utils::AppendCsvField(row, "L,1");
    EXPECT_EQ(row, "1,\"L,1\"");
}

}  // namespace
