#include "epsg/db/EPSGPopulator.h"

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSG_DB.h"

namespace Domain::EPSG {

const SeedSet& BuiltInSeedSet() {
    // Filled from the generated seed tables once they are part of the build.
    static const SeedSet seeds;
    return seeds;
}

EPSG_DB_Populator::EPSG_DB_Populator(EPSG_DB* db, const SeedSet& seeds) : db(db), seeds(seeds) {}

void EPSG_DB_Populator::Run() {
    if (!db || !db->GetConnection())
        return;
    db->DisableCaches();
    db->BeginUpdate();
    try {
        PopulateAxes();
        PopulateAxisNames();
        PopulateMethods();
        PopulateParameters();
        PopulateCoordinateSystems();
        PopulateUnitsOfMeasure();
        PopulateParameterUsages();
    } catch (...) {
        // Nothing of a failed run stays, and no batch is left open.
        // The outermost abandon rolls back and clears the caches.
        while (db->GetUpdateDepth() > 0) db->AbandonUpdate();
        db->EnableCaches();
        throw;
    }
    db->EnableCaches();
    db->ClearCaches();
    db->EndUpdate(true);
}

ExistingCodeMap EPSG_DB_Populator::GetExistingCodes(EPSG_DAO* dao) {
    ExistingCodeMap existing;
    if (!dao)
        return existing;
    std::vector<EntitySummary> summaries;
    dao->GetAllSummaries(summaries);
    for (const auto& summary : summaries) existing[summary.code] = true;
    return existing;
}

ExistingCodeMap EPSG_DB_Populator::GetExistingAxisCodes(CoordAxis_EPSG_DAO* dao) {
    ExistingCodeMap existing;
    if (!dao)
        return existing;
    // Only the coordinate system codes are needed; the table is read without building entities.
    if (auto result = db->GetConnection()->Query("select distinct coord_sys_code from epsg_coordinateaxis")) {
        do {
            existing[result->ColumnInt(0)] = true;
        } while (result->Next());
    }
    return existing;
}

void EPSG_DB_Populator::Execute(const std::string& sql) {
    if (!sql.empty())
        db->GetConnection()->ExecuteUTF8(sql);
}

void EPSG_DB_Populator::RunMissing(const std::vector<SeedRow>& rows, ExistingCodeMap existing) {
    std::string sql;
    for (const auto& row : rows) {
        bool& present = existing[row.key];
        if (present)
            continue;
        sql += row.sql;
        sql += "\n";
    }
    Execute(sql);
}

void EPSG_DB_Populator::PopulateAxes() { RunMissing(seeds.axes, GetExistingAxisCodes(db->GetCoordAxisDAO())); }

void EPSG_DB_Populator::PopulateAxisNames() {
    RunMissing(seeds.axis_names, GetExistingCodes(db->GetCoordAxisNameDAO()));
}

void EPSG_DB_Populator::PopulateMethods() { RunMissing(seeds.methods, GetExistingCodes(db->GetCoordOpMethodDAO())); }

void EPSG_DB_Populator::PopulateParameters() {
    // A code used by several methods comes once per usage; the first one marks it present.
    ExistingCodeMap existing = GetExistingCodes(db->GetCoordOpParmDAO());
    std::string sql;
    for (const auto& row : seeds.parameters) {
        bool& present = existing[row.key];
        if (present)
            continue;
        present = true;
        sql += row.sql;
        sql += "\n";
    }
    Execute(sql);
}

void EPSG_DB_Populator::PopulateCoordinateSystems() {
    RunMissing(seeds.coordinate_systems, GetExistingCodes(db->GetCoordSysDAO()));
}

void EPSG_DB_Populator::PopulateUnitsOfMeasure() { RunMissing(seeds.units, GetExistingCodes(db->GetUOMDAO())); }

void EPSG_DB_Populator::PopulateParameterUsages() {
    std::string sql;
    for (const auto& method : seeds.parameter_usages) {
        sql += "DELETE FROM epsg_coordoperationparamusage WHERE coord_op_method_code = " +
               std::to_string(method.method_code) + ";\n";
        for (const auto& insert : method.inserts) sql += insert + "\n";
    }
    Execute(sql);
}

}  // namespace Domain::EPSG
