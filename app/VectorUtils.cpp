/*
 * Turns control texts into numbers with a fallback, and moves vectors of texts to and from text
 * files. Both file functions hold the whole content in memory: writing joins the lines before the
 * file is opened, and reading splits them after the file is complete.
 */
#include "app/VectorUtils.h"

#include "app/StringUtils.h"
#include "app/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Utils {

double ToDoubleTrimmed(const std::string& text, double defaultValue) {
    double value = 0.0;
    return TryParseReal(Trim(text), value) ? value : defaultValue;
}

int ToIntTrimmed(const std::string& text, int defaultValue) {
    std::int32_t value = 0;
    return TryParseInt(Trim(text), value) ? value : defaultValue;
}

bool WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines, bool append,
                      std::string* errorText) {
    std::string bytes;
    std::size_t total = 0;
    // Two more bytes a line for CR LF: "ab" and an empty text need 4 + 2 = 6.
    for (const std::string& line : lines) total += line.size() + 2;
    bytes.reserve(total);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    if (!append) return WriteFileAtomically(path, bytes, errorText);
    auto fail = [&] {
        if (errorText) *errorText = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    };
    std::FILE* file = OpenStdFileAnsi(path.c_str(), "ab");
    if (!file) return fail();
    // The flush brings out errors of buffered data here, while errno still tells the reason.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    if (!written) {
        // Closing may change errno, which fail() reads for the message, so the first error is put
        // back.
        const int error = errno;
        CloseStdFile(file);
        errno = error;
        return fail();
    }
    return CloseStdFile(file) == 0 || fail();
}

bool ReadLinesFromFile(const std::string& path, std::vector<std::string>& lines, std::string* errorText) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, errorText)) return false;
    std::vector<std::string> read;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            read.emplace_back(bytes, start, std::string::npos);
            break;
        }
        read.emplace_back(bytes, start, end - start);
        // CR LF is stepped over as one end, so "a\r\n\nb" gives "a", an empty text and "b". A line
        // end at the very end of the file adds no empty text.
        start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
    lines.insert(lines.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

}  // namespace Utils
