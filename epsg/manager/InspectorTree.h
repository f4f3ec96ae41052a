#pragma once
// The CRS inspector's tree as plain rows, built from a walker's node list: item k stands for node
// k, with its parent item, its text and its status image. The inspector window only copies the rows
// into its tree control, so what the tree shows is reachable without a window.
#include <string>
#include <vector>

#include "epsg/manager/CRSWalker.h"

namespace Domain::EPSG {

class EPSG_DB;

// The images of the inspector's status list.
inline constexpr int INSPECTOR_IMAGE_ERROR = 0;
inline constexpr int INSPECTOR_IMAGE_MATCHES = 1;
inline constexpr int INSPECTOR_IMAGE_OTHER = 2;
// An error below shows on this many levels of ancestors.
inline constexpr int INSPECTOR_ERROR_LEVELS = 5;

struct InspectorTreeItem {
    int parent = -1;  // the item above, -1 for the root
    std::string text;
    int image = INSPECTOR_IMAGE_OTHER;
};

// Status 3 (integrity errors) gives the error image, 1 (matches the reference) its image, any
// other the plain one.
int InspectorNodeImage(int status);
// "<code>: <name>".
std::string InspectorCodeAndName(int code, const std::string& name);
// The root reads "CRS: <name>"; the "Transformations" header its name; an operation that is not
// the projection "<code>: <name>"; every other node "<label>: <name>". A node deeper than the one
// before hangs below it, one as deep is its sibling, a shallower one climbs by the difference.
std::vector<InspectorTreeItem> BuildInspectorTree(const TreeNodeList& nodes);

// The lines of the transformations listed under the header node: "<code>: <name>" of each
// operation one level below it, or "No transformations available.".
std::vector<std::string> InspectorTransformationLines(const TreeNodeList& nodes, int header);

// What "Go" of the inspector says of a typed CRS code: empty when the CRS may be shown, else the
// warning. A deprecated CRS is refused unless deprecated ones are shown.
std::string CheckInspectorCode(EPSG_DB* db, int code, bool show_deprecated);

}  // namespace Domain::EPSG
