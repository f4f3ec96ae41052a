/*
 * Stores datums and the figures they rest on. A Datum refers to an Ellipsoid and a PrimeMeridian,
 * and these hold their sizes and longitude in their own unit, which the uom object converts. An
 * Ellipsoid also carries constants in metres, which stay 0 until its uom is set and
 * ComputeConstants has succeeded. Ensemble members link datums by code only and hold no pointers.
 */
#pragma once
// The geodetic datum: ellipsoid (with its derived constants in metres), prime meridian, datum and
// the members of a datum ensemble.
#include <memory>
#include <string>

#include "epsg/AreaEntities.h"
#include "epsg/Entity.h"
#include "epsg/UOM.h"

namespace Domain::EPSG {

class Ellipsoid : public Entity {
public:
    // The body runs after the member initializers below, so the constants and flags start out
    // cleared while the table fields keep their defaults.
    Ellipsoid() : Entity(EntityType::Ellipsoid) { ResetConstants(); }

    // Derives the missing one of a, b and 1/f, writes it back into the table field (in the
    // ellipsoid's unit) and computes the constants in metres once; false when it cannot.
    bool ComputeConstants();
    void ResetConstants();
    // The three derived flags mean something only after ComputeConstants has succeeded; before
    // that they are false. At most one of them is true, and if all three stay false no field was
    // filled in.
    bool IsSemiMajorAxisDerived() const { return semi_major_axis_derived; }
    bool IsSemiMinorAxisDerived() const { return semi_minor_axis_derived; }
    bool IsInverseFlatteningDerived() const { return inv_flattening_derived; }

    int ellipsoid_code = 0;
    std::string ellipsoid_name;
    double semi_major_axis = 0;
    // A new ellipsoid has a unit code but no unit object. ComputeConstants works with uom, so the
    // code alone is not enough for it.
    int uom_code = 9001;
    double inv_flattening = 0;
    double semi_minor_axis = 0;
    bool ellipsoid_shape = false;
    bool semi_major_axis_derived = false;
    bool semi_minor_axis_derived = false;
    bool inv_flattening_derived = false;
    // Guards the values below. While it is true, ComputeConstants does not look at the axes again,
    // so changes to them need a ResetConstants first.
    bool constants_computed = false;
    // In metres whatever the ellipsoid's unit, unlike semi_major_axis and semi_minor_axis above.
    double a_metres = 0;
    double b_metres = 0;
    double flattening = 0;
    double inverse_flattening = 0;  // 0 for a sphere
    double eccentricity = 0;
    double eccentricity_squared = 0;
    double second_eccentricity_squared = 0;
    double e1 = 0;
    UOMPtr uom;

protected:
    int GetCodeImpl() const override { return ellipsoid_code; }
    void SetCodeImpl(int code) override { ellipsoid_code = code; }
    std::string GetNameImpl() const override { return ellipsoid_name; }
    void SetNameImpl(const std::string& name) override { ellipsoid_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

class PrimeMeridian : public Entity {
public:
    PrimeMeridian() : Entity(EntityType::PrimeMeridian) {}

    int prime_meridian_code = 0;
    std::string prime_meridian_name;
    double greenwich_longitude = 0;  // in the meridian's unit
    int uom_code = 0;
    // Without it greenwich_longitude cannot be converted, and ValidateImpl reports it as missing.
    UOMPtr uom;

protected:
    int GetCodeImpl() const override { return prime_meridian_code; }
    void SetCodeImpl(int code) override { prime_meridian_code = code; }
    std::string GetNameImpl() const override { return prime_meridian_name; }
    void SetNameImpl(const std::string& name) override { prime_meridian_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

class Datum : public Entity {
public:
    Datum() : Entity(EntityType::Datum) {}

    // The three tests exclude each other, so a dynamic datum does not count as geodetic here. Type
    // 0 is the default, which makes a new datum geodetic until its type is set.
    bool IsGeodetic() const { return datum_type == 0; }
    bool IsEnsemble() const { return datum_type == 3; }
    bool IsDynamic() const { return datum_type == 4; }
    // The frame reference epoch of a dynamic datum, else the publication date or realization epoch;
    // complete_date makes "yyyy" and "yyyy-mm" full dates.
    std::string GetEpochText(bool complete_date) const;
    // Both setters follow the current type. Changing datum_type afterwards does not move an epoch
    // already stored, and GetEpochText then reads another field.
    void SetEpochText(const std::string& text);
    void SetEpoch(double epoch);

    int datum_code = 0;
    std::string datum_name;
    int datum_type = 0;
    std::string origin_description;
    // Never written by the setters above; GetEpochText falls back on it when publication_date is
    // empty.
    std::string realization_epoch;
    int ellipsoid_code = 0;
    int prime_meridian_code = 0;
    int area_of_use_code = 0;
    std::string datum_scope;
    int conventional_rs_code = 0;
    std::string publication_date;
    // The epoch as a decimal year, read and written only while the datum is dynamic.
    double frame_reference_epoch = 0;
    int realization_method_code = 0;
    double anchor_epoch = 0;
    // Shared, so several datums can use one ellipsoid. Constants computed through one datum are
    // then there for the others, and a reset affects them all.
    std::shared_ptr<Ellipsoid> ellipsoid;
    std::shared_ptr<PrimeMeridian> prime_meridian;
    AreaPtr area;
    ExtentPtr extent;
    ScopePtr scope;

protected:
    int GetCodeImpl() const override { return datum_code; }
    void SetCodeImpl(int code) override { datum_code = code; }
    std::string GetNameImpl() const override { return datum_name; }
    void SetNameImpl(const std::string& name) override { datum_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

// Its code is the member datum's code, not the ensemble's.
class DatumEnsembleMember : public Entity {
public:
    DatumEnsembleMember() : Entity(EntityType::DatumEnsembleMember) {}

    int datum_ensemble_code = 0;
    int datum_code = 0;
    int datum_sequence = 0;

protected:
    int GetCodeImpl() const override { return datum_code; }
    // Points the membership at another datum and leaves the ensemble as it is.
    void SetCodeImpl(int code) override { datum_code = code; }
    // A member has no name of its own: reading gives an empty text, and setting one is ignored.
    std::string GetNameImpl() const override { return std::string(); }
    void SetNameImpl(const std::string&) override {}
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
};

using EllipsoidPtr = std::shared_ptr<Ellipsoid>;
using PrimeMeridianPtr = std::shared_ptr<PrimeMeridian>;
using DatumPtr = std::shared_ptr<Datum>;
using DatumEnsembleMemberPtr = std::shared_ptr<DatumEnsembleMember>;

}  // namespace Domain::EPSG
