/*
 * Turns the datum and projection read from a file into linked EPSG records: unit, ellipsoid,
 * datum, coordinate system, conversion, CRSs and datum shift. Map is the entry point; it resets
 * the state, fills the database with its basic records and runs MapRecords inside one update,
 * which it commits only if every step succeeded. MapRecords stores the records in order of
 * dependence and keeps their codes in members, which later steps and the parameter builders read.
 * Names given through SetNames before Map take the place of derived ones. Failures leave their
 * text in last_error.
 */
#include "epsg/manager/UkooaToEPSGMapper.h"

#include <cmath>

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "epsg/EntityFactory.h"
#include "epsg/db/EPSGPopulator.h"
#include "epsg/db/EPSGWGS84.h"
#include "epsg/manager/ManagerDaos.h"
#include "epsg/projections/Geodesic.h"

namespace Domain {

using namespace EPSG;

namespace {

// 180 / pi: the structs hold angles in radians, and the records take degrees.
constexpr double DegreesPerRadian = 57.29577951308232;
// The reader turns arc-seconds into radians with this rounded factor; its reciprocal undoes it.
constexpr double ArcSecondsPerRadian = 1.0 / 4.8481368e-06;

constexpr int Degree = 9102;
constexpr int Unity = 9201;
constexpr int Metre = 9001;
constexpr int ArcSecond = 9104;
constexpr int PartsPerMillion = 9202;

// The order of the calls is the order of the values in the list.
void AddValue(std::vector<CoordOpParmValPtr>& list, int code, double value, int uom) {
    auto v = std::make_shared<CoordOpParmVal>();
    v->parameter_code = code;
    v->parameter_value = value;
    v->uom_code = uom;
    list.push_back(v);
}

// A file parameter carries only its code and the file name; value and unit keep the defaults of
// CoordOpParmVal.
void AddFile(std::vector<CoordOpParmValPtr>& list, int code, const std::string& file) {
    auto v = std::make_shared<CoordOpParmVal>();
    v->parameter_code = code;
    v->param_value_file_ref = file;
    list.push_back(v);
}

}  // namespace

// An empty name means that MapRecords derives one. The geographic CRS and ellipsoid names matter
// only when such a record has to be created; a record already in the database keeps its own name.
void UkooaToEPSGMapper::SetNames(const std::string& geographic_crs, const std::string& projected_crs,
                                 const std::string& transformation, const std::string& ellipsoid) {
    geographic_crs_name = geographic_crs;
    projected_crs_name = projected_crs;
    transformation_name = transformation;
    ellipsoid_name = ellipsoid;
}

// Returns 0 for a projection that has no method here, and MapRecords then stores no conversion.
// The cases must stay in step with ProjectionParameters, which writes the values belonging to the
// method chosen here.
int UkooaToEPSGMapper::ProjectionMethodCode(const projection_struct& p) {
    switch (p.projectionType) {
        case ProjUtmNorth:
        case ProjUtmSouth:
        case ProjTransverseMercator: return 9807;
        case ProjTransverseMercatorSouth: return 9808;
        case ProjLambert1SP: return 9801;
        case ProjLambert2SP: return 9802;
        // Variant 1 is defined by a latitude of standard parallel: Mercator (variant B).
        case ProjMercator: return p.variant == 1 ? 9805 : 9804;
        case ProjCassini: return 9806;
        // originVariant also decides in ProjectionParameters whether the false coordinates go
        // under 8806 and 8807 or under 8816 and 8817, so both places must change together.
        case ProjObliqueMercator:
            if (p.variant != 1)
                return 0;
            return p.originVariant == 1 ? 9812 : 9815;
        case ProjPolarStereographic: return p.variant == 0 ? 9810 : p.variant == 1 ? 9829 : 0;
        case ProjNewZealandMapGrid: return 9811;
        case ProjAmericanPolyconic: return 9818;
        default: return 0;
    }
}

// Kinds 0 and 1 are stored with the same seven values, signs untouched, so the method code alone
// tells them apart. A result of 0 means that no datum shift is stored.
int UkooaToEPSGMapper::TransformationMethodCode(int kind) {
    switch (kind) {
        case 0: return 9606;
        case 1: return 9607;
        case 2:
        case 3: return 9651;
        case 4:
        case 5: return 9613;
        default: return 0;
    }
}

// Reads linear_unit_code for the false coordinates, so the unit must have been settled first; the
// lengths themselves are written unconverted, in that unit. Angles go from radians to degrees:
// 0.0523598776 becomes 3. A projection type without a case gives an empty list.
std::vector<CoordOpParmValPtr> UkooaToEPSGMapper::ProjectionParameters(const projection_struct& p) const {
    std::vector<CoordOpParmValPtr> list;
    const int L = linear_unit_code;
    const double R = DegreesPerRadian;
    // Shared by the methods defined at a natural origin. The flag leaves out 8805 for methods that
    // have no scale factor.
    const auto natural_origin = [&](bool with_scale) {
        AddValue(list, 8801, p.latitudeOfOrigin * R, Degree);
        AddValue(list, 8802, p.longitudeOfOrigin * R, Degree);
        if (with_scale)
            AddValue(list, 8805, p.scaleFactor, Unity);
        AddValue(list, 8806, p.falseEasting, L);
        AddValue(list, 8807, p.falseNorthing, L);
    };
    switch (p.projectionType) {
        case ProjUtmNorth:
        case ProjUtmSouth:
        case ProjTransverseMercator:
        case ProjTransverseMercatorSouth: natural_origin(true); break;
        case ProjLambert1SP:
            // With a single standard parallel the natural origin lies on that parallel, so the
            // latitude comes from standardParallel1 and not from latitudeOfOrigin.
            AddValue(list, 8801, p.standardParallel1 * R, Degree);
            AddValue(list, 8802, p.longitudeOfOrigin * R, Degree);
            AddValue(list, 8805, p.scaleFactor, Unity);
            AddValue(list, 8806, p.falseEasting, L);
            AddValue(list, 8807, p.falseNorthing, L);
            break;
        case ProjLambert2SP:
            // This method is defined at a false origin, so its origin and false coordinates have
            // codes of their own instead of 8801, 8802, 8806 and 8807.
            AddValue(list, 8821, p.latitudeOfOrigin * R, Degree);
            AddValue(list, 8822, p.longitudeOfOrigin * R, Degree);
            AddValue(list, 8823, p.standardParallel1 * R, Degree);
            AddValue(list, 8824, p.standardParallel2 * R, Degree);
            AddValue(list, 8826, p.falseEasting, L);
            AddValue(list, 8827, p.falseNorthing, L);
            break;
        case ProjMercator:
            if (p.variant == 1) {
                // The reader keeps the standard parallel of variant B in the latitude of origin.
                AddValue(list, 8823, p.latitudeOfOrigin * R, Degree);
                AddValue(list, 8802, p.longitudeOfOrigin * R, Degree);
                AddValue(list, 8806, p.falseEasting, L);
                AddValue(list, 8807, p.falseNorthing, L);
            } else {
                natural_origin(true);
            }
            break;
        case ProjCassini:
        case ProjNewZealandMapGrid:
        case ProjAmericanPolyconic: natural_origin(false); break;
        case ProjObliqueMercator:
            // Matches ProjectionMethodCode, which gives 0 for the same variants.
            if (p.variant != 1)
                break;
            // For this projection the latitude of the centre is held in standardParallel2.
            AddValue(list, 8811, p.standardParallel2 * R, Degree);
            AddValue(list, 8812, p.centreLongitude * R, Degree);
            AddValue(list, 8813, p.azimuth * R, Degree);
            // The skew angle is stored as its complement to a full turn: 30 degrees becomes 330.
            AddValue(list, 8814, 360.0 - p.skewAngle * R, Degree);
            AddValue(list, 8815, p.scaleFactor, Unity);
            AddValue(list, p.originVariant == 1 ? 8806 : 8816, p.falseEasting, L);
            AddValue(list, p.originVariant == 1 ? 8807 : 8817, p.falseNorthing, L);
            break;
        case ProjPolarStereographic:
            if (p.variant == 0) {
                natural_origin(true);
            } else {
                // Only variant 1 gets here from MapRecords: other nonzero variants have method
                // code 0, and parameters are asked for only when there is a method.
                AddValue(list, 8832, p.latitudeOfOrigin * R, Degree);
                AddValue(list, 8833, p.longitudeOfOrigin * R, Degree);
                AddValue(list, 8806, p.falseEasting, L);
                AddValue(list, 8807, p.falseNorthing, L);
            }
            break;
        default: break;
    }
    return list;
}

// Writes the values in the direction the datum states them; MapRecords expresses that direction
// through source and target CRS, so nothing is inverted here.
std::vector<CoordOpParmValPtr> UkooaToEPSGMapper::TransformationParameters(const datum_struct& d) {
    std::vector<CoordOpParmValPtr> list;
    switch (d.transformationKind) {
        case 0:
        case 1:
            AddValue(list, 8605, d.shiftX, Metre);
            AddValue(list, 8606, d.shiftY, Metre);
            AddValue(list, 8607, d.shiftZ, Metre);
            // Going back from radians leaves tiny remainders; rounding to six decimals restores
            // the figure of the file, such as 0.554 arc-seconds from 2.6858677872e-06 rad.
            AddValue(list, 8608, Utils::RoundTo(d.rotationX * ArcSecondsPerRadian, 6), ArcSecond);
            AddValue(list, 8609, Utils::RoundTo(d.rotationY * ArcSecondsPerRadian, 6), ArcSecond);
            AddValue(list, 8610, Utils::RoundTo(d.rotationZ * ArcSecondsPerRadian, 6), ArcSecond);
            // The struct holds the scale as a factor near 1, the record its departure from 1:
            // 1.0000012 becomes 1.2 parts per million.
            AddValue(list, 8611, (d.scale - 1.0) * 1000000.0, PartsPerMillion);
            break;
        case 2:
        case 3: {
            AddValue(list, 8617, 55.0, Degree);
            AddValue(list, 8618, 0.0, Degree);
            AddValue(list, 8696, 1.0, Unity);
            std::vector<PolynomialCoefficient> coefficients;
            // The flag selects the coefficients for kind 3 rather than kind 2. Each coefficient
            // brings its own parameter code and unit.
            AppendPolynomialCoefficients(coefficients, d.transformationKind == 3);
            for (const PolynomialCoefficient& c : coefficients) AddValue(list, c.parameterCode, c.value, c.uomCode);
            break;
        }
        case 4:
        case 5:
            AddFile(list, 8657, "conus.las");
            AddFile(list, 8658, "conus.los");
            break;
        default: break;
    }
    return list;
}

// Always returns false, so a failing step can record its reason and leave in one statement.
bool UkooaToEPSGMapper::Fail(const std::string& text) {
    last_error = text;
    return false;
}

// Returns true when the records are committed, and also when both names are empty: there is then
// nothing to map and the codes stay 0. After a failure the members may hold codes from steps that
// had already run, so they count only when the result is true.
bool UkooaToEPSGMapper::Map(const datum_struct& datum, const projection_struct& projection, bool include3D) {
    last_error.clear();
    linear_unit_code = ellipsoid_code = datum_code = projected_cs_code = conversion_code = 0;
    crs_code = wgs84_crs_code = wgs84_crs3d_code = projected_crs_code = transformation_code = 0;
    if (datum.GetDatumName().empty() && projection.GetName().empty())
        return true;
    // Written as a negated comparison so that NaN is refused along with zero and negative factors;
    // isfinite then catches infinity.
    if (!(projection.unitFactor > 0.0) || !std::isfinite(projection.unitFactor))
        return Fail("the projection's unit factor " + Utils::FormatFixed(projection.unitFactor, 6) +
                    " is no length in metres");
    EPSG_DB_Populator(&db).Run();
    bool mapped = false;
    {
        // The inner block ends the update before the caches are cleared. When MapRecords fails,
        // Commit is not called and last_error keeps the reason of the failing step.
        EPSG_DB::ScopedUpdate update(db);
        mapped = MapRecords(datum, projection, include3D);
        if (mapped && !update.Commit())
            mapped = Fail("the database refused the mapping");
    }
    // The entities handed out during the mapping are not to be used after it.
    db.ClearCaches();
    return mapped;
}

// Each step needs codes from earlier ones: the axes and parameters need the unit, the datum its
// ellipsoid, the geographic CRS its datum, and the projected CRS all of these. Codes of new
// records are taken from the object that Add or the factory returns, not from the one passed in.
// Any failed save ends the mapping.
bool UkooaToEPSGMapper::MapRecords(const datum_struct& datum, const projection_struct& projection, bool include3D) {
    const std::string datum_text = datum.GetDatumName();
    const CRSIdentifier identifier;
    // A negative index means the datum is not in the summary table. row is then null, and the
    // records are built from the file's own figures.
    const int row_index =
        identifier.FindRow(datum_text, datum.semiMajorAxis, datum.inverseFlattening, datum.IsNAD83());
    const CRS_SummaryRow* row = row_index >= 0 ? &CRS_SummaryTable[static_cast<size_t>(row_index)] : nullptr;
    EPSG_EntityFactory factory(&db);
    const EntityMetaData meta;

    // Linear unit.
    if (projection.unitFactor == 1.0) {
        linear_unit_code = Metre;
    } else {
        const UOMPtr unit = factory.CreateUOM(0, "Non-metric", 0, Metre, projection.unitFactor, 1.0, meta);
        if (!unit)
            return Fail("unable to save the projection's unit");
        linear_unit_code = unit->uom_code;
    }
    // Datums created below refer to the prime meridian by code, so it must be stored before them.
    if (!EnsureGreenwich(&db))
        return Fail("unable to save the Greenwich prime meridian");
    const int prime_meridian_code = 8901;

    // Without a geodetic datum no ellipsoid, datum or geographic CRS is stored and crs_code stays
    // 0, which also rules out a datum shift.
    const bool geodetic = datum.IsGeodetic();
    if (geodetic) {
        // Ellipsoid: the dataset's own record when it is there; never written over.
        Ellipsoid_EPSG_DAO* ellipsoids = db.GetEllipsoidDAO();
        // A known code is not enough: the record must also be in this database, otherwise it is
        // created under that code from the table's values.
        if (row && ellipsoids->CodeExists(row->ellipsoid_code)) {
            ellipsoid_code = row->ellipsoid_code;
        } else {
            auto e = std::make_shared<Ellipsoid>();
            e->ellipsoid_name = Utils::Trim(ellipsoid_name.empty() ? datum.spheroidName : ellipsoid_name);
            if (row) {
                e->ellipsoid_code = row->ellipsoid_code;
                e->ellipsoid_name = std::string(row->ellipsoid_name);
                e->semi_major_axis = row->semi_major_axis;
                e->inv_flattening = row->inv_flattening;
                // An ellipsoid the dataset gives in feet keeps its unit.
                e->uom_code = row->ellipsoid_uom_code;
            } else {
                e->semi_major_axis = datum.semiMajorAxis;
                e->inv_flattening = datum.inverseFlattening;
                e->uom_code = Metre;
            }
            // b = (1 - 1/invf) * a; 6378137 with 298.257223563 gives 6356752.314 after rounding to
            // three decimals. An inverse flattening of 0 leaves 0 here instead of dividing by
            // zero. Only figures from the file are rounded, since a table row may be in another
            // unit.
            e->semi_minor_axis =
                e->inv_flattening == 0 ? 0 : (1.0 - 1.0 / e->inv_flattening) * e->semi_major_axis;
            if (!row)
                e->semi_minor_axis = Utils::RoundTo(e->semi_minor_axis, 3);
            const EllipsoidPtr stored = ellipsoids->Add(e);
            if (!stored)
                return Fail("unable to save the ellipsoid");
            ellipsoid_code = stored->ellipsoid_code;
        }

        Datum_EPSG_DAO* datums = db.GetDatumDAO();
        if (row && datums->CodeExists(row->datum_code)) {
            datum_code = row->datum_code;
        } else {
            auto d = std::make_shared<Datum>();
            d->datum_name = datum_text;
            if (row) {
                d->datum_code = row->datum_code;
                d->datum_name = std::string(row->datum_name);
                // The realisation epoch is preferred; the publication date stands in when there is
                // none.
                d->SetEpochText(std::string(!row->realization_epoch.empty() ? row->realization_epoch
                                                                            : row->publication_date));
            }
            // Type 3 marks an ensemble; a datum without a table row gets type 0.
            d->datum_type = row && row->datum_is_ensemble ? 3 : 0;
            d->ellipsoid_code = ellipsoid_code;
            d->prime_meridian_code = prime_meridian_code;
            const DatumPtr stored = datums->Add(d);
            if (!stored)
                return Fail("unable to save the datum");
            datum_code = stored->datum_code;
        }
    }

    // Coordinate system of the projected CRS.
    if (linear_unit_code == Metre) {
        // Metric grids share this coordinate system; any other unit needs a system of its own, as
        // the unit belongs to the axes.
        projected_cs_code = 4400;
    } else {
        const CoordSysPtr cs = factory.CreateCoordSys(
            0, "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: non-metric", 0, 2,
            meta);
        // The order of the tests matters: the axes need the code of the system, so a null cs has
        // to end the condition first. Easting is axis 1 and northing axis 2.
        if (!cs || !factory.CreateCoordAxis(0, cs->coord_sys_code, 9906, "east", "E", linear_unit_code, 1) ||
            !factory.CreateCoordAxis(0, cs->coord_sys_code, 9907, "north", "N", linear_unit_code, 2))
            return Fail("unable to save the projected coordinate system");
        projected_cs_code = cs->coord_sys_code;
    }

    // Projection conversion with its values.
    const int method = ProjectionMethodCode(projection);
    // A projection without a method code is not an error: conversion_code stays 0 and the
    // projected CRS is stored with that.
    if (method != 0) {
        auto op = std::make_shared<CoordOp>();
        // Zone 31 on the northern side gives "UTM zone 31N", whatever name the projection carries.
        if (projection.projectionType == ProjUtmNorth || projection.projectionType == ProjUtmSouth)
            op->coord_op_name = "UTM zone " + std::to_string(projection.zone) +
                                (projection.projectionType == ProjUtmNorth ? "N" : "S");
        else
            op->coord_op_name = projection.GetName();
        op->coord_op_type = 0;
        op->coord_op_method_code = method;
        // Safe to call only now that linear_unit_code is set.
        op->parameter_values = ProjectionParameters(projection);
        const CoordOpPtr stored = db.GetCoordOpDAO()->Add(op);
        if (!stored)
            return Fail("unable to save the projection conversion");
        conversion_code = stored->coord_op_code;
    }

    // Geographic CRS of the datum: an EPSG CRS already stored is used as it is.
    CoordRefSys_EPSG_DAO* crss = db.GetCoordRefSysDAO();
    std::string base_name;
    if (geodetic) {
        // The file's CRS and WGS 84 are one record here, so both members get the same code and the
        // shift further down is skipped.
        if (datum.IsWGS84()) {
            const CoordRefSysPtr wgs84 = EnsureWGS84CRS(&db, false);
            if (!wgs84)
                return Fail("unable to save WGS 84");
            crs_code = wgs84_crs_code = wgs84->coord_ref_sys_code;
            base_name = wgs84->coord_ref_sys_name;
        } else if (row && crss->CodeExists(row->crs_code)) {
            // Should the record not load, its code is still used and the name comes from the
            // table.
            const CoordRefSysPtr existing = crss->Get(row->crs_code);
            crs_code = row->crs_code;
            base_name = existing ? existing->coord_ref_sys_name : std::string(row->crs_name);
        } else {
            auto crs = std::make_shared<CoordRefSys>();
            // Keeps the table's code when the datum was recognised; 0 stands for a CRS without a
            // known code.
            crs->coord_ref_sys_code = row ? row->crs_code : 0;
            crs->coord_ref_sys_name = geographic_crs_name.empty() ? datum_text : Utils::Trim(geographic_crs_name);
            crs->coord_ref_sys_kind = 3;
            crs->coord_sys_code = 6422;
            crs->datum_code = datum_code;
            const CoordRefSysPtr stored = crss->Add(crs);
            if (!stored)
                return Fail("unable to save the geographic CRS");
            crs_code = stored->coord_ref_sys_code;
            base_name = stored->coord_ref_sys_name;
        }
    }
    // WGS 84 is stored for other datums too, as the far end of the datum shift and of the 3D to 2D
    // conversion. The test skips this when the branch above has already done it.
    if (wgs84_crs_code == 0) {
        const CoordRefSysPtr wgs84 = EnsureWGS84CRS(&db, false);
        if (!wgs84)
            return Fail("unable to save WGS 84");
        wgs84_crs_code = wgs84->coord_ref_sys_code;
    }

    auto projected = std::make_shared<CoordRefSys>();
    // Without a given name it joins the base CRS and the projection, as in "ED50 / UTM zone 31N"
    // for a base named ED50 and a projection named UTM zone 31N.
    projected->coord_ref_sys_name =
        projected_crs_name.empty() ? base_name + " / " + projection.GetName() : Utils::Trim(projected_crs_name);
    projected->coord_ref_sys_kind = 6;
    projected->coord_sys_code = projected_cs_code;
    projected->base_crs_code = crs_code;
    projected->projection_conv_code = conversion_code;
    const CoordRefSysPtr stored_projected = crss->Add(projected);
    if (!stored_projected)
        return Fail("unable to save the projected CRS");
    projected_crs_code = stored_projected->coord_ref_sys_code;

    if (include3D) {
        const CoordRefSysPtr wgs84_3d = EnsureWGS84CRS(&db, true);
        if (!wgs84_3d)
            return Fail("unable to save WGS 84 (3D)");
        wgs84_crs3d_code = wgs84_3d->coord_ref_sys_code;
    }

    // The datum shift, in the direction the file states it.
    const int shift_method = TransformationMethodCode(datum.transformationKind);
    // A shift needs a datum other than WGS 84, a supported kind and a stored geographic CRS;
    // lacking any of these, transformation_code stays 0 and the mapping goes on.
    if (geodetic && !datum.IsWGS84() && shift_method != 0 && crs_code != 0) {
        const bool to_wgs84 = datum.shiftDirection == 0;
        auto op = std::make_shared<CoordOp>();
        op->coord_op_name = !transformation_name.empty() ? Utils::Trim(transformation_name)
                            : to_wgs84 ? "From " + datum_text + " to WGS 84"
                                       : "From WGS 84 to " + datum_text;
        op->coord_op_type = 1;
        // A shiftDirection of 0 makes the file's CRS the source; any other value swaps the two
        // ends and leaves the parameter values as they are.
        op->source_crs_code = to_wgs84 ? crs_code : wgs84_crs_code;
        op->target_crs_code = to_wgs84 ? wgs84_crs_code : crs_code;
        op->coord_op_method_code = shift_method;
        op->uom_code_source_coord_diff = 9101;
        op->uom_code_target_coord_diff = 9101;
        op->parameter_values = TransformationParameters(datum);
        const CoordOpPtr stored = db.GetCoordOpDAO()->Add(op);
        if (!stored)
            return Fail("unable to save the datum shift");
        transformation_code = stored->coord_op_code;
    }

    // Links the two forms of WGS 84, and runs only when include3D was set. The records are loaded
    // for their names; if either is not found, the conversion is left out without failing the
    // mapping. It has no parameter values and its code is not kept.
    if (wgs84_crs3d_code != 0) {
        const CoordRefSysPtr two = crss->Get(wgs84_crs_code);
        const CoordRefSysPtr three = crss->Get(wgs84_crs3d_code);
        if (two && three) {
            auto op = std::make_shared<CoordOp>();
            op->coord_op_name = "From " + three->coord_ref_sys_name + " to " + two->coord_ref_sys_name;
            op->coord_op_type = 0;
            op->source_crs_code = wgs84_crs3d_code;
            op->target_crs_code = wgs84_crs_code;
            op->coord_op_method_code = 9659;
            if (!db.GetCoordOpDAO()->Add(op))
                return Fail("unable to save the WGS 84 3D to 2D conversion");
        }
    }
    // Nothing is final yet: Map still has to commit.
    return true;
}

}  // namespace Domain
