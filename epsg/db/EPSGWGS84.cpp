/*
 * Fills an EPSG database with the records that the WGS 84 geographic CRS depends on, from the
 * prime meridian up to the CRS itself. Each record is looked up first and added when it is
 * missing, so a second call finds everything in place. EnsureWGS84CRS opens the transaction and
 * hands the work to AddMissingWGS84Parts, which stops with null at the first failed save.
 * EnsureGreenwich can also be called alone and begins no transaction itself.
 */
#include "epsg/db/EPSGWGS84.h"

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSG_DB.h"

namespace Domain::EPSG {

namespace {
const char* const GENERATED = "Generated";
constexpr int GREENWICH = 8901;
constexpr int WGS84_ELLIPSOID = 7030;
constexpr int WGS84_TRANSIT = 1152;
constexpr int WGS84_ENSEMBLE = 6326;
}  // namespace

bool EnsureGreenwich(EPSG_DB* db) {
    auto* dao = db ? db->GetPrimeMeridianDAO() : nullptr;
    if (!dao)
        return false;
    if (dao->CodeExists(GREENWICH))
        return true;
    auto pm = std::make_shared<PrimeMeridian>();
    pm->prime_meridian_code = GREENWICH;
    pm->prime_meridian_name = "Greenwich";
    pm->greenwich_longitude = 0.0;
    pm->uom_code = 9102;
    return dao->Add(pm) != nullptr;
}

namespace {

CoordRefSysPtr AddMissingWGS84Parts(EPSG_DB* db, bool three_d) {
    if (!EnsureGreenwich(db))
        return nullptr;

    auto* ellipsoids = db->GetEllipsoidDAO();
    if (!ellipsoids->CodeExists(WGS84_ELLIPSOID)) {
        auto ellipsoid = std::make_shared<Ellipsoid>();
        ellipsoid->ellipsoid_code = WGS84_ELLIPSOID;
        ellipsoid->ellipsoid_name = "WGS 84";
        ellipsoid->semi_major_axis = 6378137.0;
        ellipsoid->inv_flattening = 298.257223563;
        // The inverse flattening gives the shape: 6378137 * (1 - 1 / 298.257223563) is about
        // 6356752.314, so the minor axis can be derived and stays at zero.
        ellipsoid->semi_minor_axis = 0.0;
        ellipsoid->uom_code = 9001;
        // It is an ellipsoid, not a sphere.
        ellipsoid->ellipsoid_shape = true;
        ellipsoid->meta_data.remarks = GENERATED;
        if (!ellipsoids->Add(ellipsoid))
            return nullptr;
    }

    auto* datums = db->GetDatumDAO();
    if (!datums->CodeExists(WGS84_TRANSIT)) {
        auto datum = std::make_shared<Datum>();
        datum->datum_code = WGS84_TRANSIT;
        datum->datum_name = "World Geodetic System 1984 (Transit)";
        datum->datum_type = 4;
        datum->ellipsoid_code = WGS84_ELLIPSOID;
        datum->prime_meridian_code = GREENWICH;
        datum->SetEpoch(1984.0);
        datum->conventional_rs_code = 1024;
        datum->meta_data.remarks = GENERATED;
        if (!datums->Add(datum))
            return nullptr;
    }

    auto* members = db->GetDatumEnsembleMemberDAO();
    // One existing member of whatever datum is enough; the Transit datum is not added to an
    // ensemble that already has members.
    if (!members->HasMembers(WGS84_ENSEMBLE)) {
        auto member = std::make_shared<DatumEnsembleMember>();
        member->datum_ensemble_code = WGS84_ENSEMBLE;
        member->datum_code = WGS84_TRANSIT;
        member->datum_sequence = 0;
        if (!members->Add(member))
            return nullptr;
    }

    if (!datums->CodeExists(WGS84_ENSEMBLE)) {
        // The ensemble gets no ellipsoid or meridian code: EntityLoader takes both from its first
        // member.
        auto ensemble = std::make_shared<Datum>();
        ensemble->datum_code = WGS84_ENSEMBLE;
        ensemble->datum_name = "World Geodetic System 1984 ensemble";
        ensemble->datum_type = 3;
        ensemble->meta_data.remarks = GENERATED;
        if (!datums->Add(ensemble))
            return nullptr;
    }

    auto* crss = db->GetCoordRefSysDAO();
    const int code = three_d ? 4979 : 4326;
    if (crss->CodeExists(code))
        return crss->Get(code);
    auto crs = std::make_shared<CoordRefSys>();
    crs->coord_ref_sys_code = code;
    crs->coord_ref_sys_name = "WGS 84";
    crs->coord_ref_sys_kind = three_d ? 4 : 3;
    // Gives coordinate system 6423 for 3D (4 + 6419) and 6422 for 2D (3 + 6419), so the kind must
    // be set before this line.
    crs->coord_sys_code = crs->coord_ref_sys_kind + 6419;
    crs->datum_code = WGS84_ENSEMBLE;
    crs->meta_data.remarks = GENERATED;
    return crss->Add(crs);
}

}  // namespace

CoordRefSysPtr EnsureWGS84CRS(EPSG_DB* db, bool three_d) {
    // CreateDAOs makes the access objects together, so this one test also covers the getters that
    // AddMissingWGS84Parts uses unchecked.
    if (!db || !db->GetCoordRefSysDAO())
        return nullptr;
    // One transaction: a part that fails takes back the parts saved before it.
    EPSG_DB::ScopedUpdate update(*db);
    auto crs = AddMissingWGS84Parts(db, three_d);
    // With a null crs Commit is not reached, and the destructor of update rolls back.
    if (!crs || !update.Commit())
        return nullptr;
    return crs;
}

}  // namespace Domain::EPSG
