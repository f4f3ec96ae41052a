#include "db/QCDBManager.h"

#include "app/Definitions.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "db/QCDB.h"
#include "db/QCDBFilters.h"
#include "domain/QCVocabulary.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace DB {

namespace {

// Names and file names as the compare values compare them: blanks and control characters trimmed,
// file names without their folder.
std::string NormalName(const std::string& name) { return Utils::Trim(name); }
std::string NormalFileName(const std::string& fileName) { return Utils::ExtractFileName(Utils::Trim(fileName)); }

// The members a stored result row and a result share.
template <class From, class To>
void CopyResultIdentity(const From& from, To& to) {
    to.idx = from.idx;
    to.qc_type = from.qc_type;
    to.item_name = from.item_name;
    to.compare_name = from.compare_name;
    to.code = from.code;
    to.point_index = from.point_index;
    to.separate_codes = from.separate_codes;
}

// The identity a QC run stores for a configured item: its empty result, with the separate-codes flag
// that attribute items take from their setting (any text but "0" is on).
qc_results_struct ExpectedResult(const Domain::QCParmList& item) {
    qc_results_struct result = Domain::MakeQCResults(item);
    result.separate_codes = result.qc_type == 0 && (item.size() <= 10 || item[10] != "0");
    return result;
}

bool SameIdentity(const qc_results_struct& expected, const qc_results_header_struct& row) {
    return row.qc_type == expected.qc_type && row.idx == expected.idx && row.code == expected.code &&
           row.point_index == expected.point_index && row.separate_codes == expected.separate_codes;
}

// Rows per insert statement. SQLite updates a table's autoincrement counter once per statement, not
// once per row, so long lists (points, point indexes, values) go in several times faster this way.
constexpr std::size_t BatchRows = 100;

// The rows in order, in one transaction level: all or nothing, like EntityDao::InsertAll. The table's
// own access object binds each row; its insert text gives the shape of one row.
// A failure leaves SQLite's reason in reason.
template <class T>
bool InsertRows(EntityDao<T>& dao, std::vector<T>& rows, std::string& reason) {
    reason.clear();
    const std::string single = dao.InsertSQL();
    const std::string values = " values ";
    const auto at = single.find(values);
    const auto end = single.find_last_of(')');
    if (at == std::string::npos || end == std::string::npos || end < at) {
        const bool inserted = dao.InsertAll(rows);
        reason = dao.LastError();
        return inserted;
    }
    const std::string head = single.substr(0, at + values.size());
    const std::string row = single.substr(at + values.size(), end + 1 - at - values.size());
    auto text = [&](std::size_t count) {
        std::string sql = head;
        for (std::size_t i = 0; i < count; ++i)
            sql += (i == 0 ? "" : ",") + row;
        return sql + ";";
    };
    try {
        SQLite& connection = *dao.Connection();
        SQLiteTransaction transaction(connection);
        std::unique_ptr<SQLiteQuery> full;
        for (std::size_t first = 0; first < rows.size();) {
            const std::size_t count = std::min(BatchRows, rows.size() - first);
            std::unique_ptr<SQLiteQuery> last;
            SQLiteQuery* query = nullptr;
            if (count == BatchRows) {
                if (full)
                    full->Reset();
                else
                    full = connection.PrepareQuery(text(count));
                query = full.get();
            } else {
                last = connection.PrepareQuery(text(count));
                query = last.get();
            }
            for (std::size_t i = 0; i < count; ++i)
                dao.BindEntity(*query, rows[first + i], false);
            connection.ExecutePrepared(*query);
            first += count;
        }
        full.reset();
        return transaction.Commit();
    } catch (const SQLiteException& error) {
        reason = error.SQLiteMessage().empty() ? error.what() : error.SQLiteMessage();
        return false;
    }
}

// ": reason", or nothing when SQLite gave none.
std::string Because(const std::string& reason) { return reason.empty() ? std::string() : ": " + reason; }

// SQLite's own words for a failure, without the file that the caller names.
std::string ReasonOf(const std::exception& error) {
    const auto* sqlite = dynamic_cast<const SQLiteException*>(&error);
    return sqlite && !sqlite->SQLiteMessage().empty() ? sqlite->SQLiteMessage() : error.what();
}

// " (point 12 is listed twice)" for the first point listed twice in a result, else nothing: a
// result lists each of its points once.
std::string RepeatedPoint(const std::vector<std::int32_t>& pointIndexes) {
    std::unordered_set<std::int32_t> seen;
    for (const std::int32_t index : pointIndexes)
        if (!seen.insert(index).second)
            return " (point " + std::to_string(index) + " of the line is listed twice)";
    return {};
}

// A point whose stored coordinates differ from its present ones by more than this has moved.
constexpr double MovedTolerance = 1e-3;

}  // namespace

