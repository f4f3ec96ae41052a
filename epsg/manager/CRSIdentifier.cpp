#include "epsg/manager/CRSIdentifier.h"

#include <cmath>

#include "app/StringUtils.h"

namespace Domain::EPSG {

namespace {

bool Within(double given, double expected, double tolerance) {
    return std::fabs(given - expected) <= tolerance;  // false for NaN
}

}  // namespace

CRS_Summary ToSummary(const CRS_SummaryRow& row) {
    CRS_Summary s;
    s.crs_code = row.crs_code;
    s.crs_name = row.crs_name;
    s.datum_code = row.datum_code;
    s.datum_name = row.datum_name;
    s.realization_epoch = row.realization_epoch;
    s.publication_date = row.publication_date;
    s.frame_reference_epoch = row.frame_reference_epoch;
    s.ellipsoid_code = row.ellipsoid_code;
    s.ellipsoid_name = row.ellipsoid_name;
    s.semi_major_axis = row.semi_major_axis;
    s.inv_flattening = row.inv_flattening;
    return s;
}

std::string NormaliseCRSName(std::string_view name) {
    std::string result;
    result.reserve(name.size());
    for (const char c : name) {
        if (CRS_IgnoredNameChars.find(c) == std::string_view::npos)
            result += c;
    }
    return result;
}

CRSIdentifier::CRSIdentifier() {
    for (const CRS_AliasRow& pair : CRS_AliasTable)
        aliases[Utils::LowerAscii(NormaliseCRSName(pair.alias))] = Utils::LowerAscii(NormaliseCRSName(pair.name));
}

int CRSIdentifier::FindRow(const std::string& name, double semi_major_axis, double inv_flattening,
                           bool loose) const {
    const std::string n = NormaliseCRSName(name);
    if (n.empty())
        return -1;
    // An alias names a row when its target is that row's name, whatever the case; the name itself
    // must match exactly.
    std::string alias_target;
    if (const auto found = aliases.find(Utils::LowerAscii(n)); found != aliases.end())
        alias_target = found->second;
    const bool new_zealand = n == "NZMG" || n == "NewZealand";
    const double flattening_tolerance = loose ? 1e-5 : 1e-6;
    for (size_t i = 0; i < CRS_SummaryTable.size(); ++i) {
        const CRS_SummaryRow& row = CRS_SummaryTable[i];
        const std::string r = NormaliseCRSName(row.crs_name);
        const bool named = n == r || (!alias_target.empty() && alias_target == Utils::LowerAscii(r)) ||
                           (new_zealand && (r == "NZGD2000" || r == "NZGD49"));
        if (named && Within(semi_major_axis, row.semi_major_axis, 0.01) &&
            Within(inv_flattening, row.inv_flattening, flattening_tolerance))
            return static_cast<int>(i);
    }
    return -1;
}

CRS_Summary CRSIdentifier::Identify(const std::string& name, double semi_major_axis, double inv_flattening,
                                    bool loose) const {
    const int row = FindRow(name, semi_major_axis, inv_flattening, loose);
    return row < 0 ? CRS_Summary() : ToSummary(CRS_SummaryTable[static_cast<size_t>(row)]);
}

}  // namespace Domain::EPSG
