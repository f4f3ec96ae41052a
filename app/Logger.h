#pragma once
// Line-by-line logging to sinks, with an optional time stamp, tag and indentation. No global state:
// whoever wants a log creates a logger and owns it.
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class LogStream {
public:
    virtual ~LogStream() = default;
    virtual void Write(const std::string& text) = 0;
    virtual void Clear() = 0;
    // Writes under the sink's lock when the flag is set; the value is not used.
    virtual void WriteIf(const std::string& text, std::int64_t value, bool flag) = 0;

    void Disable() { enabled_ = false; }
    bool IsEnabled() const { return enabled_; }

private:
    bool enabled_ = true;
};

// Appends lines to a text file (CR LF line ends) under a re-entrant lock. Once a write fails the
// sink writes nothing more.
class FileLogStream : public LogStream {
public:
    FileLogStream(const std::string& fileName, bool keepOpen);
    ~FileLogStream() override;

    void Write(const std::string& text) override;
    void Clear() override;
    void WriteIf(const std::string& text, std::int64_t value, bool flag) override;

private:
    void WriteLocked(const std::string& text);

    std::string fileName_;
    std::ofstream stream_;
    bool keepOpen_;
    bool failed_ = false;
    std::recursive_mutex lock_;
};

class Logger {
public:
    explicit Logger(bool timeStamps);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Takes ownership; a disabled sink is destroyed and -1 returned, else the sink's index.
    int AddStream(LogStream* stream);
    int AddFileStream(const std::string& fileName, bool keepOpen);

    void Log(const std::string& message, int indent = 0);
    // Each LF-separated piece of the message becomes one line of every sink.
    void LogWithTag(const std::string& tag, const std::string& message, int indent = 0);
    std::string FormatLine(const std::string& tag, const std::string& text, int indent, int& prefixLength) const;

    std::size_t StreamCount() const { return streams_.size(); }

private:
    std::vector<std::unique_ptr<LogStream>> streams_;
    bool timeStamps_;
};

namespace LoggerFactory {
// A logger with one file sink, or none when the file cannot be opened.
std::unique_ptr<Logger> CreateFileLogger(const std::string& fileName, bool timeStamps, bool keepOpen);
}
