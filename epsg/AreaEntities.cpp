/*
 * Lists the columns of the area, extent, scope and usage rows as labelled text lines, and copies
 * them from another row of the same type. Numbers are turned into text before they go to AddLine,
 * which also receives the level unchanged. The copy functions accept any Entity, test its type
 * first and leave the target as it was when the type differs. Both kinds of function name each
 * column by hand, so a new column has to be added to them to be listed or copied.
 */
#include "epsg/AreaEntities.h"

#include "epsg/projections/EPSGNumbers.h"

namespace Domain::EPSG {

void Area::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Area";
    AddLine(lines, level, t, "code", GetCodeText());
    AddLine(lines, level, t, "name", area_name);
    AddLine(lines, level, t, "area of use", area_of_use);
    // The bounds are listed south, north, west, east, whereas Extent lists south, west, north,
    // east; code that reads the lines by position must tell the two apart.
    AddLine(lines, level, t, "area bound south lat", FormatGeneralReal(area_south_bound_lat));
    AddLine(lines, level, t, "area bound north lat", FormatGeneralReal(area_north_bound_lat));
    AddLine(lines, level, t, "area bound west lon", FormatGeneralReal(area_west_bound_lon));
    AddLine(lines, level, t, "area bound east lon", FormatGeneralReal(area_east_bound_lon));
    AddLine(lines, level, t, "polygon file ref", area_polygon_file_ref);
    AddLine(lines, level, t, "ISO a2 code", iso_a2_code);
    AddLine(lines, level, t, "ISO a3 code", iso_a3_code);
    AddLine(lines, level, t, "ISO n code", iso_n_code);
}

void Area::CopyFields(const Entity& other) {
    // The cast gives null for any other row type, which the next line turns into no change at all
    // rather than a partial copy.
    const auto* o = dynamic_cast<const Area*>(&other);
    if (!o) return;
    // The code is copied too, so the target takes on the identity of the source row.
    area_code = o->area_code;
    area_name = o->area_name;
    area_of_use = o->area_of_use;
    area_south_bound_lat = o->area_south_bound_lat;
    area_north_bound_lat = o->area_north_bound_lat;
    area_west_bound_lon = o->area_west_bound_lon;
    area_east_bound_lon = o->area_east_bound_lon;
    area_polygon_file_ref = o->area_polygon_file_ref;
    iso_a2_code = o->iso_a2_code;
    iso_a3_code = o->iso_a3_code;
    iso_n_code = o->iso_n_code;
}

void Extent::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Extent";
    AddLine(lines, level, t, "code", GetCodeText());
    AddLine(lines, level, t, "name", extent_name);
    AddLine(lines, level, t, "description", extent_description);
    AddLine(lines, level, t, "bbox south lat", FormatGeneralReal(bbox_south_bound_lat));
    AddLine(lines, level, t, "bbox west lon", FormatGeneralReal(bbox_west_bound_lon));
    AddLine(lines, level, t, "bbox north lat", FormatGeneralReal(bbox_north_bound_lat));
    AddLine(lines, level, t, "bound east lon", FormatGeneralReal(bbox_east_bound_lon));
    AddLine(lines, level, t, "ISO a2 code", iso_a2_code);
    AddLine(lines, level, t, "ISO a3 code", iso_a3_code);
    AddLine(lines, level, t, "ISO n code", iso_n_code);
    // The vertical lines are added without a test for a vertical extent, so a row whose fields
    // kept their defaults passes on 0 for both limits and the CRS code.
    AddLine(lines, level, t, "vertical min", FormatGeneralReal(vertical_extent_min));
    AddLine(lines, level, t, "vertical max", FormatGeneralReal(vertical_extent_max));
    AddLine(lines, level, t, "vertical crs code", std::to_string(vertical_extent_crs_code));
    AddLine(lines, level, t, "temporal begin", temporal_extent_begin);
    AddLine(lines, level, t, "temporal end", temporal_extent_end);
}

void Extent::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const Extent*>(&other);
    if (!o) return;
    extent_code = o->extent_code;
    extent_name = o->extent_name;
    extent_description = o->extent_description;
    bbox_south_bound_lat = o->bbox_south_bound_lat;
    bbox_west_bound_lon = o->bbox_west_bound_lon;
    bbox_north_bound_lat = o->bbox_north_bound_lat;
    bbox_east_bound_lon = o->bbox_east_bound_lon;
    // The reference is copied as text; the polygon file itself is not opened here.
    area_polygon_file_ref = o->area_polygon_file_ref;
    iso_a2_code = o->iso_a2_code;
    iso_a3_code = o->iso_a3_code;
    iso_n_code = o->iso_n_code;
    vertical_extent_min = o->vertical_extent_min;
    vertical_extent_max = o->vertical_extent_max;
    vertical_extent_crs_code = o->vertical_extent_crs_code;
    temporal_extent_begin = o->temporal_extent_begin;
    temporal_extent_end = o->temporal_extent_end;
}

// The scope text is also what GetNameImpl returns, so one line serves as both text and name.
void Scope::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    AddLine(lines, level, "Scope", "code", GetCodeText());
    AddLine(lines, level, "Scope", "scope", scope);
}

void Scope::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const Scope*>(&other);
    if (!o) return;
    scope_code = o->scope_code;
    // Copying the text copies the name with it, as the row has no separate name column.
    scope = o->scope;
}

// The object, extent and scope appear as bare codes, because a usage row holds no pointers from
// which their names could be read.
void Usage::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Usage";
    AddLine(lines, level, t, "usage code", GetCodeText());
    AddLine(lines, level, t, "object table name", object_table_name);
    AddLine(lines, level, t, "object code", std::to_string(object_code));
    AddLine(lines, level, t, "extent code", std::to_string(extent_code));
    AddLine(lines, level, t, "scope code", std::to_string(scope_code));
}

// After the copy both rows tie the same object to the same extent and scope, under the same usage
// code.
void Usage::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const Usage*>(&other);
    if (!o) return;
    usage_code = o->usage_code;
    object_table_name = o->object_table_name;
    object_code = o->object_code;
    extent_code = o->extent_code;
    scope_code = o->scope_code;
}

}  // namespace Domain::EPSG
