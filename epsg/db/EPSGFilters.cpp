/*
 * Builds the SQL conditions that GetList appends to its select. A constructor sets the clause and,
 * for text given by a caller, one value per "?"; GetSQL then adds the "where" unless the clause is
 * a join that brings its own, and GetBoundValues hands the values over. CombinedFilter merges two
 * or four filters into one. Values are matched to the "?" marks by position, so clause and values
 * have to be built in the same order.
 */
#include "epsg/db/EPSGFilters.h"

#include "epsg/MethodCatalogue.h"

namespace Domain::EPSG {

std::string Filter::GetSQL() const {
    if (clause.empty())
        return std::string();
    return (add_where ? " where " : " ") + clause;
}

DB::SQLiteFilter Filter::GetBoundValues() const {
    DB::SQLiteFilter bound;
    bound.SetValues(values);
    return bound;
}

// Codes 1 and 2 give "in (1,2)". An empty list gives "in ()", which SQLite accepts and which
// matches no row.
std::string Filter::InList(const std::vector<int>& codes) {
    std::string text = "in (";
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0)
            text += ",";
        text += std::to_string(codes[i]);
    }
    return text + ")";
}

namespace {

// The index is the kind passed to SimpleFilter, so a new clause goes at the end. Clauses with a
// bare "or" rely on the brackets CombinedFilter puts round them.
const char* const kSimpleClauses[] = {
    "",
    "lower(coord_ref_sys_kind) = 'geographic 2d' or lower(coord_ref_sys_kind) = 'geographic 3d'",
    "lower(coord_ref_sys_kind) = 'geographic 2d' ",
    "lower(coord_ref_sys_kind) = 'geographic 3d'",
    "lower(coord_ref_sys_kind) = 'projected'",
    "lower(coord_ref_sys_kind) = 'vertical'",
    "lower(coord_ref_sys_kind) = 'engineering'",
    "lower(coord_ref_sys_kind) = 'geographic 2d' or coord_ref_sys_kind = 'projected'",
    "lower(coord_ref_sys_kind) = 'vertical'",
    "lower(coord_ref_sys_kind) = 'compound'",
    "lower(coord_op_type) = 'conversion'",
    "lower(coord_op_type) = 'transformation'",
    "lower(coord_op_type) = 'concatenated operation'",
    "lower(coord_op_type) = 'transformation' or lower(coord_op_type) = 'concatenated operation'"
    " or coord_op_method_code = 9659",
    "(lower(coord_op_type) = 'transformation') and (coord_op_method_code=1049 or coord_op_method_code=9666)",
    "((coord_op_method_code!=1049 and coord_op_method_code!=9666) or coord_op_method_code is null)",
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 16-20: method code lists
    "lower(coord_sys_type) = 'cartesian' and dimension = 2",
    "lower(coord_sys_type) = 'ellipsoidal' and dimension = 2",
    "lower(coord_sys_type) = 'ellipsoidal' and dimension = 3",
    "lower(coord_sys_type) = 'vertical' and dimension = 1",
    "lower(datum_type) = 'geodetic'",
    "lower(datum_type) = 'vertical'",
    "lower(datum_type) = 'engineering'",
    "lower(unit_of_meas_type) = 'length'",
    "lower(unit_of_meas_type) = 'angle'",
    "deprecated = 0",
};
constexpr int kSimpleKindCount = static_cast<int>(sizeof(kSimpleClauses) / sizeof(kSimpleClauses[0]));

std::vector<int> MethodCodesOfKind(int kind) {
    switch (kind) {
        case 16: return GetSupportedMethodCodes();
        case 17: return GetSupportedProjectionMethodCodes();
        case 18: return GetSupportedTransformationMethodCodes();
        case 19: return GetConversionMethodCodes();
        default: return GetTransformationMethodCodes();
    }
}

}  // namespace

// A kind outside the table leaves the clause empty, so the filter lets all rows through and raises
// no error.
SimpleFilter::SimpleFilter(int kind) {
    if (kind <= 0 || kind >= kSimpleKindCount)
        return;
    // These kinds have null in the table, and assigning a null pointer to a std::string is
    // undefined.
    if (kind >= 16 && kind <= 20)
        clause = "coord_op_method_code " + InList(MethodCodesOfKind(kind));
    else
        clause = kSimpleClauses[kind];
}

// Kinds are numbered apart from SimpleFilter: 2 is projected here but geographic 2D there. Kind 0
// and unknown kinds select everything.
FilterCRS::FilterCRS(int kind) {
    static const char* const clauses[] = {
        "",
        "lower(coord_ref_sys_kind) in ('geographic 2d','geographic 3d')",
        "lower(coord_ref_sys_kind) = 'projected'",
        "lower(coord_ref_sys_kind) in ('projected','geographic 2d')",
        "lower(coord_ref_sys_kind) in ('projected','geographic 2d','geographic 3d')",
        "lower(coord_ref_sys_kind) in ('projected','geographic 2d','geographic 3d', 'geocentric')",
        "lower(coord_ref_sys_kind) = 'vertical'",
        "lower(coord_ref_sys_kind) = 'engineering'",
    };
    if (kind >= 1 && kind <= 7)
        clause = clauses[kind];
}

