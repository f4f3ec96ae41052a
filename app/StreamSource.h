#pragma once
// Buffered reading of large text files with 64-bit positions: lines (ended by LF; one CR before it
// is dropped) or fixed-length records, raw blocks, line-feed counts and searches, through a 1 MiB
// window over a filter that supplies the raw bytes of a plain file or of one ZIP archive member.
// Texts are the file's 8-bit bytes as they stand.
#include <cstdint>
#include <memory>
#include <string>

namespace App {

class IStreamSource {
public:
    virtual ~IStreamSource() = default;
    virtual bool IsOpen() const = 0;
    virtual std::int64_t GetSize() const = 0;  // -1 when not open
    virtual std::int64_t GetPosition() const = 0;
    virtual bool Seek(std::int64_t position) = 0;  // an invalid position is ignored: false
    virtual bool IsValidPosition(std::int64_t position) const = 0;  // 0 <= position <= size
    virtual bool AtEnd() const = 0;  // also after a read failure, so that read loops stop
    virtual std::int64_t CountLineFeedsTo(std::int64_t position) = 0;
    virtual std::int64_t CountLineFeeds(std::int64_t from, std::int64_t to) = 0;  // -1 on invalid input
    virtual std::string ReadLine() = 0;
    virtual std::int64_t FindPreviousLineFeed(std::int64_t position) = 0;  // -1 when none
    virtual std::int64_t GetLineStart(std::int64_t position) = 0;           // -1 on the first line
    virtual std::string ReadRecord(int length) = 0;
    virtual int ReadBlock(char* buffer, int count) = 0;
    virtual int GetLineNumber() const = 0;
    virtual bool HasLineFeeds() const = 0;
    virtual bool CopyToTextFile(const std::string& path) = 0;
    virtual double GetFileDate() = 0;  // days since 1899-12-30
    virtual void StripByteOrderMarks() = 0;
    // Why the source is not open or stopped reading, naming the file (and member); empty when fine.
    virtual std::string GetErrorText() const = 0;
};

// Supplies raw bytes.
class IStreamFilter {
public:
    virtual ~IStreamFilter() = default;
    virtual bool IsOpen() const = 0;
    virtual std::int64_t GetSize() const = 0;
    virtual std::int64_t GetPosition() const = 0;
    virtual bool Seek(std::int64_t position) = 0;
    // Bytes delivered, or a negative value on a read failure.
    virtual std::int64_t Read(char* buffer, std::int64_t count) = 0;
    virtual bool AtEnd() const = 0;
    virtual double GetFileDate() = 0;
    virtual std::string GetErrorText() const = 0;
};

// A plain file, read with 64-bit positions.
class UncompressedStreamFilter final : public IStreamFilter {
public:
    explicit UncompressedStreamFilter(const std::string& path);
    ~UncompressedStreamFilter() override;
    bool IsOpen() const override { return fd_ >= 0; }
    std::int64_t GetSize() const override { return size_; }
    std::int64_t GetPosition() const override { return IsOpen() ? position_ : -1; }
    bool Seek(std::int64_t position) override;
    std::int64_t Read(char* buffer, std::int64_t count) override;
    bool AtEnd() const override;
    double GetFileDate() override;
    std::string GetErrorText() const override { return error_; }

private:
    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = -1;
    std::int64_t position_ = 0;
    std::string error_;
};

// One member of a ZIP archive, inflated as it is read. Members are read forwards only: a seek
// reopens the member and inflates up to the target.
class ZlibStreamFilter final : public IStreamFilter {
public:
    ZlibStreamFilter(const std::string& archive, const std::string& member);
    ~ZlibStreamFilter() override;
    bool IsOpen() const override { return open_; }
    std::int64_t GetSize() const override { return open_ ? size_ : -1; }
    std::int64_t GetPosition() const override { return position_; }
    bool Seek(std::int64_t position) override;
    std::int64_t Read(char* buffer, std::int64_t count) override;
    bool AtEnd() const override { return position_ >= size_; }
    double GetFileDate() override;
    std::string GetErrorText() const override { return error_; }

private:
    bool Reopen();
    bool Finish();
    void SetError(const std::string& problem);

    std::string archive_;
    std::string member_;
    bool open_ = false;
    void* handle_ = nullptr;
    bool memberOpen_ = false;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    double date_ = 0;
    std::string error_;
};

class StreamSource final : public IStreamSource {
public:
    static constexpr std::int64_t kWindowSize = 1048576;

    explicit StreamSource(std::unique_ptr<IStreamFilter> filter);
    bool IsOpen() const override { return open_; }
    std::int64_t GetSize() const override;
    std::int64_t GetPosition() const override { return position_; }
    bool Seek(std::int64_t position) override;
    bool IsValidPosition(std::int64_t position) const override;
    bool AtEnd() const override;
    std::int64_t CountLineFeedsTo(std::int64_t position) override;
    std::int64_t CountLineFeeds(std::int64_t from, std::int64_t to) override;
    std::string ReadLine() override;
    std::int64_t FindPreviousLineFeed(std::int64_t position) override;
    std::int64_t GetLineStart(std::int64_t position) override;
    std::string ReadRecord(int length) override;
    int ReadBlock(char* buffer, int count) override;
    int GetLineNumber() const override { return lineNumber_; }
    bool HasLineFeeds() const override { return lineFeeds_; }
    bool CopyToTextFile(const std::string& path) override;
    double GetFileDate() override;
    void StripByteOrderMarks() override { stripMarks_ = true; }
    std::string GetErrorText() const override;

private:
    bool InWindow(std::int64_t position) const {
        return windowLength_ > 0 && position >= windowStart_ && position < windowStart_ + windowLength_;
    }
    std::int64_t FillWindow(std::int64_t position, std::int64_t wanted);
    int ByteAt(std::int64_t position);  // -1 past the end or on failure
    void StripByteOrderMark(std::string& text) const;
    bool Failed() const;

    char window_[kWindowSize];
    bool open_ = false;
    bool stripMarks_ = false;
    std::int64_t windowStart_ = 0;
    std::int64_t windowLength_ = 0;
    std::int64_t position_ = 0;
    std::unique_ptr<IStreamFilter> filter_;
    int lineNumber_ = 0;
    bool lineFeeds_ = false;
};

// A plain file, or an archive member ("archive.zip > member", blanks around ">" free); an archive
// path alone names the member called like the archive without ".zip". Null for an empty text.
std::unique_ptr<IStreamFilter> CreateStreamFilter(const std::string& fileText);
// Null for an empty text; otherwise a source that may not be open (see IsOpen and GetErrorText).
std::unique_ptr<IStreamSource> CreateStreamSource(const std::string& fileText);

// The one-character text of an 8-bit value.
std::string CharToString(char c);

}  // namespace App
