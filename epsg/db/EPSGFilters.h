#pragma once
// Conditions on the rows of an epsg_* table. The clause text is built only from column names and
// numbers; texts a user typed (names, parts of names, field values) are bound values behind "?"
// placeholders, in the order the placeholders appear in the clause.
#include <string>
#include <vector>

#include "db/SQLiteWrapper.h"

namespace Domain::EPSG {

class Filter {
public:
    using Value = DB::SQLiteFilter::Value;

    Filter() = default;

    // Empty for no condition; " where " + clause, or " " + clause for a join filter.
    std::string GetSQL() const;
    const std::string& GetClause() const { return clause; }
    bool AddsWhere() const { return add_where; }
    const std::vector<Value>& GetValues() const { return values; }
    // The values for the SQLite layer; the SQL text goes into the statement itself.
    DB::SQLiteFilter GetBoundValues() const;

    // "in (1,2,3)"; "in ()" for an empty list.
    static std::string InList(const std::vector<int>& codes);

protected:
    bool add_where = true;
    std::string clause;
    std::vector<Value> values;
};

class NoFilter : public Filter {};

// Canned conditions by kind (1-9 CRSs, 10-20 operations and methods, 21-24 coordinate systems,
// 25-27 datums, 28-29 units, 30 not deprecated); any other kind is no condition.
class SimpleFilter : public Filter {
public:
    explicit SimpleFilter(int kind);
};

// CRS kind groups 1-7 of the CRS selection lists.
class FilterCRS : public Filter {
public:
    explicit FilterCRS(int kind);
};

// 1 conversions, 2 transformations, 3 concatenated operations.
class FilterCoordOp : public Filter {
public:
    explicit FilterCoordOp(int kind);
};

class FilterCRSByArea : public Filter {
public:
    explicit FilterCRSByArea(int area_code);
};

class FilterCoordOpByArea : public Filter {
public:
    explicit FilterCoordOpByArea(int area_code);
};

// Join filters: they must be the first condition of a query (and of a CombinedFilter).
class FilterCRSByExtent : public Filter {
public:
    explicit FilterCRSByExtent(int extent_code);
};

class FilterCoordOpByExtent : public Filter {
public:
    explicit FilterCoordOpByExtent(int extent_code);
};

class FilterByExactCRSName : public Filter {
public:
    explicit FilterByExactCRSName(const std::string& name);
};

class FilterByExactCoordOpName : public Filter {
public:
    explicit FilterByExactCoordOpName(const std::string& name);
};

// Name or code contains the text (LIKE: ASCII case ignored; "%", "_" and "\\" in the text match
// themselves).
class FilterByPartialCRSNameOrCode : public Filter {
public:
    explicit FilterByPartialCRSNameOrCode(const std::string& text);
};

class FilterByPartialCoordOpNameOrCode : public Filter {
public:
    explicit FilterByPartialCoordOpNameOrCode(const std::string& text);
};

class FilterByPartialAreaNameOrCode : public Filter {
public:
    explicit FilterByPartialAreaNameOrCode(const std::string& text);
};

class FilterByPartialExtentNameOrCode : public Filter {
public:
    explicit FilterByPartialExtentNameOrCode(const std::string& text);
};

class CombinedFilter : public Filter {
public:
    CombinedFilter(Filter a, Filter b);
    CombinedFilter(Filter a, Filter b, Filter c, Filter d);
};

// The column names are the program's own constants, never user input.
class FilterFieldByCode : public Filter {
public:
    FilterFieldByCode(const std::string& column, int code);
};

class FilterFieldByString : public Filter {
public:
    FilterFieldByString(const std::string& column, const std::string& value);
};

}  // namespace Domain::EPSG
