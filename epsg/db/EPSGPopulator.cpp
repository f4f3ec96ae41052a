/*
 * Brings the seeded EPSG tables of one database up to the built-in set inside a single update. Run
 * drives one step per table: most steps read the codes already stored and insert just the missing
 * rows, axes are added by whole coordinate system, and parameter usages are compared by method and
 * replaced where they differ. The inserts go straight to the connection, past the access objects,
 * so caching is switched off during the run and the caches are cleared after it. A failure is
 * undone and rethrown, while a conflict between axis codes ends up in the warnings.
 */
#include "epsg/db/EPSGPopulator.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSG_DB.h"

namespace Domain::EPSG {

// Built on the first call and kept until the program ends, so the reference stays valid for
// callers that store it. The list is positional: its order has to match the order in which SeedSet
// takes its parts.
const SeedSet& BuiltInSeedSet() {
    static const SeedSet seeds{SeedCoordinateAxes(),      SeedCoordinateAxisNames(), SeedOperationMethods(),
                               SeedOperationParameters(), SeedCoordinateSystems(),   SeedUnitsOfMeasure(),
                               SeedParameterUsages()};
    return seeds;
}

namespace {

// One insert statement of a seeded table, naming its columns so that a table that gained columns
// still takes the rows. Prepared on the first row, so a table that lacks nothing costs nothing.
class SeedInsert {
public:
    // Columns "a" and "b" of table t give "INSERT INTO t (a, b) VALUES (?, ?)"; an empty values
    // string marks the first column, which gets no comma. Names go into the SQL as plain text, so
    // they must be constants of the program.
    SeedInsert(DB::SQLite& connection, std::string_view table, std::initializer_list<std::string_view> columns)
        : connection(connection) {
        sql = "INSERT INTO " + std::string(table) + " (";
        std::string values;
        for (std::string_view column : columns) {
            if (!values.empty()) {
                sql += ", ";
                values += ", ";
            }
            sql += column;
            values += "?";
        }
        sql += ") VALUES (" + values + ")";
    }

    // The binds carry no index, so each value's place follows from the call order, and the fold
    // runs strictly left to right. Arguments must therefore come in the order of the column list;
    // the compiler can't notice two swapped integers. Reset readies the statement for the next
    // row.
    template <class... V>
    void Row(const V&... values) {
        if (!query)
            query = connection.PrepareQuery(sql);
        (Bind(values), ...);
        connection.ExecutePrepared(*query);
        query->Reset();
    }

private:
    void Bind(int value) { query->BindInt(value); }
    void Bind(double value) { query->BindDouble(value); }
    // An empty text stays an empty text, never NULL.
    void Bind(std::string_view value) { query->BindText(std::string(value)); }
    // One argument fills four placeholders, so a column list has to name data_source,
    // revision_date, change_id and deprecated in this order at the place where the metadata is
    // passed.
    void Bind(const SeedRecordMeta& meta) {
        Bind(meta.data_source);
        Bind(meta.revision_date);
        Bind(meta.change_id);
        Bind(meta.deprecated);
    }

