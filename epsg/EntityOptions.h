#pragma once
// What the wizards gather for a new user CRS, projection or transformation, handed to the CRS
// manager. Plain values: they copy their texts, lists and maps; the databases are not owned.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "epsg/EntityTypes.h"

namespace Domain::EPSG {

class CoordOp;
class CoordRefSys;

struct ParmOptions {
    std::string value;  // as typed: a number, an angle in the unit's form, or a file name
    int uom_code = 0;
};

using ParmOptionsMap = std::map<int, ParmOptions>;  // by parameter code

struct ProjectionOptions {
    std::string name;
    EntitySource method{"projection method"};
    EntitySource extent{"projection extent"};
    std::string scope;
    ParmOptionsMap parameters;
    EntityMetaData meta_data;
};

struct TransformationOptions {
    int coord_op_type = 1;  // 1 transformation, 2 concatenated operation
    std::string name;
    EntitySource source_crs{"source CRS"};
    EntitySource target_crs{"target CRS"};
    EntitySource method{"transformation method"};
    std::vector<EntitySource> steps;
    EntitySource extent{"transformation extent"};
    std::string scope;
    ParmOptionsMap parameters;
    EntityMetaData meta_data;
    std::shared_ptr<CoordOp> created_op;  // set once the new operation is saved
};

struct CRSOptions {
    int coord_ref_sys_kind = 6;  // projected
    std::string name;
    EntityMetaData meta_data;
    EntitySource extent{"CRS extent"};
    std::string scope;
    EntitySource coord_sys{"CRS coordinate system"};
    EntitySource horizontal_crs{"CRS horizontal CRS"};
    EntitySource vertical_crs{"CRS vertical CRS"};
    EntitySource geodetic_datum{"CRS geodetic datum"};
    EntitySource base_crs{"CRS base crs"};
    bool create_projection = false;
    EntitySource projection{"CRS projection"};
    ProjectionOptions projection_options;
    EntitySource vertical_datum{"CRS vertical datum"};
    EntitySource engineering_datum{"CRS engineering datum"};
    std::shared_ptr<CoordRefSys> created_crs;  // set once the new CRS is saved
};

}  // namespace Domain::EPSG
