/*
 * Joins paths to the databases folder as plain text and answers questions about codes from fixed
 * numeric lists. The two database paths probe the disk, and the user one may also copy a file; the
 * NADCON path checks the name instead. The functions share no state and need no order of calls.
 */
#include "epsg/EPSGPaths.h"

#include "app/AtomicFileWriter.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace Domain::EPSG {
namespace {

bool In(int code, int low, int high) {
    return code >= low && code <= high;
}

}  // namespace

std::string GetReferenceDBPath(const std::string& folder) {
    const std::string candidate = folder + "/EPSG/epsg_v10.db";
    std::error_code ec;
    // This overload of exists does not throw: a failed check reads as absent, and epsg.db is then
    // returned without a check of its own.
    if (std::filesystem::exists(candidate, ec)) return candidate;
    return folder + "/EPSG/epsg.db";
}

std::string GetUserDBPath(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    error.clear();
    const std::string current = folder + "/EPSG/epsg_user_v10.db";
    const std::string old = folder + "/EPSG/epsg_user.db";
    std::error_code ec;
    // The older file stays in place and is ignored once the newer one exists. With neither
    // present, the returned path names a file that is not there yet, and error stays empty.
    if (fs::exists(current, ec) || !fs::exists(old, ec))
        return current;
    // Copied under the program's temporary name first: a copy cut short must not pass for the user
    // database, which would then never be copied again.
    App::AtomicFileWriter writer(current);
    if (!writer.Create()) {
        ec = std::error_code(errno, std::generic_category());
    } else if (!fs::copy_file(old, writer.TempPath(), fs::copy_options::overwrite_existing, ec) || ec) {
        // copy_file can return false with no error code set; io_error keeps that from passing as
        // success below.
        if (!ec)
            ec = std::make_error_code(std::errc::io_error);
    } else if (!writer.Commit()) {
        ec = std::error_code(errno, std::generic_category());
    }
    if (ec) {
        error = "cannot copy the user EPSG DB " + old + " to " + current + ": " + ec.message();
        return std::string();
    }
    return current;
}

std::string GetNadconFolder(const std::string& folder) {
    return folder + "/Nadcon";
}

std::string GetNadconGridPath(const std::string& folder, const std::string& name) {
    // The explicit length 3 puts the NUL character into the set; a plain literal would end before
    // it. "conus.las" passes, "../conus.las" throws on its slash.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        throw std::invalid_argument("not a bare grid file name: '" + name + "'");
    const std::string path = GetNadconFolder(folder) + "/" + name;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // Without a working folder to resolve against, the path stays as given.
    return ec ? path : absolute.string();
}

bool IsEPSGCode(int code) {
    if (code == 0) return false;
    if (code <= 32999) return true;
    return code > 60000000 && code < 70000000;
}

// The lists do not overlap, so the order of the tests is free. For example, 8806 gives 9001, and
// 8825, which is in no list, gives 0.
int GetDefaultParameterUOMCode(int c) {
    if (In(c, 1026, 1035) || In(c, 8623, 8653)) return 9203;
    if (c == 8601 || c == 8602 || c == 8801 || c == 8802 || c == 8811 || c == 8812 || c == 8818 ||
        In(c, 8821, 8824) || In(c, 8828, 8830))
        return 9108;
    if (In(c, 8603, 8607) || c == 8654 || c == 8655 || c == 8735 || c == 8736 || c == 8738 || c == 8739 ||
        c == 8806 || c == 8807 || c == 8816 || c == 8817 || c == 8826 || c == 8827)
        return 9001;
    if (In(c, 8608, 8610) || In(c, 8614, 8616)) return 9104;
    if (c == 8611) return 9202;
    if (c == 8612 || c == 8613 || c == 8663 || c == 8737 || c == 8805 || c == 8815 || c == 8819) return 9201;
    if (c == 8733 || c == 8734 || c == 8741 || c == 8742) return 1024;
    if (c == 8740) return 9102;
    if (c == 8813 || c == 8814) return 9107;
    return 0;
}

// The codes here and in IsLongitudeParameter are together exactly those for which
// GetDefaultParameterUOMCode gives 9108, and no code is in both; keep the three lists in step.
bool IsLatitudeParameter(int c) {
    return c == 8601 || c == 8801 || c == 8811 || c == 8818 || c == 8821 || c == 8823 || c == 8824 || c == 8828;
}

bool IsLongitudeParameter(int c) {
    return c == 8602 || c == 8802 || c == 8812 || c == 8822 || c == 8829 || c == 8830;
}

bool MethodHasCoordDiffUOMs(int m) {
    return m == 9630 || m == 9631 || m == 9632 || m == 9648 || m == 9651 || m == 9652 || m == 9653 || m == 9654;
}

}  // namespace Domain::EPSG
