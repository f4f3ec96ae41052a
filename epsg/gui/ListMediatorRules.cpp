/*
 * Plain functions that carry a layout number to the columns and rows of an entity list.
 * GetLayoutOptions turns the number into switches, from which ComputeColumnWidths,
 * GetLayoutColumns and MakeListRow work. The last two must add their cells in the same order, and
 * code_column and name_column rely on it as well: leading image, row number, code, name, extra,
 * trailing image. The remaining functions merge lists, choose a selection and read codes, and keep
 * no state.
 */
#include "epsg/gui/ListMediatorRules.h"

#include <algorithm>
#include <charconv>

namespace Gui {

ColumnOptions GetLayoutOptions(int layout) {
    ColumnOptions options;
    switch (layout) {
        case static_cast<int>(MediatorLayout::Plain):
            options.code_position = 0;
            options.name_position = 1;
            break;
        case static_cast<int>(MediatorLayout::CRS):
            options.code_position = 0;
            options.name_position = 1;
            options.extra = true;
            break;
        case static_cast<int>(MediatorLayout::Integrity):
            options.code_position = 0;
            options.name_position = 1;
            options.leading_image = true;
            options.extra = true;
            // A ListRow holds a single image index, so with both image columns on, the deprecated
            // mark would overwrite the status image.
            options.trailing_image = false;
            break;
        case static_cast<int>(MediatorLayout::Steps):
            options.code_position = 1;
            options.name_position = 2;
            options.row_number = true;
            break;
        default:
            // Leaves before the column sums, so code_column and name_column stay 0 as well, while
            // trailing_image keeps its default of true.
            return options;
    }
    // Integrity has an image in front and Steps a row number, so in both the code is in column 1
    // and the name in column 2.
    options.code_column = (options.leading_image ? 1 : 0) + (options.row_number ? 1 : 0);
    options.name_column = options.code_column + 1;
    return options;
}

ColumnWidths ComputeColumnWidths(const ColumnOptions& options, int control_width) {
    const double w = control_width;
    ColumnWidths widths;
    widths.leading_image = static_cast<int>(std::max(0.05 * w, 20.0));
    widths.row_number = static_cast<int>(std::max(0.05 * w, 20.0));
    widths.code = static_cast<int>(std::max(0.10 * w, 40.0));
    widths.extra = static_cast<int>(std::max(0.10 * w, 40.0));
    widths.trailing_image = static_cast<int>(std::max(0.05 * w, 20.0));
    // In the CRS layout a width of 400 leaves 400 - 20 - 40 - 40 - 20 = 280. A very narrow control
    // gives a negative width, so the caller has to set a lower limit.
    int name = control_width - 20 - widths.code;
    if (options.leading_image)
        name -= widths.leading_image;
    if (options.row_number)
        name -= widths.row_number;
    if (options.extra)
        name -= widths.extra;
    if (options.trailing_image)
        name -= widths.trailing_image;
    widths.name = name;
    return widths;
}

std::vector<ColumnSpec> GetLayoutColumns(const ColumnOptions& options, const ColumnWidths& widths) {
    std::vector<ColumnSpec> columns;
    if (options.leading_image)
        columns.push_back({widths.leading_image, COLUMN_IMAGE});
    if (options.row_number)
        columns.push_back({widths.row_number, COLUMN_TEXT});
    columns.push_back({widths.code, COLUMN_CODE});
    columns.push_back({widths.name, COLUMN_TEXT});
    if (options.extra)
        columns.push_back({widths.extra, COLUMN_TEXT});
    if (options.trailing_image)
        columns.push_back({widths.trailing_image, COLUMN_IMAGE});
    return columns;
}

std::vector<Domain::EPSG::EntitySummary> MergeOffered(std::vector<Domain::EPSG::EntitySummary> working,
                                                      const std::vector<OfferedEntities>& offered,
                                                      std::map<int, int>& offered_from) {
    offered_from.clear();
    std::vector<int> present;
    present.reserve(working.size());
    for (const auto& summary : working) present.push_back(summary.code);
    // The working list may come in any order, and binary_search needs sorted codes.
    std::sort(present.begin(), present.end());
    // The search must come before emplace, or codes the working list already holds would enter
    // offered_from. The emplace fails for a code an earlier source gave, which keeps the first.
    // Working 4326 and 5, kind 0 offering 4326 and 7, kind 1 offering 7 and 9 give 5, 7, 9, 4326,
    // with 7 from kind 0 and 9 from kind 1.
    for (const OfferedEntities& source : offered)
        for (const auto& summary : source.summaries)
            if (!std::binary_search(present.begin(), present.end(), summary.code) &&
                offered_from.emplace(summary.code, source.kind).second)
                working.push_back(summary);
    std::stable_sort(working.begin(), working.end(),
                     [](const auto& a, const auto& b) { return a.code < b.code; });
    return working;
}

int GetRefillIndex(int old_index, int new_count) {
    if (new_count <= 0)
        return -1;
    // Only -1 means unselected; anything lower is treated like an index past the end and goes to
    // the first row.
    if (old_index < -1)
        return 0;
    return old_index < new_count ? old_index : 0;
}

int GetIntegrityImageIndex(int status) {
    switch (status) {
        case 0:
        case 2: return 2;
        case 1: return 1;
        case 3: return 0;
        default: return -1;
    }
}

ListRow MakeListRow(const ColumnOptions& options, const Domain::EPSG::EntitySummary& summary,
                    bool integrity_images) {
    ListRow row;
    row.texts.reserve(5);
    if (options.leading_image) {
        // An image column still gets an empty text, so that a text's index equals its control
        // column.
        row.texts.emplace_back();
        if (integrity_images)
            row.image = GetIntegrityImageIndex(summary.integrity_status);
    }
    if (options.row_number)
        row.texts.push_back(std::to_string(summary.list_index) + ":");
    row.texts.push_back(std::to_string(summary.code));
    row.texts.push_back(summary.name);
    if (options.extra)
        row.texts.push_back(summary.GetCRSKindAbbreviation());
    if (options.trailing_image) {
        row.texts.emplace_back();
        if (summary.deprecated)
            row.image = 0;
    }
    return row;
}

int ReadCodeText(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be a number: "12a", a leading space, an empty text and a value too large
    // for int all give 0, while "-7" is read as -7.
    if (error != std::errc() || end != last)
        return 0;
    return value;
}

}  // namespace Gui
