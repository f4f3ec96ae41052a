#include "domain/CurrentRecords.h"

#include <sys/stat.h>

#include <ctime>
#include <fstream>

namespace Domain {

const std::array<std::string, 3> CurrentFileStatusNames = {"Not processed", "Processed", "Error"};

namespace {

// The part after the last folder separator; paths written on Windows use "\" and a drive colon.
std::string FileNameOf(const std::string& path) {
    const auto cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Local modification time as days since 1899-12-30; 0 when the file does not exist.
double ModificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0.0;
    std::tm local{};
    const std::time_t seconds = info.st_mtime;
    if (!localtime_r(&seconds, &local))
        return 0.0;
    // Seconds of the local wall-clock time counted as if it were UTC, from 1970-01-01.
    const double wall = static_cast<double>(timegm(&local));
    return wall / 86400.0 + 25569.0;
}

std::int64_t ReadableSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return 0;
    const auto end = file.tellg();
    return end < 0 ? 0 : static_cast<std::int64_t>(end);
}

}  // namespace

current_file_struct::current_file_struct(const std::string& filePath)
    : name(FileNameOf(filePath)), path(filePath), size(ReadableSize(filePath)), date_time(ModificationTime(filePath)) {}

void current_file_struct::MakeCells() {
    cells.clear();
    for (std::int32_t i = 0; i < num_cells; ++i) {
        current_cell_struct cell;
        cell.idx = i;
        cell.depth = i * cell_size + cell_size / 2;
        cells.push_back(cell);
    }
}

}  // namespace Domain
