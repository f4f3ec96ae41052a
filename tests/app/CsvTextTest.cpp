/*
 * Checks the CSV writer and reader against each other and against fixed texts. The writer tests
 * settle when a field is quoted, the round trip feeds written lines back to the reader with
 * several separators, and the last test pins down the offsets and flags the reader returns for a
 * single record.
 */
#include "app/CsvText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(CsvText, FieldsAreQuotedOnlyWhenTheyNeedIt) {
    // A comma, a quote, a CR or an LF forces quotes, and a quote inside is doubled; blanks at the
    // ends or an empty field do not.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"}, {"  padded  ", "  padded  "}, {"1,2,3", "\"1,2,3\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""}, {"cr\ronly", "\"cr\ronly\""}, {"", ""}, {"x,y=\"z", "\"x,y=\"\"z\""}};
    for (const auto& [in, out] : cases) EXPECT_EQ(Utils::CsvField(in), out) << in;
    // Only the separator in use counts: a blank needs quotes when it separates fields, and a comma
    // needs none when a tab does.
    EXPECT_EQ(Utils::CsvField("a b", ' '), "\"a b\"");
    EXPECT_EQ(Utils::CsvField("a,b", '\t'), "a,b");
    // The last field shows three quotes in a row: the opening one, then the field's own quote
    // doubled.
    EXPECT_EQ(Utils::CsvLine({"a", "b,c", "", "\"; DROP TA"}), "a,\"b,c\",,\"\"\"; DROP TA\"");
    std::string row = "1,";
    Utils::AppendCsvField(row, "L,1");
    EXPECT_EQ(row, "1,\"L,1\"");
}

// What the writer makes of hostile fields, read back field for field, with any separator.
TEST(CsvText, TheReaderTakesBackWhatTheWriterWrote) {
    const std::vector<std::string> fields = {"plain", "", "1,2", "say \"hi\"", "two\r\nlines", "cr\ronly", "lf\nonly",
                                             "tab\there", "  padded  ", "\"", "x,y=\"z", "\"; DROP TA"};
    for (const char separator : {',', '\t', ';'}) {
        // The second record proves that the line ends inside the quoted fields did not end the
        // first one early.
        const std::string text = Utils::CsvLine(fields, separator) + "\r\n" + Utils::CsvLine({"next"}, separator) + "\r\n";
        EXPECT_EQ(Utils::ReadCsvRecords(text, separator), (std::vector<std::vector<std::string>>{fields, {"next"}}))
            << separator;
    }
}

TEST(CsvText, RecordsEndAtLineEndsOutsideQuotes) {
    struct Case {
        const char* what;
        std::string text;
        bool trim;
        std::vector<std::string> fields;
        // Offsets into the text: end is where the record's own characters stop, next is where the
        // following record starts. For "a,b\r\nc" they are 3 and 5, the CR LF lying between; at
        // the end of the text both are equal.
        std::size_t end, next;
        // True when the text ran out inside a quoted field; the field then holds all that was
        // read, line ends included.
        bool open;
    };
    const Case cases[] = {
        {"CR LF", "a,b\r\nc", false, {"a", "b"}, 3, 5, false},
        {"LF", "a,b\nc", false, {"a", "b"}, 3, 4, false},
        {"CR", "a,b\rc", false, {"a", "b"}, 3, 4, false},
        {"the last record", "a,", false, {"a", ""}, 2, 2, false},
        {"a line end inside quotes", "\"a\r\nb\",c\r\nd", false, {"a\r\nb", "c"}, 8, 10, false},
        {"a quote left open", "a,\"b\r\nc", false, {"a", "b\r\nc"}, 7, 7, true},
        {"a quote inside a field is a character", "a\"b,c\"", false, {"a\"b", "c\""}, 6, 6, false},
        {"blanks kept", " a , \"b\" ", false, {" a ", " \"b\" "}, 9, 9, false},
        {"blanks trimmed, quoted fields kept", R"(a, "b,c" ,"say ""hi""",,  d , " e ")", true,
         {"a", "b,c", "say \"hi\"", "", "d", " e "}, 35, 35, false},
        {"trimmed, a quote left open", R"(a,"open)", true, {"a", "open"}, 7, 7, true},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that the reader replaces what the vector held instead of
        // appending to it.
        std::vector<std::string> fields = {"left over"};
        // With trim, blanks around a field go but those inside quotes stay. Without it, a quote
        // after a blank is not at the start of its field and is therefore an ordinary character.
        const Utils::CsvRecordEnd end = Utils::ReadCsvRecord(c.text, 0, fields, ',', c.trim);
        EXPECT_EQ(fields, c.fields) << c.what;
        EXPECT_EQ(end.end, c.end) << c.what;
        EXPECT_EQ(end.next, c.next) << c.what;
        EXPECT_EQ(end.open, c.open) << c.what;
    }
    // A line end at the very end starts no record; an empty line is a record of one empty field.
    EXPECT_EQ(Utils::ReadCsvRecords("a\r\n\r\nb\n"), (std::vector<std::vector<std::string>>{{"a"}, {""}, {"b"}}));
    EXPECT_TRUE(Utils::ReadCsvRecords("").empty());
}

}  // namespace