FilterCoordOp::FilterCoordOp(int kind) {
    switch (kind) {
        case 1: clause = "lower(coord_op_type) = 'conversion'"; break;
        case 2: clause = "lower(coord_op_type) = 'transformation'"; break;
        case 3: clause = "lower(coord_op_type) like '%concatenated%'"; break;
        default: break;
    }
}

FilterCRSByArea::FilterCRSByArea(int area_code) { clause = "area_of_use_code = " + std::to_string(area_code); }

FilterCoordOpByArea::FilterCoordOpByArea(int area_code) {
    clause = "area_of_use_code = " + std::to_string(area_code);
}

// Brings its own "where" after a join, as extents are linked through epsg_usage. The test of the
// table name is needed because an object in another table may have the same code. It also leaves a
// quoted text at the end, which CombinedFilter counts on.
FilterCRSByExtent::FilterCRSByExtent(int extent_code) {
    add_where = false;
    clause = "join epsg_usage on (coord_ref_sys_code = epsg_usage.object_code) where extent_code = " +
             std::to_string(extent_code) + " and epsg_usage.object_table_name = 'epsg_coordinatereferencesystem'";
}

FilterCoordOpByExtent::FilterCoordOpByExtent(int extent_code) {
    add_where = false;
    clause = "join epsg_usage on (coord_op_code = epsg_usage.object_code) where extent_code = " +
             std::to_string(extent_code) + " and epsg_usage.object_table_name = 'epsg_coordoperation'";
}

FilterByExactCRSName::FilterByExactCRSName(const std::string& name) {
    clause = "coord_ref_sys_name = ?";
    values.emplace_back(name);
}

FilterByExactCoordOpName::FilterByExactCoordOpName(const std::string& name) {
    clause = "coord_op_name = ?";
    values.emplace_back(name);
}

namespace {

// Searches name and code with the same pattern, bound twice for the two marks. Text "32" becomes
// "%32%" and finds code 4326, since like compares numbers as text; "a_b" becomes "%a\_b%".
void SetPartialClause(std::string& clause, std::vector<Filter::Value>& values, const char* name_column,
                      const char* code_column, const std::string& text) {
    // Typed text matches as it stands: its own "%" and "_" are no wildcards.
    clause = std::string(name_column) + " like ? escape '\\' or " + code_column + " like ? escape '\\'";
    std::string pattern = "%";
    for (char c : text) {
        // The backslash is escaped too, because it is the escape character itself and would
        // otherwise change the meaning of what follows.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    values.emplace_back(pattern);
    values.emplace_back(pattern);
}

}  // namespace

FilterByPartialCRSNameOrCode::FilterByPartialCRSNameOrCode(const std::string& text) {
    SetPartialClause(clause, values, "coord_ref_sys_name", "coord_ref_sys_code", text);
}

FilterByPartialCoordOpNameOrCode::FilterByPartialCoordOpNameOrCode(const std::string& text) {
    SetPartialClause(clause, values, "coord_op_name", "coord_op_code", text);
}

FilterByPartialAreaNameOrCode::FilterByPartialAreaNameOrCode(const std::string& text) {
    SetPartialClause(clause, values, "area_name", "area_code", text);
}

FilterByPartialExtentNameOrCode::FilterByPartialExtentNameOrCode(const std::string& text) {
    SetPartialClause(clause, values, "extent_name", "extent_code", text);
}

// Joins two filters with "and". Brackets keep their meaning apart: "x or y" with "z" gives "(x or
// y) and (z)". A join filter has to be the first, as its text must follow the table name directly.
CombinedFilter::CombinedFilter(Filter a, Filter b) {
    if (!a.AddsWhere())
        add_where = false;
    const std::string& ca = a.GetClause();
    const std::string& cb = b.GetClause();
    if (ca.empty()) {
        clause = cb;
        values = b.GetValues();
        return;
    }
    values = a.GetValues();
    if (cb.empty()) {
        clause = ca;
        return;
    }
    // A join filter ends in a quoted text, so SQL needs no blank before "and".
    clause = a.AddsWhere() ? "(" + ca + ") and (" + cb + ")" : ca + "and (" + cb + ")";
    values.insert(values.end(), b.GetValues().begin(), b.GetValues().end());
}

CombinedFilter::CombinedFilter(Filter a, Filter b, Filter c, Filter d) {
    // Read now, because a is moved from in the next statement.
    const bool join = !a.AddsWhere();
    // The pairs are combined first and then their results, so the values stay in the order a, b,
    // c, d. A join filter again has to be a.
    CombinedFilter z(CombinedFilter(std::move(a), std::move(b)), CombinedFilter(std::move(c), std::move(d)));
    add_where = !join;
    clause = z.GetClause();
    values = z.GetValues();
}

// The column goes into the SQL as it stands, so it has to name a column of the table being read.
FilterFieldByCode::FilterFieldByCode(const std::string& column, int code) {
    clause = column + " = " + std::to_string(code);
}

FilterFieldByString::FilterFieldByString(const std::string& column, const std::string& value) {
    clause = column + " = ?";
    values.emplace_back(value);
}

}  // namespace Domain::EPSG
