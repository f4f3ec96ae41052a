/*
 * Builds what is shown about the points under a pixel: one hint text for all hits, and panel rows
 * and attribute values per category. FindPointInfo asks the map for the hits and walks them in the
 * order given, appending each to the hint while overwriting the panel of its category, so the last
 * hit of a category is the one its panel shows. PanelLineExists checks a file and line name taken
 * from such a panel against the loaded files, using the same file name rule.
 */
#include "map/PointInfo.h"

#include <cstdio>

#include "app/PathUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "project/ProjectParms.h"

namespace Map {

namespace {

// Parallel to INFO_CODES and indexed like Map_Info_Selected; the switch in FindPointInfo relies on
// the same order, so an entry moved here must move there too.
const char* const INFO_NAMES[INFO_ATTRIBUTE_COUNT] = {
    "Code",        "Index",          "Time",          "Easting",       "Northing",      "Static Corr",
    "Point Depth", "Seismic Datum",  "Uphole Time",   "Water Depth",   "Surface Elev",  "Dist Interval",
    "Time Interval", "Speed",        "Compare Radial", "Compare Across", "Compare Along",
};
// The line attribute code behind each of the information attributes 5 to 16.
constexpr int INFO_CODES[INFO_ATTRIBUTE_COUNT] = {-1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
const char* const CATEGORY_NAMES[CATEGORY_COUNT] = {"SOURCE", "RECEIVER", "AUXILIARY", "INTERSECTION"};

// The File row of a panel: the name of the file the line came from.
std::string PanelFileName(const Domain::SPS::TFileData& file, const Domain::SPS::TLineData& line) {
    // A line without a path of its own takes that of the file holding it.
    return Utils::ExtractFileName(line.filePath.empty() ? file.fullPath : line.filePath);
}

}  // namespace

bool PanelLineExists(const SurveyFiles& files, int panel, const std::string& file, const std::string& line) {
    // Intersections, category 3, have no panel.
    if (panel < 0 || panel > 2)
        return false;
    for (const Domain::SPS::TFileData* f : files.Points(panel))
        for (const Domain::SPS::TLineData& l : f->lines)
            if (l.name == line && PanelFileName(*f, l) == file)
                return true;
    return false;
}

// An index out of range gives an empty text, not a null pointer.
const char* InfoAttributeName(int i) { return i >= 0 && i < INFO_ATTRIBUTE_COUNT ? INFO_NAMES[i] : ""; }

PointInfo FindPointInfo(const MapController& map, std::int32_t x, std::int32_t y) {
    PointInfo info;
    const MapButtons& b = map.Buttons();
    const proj_parms_struct& pp = map.Parms();
    // Only categories whose plot button is on are searched, and at most 10 points are taken.
    for (const PointHit& hit : map.FindPointsAtPixel(x, y, {b.plotS, b.plotR, b.plotA, b.plotI}, 10)) {
        const int c = hit.category;
        const std::size_t i = static_cast<std::size_t>(hit.ref.point);
        auto& line = hit.file->lines[static_cast<std::size_t>(hit.ref.line)];
        auto& p = *hit.point;
        info.hits.push_back(hit);
        std::string& h = info.hint;
        if (!h.empty()) h += "\n\n";
        h += CATEGORY_NAMES[c];
        if (c < 3) {
            h += FormatNumber("\nLine: %.2f", line.lineNumber) + "\nID: " + FormatNumber("%.2f", p.pointNumber);
            auto& rows = info.panel[static_cast<std::size_t>(c)];
            rows[PointInfo::File] = PanelFileName(*hit.file, line);
            rows[PointInfo::Line] = line.name;
            rows[PointInfo::Count] = std::to_string(line.RecordCount());
            // Active points are counted for sources and receivers only; the auxiliary row is left
            // blank.
            rows[PointInfo::ActiveCount] = c < 2 ? std::to_string(map.ActiveCount(hit)) : std::string();
            rows[PointInfo::StationID] = FormatNumber("%.2f", p.pointNumber);
        } else {
            // An intersection lies on two lines, so the hint gives line and point number for both;
            // crossing() is used for this category alone.
            h += FormatNumber("\nLine: %.2f", p.crossing()->lineNumber) + FormatNumber(" ID: %.2f", p.pointNumber);
            h += FormatNumber("\nLine: %.2f", p.crossing()->otherLineNumber) + FormatNumber(" ID: %.2f", p.crossing()->otherPointNumber);
        }
        // Each shown attribute once as its hint label and value text; the hint line and
        // the panel row are both made from that pair.
        std::size_t row = 0;
        for (int a = 0; a < INFO_ATTRIBUTE_COUNT; ++a) {
            if (!pp.Map_Info_Selected[static_cast<std::size_t>(a)]) continue;
            // The first five attributes are not listed for an intersection.
            if (a < 5 && c == 3) continue;
            std::string label = INFO_NAMES[a];
            std::string text;
            switch (a) {
                case 0: text = p.pointCode.str(); break;
                case 1:
                    text = std::to_string(p.pointIndex);
                    // From 10 on, the index is followed by its character form in brackets.
                    if (p.pointIndex >= 10)
                        text += std::string(" (") + Domain::SPS::PointIndexChar(static_cast<unsigned>(p.pointIndex)) + ")";
                    break;
                case 2: text = FormatNumber("%3.0f ", p.dayOfYear) + p.timeText().str(); break;
                case 3: label = "E"; text = FormatNumber("%.2f", p.easting); break;
                case 4: label = "N"; text = FormatNumber("%.2f", p.northing); break;
                default: {
                    // Attributes 0 to 4 have their own cases, so the -1 codes never get here.
                    // Codes are not a plain shift: attribute 11 has code 6, attribute 12 has code
                    // 9.
                    double v = line.GetAttribute(i, INFO_CODES[a]);
                    // Without a value the text stays empty, but the label still appears in the
                    // hint and the row is still used.
                    if (v != NO_VALUE) {
                        // Tidal reduction leaves a surface elevation without a value out.
                        if (a == 9 && b.tidalReduction && p.attributes.size() > 5 && p.attributes[5] != NO_VALUE)
                            v -= p.attributes[5];
                        // With tidal reduction, a water depth of 42.0 and 1.5 in attributes[5]
                        // give 40.5.
                        text = FormatNumber("%.1f", v);
                    }
                }
            }
            h += "\n" + label + ": " + text;
            // Rows count the selected attributes, not their numbers: with 3, 7 and 9 selected, 9
            // goes to row 2. A panel holds four; a fifth appears in the hint only.
            if (c < 3 && row < 4) info.values[static_cast<std::size_t>(c)][row] = text;
            ++row;
        }
    }
    return info;
}

}  // namespace Map
