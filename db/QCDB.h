#pragma once
// The project's QC database: the QC results and ocean-current tables, brought to the current schema
// version on every read-write open, with one table access object per table.
#include "db/QCDBDao.h"
#include "db/SQLiteDB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DB {

class QCDB : public SQLiteDB {
public:
    static constexpr std::int32_t Version = 17;

    // Mode 0 read-write (creates or upgrades the file), 1 read-only (changes nothing). Failures go to
    // the error list; callers test HasErrors before they use the database.
    QCDB(const std::string& path, int mode);
    ~QCDB() override = default;

    // The 15 schema texts: one create statement per table, then the indexes.
    static const std::vector<std::string>& SchemaStatements();

    // Not owned; null when the file could not be opened.
    QCLineDao* lineDao = nullptr;
    QCPointDao* pointDao = nullptr;
    QCResultDao* resultDao = nullptr;
    QCPointIdxDao* pointIdxDao = nullptr;
    QCSeriesDao* seriesDao = nullptr;
    QCValueDao* valueDao = nullptr;
    QCTestDao* testDao = nullptr;
    CurFileDao* curFileDao = nullptr;
    CurRecordDao* curRecordDao = nullptr;
    CurCellDao* curCellDao = nullptr;
    CurDataDao* curDataDao = nullptr;
    CurDataPointDao* curDataPointDao = nullptr;
    CurLineDataDao* curLineDataDao = nullptr;
    CurLineDataPointDao* curLineDataPointDao = nullptr;

private:
    // All steps and the new version in one transaction: a failure leaves the file as it was.
    bool Upgrade(std::int32_t storedVersion);
    bool TableLacksColumn(const std::string& table, const std::string& column);
};

}  // namespace DB
