#include "scan/ReportText.h"

#include "app/FreshMemory.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Scan {

namespace {

// A small report stays in small blocks; a large one soon writes into blocks of a huge page each,
// which the system maps with one fault instead of one a small page.
constexpr std::size_t FirstBlock = 4096;
constexpr std::size_t LargestBlock = Utils::Memory::HugePage;
constexpr std::size_t LastSmallBlock = 64 << 10;

char* NewText(std::size_t size) {
    const bool huge = size % Utils::Memory::HugePage == 0;
    void* text = huge ? std::aligned_alloc(Utils::Memory::HugePage, size) : std::malloc(size);
    if (!text) throw std::bad_alloc();
    if (huge) Utils::Memory::AskForHugePages(text, size);
    return static_cast<char*>(text);
}

// Fixed notation of up to six decimals through a whole number, where the value times 10^precision
// lies clearly away from a half: below 2^46 the product is off by at most 1/128, so it rounds as the
// exact value does. The length written to `digits`, or 0 for a value left to to_chars.
std::size_t FixedByInteger(double v, int precision, char* digits) {
    static constexpr double Scales[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (precision > 6) return 0;
    const double scaled = std::fabs(v) * Scales[precision];
    if (!(scaled < 0x1p46)) return 0;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1.0 / 64) return 0;
    auto n = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1 : 0);
    char reversed[24];
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 || count <= static_cast<std::size_t>(precision));
    char* out = digits;
    if (std::signbit(v)) *out++ = '-';
    while (count > 0) {
        if (count == static_cast<std::size_t>(precision)) *out++ = '.';
        *out++ = reversed[--count];
    }
    return static_cast<std::size_t>(out - digits);
}

// printf's conversion of one piece into [out, end), without the work of a general printf: most of a
// report's time goes to formatting its exception lines. False, with the arguments used up, for a
// format it leaves to vsnprintf or a text longer than the room.
class FastFormat {
public:
    FastFormat(char* out, char* end) : out_(out), end_(end) {}
    char* Out() const { return out_; }

    bool Write(const char* f, va_list args) {
        va_copy(args_, args);
        const bool written = Pieces(f);
        va_end(args_);
        return written;
    }

private:
    bool Pieces(const char* f) {
        while (*f) {
            const char* literal = f;
            f = strchrnul(f, '%');
            if (!Put(literal, static_cast<std::size_t>(f - literal))) return false;
            if (!*f) return true;
            ++f;
            bool left = false, zero = false;
            for (;; ++f) {
                if (*f == '-')
                    left = true;
                else if (*f == '0')
                    zero = true;
                else
                    break;
            }
            std::size_t width = 0;
            for (; *f >= '0' && *f <= '9'; ++f) {
                width = width * 10 + static_cast<std::size_t>(*f - '0');
                if (width > Room()) return false;
            }
            int precision = -1;
            if (*f == '.') {
                ++f;
                if (*f == '*') {
                    ++f;
                    precision = std::max(va_arg(args_, int), -1);
                } else {
                    precision = 0;
                    for (; *f >= '0' && *f <= '9'; ++f) {
                        precision = precision * 10 + (*f - '0');
                        if (precision > 100) return false;
                    }
                }
            }
            int longs = 0;
            for (; *f == 'l' && longs < 2; ++f) ++longs;
            if (!Conversion(*f++, longs, left, zero, width, precision)) return false;
        }
        return true;
    }

    std::size_t Room() const { return static_cast<std::size_t>(end_ - out_); }
    bool Put(const char* text, std::size_t size) {
        if (size > Room()) return false;
        std::memcpy(out_, text, size);
        out_ += size;
        return true;
    }
    bool Fill(char c, std::size_t count) {
        if (count > Room()) return false;
        std::memset(out_, c, count);
        out_ += count;
        return true;
    }
    // The piece padded to the width: blanks before or after it, or zeros after its sign.
    bool Padded(const char* text, std::size_t size, std::size_t width, bool left, bool zeros) {
        const std::size_t pad = width > size ? width - size : 0;
        if (left) return Put(text, size) && Fill(' ', pad);
        if (!zeros) return Fill(' ', pad) && Put(text, size);
        const std::size_t sign = size > 0 && (text[0] == '-') ? 1 : 0;
        return Put(text, sign) && Fill('0', pad) && Put(text + sign, size - sign);
    }

