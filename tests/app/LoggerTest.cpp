/*
 * Runs the logger against real files: how a message becomes lines, how file sinks append and
 * clear, and whether threads can share one logger. Content is mostly read after the logger or sink
 * is destroyed, because a sink that keeps its file open may hold bytes back until then.
 */
#include "app/Logger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

// Cuts at CR LF pairs, so a lone CR or LF stays visible inside a line. A closing pair adds no
// empty line, and a last piece without one is still returned.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(Logger, SplitsMessagesIndentsAndStamps) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("plain.log");
    {
        Logger logger(false);
        ASSERT_EQ(logger.AddFileStream(file, false), 0);
        // The message is split at LF alone: b keeps its CR, and the final LF leaves an empty
        // fourth piece that is written as four blanks.
        logger.Log("a\nb\r\nc\n", 4);
        logger.Log("x", 0);
    }
    EXPECT_EQ(Lines(TestSupport::ReadFileBytes(file)),
              (std::vector<std::string>{"    a", "    b\r", "    c", "    ", "x"}));

    const std::string stamped = dir.File("stamped.log");
    auto logger = LoggerFactory::CreateFileLogger(stamped, true, true);
    ASSERT_EQ(logger->StreamCount(), 1u);
    logger->LogWithTag("QC", "line", 2);
    logger->Log("untagged");
    int prefix = 0;
    // prefix receives the length of everything before the text, so cutting there leaves the bare
    // message.
    const std::string formatted = logger->FormatLine("T", "text", 0, prefix);
    EXPECT_EQ(formatted.substr(static_cast<std::size_t>(prefix)), "text");
    logger.reset();  // keep-open sink: the bytes are there at the latest now
    const auto lines = Lines(TestSupport::ReadFileBytes(stamped));
    ASSERT_EQ(lines.size(), 2u);
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    // One blank follows the colon and two more are the indent.
    EXPECT_TRUE(endsWith(lines[0], " QC:   line")) << lines[0];
    EXPECT_TRUE(endsWith(lines[1], " : untagged")) << lines[1];
    EXPECT_NE(lines[0].front(), ' ') << lines[0];  // the stamp comes first
}

TEST(Logger, SinksAppendTruncateAndRefuseMissingFolders) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("a.log");
    TestSupport::WriteFileBytes(file, "old\r\n");
    // The second pass starts with the line left by the first; clearing removes it, so one line
    // remains at the end.
    for (bool keepOpen : {false, true}) {
        FileLogStream sink(file, keepOpen);
        ASSERT_TRUE(sink.IsEnabled());
        sink.Write("one");
        sink.WriteIf("skipped", 0, false);
        sink.WriteIf("two", 7, true);
        sink.Clear();
        sink.Write("after clear");
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "after clear\r\n");

    FileLogStream appending(file, false);
    appending.Write("more");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "after clear\r\nmore\r\n");  // visible at once

    Logger logger(false);
    // A failed open returns -1 and adds no stream; logging then has no target and is simply
    // accepted.
    EXPECT_EQ(logger.AddFileStream(dir.File("no/such/folder/x.log"), false), -1);
    EXPECT_EQ(logger.StreamCount(), 0u);
    logger.Log("goes nowhere");
}

TEST(Logger, ConcurrentWritersProduceWholeLines) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("threads.log");
    for (bool keepOpen : {false, true}) {
        // Sinks append, so lines of the first pass would spoil the count of 800, 4 threads times
        // 200.
        std::filesystem::remove(file);
        {
            Logger logger(false);
            ASSERT_EQ(logger.AddFileStream(file, keepOpen), 0);
            std::vector<std::thread> threads;
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&logger, t] {
                    const std::string text = "thread" + std::to_string(t) + std::string(200, static_cast<char>('a' + t));
                    for (int i = 0; i < 200; ++i) logger.Log(text);
                });
            // The threads use logger by reference and must end before it is destroyed.
            for (auto& th : threads) th.join();
        }
        const auto lines = Lines(TestSupport::ReadFileBytes(file));
        ASSERT_EQ(lines.size(), 800u);
        for (const auto& line : lines) {
            ASSERT_EQ(line.size(), 207u) << line;
            // Seven characters of "thread" and digit come first, then 200 equal letters; text
            // mixed from two threads would show a different letter.
            EXPECT_EQ(line.find_first_not_of(line.back(), 7), std::string::npos) << line;
        }
    }
}

}  // namespace
