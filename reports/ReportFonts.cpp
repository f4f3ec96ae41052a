#include "reports/ReportFonts.h"

#include "gui/canvas/Canvas.h"

#include <QFontDatabase>
#include <QStringList>
#include <mutex>

static void InitReportFontsResource() { Q_INIT_RESOURCE(reportfonts); }

namespace App {

namespace {

struct CutFont {
    const char* full;  // the family Gui::PortableFont gives
    const char* cut;   // the family of the cut in reports/fonts
};

constexpr CutFont CutFonts[] = {{"Liberation Sans", "Velmor Report Sans"}, {"Liberation Mono", "Velmor Report Mono"}};

// False when the fonts could not be registered; reports then use the full fonts.
bool RegisterCutFonts() {
    static bool registered = false;
    static std::once_flag once;
    std::call_once(once, [] {
        InitReportFontsResource();
        registered = true;
        for (const char* file : {"VelmorReportSans-Regular.ttf", "VelmorReportSans-Bold.ttf",
                                 "VelmorReportMono-Regular.ttf", "VelmorReportMono-Bold.ttf"})
            if (QFontDatabase::addApplicationFont(QStringLiteral(":/reports/fonts/") + QLatin1String(file)) < 0)
                registered = false;
    });
    return registered;
}

}  // namespace

QFont ReportFont(const std::string& family) {
    QFont font = Gui::PortableFont(family);
    for (const CutFont& cut : CutFonts)
        if (font.family() == QLatin1String(cut.full) && RegisterCutFonts()) {
            font.setFamilies({QLatin1String(cut.cut), QLatin1String(cut.full)});
            break;
        }
    return font;
}

}  // namespace App
