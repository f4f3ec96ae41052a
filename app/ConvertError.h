#pragma once
// The error a conversion raises when a text or a set of fields names no number, date or time.
#include <stdexcept>
#include <string>

namespace Utils {

class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace Utils
