#pragma once
// Finds, without any database, the EPSG geographic CRS that a datum name and an ellipsoid stand for,
// from the built-in CRS summary and alias tables.
#include <map>
#include <string>
#include <string_view>

#include "epsg/manager/CRSTables.h"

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

    // The first row whose name and ellipsoid match; loose widens the inverse flattening tolerance
    // from 1e-6 to 1e-5.
    CRS_Summary Identify(const std::string& name, double semi_major_axis, double inv_flattening, bool loose) const;
    // The row's index in CRS_SummaryTable, -1 when none matches.
    int FindRow(const std::string& name, double semi_major_axis, double inv_flattening, bool loose) const;

private:
    // Lower-cased normalised alias -> lower-cased normalised name it stands for.
    std::map<std::string, std::string> aliases;
};

}  // namespace Domain::EPSG
