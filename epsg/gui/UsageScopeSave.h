#pragma once
// The extent and scope of an object's usage row (databases of the version-10 model), written when
// its detail window saves. A scope row is often shared by many objects: when its text was edited
// and others use it, the user chooses between changing it for all of them and a new scope row for
// this object alone.
#include <string>

#include "epsg/AreaEntities.h"

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

inline constexpr const char* TEXT_SCOPE_SHARED_QUESTION =
    "The scope \"%s\" is shared by %d other objects.\n\n"
    "Yes: change the scope of all of them\nNo: make a new scope for this object only";

struct UsageSaveResult {
    bool saved = false;
    Domain::EPSG::ScopePtr scope;    // the scope the usage names after the save
    Domain::EPSG::ExtentPtr extent;  // the extent it names
};

// object_table: the table of the object (epsg_coordinatereferencesystem, ...). Every save is
// checked; saved is false at the first that fails.
UsageSaveResult SaveObjectUsage(Domain::EPSG::EPSG_DB& db, const std::string& object_table, int object_code,
                                int extent_code, const std::string& scope_text);

// A copied object gets a usage of its own with the extent and (shared) scope of the source's;
// true when there was none to copy or the usage was stored.
bool CopyObjectUsage(Domain::EPSG::EPSG_DB& db, const std::string& object_table, int source_code, int copy_code);

// The same for an object that keeps its resolved scope and extent (a CRS, an operation): they are
// set to what the usage names once it is saved.
template <class T>
bool SaveUsageOf(Domain::EPSG::EPSG_DB& db, const std::string& object_table, T& object, int extent_code,
                 const std::string& scope_text) {
    const UsageSaveResult usage = SaveObjectUsage(db, object_table, object.GetCode(), extent_code, scope_text);
    if (!usage.saved)
        return false;
    object.scope = usage.scope;
    object.extent = usage.extent;
    return true;
}

}  // namespace Gui