// --- The manager ------------------------------------------------------------------------------------

QCDBManager::QCDBManager(const std::string& projectFolder) {
    const std::string folder = Utils::CombinePath(projectFolder, "Database");
    path_ = Utils::CombinePath(folder, "QC.DB");
    std::error_code error;
    newDatabase_ = !std::filesystem::exists(path_, error);
    if (!Utils::ForceDirectory(folder)) {
        AddError("Unable to create folder " + folder + ": " + std::strerror(errno));
        return;
    }
    try {
        // Creates the file with the current schema, or upgrades an older one.
        QCDB db(path_, SQLite::ReadWrite);
    } catch (const std::exception&) {
        // The run's OpenDatabase reports a file that does not open.
    }
}

QCDBManager::~QCDBManager() { CloseDatabase(); }

bool QCDBManager::OpenDatabase() {
    if (database_)
        return false;
    try {
        auto db = std::make_unique<QCDB>(path_, SQLite::ReadWrite);
        if (db->HasErrors()) {
            // The caller shows the manager's errors when the open fails: give it the reason.
            AppendErrors(db->GetErrors());
            return false;
        }
        // A run stores line after line and reads back little: a small page cache keeps its memory
        // the same however many lines it stores.
        db->Execute("pragma cache_size = -2048;");
        database_ = std::move(db);
        return true;
    } catch (const std::exception& error) {
        AddError(error.what());
        return false;
    }
}

void QCDBManager::CloseDatabase() { database_.reset(); }

