#pragma once
// Flattens the dependency tree of an EPSG entity into lines in pre-order, each with its depth, for
// the CRS inspector: a CRS's area, extent, coordinate system with its axes, datum with ellipsoid and
// prime meridian, units down to their base units, projection, base CRS and compound parts, the
// engineering CRSs reached through bin grid operations, and the operations that use the CRS. Each
// line carries the integrity status last left on its entity. An entity met again below itself (a
// looping chain) gets one line marking the loop and is not followed further.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"

namespace Domain::EPSG {

class EPSG_DB;

struct TreeNode {
    int depth = 0;
    int code = 0;
    std::string name;
    EntityType type = EntityType::UOM;
    std::string label;
    int status = 0;
    bool isHeading = false;
};
using TreeNodeList = std::vector<TreeNode>;

// The name of the line that cuts a looping chain.
std::string LoopLineName(const std::string& entity_name);

class TreeWalker {
public:
    virtual void Walk(TreeNodeList& nodes, int depth) = 0;

protected:
    ~TreeWalker() = default;
};

template <class T>
class EntityTreeWalker : public TreeWalker {
public:
    EntityTreeWalker(const T* entity, std::string label, EPSG_DB* database = nullptr)
        : entity(entity), label(std::move(label)), database(database) {}
    void Walk(TreeNodeList& nodes, int depth) override;

protected:
    ~EntityTreeWalker() = default;
    virtual void WalkChildren(TreeNodeList& nodes, int depth) = 0;
    // Walks a component with its own walker, on this walk's path.
    template <class W, class E>
    void Child(TreeNodeList& nodes, int depth, const E* component, const std::string& child_label,
               EPSG_DB* child_database = nullptr) {
        W walker(component, child_label, child_database);
        walker.path = path;
        walker.Walk(nodes, depth);
    }

    const T* entity;
    std::string label;
    EPSG_DB* database;

private:
    template <class>
    friend class EntityTreeWalker;
    using Path = std::set<std::pair<EntityType, int>>;
    Path own_path;
    Path* path = &own_path;  // the entities from the root down to this one
};

#define VELMOR_TREE_WALKER(Name, T)                                  \
    class Name final : public EntityTreeWalker<T> {                  \
    public:                                                          \
        using EntityTreeWalker<T>::EntityTreeWalker;                 \
                                                                     \
    protected:                                                       \
        void WalkChildren(TreeNodeList& nodes, int depth) override;  \
    }

VELMOR_TREE_WALKER(AreaTreeWalker, Area);
VELMOR_TREE_WALKER(ExtentTreeWalker, Extent);
VELMOR_TREE_WALKER(CoordAxisNameTreeWalker, CoordAxisName);
VELMOR_TREE_WALKER(CoordOpMethodTreeWalker, CoordOpMethod);
VELMOR_TREE_WALKER(CoordAxisTreeWalker, CoordAxis);
VELMOR_TREE_WALKER(CoordSysTreeWalker, CoordSys);
VELMOR_TREE_WALKER(DatumTreeWalker, Datum);
VELMOR_TREE_WALKER(EllipsoidTreeWalker, Ellipsoid);
VELMOR_TREE_WALKER(PrimeMeridianTreeWalker, PrimeMeridian);
VELMOR_TREE_WALKER(UOMTreeWalker, UOM);
VELMOR_TREE_WALKER(CoordOpTreeWalker, CoordOp);
// Only this walker reads its database: the operations from and to the CRS.
VELMOR_TREE_WALKER(CoordRefSysTreeWalker, CoordRefSys);

#undef VELMOR_TREE_WALKER

}  // namespace Domain::EPSG
