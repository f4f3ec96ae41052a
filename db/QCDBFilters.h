#pragma once
// The where-clauses with which the QC database manager selects stored lines, points, results, series,
// values and tests. Each holds constant SQL with placeholders; line names, file names, codes and
// index texts are bound values and never become SQL text.
#include "db/SQLiteWrapper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DB {

// The row of one id, in any table keyed by id.
class IdFilter : public SQLiteFilter {
public:
    explicit IdFilter(std::int32_t id);
};

// The qc_line rows of one line: its name and its file name, both exact.
class LineNameFileFilter : public SQLiteFilter {
public:
    LineNameFileFilter(const std::string& lineName, const std::string& fileName);
};

// The qc_point and qc_result rows of one stored line.
class LineIdFilter : public SQLiteFilter {
public:
    explicit LineIdFilter(std::int32_t lineId);
};

// The qc_result rows of one QC item on one stored line.
class LineResultFilter : public SQLiteFilter {
public:
    LineResultFilter(std::int32_t lineId, std::int32_t qcType, std::int32_t idx, const std::string& code,
                     const std::string& pointIndex);
};

// The qc_point_idx and qc_series rows of one stored result.
class ResultIdFilter : public SQLiteFilter {
public:
    explicit ResultIdFilter(std::int32_t resultId);
};

// The qc_series rows of one series type of a stored result.
class ResultSeriesFilter : public SQLiteFilter {
public:
    ResultSeriesFilter(std::int32_t resultId, std::int32_t seriesType);
};

// The qc_value and qc_test rows of one stored series.
class SeriesIdFilter : public SQLiteFilter {
public:
    explicit SeriesIdFilter(std::int32_t seriesId);
};

}  // namespace DB
