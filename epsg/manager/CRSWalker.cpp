/*
 * Turns an entity and the components its pointers lead to into indented lines. Walk writes the
 * entity's own line and then hands over to WalkChildren, which starts a walker for each component
 * through Child; a null component adds nothing. The walkers of one run share the root's path set,
 * so an entity is compared with its ancestors and not with everything listed so far. Operations
 * are looked up only by a CRS walker that was given a database, which limits how far the tree
 * spreads.
 */
#include "epsg/manager/CRSWalker.h"

#include "epsg/manager/ManagerDaos.h"

namespace Domain::EPSG {

std::string LoopLineName(const std::string& entity_name) {
    return entity_name + " (refers back to an entity above it; not followed)";
}

template <class T>
void EntityTreeWalker<T>::Walk(TreeNodeList& nodes, int depth) {
    if (!entity)
        return;
    TreeNode node;
    node.depth = depth;
    node.code = entity->GetCode();
    node.name = entity->GetName();
    node.label = label;
    node.type = entity->GetEntityType();
    node.status = entity->GetIntegrityStatus();
    const std::pair<EntityType, int> key{node.type, node.code};
    // The key pairs type and code because entities of different types can have the same code. A
    // failed insert means an ancestor holds the key, so this walk must return without erasing it.
    if (!path->insert(key).second) {
        node.name = LoopLineName(node.name);
        node.status = 3;
        nodes.push_back(node);
        return;
    }
    nodes.push_back(node);
    WalkChildren(nodes, depth + 1);
    // Leaving the path lets the same entity be listed in full again in a sibling branch, such as
    // one unit shared by two axes.
    path->erase(key);
}

void AreaTreeWalker::WalkChildren(TreeNodeList&, int) {}
void ExtentTreeWalker::WalkChildren(TreeNodeList&, int) {}
void CoordAxisNameTreeWalker::WalkChildren(TreeNodeList&, int) {}
void CoordOpMethodTreeWalker::WalkChildren(TreeNodeList&, int) {}

void CoordAxisTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    Child<CoordAxisNameTreeWalker>(nodes, depth, entity->axis_name.get(), "Coord Axis Name");
    Child<UOMTreeWalker>(nodes, depth, entity->uom.get(), "UOM");
}

void CoordSysTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    Child<CoordAxisTreeWalker>(nodes, depth, entity->axis1.get(), "Axis 1");
    Child<CoordAxisTreeWalker>(nodes, depth, entity->axis2.get(), "Axis 2");
    Child<CoordAxisTreeWalker>(nodes, depth, entity->axis3.get(), "Axis 3");
}

void DatumTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    Child<EllipsoidTreeWalker>(nodes, depth, entity->ellipsoid.get(), "Ellipsoid");
    Child<PrimeMeridianTreeWalker>(nodes, depth, entity->prime_meridian.get(), "Prime Meridian");
}

void EllipsoidTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    Child<UOMTreeWalker>(nodes, depth, entity->uom.get(), "UOM");
}

void PrimeMeridianTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    Child<UOMTreeWalker>(nodes, depth, entity->uom.get(), "UOM");
}

void UOMTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    // A base unit names itself as target; following it would put a loop line under it.
    if (entity->uom_code != entity->target_uom_code)
        Child<UOMTreeWalker>(nodes, depth, entity->target_uom.get(), "Target UOM");
}

void CoordOpTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    Child<CoordOpMethodTreeWalker>(nodes, depth, entity->method.get(), "Method");
    if (!entity->IsConcatenated())
        return;
    // A null step adds no line but keeps its number: with the first of two steps null, the only
    // line reads "Concatenated Step 2".
    for (size_t i = 0; i < entity->steps.size(); ++i)
        Child<CoordOpTreeWalker>(nodes, depth, entity->steps[i].get(), "Concatenated Step " + std::to_string(i + 1));
}

void CoordRefSysTreeWalker::WalkChildren(TreeNodeList& nodes, int depth) {
    Child<AreaTreeWalker>(nodes, depth, entity->area.get(), "Area");
    Child<ExtentTreeWalker>(nodes, depth, entity->extent.get(), "Extent");
    Child<CoordSysTreeWalker>(nodes, depth, entity->coord_sys.get(), "Coordinate System");
    Child<DatumTreeWalker>(nodes, depth, entity->datum.get(), "Datum");
    const int code = entity->GetCode();
    CoordOp_EPSG_DAO* ops = database ? database->GetCoordOpDAO() : nullptr;
    std::vector<EntitySummary> operations;
    if (ops)
        ops->GetSummariesForCRS(code, operations, true);
    if (entity->IsProjected()) {
        Child<CoordOpTreeWalker>(nodes, depth, entity->projection_conv.get(), "Projection");
        Child<CoordRefSysTreeWalker>(nodes, depth, entity->base_crs.get(), "Base Geographic CRS", database);
        for (const EntitySummary& s : operations) {
            const CoordOpPtr op = ops->Get(s.code);
            if (!op || !op->method || !op->method->IsBinGrid())
                continue;
            // Takes the far end of the operation: for CRS 10, both 10 to 20 and 20 to 10 give 20.
            const CoordRefSys* other = code == op->source_crs_code   ? op->target_crs.get()
                                       : code == op->target_crs_code ? op->source_crs.get()
                                                                     : nullptr;
            if (!other)
                continue;
            // Without a database the engineering CRS does not list its own operations, which would
            // include the one that led here. That operation is added one level deeper instead, so
            // it reads as a child of the engineering CRS.
            Child<CoordRefSysTreeWalker>(nodes, depth, other, "Engineering CRS");
            Child<CoordOpTreeWalker>(nodes, depth + 1, op.get(), "Transformation");
        }
    }
    // A CRS that is not projected gets the heading even with no operations below it, a projected
    // one only when it has some. Bin grid operations appear here a second time.
    if (ops && (!entity->IsProjected() || !operations.empty())) {
        TreeNode heading;
        heading.depth = depth;
        heading.name = "Transformations";
        heading.isHeading = true;
        nodes.push_back(heading);
        for (const EntitySummary& s : operations) {
            if (const CoordOpPtr op = ops->Get(s.code))
                Child<CoordOpTreeWalker>(nodes, depth + 1, op.get(), "Transformation");
        }
    }
    Child<CoordRefSysTreeWalker>(nodes, depth, entity->cmpd_horizcrs.get(), "Compound Horizontal CRS", database);
    Child<CoordRefSysTreeWalker>(nodes, depth, entity->cmpd_vertcrs.get(), "Compound Vertical CRS", database);
}

}  // namespace Domain::EPSG