std::unique_ptr<QCDB> QCDBManager::OpenReadOnly() {
    try {
        auto db = std::make_unique<QCDB>(path_, SQLite::ReadOnly);
        if (db->HasErrors())
            return nullptr;
        return db;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// --- Writing ----------------------------------------------------------------------------------------

bool QCDBManager::WriteLineResults(qc_line_struct& line, std::vector<qc_results_struct>& results) {
    if (!database_ || database_->HasErrors()) {
        AddError("Unable to update database for line " + line.name + ": " +
                 (database_ ? database_->GetErrorText() : std::string("the database is not open")));
        return false;
    }
    try {
        SQLiteTransaction transaction(*database_->Connection());
        bool ok = WriteLine(*database_, line);
        for (std::size_t i = 0; ok && i < results.size(); ++i)
            ok = WriteResult(*database_, line, results[i]);
        if (!ok) {
            transaction.Rollback();
            return false;
        }
        // False when a level inside failed without saying so; the line was rolled back.
        if (!transaction.Commit()) {
            AddError("Unable to update database for line " + line.name);
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        AddError("Unable to update database for line " + line.name + ": " + ReasonOf(error));
        return false;
    }
}

bool QCDBManager::WriteLinePoints(qc_line_struct& line) {
    try {
        QCDB db(path_, SQLite::ReadWrite);
        if (db.HasErrors())
            return false;
        // Deleting the old points and inserting the new ones stand or fall together.
        SQLiteTransaction transaction(*db.Connection());
        if (!WriteLine(db, line)) {
            transaction.Rollback();
            return false;
        }
        return transaction.Commit();
    } catch (const std::exception& error) {
        AddError("Unable to update database for line " + line.name + ": " + error.what());
        return false;
    }
}

bool QCDBManager::WriteLine(QCDB& db, qc_line_struct& line) {
    const LineNameFileFilter filter(line.name, line.file_name);
    // A failed look-up raises rather than reading as "not stored", which would store the line twice.
    const auto stored = db.Connection()->QueryFiltered("select id from " + db.lineDao->TableName() + " ", filter);
    const bool update = stored != nullptr;
    if (update) {
        line.id = stored->ColumnInt(0);
        if (!db.lineDao->Update(line)) {
            AddError("Unable to update line " + line.name + Because(db.lineDao->LastError()));
            return false;
        }
    } else if (!db.lineDao->Insert(line, true)) {
        AddError("Unable to create line " + line.name + Because(db.lineDao->LastError()));
        return false;
    }
    for (auto& point : line.points)
        point.line_id = line.id;
    if (update && !db.pointDao->Delete(LineIdFilter(line.id))) {
        AddError("Unable to delete existing points for line " + line.name + Because(db.pointDao->LastError()));
        return false;
    }
    std::string reason;
    if (!InsertRows(*db.pointDao, line.points, reason)) {
        AddError((update ? "Unable to update points for line " : "Unable to create points for line ") + line.name +
                 Because(reason));
        return false;
    }
    return true;
}

bool QCDBManager::WriteResult(QCDB& db, const qc_line_struct& line, qc_results_struct& result) {
    // Replaced whether or not the file was new when the manager was built: writing a line twice must
    // never leave two copies of its results.
    if (!db.resultDao->Delete(LineResultFilter(line.id, result.qc_type, result.idx, result.code,
                                               result.point_index))) {
        AddError("Unable to delete existing results for line " + line.name + Because(db.resultDao->LastError()));
        return false;
    }
    qc_results_header_struct header;
    header.line_id = line.id;
    header.line_type = line.type;
    CopyResultIdentity(result, header);
    if (!db.resultDao->Insert(header, true)) {
        AddError("Unable to create result " + result.item_name + " for line " + line.name +
                 Because(db.resultDao->LastError()));
        return false;
    }
    std::vector<qc_point_idx_struct> indexes;
    indexes.reserve(result.point_indexes.size());
    for (const std::int32_t index : result.point_indexes)
        indexes.push_back({header.id, index});
    std::string reason;
    if (!InsertRows(*db.pointIdxDao, indexes, reason)) {
        AddError("Unable to store the points of result " + result.item_name + " for line " + line.name +
                 Because(reason) + RepeatedPoint(result.point_indexes));
        return false;
    }
    for (std::size_t i = 0; i < result.series.size(); ++i)
        if (!WriteSeries(db, header, result, i))
            return false;
    return true;
}

bool QCDBManager::WriteSeries(QCDB& db, const qc_results_header_struct& header, qc_results_struct& result,
                              std::size_t i) {
    // The result row is new, so no older series can hang under it; a delete by series type here
    // could only remove an earlier series of this same result.
    qc_series_struct& series = result.series[i];
    const std::string which = result.item_name + " series " + std::to_string(i);
    series.result_id = header.id;
    series.line_type = header.line_type;
    if (!db.seriesDao->Insert(series, true)) {
        AddError("Unable to update series for result " + which + Because(db.seriesDao->LastError()));
        return false;
    }
    std::vector<qc_value_struct> values;
    values.reserve(series.values.size());
    for (const double value : series.values)
        values.push_back({0, series.id, value});
    std::string reason;
    if (!InsertRows(*db.valueDao, values, reason)) {
        AddError("Unable to update values for result " + which + Because(reason));
        return false;
    }
    if (i < result.test_results.size()) {
        auto& tests = result.test_results[i].tests;
        for (auto& test : tests)
            test.series_id = series.id;
        if (!db.testDao->InsertAll(tests, true)) {
            AddError("Unable to update test results for result " + which + Because(db.testDao->LastError()));
            return false;
        }
    }
    return true;
}

// --- Reading ----------------------------------------------------------------------------------------

bool QCDBManager::ReadLineResults(qc_line_struct& line, std::vector<qc_results_struct>& results, bool withValues,
                                  bool withTests) {
    const std::string name = line.name;
    try {
        auto db = OpenReadOnly();
        if (!db)
            return false;
        // One connection and one read transaction: the points and the results that index them come
        // from the same state of the file, even while a QC run writes.
        SQLiteTransaction transaction(*db->Connection());
        if (!ReadLine(*db, line, true))
            return false;
        const bool read = ReadResults(*db, line, results, withValues, withTests);
        transaction.Commit();
        return read;
    } catch (const std::exception&) {
        AddError("Unable to read database for line " + name);
        return false;
    }
}

bool QCDBManager::ReadLinePoints(qc_line_struct& line, bool withPoints) {
    const std::string name = line.name;
    try {
        auto db = OpenReadOnly();
        return db && ReadLine(*db, line, withPoints);
    } catch (const std::exception&) {
        AddError("Unable to read database for line " + name);
        return false;
    }
}

bool QCDBManager::ReadLine(QCDB& db, qc_line_struct& line, bool withPoints) {
    const std::string name = line.name;
    const LineNameFileFilter filter(line.name, line.file_name);
    if (!db.lineDao->Exists(filter) || !db.lineDao->Get(line, filter)) {
        AddError("Unable to read line " + name);
        return false;
    }
    if (withPoints && !db.pointDao->GetList(line.points, LineIdFilter(line.id))) {
        AddError("Unable to read points for line " + name);
        return false;
    }
    return true;
}

bool QCDBManager::ReadResults(const qc_line_struct& line, std::vector<qc_results_struct>& results, bool withValues,
                              bool withTests) {
    try {
        auto db = OpenReadOnly();
        return db && ReadResults(*db, line, results, withValues, withTests);
    } catch (const std::exception&) {
        AddError("Unable to read database for line " + line.name);
        return false;
    }
}

bool QCDBManager::ReadResults(QCDB& db, const qc_line_struct& line, std::vector<qc_results_struct>& results,
                              bool withValues, bool withTests) {
    std::vector<qc_results_header_struct> rows;
    if (!db.resultDao->GetList(rows, LineIdFilter(line.id)))
        return false;
    // Reads that find nothing leave their lists empty; the result is kept all the same.
    for (const auto& row : rows) {
        qc_results_struct result;
        CopyResultIdentity(row, result);
        result.line_name = line.name;
        const ResultIdFilter byResult(row.id);
        db.seriesDao->GetList(result.series, byResult);
        std::vector<qc_point_idx_struct> indexes;
        db.pointIdxDao->GetList(indexes, byResult);
        result.point_indexes.reserve(indexes.size());
        for (const auto& index : indexes)
            result.point_indexes.push_back(index.point_idx);
        if (withValues) {
            std::vector<qc_value_struct> values;
            for (auto& series : result.series) {
                db.valueDao->GetList(values, SeriesIdFilter(series.id));
                series.values.reserve(values.size());
                for (const auto& value : values)
                    series.values.push_back(value.value);
            }
        }
        if (withTests) {
            result.test_results.resize(result.series.size());
            for (std::size_t j = 0; j < result.series.size(); ++j)
                db.testDao->GetList(result.test_results[j].tests, SeriesIdFilter(result.series[j].id));
        }
        results.push_back(std::move(result));
    }
    return !rows.empty();
}

// --- Clean-up ---------------------------------------------------------------------------------------

bool QCDBManager::IsConfiguredResult(const qc_results_header_struct& row,
                                     const std::vector<std::vector<std::string>>& configuredItems) {
    for (const auto& item : configuredItems)
        if (SameIdentity(ExpectedResult(item), row))
            return true;
    return false;
}

// --- Stored comparison values -----------------------------------------------------------------------

bool QCDBManager::IsCompareMode(std::int32_t firstCode, std::int32_t secondCode) {
    return (firstCode >= 11 && firstCode <= 13) || (secondCode >= 14 && secondCode <= 16);
}

bool QCDBManager::LoadLineCompareValues(CompareValueLine& line, std::int32_t firstCode, std::int32_t secondCode) {
    const bool compare = IsCompareMode(firstCode, secondCode);
    const std::size_t count = line.PointCount();
    for (std::size_t i = 0; i < count; ++i) {
        auto& values = line.CompareValues(i);
        values.clear();
        if (compare)
            values.assign(3, NO_VALUE);
    }
    if (!compare)
        return false;

    qc_line_struct stored;
    stored.type = line.RecordType();
    stored.name = NormalName(line.Name());
    stored.file_name = NormalFileName(line.FilePath());
    std::vector<qc_results_struct> results;
    if (!ReadLineResults(stored, results, true, false))
        return false;

    // The stored QC points say which point (number and index) each stored position was.
    std::unordered_map<std::int32_t, const sps_qc_point_struct*> storedPoints;
    for (const auto& point : stored.points)
        storedPoints.emplace(point.idx, &point);
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    // Present positions by number and index; None marks a pair that several points share.
    std::map<std::pair<double, std::int32_t>, std::size_t> positions;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [it, added] = positions.emplace(std::make_pair(line.PointNumber(i), line.PointIndex(i)), i);
        if (!added)
            it->second = None;
    }
    auto samePoint = [&line](std::size_t i, const sps_qc_point_struct& point) {
        return line.PointNumber(i) == point.point_num && line.PointIndex(i) == point.point_index;
    };
    auto findPoint = [&](const sps_qc_point_struct& point) -> std::size_t {
        if (point.idx >= 0 && static_cast<std::size_t>(point.idx) < count &&
            samePoint(static_cast<std::size_t>(point.idx), point))
            return static_cast<std::size_t>(point.idx);
        const auto it = positions.find({point.point_num, point.point_index});
        return it == positions.end() ? None : it->second;
    };
    // Lines stored before points kept coordinates hold 0, 0: nothing to compare against.
    auto moved = [&line](std::size_t i, const sps_qc_point_struct& point) {
        if (point.E == 0.0 && point.N == 0.0)
            return false;
        return std::fabs(line.Easting(i) - point.E) > MovedTolerance ||
               std::fabs(line.Northing(i) - point.N) > MovedTolerance;
    };

    for (const auto& result : results) {
        if (result.qc_type != 1)
            continue;
        for (std::size_t i = 0; i < result.point_indexes.size(); ++i) {
            const auto it = storedPoints.find(result.point_indexes[i]);
            if (it == storedPoints.end())
                continue;
            const std::size_t position = findPoint(*it->second);
            if (position == None || moved(position, *it->second))
                continue;
            auto& values = line.CompareValues(position);
            for (std::size_t k = 0; k < values.size() && k < result.series.size(); ++k)
                if (i < result.series[k].values.size())
                    values[k] = result.series[k].values[i];
        }
    }
    return true;
}

}  // namespace DB
