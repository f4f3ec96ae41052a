/*
 * Splits log messages into lines, optionally puts a time stamp and tag in front, and appends them
 * to the sinks a logger owns. LogWithTag cuts the message at each LF, and each piece goes through
 * FormatLine to the sink's Write. A file sink keeps its file open or reopens it for each line; a
 * failed write or close sets failed_, which is never reset. The lock belongs to the sink, not to
 * Logger, so messages logged from different threads can interleave line by line.
 */
#include "app/Logger.h"

#include <ctime>

// Opening here creates a missing file and shows whether it can be appended to. If not, the sink is
// disabled, and AddStream then refuses it.
FileLogStream::FileLogStream(const std::string& fileName, bool keepOpen) : fileName_(fileName), keepOpen_(keepOpen) {
    stream_.open(fileName_, std::ios::out | std::ios::app | std::ios::binary);
    if (!stream_.is_open()) {
        Disable();
        return;
    }
    if (!keepOpen_) {
        stream_.close();
        if (stream_.fail()) failed_ = true;
    }
}

FileLogStream::~FileLogStream() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (stream_.is_open()) stream_.close();
}

void FileLogStream::WriteLocked(const std::string& text) {
    const std::string line = text + "\r\n";
    if (keepOpen_) {
        if (!failed_ && !(stream_ << line)) failed_ = true;
        return;
    }
    if (failed_) return;
    stream_.open(fileName_, std::ios::out | std::ios::app | std::ios::binary);
    if (!stream_.is_open()) {
        failed_ = true;
        return;
    }
    if (!(stream_ << line)) failed_ = true;
    // Closing flushes the buffer, so a full disk may show only here, after << has succeeded.
    stream_.close();
    if (stream_.fail()) failed_ = true;
}

void FileLogStream::Write(const std::string& text) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    WriteLocked(text);
}

void FileLogStream::WriteIf(const std::string& text, std::int64_t, bool flag) {
    if (!flag) return;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Write locks again on the same thread, which works only because the mutex is recursive.
    Write(text);
}

void FileLogStream::Clear() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (keepOpen_) {
        if (failed_) return;
        stream_.close();
        stream_.clear();
        stream_.open(fileName_, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!stream_.is_open()) failed_ = true;
        return;
    }
    // No stream stays open between writes in this mode, so opening a temporary one with trunc is
    // enough.
    std::ofstream empty(fileName_, std::ios::out | std::ios::trunc | std::ios::binary);
}

Logger::Logger(bool timeStamps) : timeStamps_(timeStamps) {}

Logger::~Logger() = default;

int Logger::AddStream(LogStream* stream) {
    // Taking ownership before the test frees a refused sink on return.
    std::unique_ptr<LogStream> owned(stream);
    if (!owned || !owned->IsEnabled()) return -1;
    streams_.push_back(std::move(owned));
    return static_cast<int>(streams_.size()) - 1;
}

int Logger::AddFileStream(const std::string& fileName, bool keepOpen) {
    return AddStream(new FileLogStream(fileName, keepOpen));
}

void Logger::Log(const std::string& message, int indent) { LogWithTag("", message, indent); }

void Logger::LogWithTag(const std::string& tag, const std::string& message, int indent) {
    for (const auto& stream : streams_) {
        std::size_t start = 0;
        while (true) {
            const std::size_t lf = message.find('\n', start);
            const std::string piece = message.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
            int prefix = 0;
            stream->Write(FormatLine(tag, piece, indent, prefix));
            // The rest after the last LF is written even when empty: "a\n" gives "a" and an empty
            // line.
            if (lf == std::string::npos) break;
            start = lf + 1;
        }
    }
}

std::string Logger::FormatLine(const std::string& tag, const std::string& text, int indent, int& prefixLength) const {
    std::string prefix;
    if (timeStamps_) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[128];
        std::strftime(stamp, sizeof stamp, "%x %X", &local);
        prefix = std::string(stamp) + " " + tag + ": ";
    }
    if (indent > 0) prefix.append(static_cast<std::size_t>(indent), ' ');
    prefixLength = static_cast<int>(prefix.size());
    return prefix + text;
}

namespace LoggerFactory {
std::unique_ptr<Logger> CreateFileLogger(const std::string& fileName, bool timeStamps, bool keepOpen) {
    auto logger = std::make_unique<Logger>(timeStamps);
    logger->AddFileStream(fileName, keepOpen);
    return logger;
}
}  // namespace LoggerFactory
