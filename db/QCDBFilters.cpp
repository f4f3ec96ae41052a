/*
 * Each constructor passes its clause to SQLiteFilter, then adds one value per question mark from
 * left to right, so clause and AddValue calls must change together.
 */
#include "db/QCDBFilters.h"

namespace DB {

IdFilter::IdFilter(std::int32_t id) : SQLiteFilter("where id = ?") {
    AddValue(id);
}

LineNameFileFilter::LineNameFileFilter(const std::string& lineName, const std::string& fileName)
    : SQLiteFilter("where name = ? and file_name = ?") {
    AddValue(lineName).AddValue(fileName);
}

LineIdFilter::LineIdFilter(std::int32_t lineId) : SQLiteFilter("where line_id = ?") { AddValue(lineId); }

// WriteResult deletes through this clause before it inserts, so dropping a condition would also
// remove other items' results on the line.
LineResultFilter::LineResultFilter(std::int32_t lineId, std::int32_t qcType, std::int32_t idx,
                                   const std::string& code, const std::string& pointIndex)
    : SQLiteFilter("where line_id = ? and qc_type = ? and idx = ? and code = ? and point_index = ?") {
    AddValue(lineId).AddValue(qcType).AddValue(idx).AddValue(code).AddValue(pointIndex);
}

ResultIdFilter::ResultIdFilter(std::int32_t resultId) : SQLiteFilter("where result_id = ?") { AddValue(resultId); }

ResultSeriesFilter::ResultSeriesFilter(std::int32_t resultId, std::int32_t seriesType)
    : SQLiteFilter("where result_id = ? and type = ?") {
    AddValue(resultId).AddValue(seriesType);
}

// The clause sets no row order, though ReplaceTests pairs the selected rows with new tests by
// position.
SeriesIdFilter::SeriesIdFilter(std::int32_t seriesId) : SQLiteFilter("where series_id = ?") { AddValue(seriesId); }

}  // namespace DB
