#pragma once
// Finds, without any database, the EPSG geographic CRS that a datum name and an ellipsoid stand for,
// from the built-in CRS summary and alias tables.
#include <map>
#include <string>
#include <string_view>

#include "epsg/manager/CRSTables.h"

namespace Domain {
struct ProjectionSummary;
}

namespace Domain::EPSG {

// One row of the CRS summary, as identification hands it out; crs_code 0 when nothing matched.
struct CRS_Summary {
    int crs_code = 0;
    std::string crs_name;
    int datum_code = 0;
    std::string datum_name;
    std::string realization_epoch;
    std::string publication_date;
    double frame_reference_epoch = 0;
    int ellipsoid_code = 0;
    std::string ellipsoid_name;
    double semi_major_axis = 0;
    double inv_flattening = 0;
};

CRS_Summary ToSummary(const CRS_SummaryRow& row);

// Drops every character of CRS_IgnoredNameChars; nothing else changes.
std::string NormaliseCRSName(std::string_view name);

class CRSIdentifier {
public:
    CRSIdentifier();

    // The index in CRS_SummaryTable of the first row whose name and ellipsoid match a datum name as
    // a survey file spells it, -1 when none matches; loose widens the inverse flattening tolerance
    // from 1e-6 to 1e-5. A name no row bears as it is written is also looked for by its spelling
    // key (see SpellingKey) among the rows' CRS and datum names; the ellipsoid must match either way.
    int FindRow(const std::string& name, double semi_major_axis, double inv_flattening, bool loose) const;

    // The geographic CRS of a ".prj" text's system (semi-major axis in metres): by the EPSG code its
    // GEOGCS gives (GDAL's AUTHORITY), also one the summary lacks; else by its GEOGCS name,
    // then by its datum name, as ESRI spells them (CRS_EsriAliasTable) or in the spellings of both
    // dialects ("GCS_" and "D_" prefixes, underscores, years of two or four digits, aliases), each
    // checked against the ellipsoid and the prime meridian; else by the ellipsoid alone when it
    // belongs to exactly one datum on Greenwich. crs_code 0 when nothing is certain.
    CRS_Summary IdentifyPrj(const Domain::ProjectionSummary& crs) const;
    int FindPrjRow(const Domain::ProjectionSummary& crs) const;

    // The name as both dialects can be brought to agree: lower case, only letters and digits,
    // the words "datum" and "geodetic" left out, a year after letters cut to its last two digits.
    static std::string SpellingKey(std::string_view name);

private:
    int FindRowByKey(const std::string& key, double semi_major_axis_m, double inv_flattening,
                     double flattening_tolerance) const;

    // Lower-cased normalised alias -> lower-cased normalised name it stands for.
    std::map<std::string, std::string> aliases;
    // An ESRI spelling, exact -> the row it stands for.
    std::map<std::string, int, std::less<>> esriRows;
    // Spelling key of an alias -> spelling key of its name.
    std::map<std::string, std::string> keyAliases;
    // Spelling key of a row's CRS or datum name -> the first row bearing it; -1 where rows of
    // different datums share the key.
    std::map<std::string, int> keyRows;
};

}  // namespace Domain::EPSG
