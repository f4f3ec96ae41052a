#include "db/QCDBFilters.h"

namespace DB {

LineNameFileFilter::LineNameFileFilter(const std::string& lineName, const std::string& fileName)
    : SQLiteFilter("where name = ? and file_name = ?") {
    AddValue(lineName).AddValue(fileName);
}

LineIdFilter::LineIdFilter(std::int32_t lineId) : SQLiteFilter("where line_id = ?") { AddValue(lineId); }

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

SeriesIdFilter::SeriesIdFilter(std::int32_t seriesId) : SQLiteFilter("where series_id = ?") { AddValue(seriesId); }

LineTypeFilter::LineTypeFilter(char lineType) : SQLiteFilter("where line_type = ?") { AddChar(lineType); }

ResultFilter::ResultFilter(std::int32_t qcType, std::int32_t idx, char lineType, const std::string& code,
                           const std::string& pointIndex, bool separateCodes)
    : SQLiteFilter("where qc_type = ? and idx = ? and line_type = ? and code = ? and point_index = ? and "
                   "separate_codes = ?") {
    AddValue(qcType).AddValue(idx).AddChar(lineType).AddValue(code).AddValue(pointIndex);
    AddValue(std::int32_t{separateCodes ? 1 : 0});
}

bool ResultFilter::operator==(const ResultFilter& other) const {
    return GetSQL() == other.GetSQL() && Values() == other.Values();
}

int FindResultFilter(const std::vector<ResultFilter>& filters, const ResultFilter& filter) {
    for (std::size_t i = 0; i < filters.size(); ++i)
        if (filters[i] == filter)
            return static_cast<int>(i);
    return -1;
}

bool AddUniqueResultFilter(std::vector<ResultFilter>& filters, const ResultFilter& filter) {
    if (FindResultFilter(filters, filter) >= 0)
        return false;
    filters.push_back(filter);
    return true;
}

}  // namespace DB
