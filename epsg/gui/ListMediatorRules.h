#pragma once
// The rules of the entity lists that do not need a control: the column layouts and their widths,
// where the selection goes when a list is refilled, and the texts of one row.
#include <map>
#include <string>
#include <vector>

#include "epsg/EntityTypes.h"

namespace Gui {

enum class MediatorLayout : int { Plain = 0, CRS = 1, Integrity = 2, Steps = 3 };

// Column kinds of ListControlMediator::AddColumn.
inline constexpr int COLUMN_TEXT = 0;
inline constexpr int COLUMN_CODE = 1;  // shown in blue
inline constexpr int COLUMN_IMAGE = 2;

struct ColumnOptions {
    bool leading_image = false;
    bool row_number = false;
    bool extra = false;
    bool trailing_image = true;
    int code_position = 0;
    int name_position = 0;
    // The control columns of code and name: image columns hold no text, so in the integrity
    // layout they lie one column right of their text positions.
    int code_column = 0;
    int name_column = 0;
};

struct ColumnWidths {
    int leading_image = 0;
    int row_number = 0;
    int code = 0;
    int extra = 0;
    int trailing_image = 0;
    int name = 0;
};

// The options of a layout; a layout number outside 0 to 3 switches nothing and leaves both
// positions 0.
ColumnOptions GetLayoutOptions(int layout);
// Fixed widths from the control's width, and the name column taking what the others leave
// (20 pixels kept for the drop-down's scroll bar).
ColumnWidths ComputeColumnWidths(const ColumnOptions& options, int control_width);

struct ColumnSpec {
    int width = 0;
    int kind = COLUMN_TEXT;
};
// The columns in display order for a layout.
std::vector<ColumnSpec> GetLayoutColumns(const ColumnOptions& options, const ColumnWidths& widths);

// Entities of another database, with its kind (0 reference, 1 user).
struct OfferedEntities {
    int kind = 0;
    std::vector<Domain::EPSG::EntitySummary> summaries;
};
// The working database's entities and, in code order among them, those of the other databases that
// the working one lacks (a code two of them hold comes from the first); each offered code goes into
// `offered_from` with the kind of its database.
std::vector<Domain::EPSG::EntitySummary> MergeOffered(std::vector<Domain::EPSG::EntitySummary> working,
                                                      const std::vector<OfferedEntities>& offered,
                                                      std::map<int, int>& offered_from);

// The selected index after a refill: none for an empty list, the old index while it is still in
// the list (an unselected list stays unselected), else the first row.
int GetRefillIndex(int old_index, int new_count);

struct ListRow {
    std::vector<std::string> texts;
    int image = -1;  // -1: none
};
// The row a summary makes in a layout (row numbers, code, name, kind abbreviation, images).
ListRow MakeListRow(const ColumnOptions& options, const Domain::EPSG::EntitySummary& summary,
                    bool integrity_images);
// The image index of an integrity status in the integrity list; -1 for a status that has none.
int GetIntegrityImageIndex(int status);

// A code text read as a decimal integer, 0 when it is not one.
int ReadCodeText(const std::string& text);

}  // namespace Gui
