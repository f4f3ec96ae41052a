#pragma once
// Gives a user, working or in-memory database the built-in rows the geodetic model needs: axes,
// axis names, methods, parameters, coordinate systems, units and parameter usages. Only missing
// rows are added; the usages of the seeded methods are written again on every run.
#include <map>
#include <string>
#include <vector>

namespace Domain::EPSG {

class EPSG_DB;
class EPSG_DAO;
class CoordAxis_EPSG_DAO;

using ExistingCodeMap = std::map<int, bool>;

// One built-in row: its key (the code; for axes the coordinate system code) and its insert statement.
struct SeedRow {
    int key = 0;
    std::string sql;
};

struct SeedMethodUsages {
    int method_code = 0;
    std::vector<std::string> inserts;
};

struct SeedSet {
    std::vector<SeedRow> axes;
    std::vector<SeedRow> axis_names;
    std::vector<SeedRow> methods;
    std::vector<SeedRow> parameters;  // one statement per usage; a code is inserted once
    std::vector<SeedRow> coordinate_systems;
    std::vector<SeedRow> units;
    std::vector<SeedMethodUsages> parameter_usages;
};

// The program's built-in seed rows.
const SeedSet& BuiltInSeedSet();

class EPSG_DB_Populator {
public:
    // The database stays the caller's and open while the populator lives.
    explicit EPSG_DB_Populator(EPSG_DB* db, const SeedSet& seeds = BuiltInSeedSet());

    // One transaction: a failing statement undoes the whole run, closes every update level and
    // passes the DB::SQLiteException on.
    void Run();

    ExistingCodeMap GetExistingCodes(EPSG_DAO* dao);
    ExistingCodeMap GetExistingAxisCodes(CoordAxis_EPSG_DAO* dao);

    void PopulateAxes();
    void PopulateAxisNames();
    void PopulateMethods();
    void PopulateParameters();
    void PopulateCoordinateSystems();
    void PopulateUnitsOfMeasure();
    void PopulateParameterUsages();

private:
    void RunMissing(const std::vector<SeedRow>& rows, ExistingCodeMap existing);
    void Execute(const std::string& sql);

    EPSG_DB* db;
    const SeedSet& seeds;
};

}  // namespace Domain::EPSG
