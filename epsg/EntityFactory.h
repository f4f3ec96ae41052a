#pragma once
// Makes units, coordinate systems and axes from plain field values and stores each at once as a new
// record through an EntityStore (the EPSG database implements it).
#include <string>

#include "epsg/CoordSysEntities.h"
#include "epsg/Entity.h"
#include "epsg/UOM.h"

namespace Domain::EPSG {

class EntityStore {
public:
    virtual ~EntityStore() = default;
    // Saves the entity (a code of 0 takes the table's next free user code) and returns the stored
    // entity, or null when saving failed. May throw the database's exception.
    virtual EntityPtr Add(EntityPtr entity) = 0;
};

// An empty entity of the class of the given type; null for a value outside the enumeration.
EntityPtr NewEntity(EntityType type);

class EPSG_EntityFactory {
public:
    explicit EPSG_EntityFactory(EntityStore* store) : store(store) {}

    // Null when saving failed.
    CoordAxisPtr CreateCoordAxis(int code, int coord_sys_code, int axis_name_code, const std::string& orientation,
                                 const std::string& abbreviation, int uom_code, int order);
    CoordSysPtr CreateCoordSys(int code, const std::string& name, int type_index, int dimension,
                               EntityMetaData meta_data);
    UOMPtr CreateUOM(int code, const std::string& name, int type_index, int target_uom_code, double factor_b,
                     double factor_c, EntityMetaData meta_data);
    static void SetMetaData(Entity* entity, EntityMetaData meta_data);

    // The same entities built in memory only, for a caller that stores them itself.
    static CoordAxisPtr MakeCoordAxis(int code, int coord_sys_code, int axis_name_code,
                                      const std::string& orientation, const std::string& abbreviation,
                                      int uom_code, int order);
    static CoordSysPtr MakeCoordSys(int code, const std::string& name, int type_index, int dimension,
                                    EntityMetaData meta_data);
    static UOMPtr MakeUOM(int code, const std::string& name, int type_index, int target_uom_code,
                          double factor_b, double factor_c, EntityMetaData meta_data);

private:
    template <typename T>
    std::shared_ptr<T> Store(std::shared_ptr<T> entity);

    EntityStore* store;  // not owned
};

}  // namespace Domain::EPSG
