/*
 * Holds the program's shared text constants and the behaviour of its small records: copying file
 * data, merging ranges, testing window positions and classifying graphics files by extension.
 * Window tests ask a replaceable function for the desktop size, so this code depends on no window
 * library. The constants are built at start-up in the order they are written, and some use earlier
 * ones.
 */
#include "app/Definitions.h"

#include "app/UserFolders.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

std::string HomeFolder() {
    const std::string home = Utils::GetHomeFolder();
    // Without a home folder the databases path is still absolute, under /tmp.
    return home.empty() ? "/tmp" : home;
}

// Extension without its dot, upper-cased; "" when the name has none.
std::string UpperExtension(const std::string& path) {
    // Only the last extension counts, so "a.tar.gz" gives "GZ"; a name that is just ".shp" has
    // none. The lambda takes unsigned char because toupper is undefined for negative values.
    std::string ext = std::filesystem::path(path).extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return ext;
}

// The empty braces take the defaults of ScreenSize, 1920 by 1080.
App::ScreenSize DefaultScreenSize() { return {}; }

App::ScreenSizeProvider screenSizeProvider = &DefaultScreenSize;

}  // namespace

const std::string COMPANY_NAME = "Nolt Limited";
const std::string COMPANY_SHORT_NAME = "Nolt";
const std::string COMPANY_WEB_ADDRESS = "https://www.nolt.example.com";
const std::string COMPANY_WEB_TEXT = "www.nolt.example.com";
// Must stay below the two constants it joins, which would otherwise still be empty.
const std::string COMPANY_WEB_LINE = COMPANY_NAME + " - " + COMPANY_WEB_ADDRESS;
const std::string SUPPORT_EMAIL = "support@nolt.example.com";
const std::string DEFAULT_DATABASES_FOLDER = (std::filesystem::path(HomeFolder()) / "Nolt" / "Databases").string();

void file_data_struct::Assign(const file_data_struct* other) {
    if (!other) return;
    *this = *other;
}

void SeriesStatValues::MergeMinMax(const SeriesStatValues& other) {
    // Only the limits widen: 2 to 5 merged with 1 to 4 gives 1 to 5. Mean, StdDev and HasData are
    // left alone.
    if (Max < other.Max) Max = other.Max;
    if (other.Min < Min) Min = other.Min;
}

bool win_parms_struct::IsOnScreen(bool sizeTest) const {
    const App::ScreenSize screen = App::GetScreenSize();
    return IsOnScreen(sizeTest, screen.Width, screen.Height);
}

bool win_parms_struct::IsOnScreen(bool sizeTest, std::int32_t screenWidth, std::int32_t screenHeight) const {
    // The top left corner decides, and the far edges are outside: Left 1920 fails on a width of
    // 1920.
    const bool onScreen = Top >= 0 && Top < screenHeight && Left >= 0 && Left < screenWidth;
    if (!sizeTest) return onScreen;
    // The sum is made in 64 bits because Left + Width can exceed the 32-bit range.
    return onScreen && Height > 10 && Width > 10 && static_cast<std::int64_t>(Left) + Width > 0;
}

namespace App {

void SetScreenSizeProvider(ScreenSizeProvider provider) {
    // Null restores the default, so the pointer is never null and GetScreenSize can call it
    // unchecked.
    screenSizeProvider = provider ? provider : &DefaultScreenSize;
}

ScreenSize GetScreenSize() { return screenSizeProvider(); }

GraphicsFileAttributes::GraphicsFileAttributes(const std::string& fileName, bool visible,
                                               std::uint32_t lineColour, std::uint32_t fillColour)
    : FileName(fileName), Visible(visible), LineColour(lineColour), FillColour(fillColour) {
    // An extension not listed below leaves FileType at TypeOther, which IsSupported reports as
    // false.
    const std::string ext = UpperExtension(fileName);
    if (ext == "DXF")
        FileType = TypeDXF;
    else if (ext == "SHP")
        FileType = TypeSHP;
    else if (ext == "CSV")
        FileType = TypeCSV;
}

bool IsSHPFileName(const std::string& path) { return UpperExtension(path) == "SHP"; }

bool IsDXFFileName(const std::string& path) { return UpperExtension(path) == "DXF"; }

}  // namespace App
