#pragma once
// One table access object per table of the QC database. Rows are written without a column list and
// read by column position, so every record binds and reads its members in the table's column order.
#include "db/EntityDao.h"
#include "domain/CurrentRecords.h"
#include "domain/QCRecords.h"

#include <string>

namespace DB {

#define VELMOR_QC_DAO(ClassName, Record)                                                          \
    class ClassName : public EntityDao<Record> {                                                  \
    public:                                                                                       \
        ClassName();                                                                              \
        std::string UpdateSQL() const override;                                                   \
        std::string InsertSQL() const override;                                                   \
        void BindEntity(SQLiteQuery& query, Record& entity, bool forUpdate) override;             \
        void ReadEntity(SQLiteResult& result, Record& entity) override;                           \
        std::string OrderBy() const override;                                                     \
    };

VELMOR_QC_DAO(QCLineDao, qc_line_struct)
VELMOR_QC_DAO(QCPointDao, sps_qc_point_struct)
VELMOR_QC_DAO(QCResultDao, qc_results_header_struct)
VELMOR_QC_DAO(QCPointIdxDao, qc_point_idx_struct)
VELMOR_QC_DAO(QCSeriesDao, qc_series_struct)
VELMOR_QC_DAO(QCValueDao, qc_value_struct)
VELMOR_QC_DAO(QCTestDao, qc_test_result_struct)
VELMOR_QC_DAO(CurFileDao, Domain::current_file_struct)
VELMOR_QC_DAO(CurRecordDao, Domain::current_record_struct)
VELMOR_QC_DAO(CurCellDao, Domain::current_cell_struct)
VELMOR_QC_DAO(CurDataDao, Domain::current_data_struct)
VELMOR_QC_DAO(CurDataPointDao, Domain::current_data_point_struct)
VELMOR_QC_DAO(CurLineDataDao, Domain::current_line_data_struct)
VELMOR_QC_DAO(CurLineDataPointDao, Domain::current_line_data_point_struct)

#undef VELMOR_QC_DAO

// The text a series' specification list is stored as: minimum, maximum and tag of each item, joined
// by ",". Limits keep their precision (0.25 stays 0.25; 1.3 is written 1.3).
std::string SpecListText(const std::vector<App::sps_qc_spec_struct>& specs);
// The list back from that text; pieces that are no number read as 0, an incomplete last group is
// dropped.
std::vector<App::sps_qc_spec_struct> ParseSpecList(const std::string& text);

}  // namespace DB
