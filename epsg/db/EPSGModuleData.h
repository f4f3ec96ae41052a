#pragma once
// The geodetic state of one user of the EPSG databases: the reference, user and working
// databases, the project's projected CRS with its base geographic CRS, the WGS 84 CRSs of the
// working database and the projection of the projected CRS. Failures are texts in the error list.
#include <memory>
#include <string>

#include "app/ModuleErrorHandler.h"
#include "epsg/CoordRefSys.h"

namespace Domain::EPSG {

class EPSG_DB;
class Projection;
struct SeedSet;

class EPSG_ModuleData : public App::ModuleErrorHandler {
public:
    EPSG_ModuleData(int project_crs_code, const std::string& databases_folder);
    ~EPSG_ModuleData();
    EPSG_ModuleData(const EPSG_ModuleData&) = delete;
    EPSG_ModuleData& operator=(const EPSG_ModuleData&) = delete;

    // Frees the projection and the owned databases; the CRS pointers stay.
    void Release();
    void DisableSeeding() { seeding_disabled = true; }
    // The seed rows used when seeding; the built-in set unless a caller gives another.
    void SetSeedSet(const SeedSet* seeds) { seed_set = seeds; }

    bool OpenReferenceDB();
    bool OpenUserDB(bool read_only);
    // The database stays the caller's; it is seeded unless seeding is disabled. A read-only or locked
    // database is taken all the same, with a warning that it was not seeded.
    bool SetWorkingDB(EPSG_DB* db);

    bool LoadProjection();
    bool ReadProjectedCRS();
    bool ReadWGS84();
    bool CreateProjection();

    EPSG_DB* GetReferenceDB() const { return reference_db.get(); }
    EPSG_DB* GetUserDB() const { return user_db.get(); }
    EPSG_DB* GetWorkingDB() const { return working_db; }
    int GetProjectCRSCode() const { return project_crs_code; }
    const CoordRefSysPtr& GetProjectedCRS() const { return projected_crs; }
    const CoordRefSysPtr& GetBaseGeographicCRS() const { return base_geographic_crs; }
    const CoordRefSysPtr& GetWGS84CRS2D() const { return wgs84_crs_2d; }
    const CoordRefSysPtr& GetWGS84CRS3D() const { return wgs84_crs_3d; }
    Projection* GetProjection() const { return projection.get(); }
    // Why the projected CRS has no projection when the program does not implement its method;
    // empty otherwise.
    std::string GetMethodNotImplementedText() const;
    double GetLinearUnitFactor() const { return linear_unit_factor; }

private:
    void Seed(EPSG_DB* db);

    std::unique_ptr<EPSG_DB> reference_db;
    std::unique_ptr<EPSG_DB> user_db;
    EPSG_DB* working_db = nullptr;
    int project_crs_code;
    CoordRefSysPtr projected_crs;
    CoordRefSysPtr base_geographic_crs;
    CoordRefSysPtr wgs84_crs_2d;
    CoordRefSysPtr wgs84_crs_3d;
    std::unique_ptr<Projection> projection;
    double linear_unit_factor = 1.0;
    std::string databases_folder;
    bool seeding_disabled = false;
    const SeedSet* seed_set = nullptr;
};

}  // namespace Domain::EPSG
