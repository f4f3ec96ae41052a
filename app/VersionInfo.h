#pragma once
// The version information of a program file. Linux executables carry no version resource: the
// running program answers with the build information compiled into it, any other file reads as a
// file without one.
#include <array>
#include <cstdint>
#include <string>

namespace Utils {

class VersionInfo {
public:
    struct FixedFileInfo {
        std::uint32_t Signature = 0;
        std::uint32_t StrucVersion = 0;
        std::uint32_t FileVersionMS = 0;
        std::uint32_t FileVersionLS = 0;
        std::uint32_t ProductVersionMS = 0;
        std::uint32_t ProductVersionLS = 0;
        std::uint32_t FileFlagsMask = 0;
        std::uint32_t FileFlags = 0;
        std::uint32_t FileOS = 0;
        std::uint32_t FileType = 0;
        std::uint32_t FileSubtype = 0;
        std::uint32_t FileDateMS = 0;
        std::uint32_t FileDateLS = 0;
    };

    VersionInfo();  // reads the running program
    explicit VersionInfo(const std::string& fileName);

    void SetFileName(const std::string& fileName);
    void Clear();
    void Read();

    std::string GetProductVersion() const { return ProductVersion; }
    std::string GetLegalCopyright() const { return LegalCopyright; }
    // Product version of the fixed information as four numbers: "8.70.0.0".
    std::string GetVersionNumberText() const;

    std::string FileName;
    FixedFileInfo FixedInfo;
    std::uint16_t Language = 0;
    std::uint16_t CodePage = 0;
    std::string ProductName, ProductVersion, OriginalFilename, FileDescription, FileVersion, CompanyName,
        LegalCopyright, LegalTrademarks, InternalName, PrivateBuild, SpecialBuild, Comments;
    std::uint32_t LastError = 0;
};

}  // namespace Utils
