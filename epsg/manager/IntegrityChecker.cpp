/*
 * Checks the entities of one EPSG database against a reference database and leaves the verdict on
 * each entity as a status and a list of error texts. CheckCRS and CheckTransformation pass an
 * entity and its parts to CheckEntity, which compares an EPSG code with the reference record
 * through the CompareFields overload of its class and lets a user code validate itself. The
 * comparers add a text for each mismatch and return whether the values agree. Status 1 means
 * agreement, 2 a valid user entity, 3 errors, and 0 that nothing was checked. ReloadEntity copies
 * an entity from the reference and checks everything again.
 */
#include "epsg/manager/IntegrityChecker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/StringUtils.h"
#include "epsg/EPSGPaths.h"
#include "epsg/manager/Importer.h"
#include "epsg/manager/ManagerDaos.h"

namespace Domain::EPSG {

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The dataset renames its ensemble datums between versions; these names are not compared.
bool BothNamed(const std::string& a, const std::string& b) {
    // Both names must start with the same prefix: two "World Geodetic System 1984" names with
    // different endings agree, while one name from each family is still compared as text.
    for (const char* prefix : {"European Terrestrial Reference System 1989", "World Geodetic System 1984"}) {
        if (StartsWith(a, prefix) && StartsWith(b, prefix))
            return true;
    }
    return false;
}

// Fifteen significant digits keep small differences visible in a message: 298.257223563 prints in
// full, where std::to_string would give 298.257224.
std::string Real15(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

// Checked entities hold a pointer to this checker as their observer and may outlive it, so the
// pointer is taken back here. The weak handles do not keep entities alive, and an entity that has
// since been given another observer is left alone.
EPSG_IntegrityChecker::~EPSG_IntegrityChecker() {
    for (auto& [key, objects] : attached) {
        for (const std::weak_ptr<Entity>& handle : objects) {
            if (const EntityPtr entity = handle.lock(); entity && entity->GetObserver() == this)
                entity->SetObserver(nullptr);
        }
    }
}

// Every check and the reload start with this test and do nothing when either database is absent or
// in error, so entities then keep the status they had.
bool EPSG_IntegrityChecker::IsReady() const {
    return reference && examined && !reference->IsInError() && !examined->IsInError();
}

// --- Field comparers -----------------------------------------------------------------------------------

std::string EPSG_IntegrityChecker::NormaliseText(const std::string& text) {
    // Strips spaces and control characters at both ends. The cast to unsigned char matters: where
    // char is signed, a UTF-8 byte above 0x7F would be negative and be stripped as well.
    const auto trim = [](const std::string& s) {
        size_t begin = 0, end = s.size();
        while (begin < end && static_cast<unsigned char>(s[begin]) <= 0x20) ++begin;
        while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 0x20) --end;
        return s.substr(begin, end - begin);
    };
    // The second trim is needed because dropping characters can bare a space: "WGS 84 *" becomes
    // "WGS 84 " and then "WGS 84". Inner spaces are not merged, so "A - B" gives two spaces and
    // differs from "A B".
    std::string kept;
    for (const char c : trim(text)) {
        const auto u = static_cast<unsigned char>(c);
        // Punctuation and non-ASCII bytes are dropped, so "WGS-84" equals "WGS84" and "Réunion" is
        // compared as "Runion". The range test comes first, which keeps the result independent of
        // the locale's letters above 0x7F.
        if (u < 0x80 && (std::isalnum(u) || c == ' '))
            kept += c;
    }
    return trim(kept);
}

std::string EPSG_IntegrityChecker::FormatMismatch(const std::string& label, const std::string& expected,
                                                  const std::string& found) {
    return label + ":\n    expected: \"" + expected + "\"\n    found:    \"" + found + "\"";
}

// Only the message text folds user codes together. CompareCode compares the numbers, so two
// different user codes are a mismatch that reads "non EPSG" on both sides.
std::string EPSG_IntegrityChecker::CodeText(int code) { return IsEPSGCode(code) ? std::to_string(code) : "non EPSG"; }

bool EPSG_IntegrityChecker::CompareText(Entity& e, const std::string& label, const std::string& expected,
                                        const std::string& found) {
    if (Utils::LowerAscii(NormaliseText(expected)) == Utils::LowerAscii(NormaliseText(found)))
        return true;
    // The message quotes the texts as stored, not their normalised forms, so it can also show
    // differences in case or punctuation that did not count.
    e.AddIntegrityError(FormatMismatch(label, expected, found));
    return false;
}

bool EPSG_IntegrityChecker::CompareReal(Entity& e, const std::string& label, double expected, double found) {
    // The tolerance is absolute and the same for lengths, angles and factors: 298.257223563 and
    // 298.257223564 differ by 1e-9 and agree. A NaN on either side makes the test false and is
    // reported.
    if (std::fabs(expected - found) < 1e-8)
        return true;
    e.AddIntegrityError(FormatMismatch(label, Real15(expected), Real15(found)));
    return false;
}

bool EPSG_IntegrityChecker::CompareInt(Entity& e, const std::string& label, long long expected, long long found) {
    if (expected == found)
        return true;
    e.AddIntegrityError(FormatMismatch(label, std::to_string(expected), std::to_string(found)));
    return false;
}

bool EPSG_IntegrityChecker::CompareCode(Entity& e, const std::string& label, int expected, int found) {
    if (expected == found)
        return true;
    e.AddIntegrityError(FormatMismatch(label, CodeText(expected), CodeText(found)));
    return false;
}

bool EPSG_IntegrityChecker::CompareFlag(Entity& e, const std::string& label, bool expected, bool found) {
    if (expected == found)
        return true;
    e.AddIntegrityError(FormatMismatch(label, expected ? "Yes" : "No", found ? "Yes" : "No"));
    return false;
}

// Compares a referenced entity by code and name only; its other fields are the business of its own
// check. A reference record without the entity accepts whatever the examined one has, while an
// entity missing only on the examined side is an error.
bool EPSG_IntegrityChecker::CompareReference(Entity& e, const std::string& label, const Entity* expected,
                                             const Entity* found) {
    if (!expected)
        return true;
    if (!found) {
        e.AddIntegrityError("invalid " + label);
        return false;
    }
    int found_code = found->GetCode();
    std::string found_name = found->GetName();
    // The plain degree (9102) stored where the dataset has the degree of its axes (9122) agrees.
    if (expected->GetEntityType() == EntityType::UOM && expected->GetCode() == 9122 && found_code == 9102) {
        found_code = 9122;
        found_name = expected->GetName();
    }
    // The code is compared even for the names BothNamed exempts, so a reference to another datum
    // of the same family is still found.
    bool ok = CompareCode(e, label + " code", expected->GetCode(), found_code);
    if (!BothNamed(expected->GetName(), found_name))
        ok = CompareText(e, label + " name", expected->GetName(), found_name) && ok;
    return ok;
}

// --- Per class -----------------------------------------------------------------------------------------

bool EPSG_IntegrityChecker::CompareFields(const CoordRefSys& ref, CoordRefSys& e) {
    // Clearing first keeps the texts of an earlier check from piling up. This holds for each
    // CompareFields overload.
    e.ClearIntegrityErrors();
    bool ok = CompareText(e, "name", ref.coord_ref_sys_name, e.coord_ref_sys_name);
    // The comparer stands to the left of "&& ok" here and in the other overloads so that it runs
    // even after a mismatch; the other way round, only the first error would be listed.
    ok = CompareInt(e, "type", ref.coord_ref_sys_kind, e.coord_ref_sys_kind) && ok;
    ok = CompareReference(e, "coord sys", ref.coord_sys.get(), e.coord_sys.get()) && ok;
    ok = CompareReference(e, "datum", ref.datum.get(), e.datum.get()) && ok;
    // An examined CRS without an extent is accepted; one that has an extent must agree with the
    // reference. Datums and operations follow the same rule.
    if (e.extent)
        ok = CompareReference(e, "extent", ref.extent.get(), e.extent.get()) && ok;
    // The reference's kind decides, not the examined one's. If the two kinds differ, the type
    // comparison above has already reported it.
    if (ref.IsProjected()) {
        ok = CompareReference(e, "base geographic CRS", ref.base_crs.get(), e.base_crs.get()) && ok;
        ok = CompareReference(e, "projection", ref.projection_conv.get(), e.projection_conv.get()) && ok;
    }
    // No test for a compound CRS is needed, since CompareReference accepts a null expected
    // component.
    ok = CompareReference(e, "compound horizontal CRS", ref.cmpd_horizcrs.get(), e.cmpd_horizcrs.get()) && ok;
    ok = CompareReference(e, "compound vertical CRS", ref.cmpd_vertcrs.get(), e.cmpd_vertcrs.get()) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const Datum& ref, Datum& e) {
    e.ClearIntegrityErrors();
    bool ok = true;
    // A datum of an exempt family skips the type and the epoch along with the name, but its
    // ellipsoid, prime meridian and conventional code are still compared.
    if (!BothNamed(ref.datum_name, e.datum_name)) {
        ok = CompareText(e, "name", ref.datum_name, e.datum_name) && ok;
        ok = CompareText(e, "type", DatumTypeName(ref.datum_type), DatumTypeName(e.datum_type)) && ok;
        ok = CompareText(e, "realization epoch", ref.GetEpochText(true), e.GetEpochText(true)) && ok;
    }
    ok = CompareReference(e, "ellipsoid", ref.ellipsoid.get(), e.ellipsoid.get()) && ok;
    ok = CompareReference(e, "prime meridian", ref.prime_meridian.get(), e.prime_meridian.get()) && ok;
    ok = CompareInt(e, "conventional rs code", ref.conventional_rs_code, e.conventional_rs_code) && ok;
    if (e.extent)
        ok = CompareReference(e, "extent", ref.extent.get(), e.extent.get()) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(Ellipsoid& ref, Ellipsoid& e) {
    e.ClearIntegrityErrors();
    // The constants are computed on both sides before any is read. This call is why ref is not
    // const here, unlike in the other overloads.
    ref.ComputeConstants();
    e.ComputeConstants();
    bool ok = CompareText(e, "name", ref.ellipsoid_name, e.ellipsoid_name);
    // Each of the three values is compared only if the reference defines it. For an ellipsoid
    // given by its semi-major axis and inverse flattening, the derived semi-minor axis is passed
    // over.
    if (!ref.IsSemiMajorAxisDerived())
        ok = CompareReal(e, "SMA", ref.semi_major_axis, e.semi_major_axis) && ok;
    if (!ref.IsInverseFlatteningDerived())
        ok = CompareReal(e, "inverse flattening", ref.inv_flattening, e.inv_flattening) && ok;
    if (!ref.IsSemiMinorAxisDerived())
        ok = CompareReal(e, "SMinA", ref.semi_minor_axis, e.semi_minor_axis) && ok;
    ok = CompareReference(e, "UOM", ref.uom.get(), e.uom.get()) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const UOM& ref, UOM& e) {
    e.ClearIntegrityErrors();
    bool ok = true;
    // The name is skipped only when one side is unit 9122 and the examined unit is called "degree"
    // in any case. Unit 9102 against 9102 has its name compared as usual.
    if ((ref.uom_code != 9122 && e.uom_code != 9122) || Utils::LowerAscii(e.unit_of_meas_name) != "degree")
        ok = CompareText(e, "name", ref.unit_of_meas_name, e.unit_of_meas_name) && ok;
    ok = CompareText(e, "type", UOMTypeName(ref.unit_of_meas_type), UOMTypeName(e.unit_of_meas_type)) && ok;
    // A base unit has its target left out, as in CheckCRS; its type and factors are still
    // compared.
    if (!e.IsBaseUnit())
        ok = CompareReference(e, "target UOM", ref.target_uom.get(), e.target_uom.get()) && ok;
    ok = CompareReal(e, "factor b", ref.factor_b, e.factor_b) && ok;
    ok = CompareReal(e, "factor c", ref.factor_c, e.factor_c) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const PrimeMeridian& ref, PrimeMeridian& e) {
    e.ClearIntegrityErrors();
    bool ok = CompareText(e, "name", ref.prime_meridian_name, e.prime_meridian_name);
    // The stored number is compared without converting units: 10 grads and 9 degrees are the same
    // angle, yet both the longitude and the UOM are reported.
    ok = CompareReal(e, "greenwich longitude", ref.greenwich_longitude, e.greenwich_longitude) && ok;
    ok = CompareReference(e, "UOM", ref.uom.get(), e.uom.get()) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const Extent& ref, Extent& e) {
    e.ClearIntegrityErrors();
    bool ok = CompareText(e, "name", ref.extent_name, e.extent_name);
    ok = CompareText(e, "description", ref.extent_description, e.extent_description) && ok;
    ok = CompareReal(e, "bbox south bound lat", ref.bbox_south_bound_lat, e.bbox_south_bound_lat) && ok;
    ok = CompareReal(e, "bbox west bound lon", ref.bbox_west_bound_lon, e.bbox_west_bound_lon) && ok;
    ok = CompareReal(e, "bbox north bound lat", ref.bbox_north_bound_lat, e.bbox_north_bound_lat) && ok;
    ok = CompareReal(e, "bbox east bound lon", ref.bbox_east_bound_lon, e.bbox_east_bound_lon) && ok;
    ok = CompareText(e, "iso a2 code", ref.iso_a2_code, e.iso_a2_code) && ok;
    ok = CompareText(e, "iso a3 code", ref.iso_a3_code, e.iso_a3_code) && ok;
    ok = CompareText(e, "iso n code", ref.iso_n_code, e.iso_n_code) && ok;
    ok = CompareReal(e, "vertical extent min", ref.vertical_extent_min, e.vertical_extent_min) && ok;
    ok = CompareReal(e, "vertical extent max", ref.vertical_extent_max, e.vertical_extent_max) && ok;
    // Compared as a plain number, so a mismatch shows the actual codes even for a user CRS, where
    // CompareCode would print "non EPSG".
    ok = CompareInt(e, "vertical extent crs code", ref.vertical_extent_crs_code, e.vertical_extent_crs_code) && ok;
    ok = CompareText(e, "temporal extent begin", ref.temporal_extent_begin, e.temporal_extent_begin) && ok;
    ok = CompareText(e, "temporal extent end", ref.temporal_extent_end, e.temporal_extent_end) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const CoordSys& ref, CoordSys& e) {
    e.ClearIntegrityErrors();
    bool ok = CompareText(e, "name", ref.coord_sys_name, e.coord_sys_name);
    ok = CompareText(e, "type", CoordSysTypeName(ref.coord_sys_type), CoordSysTypeName(e.coord_sys_type)) && ok;
    ok = CompareInt(e, "dimension", ref.dimension, e.dimension) && ok;
    // The examined dimension sets how many axes are compared. With 2 against a reference of 3, the
    // dimension is reported and the third axis is not looked at.
    if (e.dimension > 0)
        ok = CompareReference(e, "axis 1", ref.axis1.get(), e.axis1.get()) && ok;
    if (e.dimension > 1)
        ok = CompareReference(e, "axis 2", ref.axis2.get(), e.axis2.get()) && ok;
    if (e.dimension > 2)
        ok = CompareReference(e, "axis 3", ref.axis3.get(), e.axis3.get()) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const CoordAxis& ref, CoordAxis& e) {
    e.ClearIntegrityErrors();
    // The axis name is an entity of its own, so both its code and its text must agree.
    bool ok = CompareReference(e, "name", ref.axis_name.get(), e.axis_name.get());
    ok = CompareText(e, "orientation", ref.coord_axis_orientation, e.coord_axis_orientation) && ok;
    ok = CompareText(e, "abbreviation", ref.coord_axis_abbreviation, e.coord_axis_abbreviation) && ok;
    ok = CompareReference(e, "UOM", ref.uom.get(), e.uom.get()) && ok;
    ok = CompareInt(e, "order", ref.coord_axis_order, e.coord_axis_order) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const CoordAxisName& ref, CoordAxisName& e) {
    e.ClearIntegrityErrors();
    bool ok = CompareText(e, "name", ref.coord_axis_name, e.coord_axis_name);
    ok = CompareText(e, "description", ref.description, e.description) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const CoordOp& ref, CoordOp& e) {
    e.ClearIntegrityErrors();
    bool ok = CompareText(e, "name", ref.coord_op_name, e.coord_op_name);
    ok = CompareText(e, "type", CoordOpTypeName(ref.coord_op_type), CoordOpTypeName(e.coord_op_type)) && ok;
    ok = CompareReference(e, "source CRS", ref.source_crs.get(), e.source_crs.get()) && ok;
    ok = CompareReference(e, "target CRS", ref.target_crs.get(), e.target_crs.get()) && ok;
    if (e.extent)
        ok = CompareReference(e, "extent", ref.extent.get(), e.extent.get()) && ok;
    // A concatenated operation is compared without method or parameter values, so
    // CompareParameters does not report a missing method for it.
    if (!ref.IsConcatenated()) {
        ok = CompareReference(e, "method", ref.method.get(), e.method.get()) && ok;
        ok = CompareParameters(ref, e) && ok;
    }
    return ok;
}

bool EPSG_IntegrityChecker::CompareParameters(const CoordOp& ref, CoordOp& e) {
    if (!ref.method) {
        e.AddIntegrityError("invalid ref method");
        return false;
    }
    if (!e.method) {
        e.AddIntegrityError("invalid method");
        return false;
    }
    // Both counts must agree before the loop, which indexes the two value lists with one counter;
    // a shorter reference list would be read past its end. Each early return leaves a single error
    // text in place of a row of follow-on ones.
    if (ref.method->parameters.size() != e.method->parameters.size()) {
        e.AddIntegrityError("method has " + std::to_string(e.method->parameters.size()) + " parameters, " +
                            "but reference method has " + std::to_string(ref.method->parameters.size()));
        return false;
    }
    if (ref.parameter_values.size() != e.parameter_values.size()) {
        e.AddIntegrityError("operation has " + std::to_string(e.parameter_values.size()) + " parameter values, " +
                            "but reference operation has " + std::to_string(ref.parameter_values.size()));
        return false;
    }
    const auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    bool ok = true;
    // Values are paired by position, not by parameter code, so the same parameters in another
    // order are reported. One pair can add up to three errors: code, value and unit.
    for (size_t i = 0; i < e.parameter_values.size(); ++i) {
        const CoordOpParmVal* found = e.parameter_values[i].get();
        const CoordOpParmVal* expected = ref.parameter_values[i].get();
        if (!found || !expected)
            continue;
        const std::string name = i < e.method->parameters.size() && e.method->parameters[i]
                                     ? e.method->parameters[i]->parameter_name
                                     : std::to_string(found->parameter_code);
        if (found->parameter_code != expected->parameter_code) {
            e.AddIntegrityError("operation has parameter code " + quoted(std::to_string(found->parameter_code)) +
                                " but reference operation has parameter code " +
                                quoted(std::to_string(expected->parameter_code)));
            ok = false;
        }
        // This is an exact comparison of the value texts, with neither CompareReal's tolerance nor
        // the normalising of CompareText.
        if (found->GetValueText() != expected->GetValueText()) {
            e.AddIntegrityError("parameter " + quoted(name) + " has value " + quoted(found->GetValueText()) +
                                " but reference parameter has value " + quoted(expected->GetValueText()));
            ok = false;
        }
        if (found->uom_code != expected->uom_code) {
            e.AddIntegrityError("parameter " + quoted(name) + " has uom code " + quoted(CodeText(found->uom_code)) +
                                " but reference parameter has uom code " + quoted(CodeText(expected->uom_code)));
            ok = false;
        }
    }
    return ok;
}

bool EPSG_IntegrityChecker::CompareFields(const CoordOpMethod& ref, CoordOpMethod& e) {
    e.ClearIntegrityErrors();
    bool ok = CompareText(e, "name", ref.coord_op_method_name, e.coord_op_method_name);
    ok = CompareFlag(e, "reverse op", ref.reverse_op, e.reverse_op) && ok;
    return ok;
}

// --- Checking ------------------------------------------------------------------------------------------

template <class T>
int EPSG_IntegrityChecker::CheckEntity(const std::shared_ptr<T>& entity) {
    // A null entity gives 0, which callers do not count as a failure, so optional parts can be
    // passed without a test.
    if (!IsReady() || !entity)
        return 0;
    // CompareFields clears the errors again, but the not-found and user branches do not go through
    // it and depend on this call.
    entity->ClearIntegrityErrors();
    const int code = entity->GetCode();
    bool failed = false;
    int status = 0;
    if (IsEPSGCode(code)) {
        EPSG_Entity_DAO<T>* dao = DaoOf<T>(*reference);
        const std::shared_ptr<T> original = dao ? dao->Get(code) : nullptr;
        if (!original) {
            entity->AddIntegrityError("Unable to find EPSG record");
            failed = true;
        } else {
            failed = !CompareFields(*original, *entity);
        }
        status = 1;
    } else {
        // A user code has no counterpart in the reference, so the entity is judged by its own
        // validation.
        entity->Validate();
        failed = entity->HasIntegrityErrors();
        status = 2;
    }
    if (failed)
        status = 3;
    entity->SetIntegrityStatus(status);
    entity->SetObserver(this);
    // Several live objects can stand for the same type and code, so each key holds a list. Expired
    // handles are swept whenever the key is checked, and an object checked again is not added
    // twice; the destructor uses the list to detach.
    auto& objects = attached[{entity->GetEntityType(), code}];
    std::erase_if(objects, [](const std::weak_ptr<Entity>& h) { return h.expired(); });
    const bool known = std::any_of(objects.begin(), objects.end(),
                                   [&](const std::weak_ptr<Entity>& h) { return h.lock() == entity; });
    if (!known)
        objects.push_back(entity);
    return status;
}

// Checks the CRS with its datum, ellipsoid, prime meridian, extent, coordinate system, axes and
// their units. A failure in a part also marks the CRS but not the levels between: a bad axis unit
// gives 3 to the unit and the CRS, while the axis and the coordinate system keep their own
// results. The base CRS, projection and compound components are not walked; CompareFields compares
// them by code and name.
void EPSG_IntegrityChecker::CheckCRS(const CoordRefSysPtr& crs) {
    if (!IsReady() || !crs)
        return;
    crs->ClearIntegrityErrors();
    bool failed = false;
    const auto check = [&](const auto& entity) {
        if (CheckEntity(entity) == 3)
            failed = true;
    };
    // A derived unit brings its target unit along, one level deep.
    const auto check_unit = [&](const UOMPtr& unit) {
        check(unit);
        if (unit && !unit->IsBaseUnit())
            check(unit->target_uom);
    };
    // The CRS comes first and gets a status of its own, which the end of the method may replace
    // once the parts are known.
    check(crs);
    check(crs->datum);
    if (crs->datum) {
        check(crs->datum->ellipsoid);
        if (crs->datum->ellipsoid)
            check_unit(crs->datum->ellipsoid->uom);
        check(crs->datum->prime_meridian);
        if (crs->datum->prime_meridian)
            check_unit(crs->datum->prime_meridian->uom);
    }
    check(crs->extent);
    check(crs->coord_sys);
    if (crs->coord_sys) {
        for (const CoordAxisPtr& axis : {crs->coord_sys->axis1, crs->coord_sys->axis2, crs->coord_sys->axis3}) {
            check(axis);
            if (axis) {
                check_unit(axis->uom);
                check(axis->axis_name);
            }
        }
    }
    // A user-defined CRS that validates keeps its own status: it cannot agree with a reference.
    if (failed)
        crs->SetIntegrityStatus(3);
    else if (crs->GetIntegrityStatus() != 2)
        crs->SetIntegrityStatus(1);
}

void EPSG_IntegrityChecker::CheckTransformation(const CoordOpPtr& op) {
    if (!IsReady() || !op)
        return;
    op->ClearIntegrityErrors();
    // Both results are stored before they are combined, so the method is checked and gets its
    // status even when the operation has failed.
    const bool op_failed = CheckEntity(op) == 3;
    const bool method_failed = CheckEntity(op->method) == 3;
    if (op_failed || method_failed)
        op->SetIntegrityStatus(3);
}

// Fetches each CRS and then each operation of the examined database by code. The results stay on
// the entities; nothing is returned.
void EPSG_IntegrityChecker::CheckAll() {
    if (!IsReady())
        return;
    std::vector<EntitySummary> summaries;
    examined->GetCoordRefSysDAO()->GetAllSummaries(summaries);
    for (const EntitySummary& s : summaries) CheckCRS(examined->GetCoordRefSysDAO()->Get(s.code));
    summaries.clear();
    examined->GetCoordOpDAO()->GetAllSummaries(summaries);
    for (const EntitySummary& s : summaries) CheckTransformation(examined->GetCoordOpDAO()->Get(s.code));
}

void EPSG_IntegrityChecker::ReloadEntity(Entity* entity) {
    if (!entity || !IsReady())
        return;
    // Code and type are read before the import, and the entity is not touched after it.
    const int code = entity->GetCode();
    const EntityType type = entity->GetEntityType();
    // The reference is the source and the examined database the target, where an EPSG code stays
    // the same. The import's result is not looked at: a failed import is rolled back and the check
    // below runs either way.
    Importer(reference, examined).Import(code, type);
    // Everything is checked again, not just this entity, because the import also copies what it
    // refers to, and other entities may refer to the rows it wrote.
    CheckAll();
}

}  // namespace Domain::EPSG
