#pragma once
// Fields of the fixed binary records that earlier versions wrote.
#include <cstring>
#include <string>

namespace Database {

// A text field: up to its first NUL, never past its own size bytes.
inline std::string TextField(const char* begin, std::size_t size) {
    const void* nul = std::memchr(begin, 0, size);
    return std::string(begin, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - begin) : size);
}

}  // namespace Database
