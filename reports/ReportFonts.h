#pragma once
// The fonts reports are drawn in. Sans and mono texts use the program's own cut of the Liberation
// fonts (reports/fonts, made by tools/make-report-fonts.py): the same glyphs, only the characters
// reports write and no hinting, so that the PDF engine embeds them cheaply in every document.
// Characters outside the cut come from the full font it was cut from.
#include <QFont>
#include <string>

namespace App {

// The font for a report style's family name ("Arial", "Consolas", …), as Gui::PortableFont
// resolves it, with the cut font in front where there is one.
QFont ReportFont(const std::string& family);

}  // namespace App
