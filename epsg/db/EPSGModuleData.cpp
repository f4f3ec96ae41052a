/*
 * Opens the EPSG databases, has the built-in rows added where writing is possible, and turns the
 * project's CRS code into the CRS objects and the projection used for coordinates. The working
 * database must be set before the reading steps, which fetch their CRSs through its access object
 * and record errors when there is none. Building the projection again needs the projected CRS read
 * earlier. Failures show as a false result, mostly with a text in the error list, while seeding
 * trouble in the working database is just a warning.
 */
#include "epsg/db/EPSGModuleData.h"

#include <filesystem>

#include "db/SQLiteWrapper.h"
#include "epsg/DatumEntities.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/EPSGPaths.h"
#include "epsg/db/EPSGPopulator.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/db/ReferenceDBBuilder.h"

namespace Domain::EPSG {

namespace {
// The error_code overload turns a failed lookup into false instead of an exception.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Fills in the constants on the ellipsoid object itself, so whatever else holds the same object
// sees them too. A gap in the chain from CRS to ellipsoid is passed over without an error.
void ComputeEllipsoidOf(const CoordRefSys* crs) {
    if (crs && crs->datum && crs->datum->ellipsoid)
        crs->datum->ellipsoid->ComputeConstants();
}
}  // namespace

EPSG_ModuleData::EPSG_ModuleData(int project_crs_code, const std::string& databases_folder)
    : project_crs_code(project_crs_code), databases_folder(databases_folder) {}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// destroying them needs the full types.
EPSG_ModuleData::~EPSG_ModuleData() { Release(); }

// The working database is merely forgotten, as the caller owns it; clearing the pointer also
// matters when it refers to the user database freed just before. A second call does no harm, since
// the members are empty by then.
void EPSG_ModuleData::Release() {
    projection.reset();
    reference_db.reset();
    user_db.reset();
    working_db = nullptr;
}

// Exceptions from the run pass through to the caller: SetWorkingDB turns SQLite ones into a
// warning, OpenUserDB lets them go on. Each warning gets the database path in front, because
// several databases may feed the same list.
void EPSG_ModuleData::Seed(EPSG_DB* db) {
    if (seeding_disabled)
        return;
    EPSG_DB_Populator populator(db, seed_set ? *seed_set : BuiltInSeedSet());
    populator.Run();
    for (const std::string& warning : populator.GetWarnings())
        AddWarning((db->GetPath().empty() ? std::string("EPSG database") : db->GetPath()) + ": " + warning);
}

bool EPSG_ModuleData::OpenReferenceDB() {
    const std::string path = GetReferenceDBPath(databases_folder);
    if (path.empty()) {
        AddError("Unable to find reference EPSG DB (path not specified)");
        return false;
    }
    if (!FileExists(path)) {
        AddError(MissingReferenceDBAdvice(path));
        return false;
    }
    reference_db = EPSG_DB::CreateReference(path, databases_folder);
    // The error text has to be read before the reset, which destroys the object holding it.
    // Afterwards GetReferenceDB returns null rather than a database in error.
    if (reference_db->IsInError()) {
        AddError("Unable to open ref EPSG_DB: " + reference_db->GetErrorText());
        reference_db.reset();
        return false;
    }
    return true;
}

// A missing file in read-only mode gives false without an entry in the error list, so callers
// can't tell the outcome from the list alone. In writable mode a missing file is no obstacle at
// this point: the path goes on to CreateUser, and the opened database is then seeded.
bool EPSG_ModuleData::OpenUserDB(bool read_only) {
    std::string copy_error;
    const std::string path = GetUserDBPath(databases_folder, copy_error);
    if (!copy_error.empty()) {
        AddError("Unable to open user EPSG_DB: " + copy_error);
        return false;
    }
    if (path.empty()) {
        AddError("Unable to find user EPSG DB (path not specified)");
        return false;
    }
    if (read_only && !FileExists(path))
        return false;
    user_db = EPSG_DB::CreateUser(path, databases_folder, read_only);
    if (user_db->IsInError()) {
        AddError("Unable to open user EPSG_DB: " + user_db->GetErrorText());
        user_db.reset();
        return false;
    }
    if (!read_only)
        Seed(user_db.get());
    return true;
}

// The pointer is stored before it is checked, so GetWorkingDB returns the given database even when
// the result is false. Passing null clears the working database and is recorded as an error.
bool EPSG_ModuleData::SetWorkingDB(EPSG_DB* db) {
    working_db = db;
    if (!db || db->IsInError()) {
        AddError("Unable to open working EPSG_DB: " + (db ? db->GetErrorText() : std::string("no database")));
        return false;
    }
    if (seeding_disabled)
        return true;
    // A project whose working database cannot be written still opens; it lacks only the built-in rows.
    if (db->IsReadOnly()) {
        AddWarning("Working EPSG database " + db->GetPath() + " is read-only: the built-in rows were not added.");
        return true;
    }
    // The populator undoes its own rows before it rethrows, so the project can go on with the
    // database as it stands. Exceptions of other types are not caught here.
    try {
        Seed(db);
    } catch (const DB::SQLiteException& e) {
        AddWarning("Working EPSG database " + db->GetPath() + " was not seeded with the built-in rows: " + e.what());
    }
    return true;
}

// The results are kept in variables instead of being chained with &&, so a failing step doesn't
// stop the later ones and the error list covers all three. CreateProjection comes after
// ReadProjectedCRS because it works on the CRS read there.
bool EPSG_ModuleData::LoadProjection() {
    const bool crs = ReadProjectedCRS();
    const bool wgs84 = ReadWGS84();
    const bool built = CreateProjection();
    return crs && wgs84 && built;
}

// With project code 0 the first CRS listed by SimpleFilter(4) is taken and its code becomes the
// project's: if the list starts with 25832, project_crs_code changes from 0 to 25832. A nonzero
// code absent from the working database is kept as it is and reported.
bool EPSG_ModuleData::ReadProjectedCRS() {
    projected_crs = nullptr;
    base_geographic_crs = nullptr;
    int found = 0;
    bool missing_code = false;
    std::string reason;
    if (working_db && working_db->GetCoordRefSysDAO()) {
        auto* dao = working_db->GetCoordRefSysDAO();
        if (project_crs_code != 0 && dao->CodeExists(project_crs_code)) {
            projected_crs = dao->Get(project_crs_code);
        } else if (project_crs_code != 0) {
            // A project's CRS is never swapped for another one behind the user's back.
            missing_code = true;
        } else {
            std::vector<EntitySummary> summaries;
            dao->GetSummaries(summaries, SimpleFilter(4));
            if (!summaries.empty())
                projected_crs = dao->Get(summaries.front().code);
        }
        if (projected_crs) {
            found = projected_crs->GetCode();
            // A CRS that is not a projected one leaves the base null, which makes the whole read
            // fail even if a projection could be built.
            base_geographic_crs = projected_crs->IsProjected() ? projected_crs->base_crs : nullptr;
            linear_unit_factor = projected_crs->GetLinearUnitFactor();
            // The namespace is spelled out because the member function of the same name would hide
            // the free function.
            projection = Domain::EPSG::CreateProjection(projected_crs.get(), reason);
            ComputeEllipsoidOf(base_geographic_crs.get());
        }
    }
    if (missing_code)
        AddError("Project CRS code " + std::to_string(project_crs_code) + " not found in EPSG database");
    else
        project_crs_code = found;
    if (!projected_crs)
        AddError("Unable to read projected CRS from EPSG database");
    if (!base_geographic_crs)
        AddError("Unable to read base geographic CRS from EPSG database");
    if (!projection)
        AddError("Unable to create projection from EPSG database" + (reason.empty() ? "" : " (" + reason + ")"));
    return projected_crs && base_geographic_crs && projection;
}

// One of the two CRSs is enough for success; only when both are missing is the result false.
bool EPSG_ModuleData::ReadWGS84() {
    wgs84_crs_2d = nullptr;
    wgs84_crs_3d = nullptr;
    if (working_db && working_db->GetCoordRefSysDAO()) {
        auto* dao = working_db->GetCoordRefSysDAO();
        std::vector<EntitySummary> summaries;
        dao->GetSummaries(summaries, SimpleFilter(1));
        for (const auto& summary : summaries) {
            if (!summary.IsWGS84())
                continue;
            auto crs = dao->Get(summary.code);
            if (!crs)
                continue;
            // Until both are held, a later match replaces an earlier one of its kind: with kinds
            // 3, 3, 4 in the list, the second entry becomes the 2D CRS and the third the 3D one,
            // and the loop ends.
            if (crs->coord_ref_sys_kind == 3)
                wgs84_crs_2d = crs;
            else if (crs->coord_ref_sys_kind == 4)
                wgs84_crs_3d = crs;
            if (wgs84_crs_2d && wgs84_crs_3d)
                break;
        }
    }
    // A missing ellipsoid adds an error but does not change the result of ReadWGS84.
    const auto check = [this](const CoordRefSysPtr& crs, const char* which) {
        if (!crs)
            return;
        if (crs->datum && crs->datum->ellipsoid)
            crs->datum->ellipsoid->ComputeConstants();
        else
            AddError(std::string("Unable to find ellipsoid for WGS84 ") + which + " CRS");
    };
    check(wgs84_crs_2d, "2D");
    check(wgs84_crs_3d, "3D");
    if (!wgs84_crs_2d && !wgs84_crs_3d) {
        AddError("Unable to find WGS84 CRS");
        return false;
    }
    return true;
}

// Release frees the projection but keeps the CRS, so after it the question goes to
// MethodNotImplementedText even for a CRS that had a projection.
std::string EPSG_ModuleData::GetMethodNotImplementedText() const {
    return projected_crs && !projection ? MethodNotImplementedText(*projected_crs) : std::string();
}

// The old projection is dropped first, so a failure leaves none rather than one belonging to an
// earlier CRS. Without a projected CRS the reason is empty and the error text ends after its
// colon.
bool EPSG_ModuleData::CreateProjection() {
    projection.reset();
    std::string reason;
    if (projected_crs)
        projection = Domain::EPSG::CreateProjection(projected_crs.get(), reason);
    if (!projection) {
        AddError("Unable to create projection from EPSG database: " + reason);
        return false;
    }
    return true;
}

}  // namespace Domain::EPSG
