/*
 * Compares ReportText's output with snprintf's, character for character, and checks that long text
 * cut into blocks comes out whole. The first test puts the same format and arguments through both
 * and compares the strings. The second builds one text twice, in a ReportText that keeps its
 * blocks and in one that passes filled blocks to a sink, where the whole is the sink's text
 * followed by what is still held.
 */
#include "scan/ReportText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using Scan::ReportText;

namespace {

template <typename... Args>
std::string Printf(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(size), '\0');
    // The extra byte is for the terminating null, which lands on the string's own terminator. The
    // first call only measured the length.
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

template <typename... Args>
std::string Formatted(const char* format, Args... args) {
    ReportText text;
    text.Format(format, args...);
    return text.Str();
}

}  // namespace

// The report's numbers are written without printf where it can: each must read as printf writes it,
// rounding of halves, signs of zero, widths and the formats left to printf included.
TEST(ReportText, FormatWritesWhatPrintfWrites) {
    // 0.125 and 0.375 are exact halves at two decimals and go to the even digit, 0.12 and 0.38.
    // 2.675 is stored slightly below its half and gives 2.67.
    const double doubles[] = {0.0,   -0.0,   0.125,  0.375,    2.675,   1.005,      -1.005,        0.5,       1.5,
                              2.5,   -0.5,   -0.001, 0.004999, 999.995, 1e15 + 0.5, 123456789.125, -4.5e-7,   1e99,
                              1e120, -1e300, 5e-324, NAN,      -NAN,    INFINITY,   -INFINITY,     6500000.0, 1001.0};
    for (const double v : doubles)
        for (const char* format : {"%.2f", "%.0f", "%f", "%.15f", "%10.2f", "%-10.2f|", "%010.2f", "%3.1f", "%.1f"})
            EXPECT_EQ(Formatted(format, v), Printf(format, v)) << format << " " << v;
    std::mt19937_64 random(65);
    std::uniform_real_distribution<double> near(-20000.0, 20000.0);
    for (int i = 0; i < 20000; ++i) {
        // Values of two decimals, as point numbers are, and values of no particular kind.
        const double v = i % 2 ? std::round(near(random) * 100.0) / 100.0 : near(random) * std::pow(10.0, i % 9 - 4);
        // ASSERT ends the test at the first mismatch, so one fault does not print thousands of
        // failures.
        for (const char* format : {"%.2f", "%.0f", "%.3f"}) ASSERT_EQ(Formatted(format, v), Printf(format, v)) << v;
    }
    // LLONG_MIN has no positive counterpart in long long, so its digits cannot come from simply
    // negating it.
    for (const long long v : {0LL, 1LL, -1LL, 42LL, LLONG_MAX, LLONG_MIN})
        for (const char* format : {"%lld", "%5lld", "%-5lld|", "%05lld"})
            EXPECT_EQ(Formatted(format, v), Printf(format, v));
    for (const int v : {0, 7, -7, INT_MAX, INT_MIN})
        for (const char* format : {"%d", "%i", "%4d", "%02d", "%-3d|", "%u", "%x", "%.3d", "%+d", "% d"})
            EXPECT_EQ(Formatted(format, v), Printf(format, v)) << format;
    EXPECT_EQ(Formatted("%ld|%lu", -5L, 5UL), Printf("%ld|%lu", -5L, 5UL));
    EXPECT_EQ(Formatted("%c%3c%-3c|", 'a', 'b', 'c'), "a  bc  |");
    EXPECT_EQ(Formatted("100%% %s, %-17s,%10s|", "done", "Shot Line", "SP"),
              Printf("100%% %s, %-17s,%10s|", "done", "Shot Line", "SP"));
    EXPECT_EQ(Formatted("line %.*s.", 3, "R10extra"), "line R10.");
    // A precision is only an upper limit: the null after R1 ends the text before 8 characters are
    // reached.
    EXPECT_EQ(Formatted("line %.*s.", 8, "R1\0hidden"), "line R1.");
    EXPECT_EQ(Formatted("%e %g %5.1s|", 1.5, 0.25, "xyz"), Printf("%e %g %5.1s|", 1.5, 0.25, "xyz"));
    // Longer than a piece's room.
    const std::string wide(5000, 'w');
    EXPECT_EQ(Formatted("<%s> %.2f", wide.c_str(), 1.25), "<" + wide + "> 1.25");
    EXPECT_EQ(Formatted("%3000d|", 1), Printf("%3000d|", 1));
}

namespace {

// Keeps the blocks it is handed and gives back blocks it was handed before, as the report's writer does.
class Sink : public ReportText::IBlockSink {
public:
    ReportText::block Filled(ReportText::block full) override {
        text += std::string_view(full.text.get(), full.size);
        ++filled;
        // Alternates both answers: the first block is dropped and an empty one returned, the
        // second comes back with its old text and size still set.
        if (filled % 2 == 0) return full;
        return {};
    }
    std::string text;
    int filled = 0;
};

}  // namespace

TEST(ReportText, BlocksHoldTheTextInOrderWithOrWithoutASink) {
    std::string expected;
    ReportText held;
    Sink sink;
    ReportText handed(&sink);
    for (int i = 0; i < 60000; ++i) {
        const std::string piece = "Exception: station not found, record " + std::to_string(i) + "\n";
        expected += piece;
        held.Format("Exception: station not found, record %d\n", i);
        handed.Append(piece);
    }
    // One append of 6 MiB, far longer than the lines before it, must also be split in order.
    held.Append(std::string(6 << 20, 'x'));
    handed.Append(std::string(6 << 20, 'x'));
    expected += std::string(6 << 20, 'x');
    EXPECT_EQ(held.Str(), expected);
    EXPECT_GT(held.Blocks().size(), 3u);
    EXPECT_GE(sink.filled, 3);
    // Only the block still being filled stays behind.
    EXPECT_EQ(handed.Blocks().size(), 1u);
    EXPECT_EQ(sink.text + handed.Str(), expected);
    held.Clear();
    EXPECT_TRUE(held.Empty());
    EXPECT_EQ(held.Str(), "");
}