    DB::SQLite& connection;
    std::string sql;
    std::unique_ptr<DB::SQLiteQuery> query;
};

// A result is taken to stand on its first row already, hence the do-while; a plain while on Next
// would skip that row. No result gives an empty map, and repeated codes collapse into one key.
ExistingCodeMap QueryCodes(DB::SQLite& connection, const std::string& sql) {
    ExistingCodeMap codes;
    if (auto result = connection.Query(sql)) {
        do {
            codes[result->ColumnInt(0)] = true;
        } while (result->Next());
    }
    return codes;
}

// The caching state of every access object, to be put back after a run.
std::array<bool, ENTITY_TYPE_COUNT> CachingOf(const EPSG_DB& db) {
    // Types without an access object keep false here, which has no effect later because
    // RestoreCaching skips them as well.
    std::array<bool, ENTITY_TYPE_COUNT> states{};
    for (int i = 0; i < ENTITY_TYPE_COUNT; ++i)
        if (EPSG_DAO* dao = db.GetDAO(static_cast<EntityType>(i)))
            states[static_cast<size_t>(i)] = dao->IsCacheEnabled();
    return states;
}

// Puts each access object back individually, so a cache the caller had switched off isn't turned
// on by a seeding run.
void RestoreCaching(const EPSG_DB& db, const std::array<bool, ENTITY_TYPE_COUNT>& states) {
    for (int i = 0; i < ENTITY_TYPE_COUNT; ++i)
        if (EPSG_DAO* dao = db.GetDAO(static_cast<EntityType>(i))) {
            if (states[static_cast<size_t>(i)])
                dao->EnableCache();
            else
                dao->DisableCache();
        }
}

using UsageRow = std::tuple<int, int, std::string>;  // sort order, parameter, sign reversal

}  // namespace

EPSG_DB_Populator::EPSG_DB_Populator(EPSG_DB* db, const SeedSet& seeds) : db(db), seeds(seeds) {}

// Warnings of an earlier run are dropped first. Without a database or a connection the run ends
// quietly, with no exception and no warning. A failure in a step reaches the caller as the
// original exception, after the rows are undone and the caching is restored.
void EPSG_DB_Populator::Run() {
    warnings.clear();
    if (!db || !db->GetConnection())
        return;
    DB::SQLite& connection = *db->GetConnection();
    // Must be captured before DisableCaches, or every cache would be recorded as off and stay off
    // after the run.
    const auto caching = CachingOf(*db);
    db->DisableCaches();
    // If the update can't even begin, there is no level to close, so the caching state is all that
    // has to be put back.
    try {
        db->BeginUpdate();
    } catch (...) {
        RestoreCaching(*db, caching);
        throw;
    }
    // The savepoint undoes this run alone, so a batch of the caller's survives a failed seeding.
    bool in_savepoint = false;
    try {
        connection.Execute("SAVEPOINT velmor_seed");
        in_savepoint = true;
        PopulateAxes();
        PopulateAxisNames();
        PopulateMethods();
        PopulateParameters();
        PopulateCoordinateSystems();
        PopulateUnitsOfMeasure();
        PopulateParameterUsages();
        in_savepoint = false;
        connection.Execute("RELEASE velmor_seed");
    } catch (...) {
        // If the SAVEPOINT statement itself failed, no row has been written yet, so there is
        // nothing to roll back and closing the update level is enough.
        bool undone = !in_savepoint;
        if (in_savepoint) {
            try {
                // In SQLite, ROLLBACK TO undoes the changes but leaves the savepoint open, so the
                // RELEASE is needed to remove it. Only when both succeed does the run count as
                // undone.
                connection.Execute("ROLLBACK TO velmor_seed");
                connection.Execute("RELEASE velmor_seed");
                undone = true;
            } catch (...) {
                // Left to the update level below, which then rolls the whole transaction back.
            }
        }
        // The false passed to EndUpdate is no failure flag: the successful path ends with the same
        // call. It closes this level and leaves the caller's earlier work in place, while
        // AbandonUpdate is for rows that could not be undone separately.
        try {
            if (undone)
                db->EndUpdate(false);
            else
                db->AbandonUpdate();
        } catch (...) {
            // The seeding failure is the one to report.
        }
        RestoreCaching(*db, caching);
        throw;
    }
    // Done before the last two calls, so an exception from ending the update can't leave the
    // caches switched off.
    RestoreCaching(*db, caching);
    // The rows went past the access objects: nothing cached may stand for them. The notice this
    // sends is held by the update and goes out once, when the outermost level ends.
    db->ClearCaches();
    db->EndUpdate(false);
}

// Only the keys matter; callers test them with contains. A missing access object gives an empty
// map, which makes every seed row of that table count as absent.
ExistingCodeMap EPSG_DB_Populator::GetExistingCodes(EPSG_DAO* dao) {
    ExistingCodeMap existing;
    if (!dao)
        return existing;
    std::vector<EntitySummary> summaries;
    dao->GetAllSummaries(summaries);
    for (const auto& summary : summaries) existing[summary.code] = true;
    return existing;
}

// The keys are codes of coordinate systems that have at least one axis, not axis codes. The access
// object serves merely as a sign that axes are available; the query goes to the connection.
ExistingCodeMap EPSG_DB_Populator::GetExistingAxisCodes(CoordAxis_EPSG_DAO* dao) {
    if (!dao)
        return {};
    // Only the coordinate system codes are needed; the table is read without building entities.
    return QueryCodes(*db->GetConnection(), "select distinct coord_sys_code from epsg_coordinateaxis");
}

// Works by whole coordinate system: one that already has any axis is left alone, and the others
// get all their seed axes or none. The first loop finds the systems with a code conflict, the
// second inserts the rest.
void EPSG_DB_Populator::PopulateAxes() {
    DB::SQLite& connection = *db->GetConnection();
    const ExistingCodeMap with_axes = GetExistingAxisCodes(db->GetCoordAxisDAO());
    std::map<int, int> taken;  // axis code -> its coordinate system
    if (auto result = connection.Query(
            "select coord_axis_code, coord_sys_code from epsg_coordinateaxis where coord_axis_code is not null")) {
        do {
            taken[result->ColumnInt(0)] = result->ColumnInt(1);
        } while (result->Next());
    }
    // An axis may only point at a coordinate system that is there or comes with this run.
    ExistingCodeMap systems = GetExistingCodes(db->GetCoordSysDAO());
    // PopulateCoordinateSystems writes these rows later in the run, so they have to be counted
    // ahead of time or their axes would be left out.
    for (const auto& cs : seeds.coordinate_systems) systems[cs.coord_sys_code] = true;
    // A system whose axis code is used elsewhere gets none of its axes: half a system would count as
    // complete to every later run and never be mended.
    std::set<int> blocked;
    for (const auto& axis : seeds.axes) {
        const auto other = taken.find(axis.coord_axis_code);
        // The order of the tests matters: the insert into blocked comes last, so it happens just
        // for a real conflict in a system that would otherwise get axes. Its second value is false
        // if the system is already blocked, which limits the warnings to one per system.
        if (other == taken.end() || with_axes.contains(axis.coord_sys_code) || !systems.contains(axis.coord_sys_code) ||
            !blocked.insert(axis.coord_sys_code).second)
            continue;
        warnings.push_back("The axes of coordinate system " + std::to_string(axis.coord_sys_code) +
                           " were not added: axis code " + std::to_string(axis.coord_axis_code) +
                           " is already used by coordinate system " + std::to_string(other->second) + ".");
    }
    SeedInsert insert(connection, "epsg_coordinateaxis",
                      {"coord_axis_code", "coord_sys_code", "coord_axis_name_code", "coord_axis_orientation",
                       "coord_axis_abbreviation", "uom_code", "coord_axis_order"});
    // Needs the finished blocked set, since a conflict may sit on a system's last axis. Say system
    // 9 brings axes 101 and 102, and 102 belongs to system 5: axis 101 is free, yet it is skipped
    // too.
    for (const auto& axis : seeds.axes) {
        if (with_axes.contains(axis.coord_sys_code) || !systems.contains(axis.coord_sys_code) ||
            blocked.contains(axis.coord_sys_code))
            continue;
        insert.Row(axis.coord_axis_code, axis.coord_sys_code, axis.coord_axis_name_code, axis.coord_axis_orientation,
                   axis.coord_axis_abbreviation, axis.uom_code, axis.coord_axis_order);
    }
}

// Rows are matched by code alone, so a stored name with other wording stays as it is. The six
// arguments fill nine columns, the metadata taking the last four.
void EPSG_DB_Populator::PopulateAxisNames() {
    const ExistingCodeMap existing = GetExistingCodes(db->GetCoordAxisNameDAO());
    SeedInsert insert(*db->GetConnection(), "epsg_coordinateaxisname",
                      {"coord_axis_name_code", "coord_axis_name", "description", "remarks", "information_source",
                       "data_source", "revision_date", "change_id", "deprecated"});
    for (const auto& name : seeds.axis_names)
        if (!existing.contains(name.coord_axis_name_code))
            insert.Row(name.coord_axis_name_code, name.coord_axis_name, name.description, name.remarks,
                       name.information_source, name.meta);
}

// A stored method keeps its texts, but that does not exempt it from PopulateParameterUsages, which
// goes through all seed methods whether or not they were inserted here.
void EPSG_DB_Populator::PopulateMethods() {
    const ExistingCodeMap existing = GetExistingCodes(db->GetCoordOpMethodDAO());
    SeedInsert insert(*db->GetConnection(), "epsg_coordoperationmethod",
                      {"coord_op_method_code", "coord_op_method_name", "reverse_op", "formula", "example", "remarks",
                       "information_source", "data_source", "revision_date", "change_id", "deprecated"});
    for (const auto& method : seeds.methods)
        if (!existing.contains(method.coord_op_method_code))
            insert.Row(method.coord_op_method_code, method.coord_op_method_name, method.reverse_op, method.formula,
                       method.example, method.remarks, method.information_source, method.meta);
}

// The map of existing codes isn't extended while rows go in, so a code listed twice in the seeds
// would be sent twice; each list has to hold a code once. The same goes for the other steps built
// this way.
void EPSG_DB_Populator::PopulateParameters() {
    const ExistingCodeMap existing = GetExistingCodes(db->GetCoordOpParmDAO());
    SeedInsert insert(*db->GetConnection(), "epsg_coordoperationparam",
                      {"parameter_code", "parameter_name", "description", "information_source", "data_source",
                       "revision_date", "change_id", "deprecated"});
    for (const auto& parm : seeds.parameters)
        if (!existing.contains(parm.parameter_code))
            insert.Row(parm.parameter_code, parm.parameter_name, parm.description, parm.information_source,
                       parm.meta);
}

// A system whose axes were blocked is still added here, without axes. As it then has none stored,
// the next run tries them again and repeats the warning until the conflicting axis code is free.
void EPSG_DB_Populator::PopulateCoordinateSystems() {
    const ExistingCodeMap existing = GetExistingCodes(db->GetCoordSysDAO());
    SeedInsert insert(*db->GetConnection(), "epsg_coordinatesystem",
                      {"coord_sys_code", "coord_sys_name", "coord_sys_type", "dimension", "remarks",
                       "information_source", "data_source", "revision_date", "change_id", "deprecated"});
    for (const auto& cs : seeds.coordinate_systems)
        if (!existing.contains(cs.coord_sys_code))
            insert.Row(cs.coord_sys_code, cs.coord_sys_name, cs.coord_sys_type, cs.dimension, cs.remarks,
                       cs.information_source, cs.meta);
}

// A unit already stored keeps its factors even where the seed's differ. The target unit is not
// looked up first, unlike the coordinate system of an axis.
void EPSG_DB_Populator::PopulateUnitsOfMeasure() {
    const ExistingCodeMap existing = GetExistingCodes(db->GetUOMDAO());
    SeedInsert insert(*db->GetConnection(), "epsg_unitofmeasure",
                      {"uom_code", "unit_of_meas_name", "unit_of_meas_type", "target_uom_code", "factor_b",
                       "factor_c", "remarks", "information_source", "data_source", "revision_date", "change_id",
                       "deprecated"});
    for (const auto& unit : seeds.units)
        if (!existing.contains(unit.uom_code))
            insert.Row(unit.uom_code, unit.unit_of_meas_name, unit.unit_of_meas_type, unit.target_uom_code,
                       unit.factor_b, unit.factor_c, unit.remarks, unit.information_source, unit.meta);
}

// Unlike the steps that only add, this one makes the seeds win: the stored usages of a seed method
// are replaced as a set when they differ in any way. Usages of methods outside the seed list are
// not touched.
void EPSG_DB_Populator::PopulateParameterUsages() {
    DB::SQLite& connection = *db->GetConnection();
    std::map<int, std::vector<UsageRow>> stored;
    if (auto result = connection.Query("select coord_op_method_code, sort_order, parameter_code, param_sign_reversal "
                                       "from epsg_coordoperationparamusage")) {
        do {
            stored[result->ColumnInt(0)].emplace_back(result->ColumnInt(1), result->ColumnInt(2),
                                                      result->ColumnText(3));
        } while (result->Next());
    }
    std::map<int, std::vector<UsageRow>> built;
    for (const auto& usage : seeds.parameter_usages)
        built[usage.coord_op_method_code].emplace_back(usage.sort_order, usage.parameter_code,
                                                       std::string(usage.param_sign_reversal));

    std::unique_ptr<DB::SQLiteQuery> remove;
    SeedInsert insert(connection, "epsg_coordoperationparamusage",
                      {"coord_op_method_code", "parameter_code", "sort_order", "param_sign_reversal"});
    for (const auto& method : seeds.methods) {
        const int code = method.coord_op_method_code;
        // Indexing creates an empty list for a method without entries. A seed method with no
        // usages thus loses its stored ones, and a method new to the table simply gets its rows
        // inserted.
        std::vector<UsageRow> want = built[code];
        std::vector<UsageRow> have = stored[code];
        // Sorting makes the comparison independent of the order in which rows were read or listed.
        // Duplicates still count: usages (1, 8801) and (2, 8802), with the first stored twice,
        // compare as three rows against two, and the set is rewritten.
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        // An unchanged database gets no write at all.
        if (want == have)
            continue;
        // The old rows have to go first, or they would remain beside the new ones. The delete
        // statement is prepared at the first method that needs it and reused for the rest.
        if (!have.empty()) {
            if (!remove)
                remove = connection.PrepareQuery("DELETE FROM epsg_coordoperationparamusage WHERE coord_op_method_code = ?");
            remove->BindInt(code);
            connection.ExecutePrepared(*remove);
            remove->Reset();
        }
        // The tuple starts with the sort order so that sorting follows it, while the insert names
        // parameter_code before sort_order; the two are therefore swapped in this call.
        for (const auto& [sort_order, parameter, sign] : want)
            insert.Row(code, parameter, sort_order, std::string_view(sign));
    }
}

}  // namespace Domain::EPSG
