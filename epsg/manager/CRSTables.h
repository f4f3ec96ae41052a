#pragma once
// The built-in CRS tables, generated at build time from the data files beside this header: the CRS
// summary (one row per geographic CRS of the EPSG dataset that identification knows), the aliases
// survey files use for their names, and the names ESRI's ".prj" texts give the summary's systems.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Domain::EPSG {

struct CRS_SummaryRow {
    std::int32_t crs_code;
    std::string_view crs_name;
    std::int32_t datum_code;
    std::string_view datum_name;
    std::string_view realization_epoch;
    std::string_view publication_date;
    double frame_reference_epoch;
    std::int32_t ellipsoid_code;
    std::string_view ellipsoid_name;
    double semi_major_axis;  // in the ellipsoid's own unit
    double inv_flattening;   // 0 for a sphere
    // From the dataset, for writing the row's entities: the ellipsoid's length unit and whether the
    // datum is an ensemble.
    std::int32_t ellipsoid_uom_code;
    bool datum_is_ensemble;
};

struct CRS_AliasRow {
    std::string_view alias;
    std::string_view name;
};

inline constexpr std::size_t CRS_SUMMARY_COUNT = 606;
inline constexpr std::size_t CRS_ALIAS_COUNT = 190;
inline constexpr std::string_view CRS_IgnoredNameChars = " /\\-_'";

extern const std::array<CRS_SummaryRow, CRS_SUMMARY_COUNT> CRS_SummaryTable;
extern const std::array<CRS_AliasRow, CRS_ALIAS_COUNT> CRS_AliasTable;
// Each ESRI spelling with the name of the one summary row it stands for (for a datum's spelling, the
// first row on that datum); exact texts, as ESRI writes them.
extern const std::span<const CRS_AliasRow> CRS_EsriAliasTable;
// The identification baseline is the summary itself: one table under both names.
inline const std::array<CRS_SummaryRow, CRS_SUMMARY_COUNT>& CRSIdentifierBaselines = CRS_SummaryTable;

}  // namespace Domain::EPSG
