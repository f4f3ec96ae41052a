#pragma once
// Unit of measure: a row of epsg_unitofmeasure, with conversions to and from its base unit and the
// value texts the geodetic windows show.
#include <memory>
#include <string>

#include "epsg/Entity.h"

namespace Domain::EPSG {

class UOM : public Entity {
public:
    UOM() : Entity(EntityType::UOM) {}

    bool IsBaseUnit() const { return uom_code == target_uom_code; }
    bool IsDMSH() const { return uom_code == 9108; }
    bool IsLength() const { return unit_of_meas_type == 0; }
    bool IsAngle() const { return unit_of_meas_type == 1; }
    // The base unit: this unit itself when it is its own base, else the resolved target (may be null).
    const UOM* GetTargetUOM() const { return IsBaseUnit() ? this : target_uom.get(); }

    double ToBaseUnit(double value) const;
    double FromBaseUnit(double base_value) const;
    // Both units must share a base unit.
    double ConvertTo(const UOM& target, double value) const;
    double ParseValue(const std::string& text) const;
    // angle_kind: 1 latitude, 2 longitude, else none (see AngleText.h).
    std::string FormatValue(double value, int angle_kind) const;
    std::string GetLengthFormat(double value) const;
    std::string ConvertText(const UOM& target, const std::string& text, int angle_kind) const;

    int uom_code = 0;
    std::string unit_of_meas_name;
    int unit_of_meas_type = 4;  // "other"
    int target_uom_code = 0;
    double factor_b = 0;
    double factor_c = 0;
    // Left null for a base unit: it names itself by code (see GetTargetUOM).
    std::shared_ptr<UOM> target_uom;

protected:
    int GetCodeImpl() const override { return uom_code; }
    void SetCodeImpl(int code) override { uom_code = code; }
    std::string GetNameImpl() const override { return unit_of_meas_name; }
    void SetNameImpl(const std::string& name) override { unit_of_meas_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

using UOMPtr = std::shared_ptr<UOM>;

}  // namespace Domain::EPSG
