#pragma once
// Gives a user, working or in-memory database the built-in rows the geodetic model needs: axes,
// axis names, methods, parameters, coordinate systems, units and parameter usages. Only missing
// rows are added, and rows already there are never changed; the usages of a seeded method are
// written again only when they differ from the built-in ones.
#include <map>
#include <span>
#include <string>
#include <vector>

#include "epsg/db/EPSGSeedTables.h"

namespace Domain::EPSG {

class EPSG_DB;
class EPSG_DAO;
class CoordAxis_EPSG_DAO;

using ExistingCodeMap = std::map<int, bool>;

// The rows a populator seeds; the built-in tables unless a caller gives others.
struct SeedSet {
    std::span<const CoordAxisSeed> axes;
    std::span<const CoordAxisNameSeed> axis_names;
    std::span<const CoordOpMethodSeed> methods;
    std::span<const CoordOpParmSeed> parameters;
    std::span<const CoordSysSeed> coordinate_systems;
    std::span<const UOMSeed> units;
    std::span<const ParamUsageSeed> parameter_usages;
};

const SeedSet& BuiltInSeedSet();

class EPSG_DB_Populator {
public:
    // The database stays the caller's and open while the populator lives.
    explicit EPSG_DB_Populator(EPSG_DB* db, const SeedSet& seeds = BuiltInSeedSet());

    // All seven steps in one savepoint of one update level. A failure undoes every row of the run,
    // leaves an update the caller had open as it was, restores each access object's caching and
    // passes the DB::SQLiteException on.
    void Run();

    // The code of every row of the access object's table, deprecated and user rows included.
    ExistingCodeMap GetExistingCodes(EPSG_DAO* dao);
    // The coordinate system codes that have at least one axis (not the axis codes).
    ExistingCodeMap GetExistingAxisCodes(CoordAxis_EPSG_DAO* dao);

    // The axes of a coordinate system that has none yet, when that system is seeded or present. A
    // system one of whose axis codes is taken gets none of them, and a warning says so.
    void PopulateAxes();
    void PopulateAxisNames();
    void PopulateMethods();
    void PopulateParameters();
    void PopulateCoordinateSystems();
    void PopulateUnitsOfMeasure();
    void PopulateParameterUsages();

    // What the last run left undone, one sentence each; a failed run leaves them unread.
    const std::vector<std::string>& GetWarnings() const { return warnings; }

private:
    EPSG_DB* db;
    SeedSet seeds;
    std::vector<std::string> warnings;
};

}  // namespace Domain::EPSG
