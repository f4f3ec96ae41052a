/*
 * Declares four row types on top of Entity, with their columns as public members. The protected
 * overrides connect these columns to the base class, which can thereby read or set code and name,
 * list the properties and copy a row without knowing its type. Rows refer to each other by integer
 * codes, and the shared pointer aliases at the end are for holders of the rows.
 */
#pragma once
// Where and for what an object applies: the older area of use, and the extent, scope and usage rows.
#include <memory>
#include <string>

#include "epsg/Entity.h"

namespace Domain::EPSG {

// Read only: the older model's area table is never written.
class Area : public Entity {
public:
    // The type tag is fixed at construction, and CopyFields does not touch it.
    Area() : Entity(EntityType::Area) {}

    int area_code = 0;
    std::string area_name;
    std::string area_of_use;
    // Bounds start at 0, which is also a valid latitude or longitude, so an unset bound cannot be
    // told from a real 0.
    double area_south_bound_lat = 0;
    double area_north_bound_lat = 0;
    double area_west_bound_lon = 0;
    double area_east_bound_lon = 0;
    std::string area_polygon_file_ref;
    std::string iso_a2_code;
    std::string iso_a3_code;
    std::string iso_n_code;

protected:
    // The code lives only in the column member, so setting area_code directly and going through
    // SetCodeImpl have the same effect.
    int GetCodeImpl() const override { return area_code; }
    void SetCodeImpl(int code) override { area_code = code; }
    std::string GetNameImpl() const override { return area_name; }
    void SetNameImpl(const std::string& name) override { area_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
};

class Extent : public Entity {
public:
    Extent() : Entity(EntityType::Extent) {}

    int extent_code = 0;
    std::string extent_name;
    std::string extent_description;
    // The members follow the order south, west, north, east, unlike those of Area; take care when
    // filling both by position.
    double bbox_south_bound_lat = 0;
    double bbox_west_bound_lon = 0;
    double bbox_north_bound_lat = 0;
    double bbox_east_bound_lon = 0;
    std::string area_polygon_file_ref;
    std::string iso_a2_code;
    std::string iso_a3_code;
    std::string iso_n_code;  // an integer column, held as its text
    double vertical_extent_min = 0;
    double vertical_extent_max = 0;
    // Names the CRS of the two vertical limits by code; no CRS object is held here.
    int vertical_extent_crs_code = 0;
    std::string temporal_extent_begin;
    std::string temporal_extent_end;

protected:
    int GetCodeImpl() const override { return extent_code; }
    void SetCodeImpl(int code) override { extent_code = code; }
    std::string GetNameImpl() const override { return extent_name; }
    void SetNameImpl(const std::string& name) override { extent_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
};

class Scope : public Entity {
public:
    Scope() : Entity(EntityType::Scope) {}

    int scope_code = 0;
    std::string scope;  // the scope text, also the name

protected:
    int GetCodeImpl() const override { return scope_code; }
    void SetCodeImpl(int code) override { scope_code = code; }
    std::string GetNameImpl() const override { return scope; }
    // Renaming a scope overwrites its scope text, as both are the same member.
    void SetNameImpl(const std::string& name) override { scope = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
};

// Ties an object row of another table to one extent and one scope, by code only.
class Usage : public Entity {
public:
    Usage() : Entity(EntityType::Usage) {}

    int usage_code = 0;
    std::string object_table_name;
    // The code identifies a row only together with object_table_name, since it says nothing of the
    // table it belongs to.
    int object_code = 0;
    int extent_code = 0;
    int scope_code = 0;

protected:
    int GetCodeImpl() const override { return usage_code; }
    void SetCodeImpl(int code) override { usage_code = code; }
    // A usage row has no name: reading gives an empty text, and the setter below drops its
    // argument without an error.
    std::string GetNameImpl() const override { return std::string(); }
    void SetNameImpl(const std::string&) override {}
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
};

using AreaPtr = std::shared_ptr<Area>;
using ExtentPtr = std::shared_ptr<Extent>;
using ScopePtr = std::shared_ptr<Scope>;
using UsagePtr = std::shared_ptr<Usage>;

}  // namespace Domain::EPSG
