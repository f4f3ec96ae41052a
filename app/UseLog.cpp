#include "app/UseLog.h"

#include "app/PathUtils.h"
#include "app/UserFolders.h"
#include "app/DateUtils.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace App {

namespace {

void PutLE32(unsigned char* out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

}  // namespace

bool WriteUseLog(const std::string& productCode, const std::string& feature) {
    const std::string folder = Utils::GetUserDataFolder();
    return Utils::ForceDirectory(folder) && WriteUseLogIn(folder, productCode, feature);
}

bool WriteUseLogIn(const std::string& folder, const std::string& productCode, const std::string& feature) {
    const std::string path = (std::filesystem::path(folder) / "uselog.dat").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;

    unsigned char record[USELOG_RECORD_SIZE] = {};
    const double now = Utils::LocalNow();
    std::uint64_t bits;
    std::memcpy(&bits, &now, sizeof bits);
    for (int i = 0; i < 8; ++i) record[i] = static_cast<unsigned char>(bits >> (8 * i));

    // At most 15 characters and the terminating zero; longer codes are cut.
    const std::size_t productLength = std::min<std::size_t>(productCode.size(), 15);
    std::memcpy(record + 8, productCode.data(), productLength);

    // Slot i holds the character at L-1-i: the last 16 characters, reversed.
    const std::size_t length = feature.size();
    for (std::size_t i = 0; i < 16 && i < length; ++i) {
        const auto code = static_cast<signed char>(feature[length - 1 - i]);
        PutLE32(record + 24 + 4 * i, static_cast<std::int32_t>(code) + USELOG_SCRAMBLE_OFFSET);
    }

    // A write failure after a successful open is not reported: the tool starts anyway.
    const ssize_t written = ::write(fd, record, sizeof record);
    (void)written;
    ::close(fd);
    return true;
}

}  // namespace App
