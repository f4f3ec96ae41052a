/*
 * Fills a version record for one program file. Both constructors go through SetFileName to Read,
 * which clears the record and then stops with an error code or fills it from build constants when
 * the file is the running program. The fields are public, so LastError has to be looked at to tell
 * an empty record from a filled one.
 */
#include "app/VersionInfo.h"

#include "app/AppInfo.h"
#include "app/Definitions.h"
#include "app/Version.h"

#include <cerrno>
#include <filesystem>

namespace Utils {

namespace {

// Empty when the link cannot be read; the default constructor then ends with ENOENT.
std::filesystem::path RunningProgram() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

// Compares the files themselves and not their names, so a link or another path to the executable
// counts as well.
bool IsRunningProgram(const std::string& fileName) {
    std::error_code ec;
    const std::filesystem::path self = RunningProgram();
    return !self.empty() && std::filesystem::equivalent(fileName, self, ec) && !ec;
}

}  // namespace

VersionInfo::VersionInfo() {
    Clear();
    SetFileName(RunningProgram().string());
}

VersionInfo::VersionInfo(const std::string& fileName) {
    Clear();
    SetFileName(fileName);
}

void VersionInfo::SetFileName(const std::string& fileName) {
    FileName = fileName;
    Read();
}

// FileName is kept, since Read clears first and then needs it.
void VersionInfo::Clear() {
    FixedInfo = {};
    Language = 0;
    CodePage = 0;
    ProductName.clear();
    ProductVersion.clear();
    OriginalFilename.clear();
    FileDescription.clear();
    FileVersion.clear();
    CompanyName.clear();
    LegalCopyright.clear();
    LegalTrademarks.clear();
    InternalName.clear();
    PrivateBuild.clear();
    SpecialBuild.clear();
    Comments.clear();
    LastError = 0;
}

void VersionInfo::Read() {
    Clear();
    std::error_code ec;
    if (!std::filesystem::exists(FileName, ec)) {
        LastError = ENOENT;
        return;
    }
    if (!IsRunningProgram(FileName)) {
        LastError = ENODATA;
        return;
    }
    // Release and build are 0.
    const std::uint32_t major = VELMOR_VERSION_MAJOR, minor = VELMOR_VERSION_MINOR;
    FixedInfo.Signature = 0xFEEF04BD;
    FixedInfo.StrucVersion = 0x00010000;
    // Major goes in the upper 16 bits, minor in the lower: 8 and 70 give 524358, which
    // GetVersionNumberText splits into 8 and 70 again.
    FixedInfo.FileVersionMS = FixedInfo.ProductVersionMS = (major << 16) | minor;
    FixedInfo.FileFlagsMask = 0x3F;
    FixedInfo.FileType = 1;  // application
    Language = 0x0809;
    CodePage = 0x04E4;
    ProductName = GetProductName();
    ProductVersion = GetVersionText();
    OriginalFilename = "velmor";
    FileDescription = GetProductName();
    // Reads FixedInfo, so it has to follow the assignments above.
    FileVersion = GetVersionNumberText();
    CompanyName = COMPANY_NAME;
    LegalCopyright = "Copyright (C) " + COMPANY_NAME;
    InternalName = "velmor";
}

std::string VersionInfo::GetVersionNumberText() const {
    return std::to_string(FixedInfo.ProductVersionMS >> 16) + "." +
           std::to_string(FixedInfo.ProductVersionMS & 0xFFFF) + "." +
           std::to_string(FixedInfo.ProductVersionLS >> 16) + "." +
           std::to_string(FixedInfo.ProductVersionLS & 0xFFFF);
}

}  // namespace Utils
