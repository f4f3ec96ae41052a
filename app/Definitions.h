#pragma once
// Constants and small records that pass between every part of the program.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr double PI = 3.141592653589793;
inline constexpr double DEG_TO_RAD = 0.017453292519943295;
inline constexpr double RAD_TO_DEG = 57.29577951308232;
// One arc-second as the eight-digit decimal the stored data were made with, not pi / 648000.
inline constexpr double ARCSEC_TO_RAD = 4.8481368e-06;
inline constexpr double RAD_TO_ARCSEC = 206264.8067191503;
// Marks a missing value in records, series and statistics; tested by exact equality only.
inline constexpr double NO_VALUE = -999999999.9;
// The integer counterpart of NO_VALUE.
inline constexpr std::int32_t NO_INT_VALUE = INT32_MIN;

// File-dialog filters: description and patterns, each followed by a bar, so that several join by
// plain concatenation.
inline constexpr const char* FILTER_TEXT = "Text files|*.txt|";
inline constexpr const char* FILTER_RTF = "Rich Text Files|*.rtf|";
inline constexpr const char* FILTER_LOG = "Log files|*.log|";
inline constexpr const char* FILTER_GEO = "Geodetic parameter files|*.geo|";
inline constexpr const char* FILTER_ALL = "All files|*.*|";

extern const std::string COMPANY_NAME;
extern const std::string COMPANY_SHORT_NAME;
extern const std::string COMPANY_WEB_ADDRESS;
extern const std::string COMPANY_WEB_TEXT;
extern const std::string COMPANY_WEB_LINE;
extern const std::string SUPPORT_EMAIL;
// The databases folder a new installation uses: ~/Nolt/Databases.
extern const std::string DEFAULT_DATABASES_FOLDER;

struct file_data_struct {
    std::string FileName;
    double FileDate = 0.0;
    std::int64_t FileSize = 0;
    std::uint32_t Colour = 0;
    bool Visible = true;

    void Assign(const file_data_struct* other);
};

struct coord_struct {
    double X = 0.0;
    double Y = 0.0;
    coord_struct() = default;
    coord_struct(double x, double y) : X(x), Y(y) {}
};

struct int_point_struct {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    int_point_struct() = default;
    int_point_struct(std::int32_t x, std::int32_t y) : X(x), Y(y) {}
};

struct SeriesStatValues {
    bool HasData = false;
    double Mean = 0.0;
    double Min = 0.0;
    double Max = 0.0;
    double StdDev = 0.0;

    void MergeMinMax(const SeriesStatValues& other);
};

struct win_parms_struct {
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Height = 0;
    std::int32_t Width = 0;
    std::int32_t State = 0;
    bool Visible = true;

    // On the desktop reported by the screen-size provider (see App::SetScreenSizeProvider).
    bool IsOnScreen(bool sizeTest) const;
    bool IsOnScreen(bool sizeTest, std::int32_t screenWidth, std::int32_t screenHeight) const;
};

struct extents_struct {
    double MinX = 0.0;
    double MaxX = 0.0;
    double MinY = 0.0;
    double MaxY = 0.0;
    extents_struct() = default;
    extents_struct(double minX, double maxX, double minY, double maxY)
        : MinX(minX), MaxX(maxX), MinY(minY), MaxY(maxY) {}
    bool HasArea() const { return MinX != MaxX && MinY != MaxY; }
};

namespace App {

// The logic tier has no window framework; the window kit installs the real desktop size at start-up.
struct ScreenSize {
    std::int32_t Width = 1920;
    std::int32_t Height = 1080;
};
using ScreenSizeProvider = ScreenSize (*)();
void SetScreenSizeProvider(ScreenSizeProvider provider);
ScreenSize GetScreenSize();

struct sps_qc_spec_struct {
    double Min = 0.0;
    double Max = 0.0;
    std::int32_t Tag = 0;
    // Specifications are found in a series by their limits; the tag does not take part.
    bool operator==(const sps_qc_spec_struct& other) const { return Min == other.Min && Max == other.Max; }
};

struct GraphicsFileAttributes {
    enum : std::int32_t { TypeDXF = 0, TypeSHP = 1, TypeOther = 2, TypeCSV = 3 };

    std::string FileName;
    std::int32_t FileType = TypeOther;
    bool Visible = true;
    std::uint32_t LineColour = 0xFF0000;
    std::uint32_t FillColour = 0xFFFFFF;

    GraphicsFileAttributes() = default;
    GraphicsFileAttributes(const std::string& fileName, bool visible, std::uint32_t lineColour,
                           std::uint32_t fillColour);
    bool IsSupported() const { return FileType != TypeOther; }
    bool IsSHP() const { return FileType == TypeSHP; }
    bool IsDXF() const { return FileType == TypeDXF; }
};

bool IsSHPFileName(const std::string& path);
bool IsDXFFileName(const std::string& path);

struct ApplicationSettings {
    bool DatabasesPanelVisible = true;
    bool AppDataPanelVisible = false;
    bool LaunchOnStartupPanelVisible = false;
    bool DiskUsagePanelVisible = false;
    std::string DatabasesFolder;
    std::int32_t UpdateCheckFrequency = 3;
    bool UseAppDataPath = false;
    bool RunApplicationAtWindowsStartup = false;
    bool DiskSpaceWarningActive = true;
    std::int32_t DiskSpaceWarningThreshold = 95;
};

}  // namespace App
