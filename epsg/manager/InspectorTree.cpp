/*
 * Turns the walker's flat, depth-marked node list into display rows whose parent is an index into
 * the same list. BuildInspectorTree makes one row per node in list order, works out the parents
 * from the change in depth, then spreads error images upwards. InspectorTransformationLines reads
 * the same kind of list for the text under one header, and CheckInspectorCode decides whether a
 * typed code may be shown. Nothing is kept between calls.
 */
#include "epsg/manager/InspectorTree.h"

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSG_DB.h"

namespace Domain::EPSG {

int InspectorNodeImage(int status) {
    if (status == 3)
        return INSPECTOR_IMAGE_ERROR;
    return status == 1 ? INSPECTOR_IMAGE_MATCHES : INSPECTOR_IMAGE_OTHER;
}

std::string InspectorCodeAndName(int code, const std::string& name) { return std::to_string(code) + ": " + name; }

std::vector<InspectorTreeItem> BuildInspectorTree(const TreeNodeList& nodes) {
    std::vector<InspectorTreeItem> items;
    if (nodes.empty())
        return items;
    items.reserve(nodes.size());
    // The first node is the root whatever its depth, and the only row with parent -1.
    items.push_back({-1, "CRS: " + nodes.front().name, InspectorNodeImage(nodes.front().status)});
    // The root counts as depth 0 whatever the walk started at.
    int previous_depth = 0;
    for (size_t k = 1; k < nodes.size(); ++k) {
        const TreeNode& node = nodes[k];
        InspectorTreeItem item;
        if (node.isHeading)
            item.text = node.name;
        else if (node.type == EntityType::CoordOp && node.label != "Projection")
            item.text = InspectorCodeAndName(node.code, node.name);
        else
            item.text = node.label + ": " + node.name;
        item.image = InspectorNodeImage(node.status);
        const int before = static_cast<int>(k) - 1;
        if (node.depth > previous_depth) {
            item.parent = before;
        } else {
            int above = before;
            // Going from depth 3 to depth 1 climbs two parents, to the ancestor at depth 1, whose
            // parent the new row then shares. The climb stops at row 0, so -1 is never used as an
            // index.
            for (int up = previous_depth - node.depth; up > 0 && above > 0; --up) above = items[above].parent;
            // A node as shallow as the root is not given a second root: it joins the root's children.
            item.parent = above > 0 ? items[above].parent : 0;
        }
        previous_depth = node.depth;
        items.push_back(std::move(item));
    }
    // Parents come before their children, so each pass lifts an error by one level.
    for (int pass = 0; pass < INSPECTOR_ERROR_LEVELS; ++pass) {
        // With five passes, an error seven levels below the root marks the ancestors at levels 6
        // to 2; level 1 and the root keep their own image.
        std::vector<bool> child_error(items.size(), false);
        for (const InspectorTreeItem& item : items)
            if (item.parent >= 0 && item.image == INSPECTOR_IMAGE_ERROR)
                child_error[static_cast<size_t>(item.parent)] = true;
        for (size_t i = 0; i < items.size(); ++i)
            if (child_error[i])
                items[i].image = INSPECTOR_IMAGE_ERROR;
    }
    return items;
}

std::vector<std::string> InspectorTransformationLines(const TreeNodeList& nodes, int header) {
    std::vector<std::string> lines;
    if (header < 0 || header >= static_cast<int>(nodes.size()))
        return lines;
    const int depth = nodes[static_cast<size_t>(header)].depth;
    // The header's nodes follow it directly, so the first one no deeper than the header ends the
    // scan.
    for (size_t k = static_cast<size_t>(header) + 1; k < nodes.size() && nodes[k].depth > depth; ++k)
        if (nodes[k].depth == depth + 1 && nodes[k].type == EntityType::CoordOp)
            lines.push_back(InspectorCodeAndName(nodes[k].code, nodes[k].name));
    if (lines.empty())
        lines.push_back("No transformations available.");
    return lines;
}

std::string CheckInspectorCode(EPSG_DB* db, int code, bool show_deprecated) {
    // A null database, a missing DAO and code 0 all read as "not found".
    const CoordRefSysPtr crs = db && db->GetCoordRefSysDAO() && code != 0 ? db->GetCoordRefSysDAO()->Get(code) : nullptr;
    if (!crs)
        return "Unable to find CRS with code " + std::to_string(code);
    if (crs->meta_data.deprecated && !show_deprecated)
        return "CRS with code " + std::to_string(code) + " is deprecated.";
    return std::string();
}

}  // namespace Domain::EPSG