    bool Conversion(char c, int longs, bool left, bool zero, std::size_t width, int precision) {
        char digits[128];
        switch (c) {
            case '%':
                return Put("%", 1);
            case 'd':
            case 'i':
            case 'u': {
                // A precision of an integer is a least number of digits: left to vsnprintf.
                if (precision >= 0) return false;
                std::to_chars_result r{};
                if (c == 'u') {
                    const unsigned long long v = longs == 2   ? va_arg(args_, unsigned long long)
                                                 : longs == 1 ? va_arg(args_, unsigned long)
                                                              : va_arg(args_, unsigned);
                    r = std::to_chars(digits, digits + sizeof digits, v);
                } else {
                    const long long v = longs == 2   ? va_arg(args_, long long)
                                        : longs == 1 ? va_arg(args_, long)
                                                     : va_arg(args_, int);
                    r = std::to_chars(digits, digits + sizeof digits, v);
                }
                return Padded(digits, static_cast<std::size_t>(r.ptr - digits), width, left, zero);
            }
            case 'f': {
                const double v = va_arg(args_, double);
                if (precision < 0) precision = 6;
                std::size_t size = FixedByInteger(v, precision, digits);
                if (size == 0) {
                    // printf's "nan", "-nan" and "inf" are left to it.
                    if (!std::isfinite(v) || std::fabs(v) >= 1e100) return false;
                    const auto r =
                        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, precision);
                    if (r.ec != std::errc()) return false;
                    size = static_cast<std::size_t>(r.ptr - digits);
                }
                return Padded(digits, size, width, left, zero);
            }
            case 'c': {
                if (longs) return false;
                const char one = static_cast<char>(va_arg(args_, int));
                return Padded(&one, 1, width, left, false);
            }
            case 's': {
                if (longs) return false;
                const char* text = va_arg(args_, const char*);
                if (!text) return false;
                const std::size_t size =
                    precision >= 0 ? strnlen(text, static_cast<std::size_t>(precision)) : std::strlen(text);
                return Padded(text, size, width, left, false);
            }
            default:
                return false;
        }
    }

    char* out_;
    char* end_;
    va_list args_;
};

}  // namespace

void ReportText::free_text::operator()(char* text) const { std::free(text); }

void ReportText::NewBlock() {
    used_ = 0;
    // Small at first, also when written as it goes: a report in many parts has many small texts.
    // Past a few small blocks from the heap a text takes huge-page blocks, each mapped with one
    // fault, and, when written as it goes, blocks written before.
    const std::size_t size = nextSize_ > LastSmallBlock ? LargestBlock : std::max(nextSize_, FirstBlock);
    nextSize_ = size * 2;
    if (sink_ && !blocks_.empty()) {
        block spare = sink_->Filled(std::move(blocks_.back()));
        blocks_.pop_back();
        if (spare.text) {
            blocks_.push_back(std::move(spare));
            return;
        }
    }
    blocks_.push_back({std::unique_ptr<char[], free_text>(NewText(size)), size});
}

void ReportText::Append(std::string_view text) {
    if (!crlf_) {
        Put(text);
        return;
    }
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        Put(text.substr(0, end));
        Put("\r\n");
    }
    Put(text);
}

void ReportText::Put(std::string_view text) {
    while (!text.empty()) {
        if (blocks_.empty() || used_ == blocks_.back().size) NewBlock();
        block& last = blocks_.back();
        const std::size_t n = std::min(text.size(), last.size - used_);
        std::memcpy(last.text.get() + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

void ReportText::Format(const char* format, ...) {
    char piece[1024];
    FastFormat fast(piece, piece + sizeof piece);
    va_list args;
    va_start(args, format);
    const bool written = fast.Write(format, args);
    va_end(args);
    if (written) {
        Append(std::string_view(piece, static_cast<std::size_t>(fast.Out() - piece)));
        return;
    }
    va_start(args, format);
    const int size = std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (size < 0) return;
    if (static_cast<std::size_t>(size) < sizeof piece) {
        Append(std::string_view(piece, static_cast<std::size_t>(size)));
        return;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    Append(text);
}

std::vector<std::string_view> ReportText::Blocks() const {
    std::vector<std::string_view> views;
    views.reserve(blocks_.size());
    for (std::size_t i = 0; i < blocks_.size(); ++i)
        views.emplace_back(blocks_[i].text.get(), i + 1 == blocks_.size() ? used_ : blocks_[i].size);
    return views;
}

std::string ReportText::Str() const {
    std::string text;
    for (std::string_view view : Blocks()) text += view;
    return text;
}

void ReportText::Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = 0;
    nextSize_ = 0;
}

}  // namespace Scan
