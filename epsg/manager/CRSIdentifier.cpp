#include "epsg/manager/CRSIdentifier.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "app/StringUtils.h"
#include "shapefiles/GeodeticSummary.h"

namespace Domain::EPSG {

namespace {

bool Within(double given, double expected, double tolerance) {
    return std::fabs(given - expected) <= tolerance;  // false for NaN
}

// Metres per unit of the few ellipsoids the dataset states in feet or in German legal metres.
double MetresPerUnit(std::int32_t uom_code) {
    switch (uom_code) {
        case 9031: return 1.0000135965;     // German legal metre
        case 9002: return 0.3048;           // international foot
        case 9005: return 0.3047972654;     // Clarke's foot
        case 9080: return 0.30479951024815; // Indian foot
        default: return 1.0;
    }
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A text on a meridian other than Greenwich stands for a row that names that meridian in its final
// parentheses ("CH1903 (Bern)", "ATF (Paris)" for "Paris_RGS"); a row on the same datum's name
// alone is on Greenwich.
bool OnTextsMeridian(const CRS_SummaryRow& row, const Domain::ProjectionSummary& crs) {
    if (crs.prime_meridian.longitude == 0.0) return true;
    const std::string_view name = row.crs_name;
    const size_t open = name.rfind('(');
    if (name.empty() || name.back() != ')' || open == std::string_view::npos) return false;
    const std::string_view meridian = name.substr(open + 1, name.size() - open - 2);
    const std::string_view given = crs.prime_meridian.prime_meridian.name;
    return !meridian.empty() && StartsWithNoCase(given, meridian) &&
           (given.size() == meridian.size() || !std::isalnum(static_cast<unsigned char>(given[meridian.size()])));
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
    for (const CRS_AliasRow& pair : CRS_AliasTable) {
        aliases[Utils::LowerAscii(NormaliseCRSName(pair.alias))] = Utils::LowerAscii(NormaliseCRSName(pair.name));
        keyAliases[SpellingKey(pair.alias)] = SpellingKey(pair.name);
    }
    std::map<std::string_view, int> rowOfName;
    for (size_t i = 0; i < CRS_SummaryTable.size(); ++i) rowOfName.emplace(CRS_SummaryTable[i].crs_name, static_cast<int>(i));
    for (const CRS_AliasRow& pair : CRS_EsriAliasTable)
        if (const auto row = rowOfName.find(pair.name); row != rowOfName.end()) esriRows.emplace(pair.alias, row->second);
    for (size_t i = 0; i < CRS_SummaryTable.size(); ++i) {
        const CRS_SummaryRow& row = CRS_SummaryTable[i];
        for (const std::string_view name : {row.crs_name, row.datum_name}) {
            const std::string key = SpellingKey(name);
            if (key.empty()) continue;
            const auto [at, added] = keyRows.emplace(key, static_cast<int>(i));
            if (!added && at->second >= 0 && CRS_SummaryTable[static_cast<size_t>(at->second)].datum_code != row.datum_code)
                at->second = -1;
        }
    }
}

std::string CRSIdentifier::SpellingKey(std::string_view name) {
    // Words of letters, digits and "+" (CH1903+ is not CH1903), lower case.
    std::vector<std::string> words(1);
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '+') words.back() += static_cast<char>(std::tolower(u));
        else if (!words.back().empty()) words.emplace_back();
    }
    // A year 19xx or 20xx that ends a word, alone or after letters, keeps its last two digits
    // ("ETRS_1989" and "ETRS89", "NAD_1983_2011" and "NAD83(2011)", "RGNC_1991-93" and "RGNC91-93").
    std::string key;
    for (std::string& word : words) {
        if (word == "datum" || word == "geodetic") continue;
        const size_t n = word.size();
        if (n >= 4 && (word.compare(n - 4, 2, "19") == 0 || word.compare(n - 4, 2, "20") == 0) &&
            std::isdigit(static_cast<unsigned char>(word[n - 2])) && std::isdigit(static_cast<unsigned char>(word[n - 1])) &&
            (n == 4 || std::isalpha(static_cast<unsigned char>(word[n - 5]))))
            word.erase(n - 4, 2);
        key += word;
    }
    return key;
}

int CRSIdentifier::FindRowByKey(const std::string& key, double semi_major_axis_m, double inv_flattening,
                                double flattening_tolerance) const {
    if (key.empty()) return -1;
    const auto fits = [&](int index) {
        const CRS_SummaryRow& row = CRS_SummaryTable[static_cast<size_t>(index)];
        return Within(semi_major_axis_m, row.semi_major_axis * MetresPerUnit(row.ellipsoid_uom_code), 0.01) &&
               Within(inv_flattening, row.inv_flattening, flattening_tolerance);
    };
    const auto alias = keyAliases.find(key);
    for (const std::string* k : {&key, alias != keyAliases.end() ? &alias->second : nullptr}) {
        if (!k) continue;
        const auto found = keyRows.find(*k);
        if (found != keyRows.end() && found->second >= 0 && fits(found->second)) return found->second;
    }
    // A name without its year or version ("Israel" for "Israel 1993"): the one datum whose name
    // goes on from it with a digit.
    int only = -1;
    for (auto it = keyRows.lower_bound(key); it != keyRows.end() && it->first.compare(0, key.size(), key) == 0; ++it) {
        if (it->first.size() == key.size() || !std::isdigit(static_cast<unsigned char>(it->first[key.size()]))) continue;
        if (it->second < 0) return -1;
        if (only >= 0 && CRS_SummaryTable[static_cast<size_t>(only)].datum_code !=
                             CRS_SummaryTable[static_cast<size_t>(it->second)].datum_code)
            return -1;
        if (only < 0 || it->second < only) only = it->second;
    }
    return only >= 0 && fits(only) ? only : -1;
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
    // By spelling, the axis in metres (survey files give metres whatever the dataset's unit).
    return FindRowByKey(SpellingKey(name), semi_major_axis, inv_flattening, flattening_tolerance);
}

int CRSIdentifier::FindPrjRow(const Domain::ProjectionSummary& crs) const {
    const double a = crs.spheroid.semi_major_axis, rf = crs.spheroid.inverse_flattening;
    constexpr double kFlattening = 1e-6;
    const auto fits = [&](int index) {
        if (index < 0) return false;
        const CRS_SummaryRow& row = CRS_SummaryTable[static_cast<size_t>(index)];
        return Within(a, row.semi_major_axis * MetresPerUnit(row.ellipsoid_uom_code), 0.01) &&
               Within(rf, row.inv_flattening, kFlattening) && OnTextsMeridian(row, crs);
    };
    const auto esri = [&](const std::string& name) {
        const auto found = esriRows.find(name);
        return found == esriRows.end() ? -1 : found->second;
    };
    // ESRI's own spellings name one system each; GDAL writes the dataset's names, which the plain
    // scan finds as a survey file's would be.
    if (const int row = esri(crs.geographic_crs.name); fits(row)) return row;
    if (const int row = FindRow(crs.geographic_crs.name, a, rf, false); fits(row)) return row;
    // The geographic name goes before the datum's: ESRI gives the realizations of a datum ensemble
    // the ensemble's datum name ("GCS_WGS_84_G2139" on "D_WGS_1984").
    std::string_view geographic = crs.geographic_crs.name, datum = crs.datum.name;
    if (StartsWithNoCase(geographic, "GCS_")) geographic.remove_prefix(4);
    if (StartsWithNoCase(datum, "D_")) datum.remove_prefix(2);
    if (const int row = FindRowByKey(SpellingKey(geographic), a, rf, kFlattening); fits(row)) return row;
    if (const int row = esri(crs.datum.name); fits(row)) return row;
    if (const int row = FindRowByKey(SpellingKey(datum), a, rf, kFlattening); fits(row)) return row;
    // No name agrees: the ellipsoid decides when it belongs to one datum alone. Rows on another
    // meridian or with other axes carry a parenthesised suffix; they are left to their names.
    if (crs.prime_meridian.longitude != 0.0) return -1;
    int found = -1;
    for (size_t i = 0; i < CRS_SummaryTable.size(); ++i) {
        const CRS_SummaryRow& row = CRS_SummaryTable[i];
        if (row.crs_name.find('(') != std::string_view::npos || !fits(static_cast<int>(i))) continue;
        if (found >= 0 && CRS_SummaryTable[static_cast<size_t>(found)].datum_code != row.datum_code) return -1;
        if (found < 0) found = static_cast<int>(i);
    }
    return found;
}

CRS_Summary CRSIdentifier::IdentifyPrj(const Domain::ProjectionSummary& crs) const {
    const std::int32_t code = crs.geographic_crs.code;
    if (code > 0) {
        // The code a text gives (GDAL's AUTHORITY) names the system outright; a row of the summary
        // must still agree on the ellipsoid, or the text contradicts itself.
        for (const CRS_SummaryRow& row : CRS_SummaryTable) {
            if (row.crs_code != code) continue;
            const double a = row.semi_major_axis * MetresPerUnit(row.ellipsoid_uom_code);
            const bool agrees = Within(crs.spheroid.semi_major_axis, a, 0.01) &&
                                Within(crs.spheroid.inverse_flattening, row.inv_flattening, 1e-6);
            return agrees ? ToSummary(row) : CRS_Summary();
        }
        CRS_Summary named;
        named.crs_code = code;
        named.crs_name = crs.geographic_crs.name;
        named.datum_code = crs.datum.code;
        named.datum_name = crs.datum.name;
        named.ellipsoid_code = crs.spheroid.spheroid.code;
        named.ellipsoid_name = crs.spheroid.spheroid.name;
        named.semi_major_axis = crs.spheroid.semi_major_axis;
        named.inv_flattening = crs.spheroid.inverse_flattening;
        return named;
    }
    const int row = FindPrjRow(crs);
    return row < 0 ? CRS_Summary() : ToSummary(CRS_SummaryTable[static_cast<size_t>(row)]);
}

}  // namespace Domain::EPSG
