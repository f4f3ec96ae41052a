#pragma once
// Report text held in blocks of fixed size. A relation file's block of exceptions can run to millions
// of lines: one growing string copies all it holds each time it doubles and asks for fresh memory
// twice its size, where blocks are only filled and written one after the other.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Scan {

class ReportText {
public:
    struct free_text {
        void operator()(char* text) const;
    };
    struct block {
        std::unique_ptr<char[], free_text> text;
        std::size_t size = 0;
    };
    // Takes each block as it fills, for writing while the text goes on, and may give back a block
    // written before, for the text to fill next instead of fresh memory.
    class IBlockSink {
    public:
        virtual ~IBlockSink() = default;
        virtual block Filled(block full) = 0;
    };

    ReportText() = default;
    // The filled blocks go to the sink (not owned); Blocks() holds those not yet filled. With
    // `crlf`, every line feed is held as CR LF, as the report file has it: the checks on other
    // threads then convert their own text, and the report's writer only writes.
    explicit ReportText(IBlockSink* sink, bool crlf = false) : sink_(sink), crlf_(crlf) {}

    void Append(std::string_view text);
    // printf's conversions. %d %i %u %c %s (also %.*s) %f and %% with flags '-' and '0', a width and a
    // precision, and the length modifiers l and ll, are written here, to the byte as printf writes
    // them; any other format goes through vsnprintf.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool Empty() const { return blocks_.empty(); }
    // The text in order, a view per block; valid until the text next changes.
    std::vector<std::string_view> Blocks() const;
    std::string Str() const;
    // Gives the blocks back.
    void Clear();

private:
    void NewBlock();
    void Put(std::string_view text);
    IBlockSink* sink_ = nullptr;
    bool crlf_ = false;
    std::vector<block> blocks_;
    std::size_t nextSize_ = 0;
    // Bytes used in the last block; the others are full.
    std::size_t used_ = 0;
};

}  // namespace Scan
