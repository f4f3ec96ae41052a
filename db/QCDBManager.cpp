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
#include <limits>
#include <map>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace DB {

namespace {

// File names as the compare values compare them: blanks and control characters trimmed, without
// their folder. Lines come with their QC names.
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

// SQLite's own words for a failure, else the whole message.
std::string Reason(const SQLiteException& error) {
    return error.SQLiteMessage().empty() ? error.what() : error.SQLiteMessage();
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
        reason = Reason(error);
        return false;
    }
}

// ": reason", or nothing when SQLite gave none.
std::string Because(const std::string& reason) { return reason.empty() ? std::string() : ": " + reason; }

// SQLite's own words for a failure, without the file that the caller names.
std::string ReasonOf(const std::exception& error) {
    const auto* sqlite = dynamic_cast<const SQLiteException*>(&error);
    return sqlite ? Reason(*sqlite) : error.what();
}

// Runs statements of a write; a failure adds the text with SQLite's reason and gives false.
template <class Statements>
bool Step(App::ModuleErrorHandler& errors, const std::string& failure, Statements&& statements) {
    try {
        statements();
        return true;
    } catch (const SQLiteException& error) {
        errors.AddError(failure + Because(Reason(error)));
        return false;
    }
}

// The item whose stored result a run's result replaces: type, index, code and point index.
bool SameItem(const qc_results_struct& result, const qc_results_header_struct& row) {
    return row.qc_type == result.qc_type && row.idx == result.idx && row.code == result.code &&
           row.point_index == result.point_index;
}

qc_results_header_struct HeaderOf(const qc_line_struct& line, const qc_results_struct& result) {
    qc_results_header_struct header;
    header.line_id = line.id;
    header.line_type = line.type;
    CopyResultIdentity(result, header);
    return header;
}

// A stored row (first) already holds every column that writing the record (second) would give it;
// ids and links are set alike by the caller.
bool SameRow(const qc_line_struct& a, const qc_line_struct& b) {
    return a.type == b.type && a.name == b.name && a.number == b.number && a.file_name == b.file_name &&
           a.seq == b.seq && a.jd == b.jd && a.time == b.time && a.qc_status == b.qc_status &&
           a.metric_conv == b.metric_conv && a.fsp == b.fsp && a.lsp == b.lsp && a.sw_status == b.sw_status;
}

bool SameRow(const sps_qc_point_struct& a, const sps_qc_point_struct& b) {
    return a.line_id == b.line_id && a.idx == b.idx && a.point_num == b.point_num && a.code == b.code &&
           a.distance == b.distance && a.point_index == b.point_index && a.E == b.E && a.N == b.N;
}

bool SameRow(const qc_results_header_struct& a, const qc_results_header_struct& b) {
    return a.id == b.id && a.idx == b.idx && a.line_id == b.line_id && a.qc_type == b.qc_type &&
           a.item_name == b.item_name && a.compare_name == b.compare_name && a.code == b.code &&
           a.line_type == b.line_type && a.point_index == b.point_index && a.separate_codes == b.separate_codes;
}

// The series' specifications are stored as their text.
bool SameRow(const qc_series_struct& a, const qc_series_struct& b) {
    return a.id == b.id && a.result_id == b.result_id && a.type == b.type && a.name == b.name &&
           a.unit_name == b.unit_name && a.stats.Mean == b.stats.Mean && a.stats.Min == b.stats.Min &&
           a.stats.Max == b.stats.Max && a.stats.StdDev == b.stats.StdDev && a.spec_str == SpecListText(b.specs) &&
           a.line_type == b.line_type && a.result_idx == b.result_idx && a.num_missed == b.num_missed;
}

bool SameRow(const qc_test_result_struct& a, const qc_test_result_struct& b) {
    return a.id == b.id && a.series_id == b.series_id && a.name == b.name && a.type == b.type && a.min == b.min &&
           a.max == b.max && a.parm1 == b.parm1 && a.parm2 == b.parm2 && a.num_failures == b.num_failures &&
           a.result == b.result;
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

// The SQL function that gives the value a run writes under a stored value's id.
constexpr const char* PositionValueFunction = "velmor_series_value";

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
//
// A line stored again replaces its rows in place: a row whose columns already hold what the run
// writes is left alone, a changed one is updated under its id, and only what the line gained or
// lost is inserted or deleted. Deleting every row and inserting its copy did twice the b-tree work
// of the first store, and the copies took ids above all others, so that the same rows took more
// bytes in the tables and in every index that holds those ids: the file grew with each run.

bool QCDBManager::WriteLineResults(qc_line_struct& line, std::vector<qc_results_struct>& results) {
    if (!database_ || database_->HasErrors()) {
        AddError("Unable to update database for line " + line.name + ": " +
                 (database_ ? database_->GetErrorText() : std::string("the database is not open")));
        return false;
    }
    try {
        SQLiteTransaction transaction(*database_->Connection());
        bool stored = false;
        const bool ok = WriteLineRecord(*database_, line, stored) && WriteResults(*database_, line, results, stored);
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
        // The record and its points stand or fall together.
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
    bool stored = false;
    return WriteLineRecord(db, line, stored);
}

bool QCDBManager::WriteLineRecord(QCDB& db, qc_line_struct& line, bool& stored) {
    // A failed look-up raises rather than reading as "not stored", which would store the line twice.
    const std::vector<qc_line_struct> found = db.lineDao->Select(LineNameFileFilter(line.name, line.file_name));
    stored = !found.empty();
    if (stored) {
        line.id = found.front().id;
        if (!SameRow(found.front(), line) && !db.lineDao->Update(line)) {
            AddError("Unable to update line " + line.name + Because(db.lineDao->LastError()));
            return false;
        }
    } else if (!db.lineDao->Insert(line, true)) {
        AddError("Unable to create line " + line.name + Because(db.lineDao->LastError()));
        return false;
    }
    for (auto& point : line.points)
        point.line_id = line.id;
    if (stored)
        return ReplacePoints(db, line);
    std::string reason;
    if (!InsertRows(*db.pointDao, line.points, reason)) {
        AddError("Unable to create points for line " + line.name + Because(reason));
        return false;
    }
    return true;
}

bool QCDBManager::ReplacePoints(QCDB& db, qc_line_struct& line) {
    const std::string updateFailed = "Unable to update points for line " + line.name;
    const std::string deleteFailed = "Unable to delete existing points for line " + line.name;
    std::string reason;
    // Both lists by position on the line; points out of order or listed twice still end as the
    // list holds them (a point listed twice fails its insert, as it always did).
    const std::vector<sps_qc_point_struct> stored = db.pointDao->Select(LineIdFilter(line.id));
    std::vector<std::int32_t> gone;
    std::vector<sps_qc_point_struct*> changed;
    std::vector<sps_qc_point_struct> added;
    std::size_t j = 0;
    for (auto& point : line.points) {
        for (; j < stored.size() && stored[j].idx < point.idx; ++j)
            gone.push_back(stored[j].idx);
        if (j < stored.size() && stored[j].idx == point.idx) {
            if (!SameRow(stored[j], point))
                changed.push_back(&point);
            ++j;
        } else {
            added.push_back(point);
        }
    }
    for (; j < stored.size(); ++j)
        gone.push_back(stored[j].idx);
    SQLite& connection = *db.Connection();
    if (!Step(*this, deleteFailed, [&] {
            auto query = connection.PrepareQuery("delete from qc_point where line_id = ? and idx = ?;");
            for (const std::int32_t idx : gone) {
                query->Reset();
                query->Bind(line.id);
                query->Bind(idx);
                connection.ExecutePrepared(*query);
            }
        }))
        return false;
    if (!Step(*this, updateFailed, [&] {
            auto query = connection.PrepareQuery(db.pointDao->UpdateSQL());
            for (sps_qc_point_struct* point : changed) {
                query->Reset();
                db.pointDao->BindEntity(*query, *point, true);
                connection.ExecutePrepared(*query);
            }
        }))
        return false;
    if (!InsertRows(*db.pointDao, added, reason)) {
        AddError(updateFailed + Because(reason));
        return false;
    }
    return true;
}

bool QCDBManager::WriteResults(QCDB& db, const qc_line_struct& line, std::vector<qc_results_struct>& results,
                               bool lineStored) {
    const std::vector<qc_results_header_struct> rows =
        lineStored ? db.resultDao->Select(LineIdFilter(line.id)) : std::vector<qc_results_header_struct>();
    constexpr std::size_t None = static_cast<std::size_t>(-1);
    // The result that replaces each stored row, and the first stored row of each result's item.
    std::vector<std::size_t> owner(rows.size(), None);
    std::vector<std::size_t> match(results.size(), None);
    for (std::size_t k = 0; k < results.size(); ++k)
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (!SameItem(results[k], rows[j]))
                continue;
            if (owner[j] != None) {
                // Two results of one item: each replaces the one before, as separate writes would.
                for (auto& result : results)
                    if (!WriteResult(db, line, result))
                        return false;
                return true;
            }
            owner[j] = k;
            if (match[k] == None)
                match[k] = j;
        }
    // A reader gets a line's results by id: the rows no result replaces, then the results in the
    // order written. Rows are replaced in place only as long as that order stays; the rest of the
    // results are deleted and inserted anew, after all others.
    std::int32_t untouched = 0;
    for (std::size_t j = 0; j < rows.size(); ++j)
        if (owner[j] == None)
            untouched = std::max(untouched, rows[j].id);
    std::size_t kept = 0;
    for (std::int32_t last = untouched; kept < results.size() && match[kept] != None && rows[match[kept]].id > last;
         ++kept)
        last = rows[match[kept]].id;
    // Deleted first, so that the rows inserted next take the pages they leave.
    for (std::size_t j = 0; j < rows.size(); ++j) {
        if (owner[j] == None || (owner[j] < kept && match[owner[j]] == j))
            continue;
        if (!db.resultDao->Delete(IdFilter(rows[j].id))) {
            AddError("Unable to delete existing results for line " + line.name + Because(db.resultDao->LastError()));
            return false;
        }
    }
    for (std::size_t k = 0; k < results.size(); ++k)
        if (!(k < kept ? ReplaceResult(db, line, rows[match[k]], results[k]) : InsertResult(db, line, results[k])))
            return false;
    return true;
}

bool QCDBManager::WriteResult(QCDB& db, const qc_line_struct& line, qc_results_struct& result) {
    // Writing a line twice must never leave two copies of its results.
    if (!db.resultDao->Delete(LineResultFilter(line.id, result.qc_type, result.idx, result.code,
                                               result.point_index))) {
        AddError("Unable to delete existing results for line " + line.name + Because(db.resultDao->LastError()));
        return false;
    }
    return InsertResult(db, line, result);
}

bool QCDBManager::InsertResult(QCDB& db, const qc_line_struct& line, qc_results_struct& result) {
    qc_results_header_struct header = HeaderOf(line, result);
    if (!db.resultDao->Insert(header, true)) {
        AddError("Unable to create result " + result.item_name + " for line " + line.name +
                 Because(db.resultDao->LastError()));
        return false;
    }
    if (!InsertPointIndexes(db, line, header, result))
        return false;
    for (std::size_t i = 0; i < result.series.size(); ++i)
        if (!WriteSeries(db, header, result, i))
            return false;
    return true;
}

bool QCDBManager::InsertPointIndexes(QCDB& db, const qc_line_struct& line, const qc_results_header_struct& header,
                                     const qc_results_struct& result) {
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
    return true;
}

bool QCDBManager::ReplaceResult(QCDB& db, const qc_line_struct& line, const qc_results_header_struct& stored,
                                qc_results_struct& result) {
    qc_results_header_struct header = HeaderOf(line, result);
    header.id = stored.id;
    if (!SameRow(stored, header) && !db.resultDao->Update(header)) {
        AddError("Unable to update result " + result.item_name + " for line " + line.name +
                 Because(db.resultDao->LastError()));
        return false;
    }
    // The point indexes pair with the values by position: unless they are the same list, they go
    // as a whole.
    const ResultIdFilter byResult(header.id);
    const std::vector<qc_point_idx_struct> indexes = db.pointIdxDao->Select(byResult);
    const bool sameIndexes =
        std::equal(indexes.begin(), indexes.end(), result.point_indexes.begin(), result.point_indexes.end(),
                   [](const qc_point_idx_struct& row, std::int32_t index) { return row.point_idx == index; });
    if (!sameIndexes) {
        if (!db.pointIdxDao->Delete(byResult)) {
            AddError("Unable to delete the points of result " + result.item_name + " for line " + line.name +
                     Because(db.pointIdxDao->LastError()));
            return false;
        }
        if (!InsertPointIndexes(db, line, header, result))
            return false;
    }
    // Series by position: the first ones replace the stored ones, more are added, fewer delete the rest.
    const std::vector<qc_series_struct> series = db.seriesDao->Select(byResult);
    for (std::size_t i = 0; i < result.series.size(); ++i)
        if (!(i < series.size() ? ReplaceSeries(db, header, result, i, series[i]) : WriteSeries(db, header, result, i)))
            return false;
    for (std::size_t i = result.series.size(); i < series.size(); ++i)
        if (!db.seriesDao->Delete(IdFilter(series[i].id))) {
            AddError("Unable to delete series for result " + result.item_name + " series " + std::to_string(i) +
                     Because(db.seriesDao->LastError()));
            return false;
        }
    return true;
}

bool QCDBManager::WriteSeries(QCDB& db, const qc_results_header_struct& header, qc_results_struct& result,
                              std::size_t i) {
    // The series is new, so no older values or tests hang under it.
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

bool QCDBManager::ReplaceSeries(QCDB& db, const qc_results_header_struct& header, qc_results_struct& result,
                                std::size_t i, const qc_series_struct& stored) {
    qc_series_struct& series = result.series[i];
    const std::string which = result.item_name + " series " + std::to_string(i);
    series.id = stored.id;
    series.result_id = header.id;
    series.line_type = header.line_type;
    if (!SameRow(stored, series) && !db.seriesDao->Update(series)) {
        AddError("Unable to update series for result " + which + Because(db.seriesDao->LastError()));
        return false;
    }
    if (!ReplaceValues(db, series, "Unable to update values for result " + which))
        return false;
    std::vector<qc_test_result_struct> none;
    auto& tests = i < result.test_results.size() ? result.test_results[i].tests : none;
    return ReplaceTests(db, series, tests, "Unable to update test results for result " + which);
}

bool QCDBManager::ReplaceValues(QCDB& db, const qc_series_struct& series, const std::string& failure) {
    SQLite& connection = *db.Connection();
    std::vector<std::int32_t> ids;
    const bool replaced = Step(*this, failure, [&] {
        // The ids alone come from the index, without a visit to the rows.
        SQLiteFilter bySeries("");
        bySeries.AddValue(series.id);
        for (auto row = connection.QueryFiltered("select id from qc_value where series_id = ? order by id", bySeries);
             row;) {
            ids.push_back(row->ColumnInt(0));
            if (!row->Next())
                break;
        }
        const std::size_t same = std::min(ids.size(), series.values.size());
        if (same > 0) {
            // One statement walks the series' rows in id order and writes only the values that
            // differ; a statement per row cost twice the first store.
            const bool contiguous = ids[same - 1] - ids[0] + 1 == static_cast<std::int32_t>(same);
            connection.DefineFunction(PositionValueFunction, [&](double id) {
                const auto key = static_cast<std::int32_t>(id);
                std::size_t position = static_cast<std::size_t>(key - ids[0]);
                if (!contiguous)
                    position = static_cast<std::size_t>(
                        std::lower_bound(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(same), key) -
                        ids.begin());
                return position < same && ids[position] == key ? series.values[position] : std::nan("");
            });
            // "+series_id": the rows by id range, not through the index; rows of other series in
            // the range are passed over.
            auto update = connection.PrepareQuery(std::string("update qc_value set value = ") + PositionValueFunction +
                                                  "(id) where id between ? and ? "
                                                  "and +series_id = ? and value is not " +
                                                  PositionValueFunction + "(id);");
            update->Bind(ids[0]);
            update->Bind(ids[same - 1]);
            update->Bind(series.id);
            try {
                connection.ExecutePrepared(*update);
            } catch (...) {
                connection.DefineFunction(PositionValueFunction, nullptr);
                throw;
            }
            connection.DefineFunction(PositionValueFunction, nullptr);
        }
        if (ids.size() > same) {
            auto surplus = connection.PrepareQuery("delete from qc_value where series_id = ? and id >= ?;");
            surplus->Bind(series.id);
            surplus->Bind(ids[same]);
            connection.ExecutePrepared(*surplus);
        }
    });
    if (!replaced)
        return false;
    std::vector<qc_value_struct> added;
    for (std::size_t p = ids.size(); p < series.values.size(); ++p)
        added.push_back({0, series.id, series.values[p]});
    std::string reason;
    if (!InsertRows(*db.valueDao, added, reason)) {
        AddError(failure + Because(reason));
        return false;
    }
    return true;
}

bool QCDBManager::ReplaceTests(QCDB& db, const qc_series_struct& series, std::vector<qc_test_result_struct>& tests,
                               const std::string& failure) {
    const std::vector<qc_test_result_struct> stored = db.testDao->Select(SeriesIdFilter(series.id));
    for (auto& test : tests)
        test.series_id = series.id;
    const std::size_t same = std::min(stored.size(), tests.size());
    for (std::size_t p = 0; p < same; ++p) {
        tests[p].id = stored[p].id;
        if (!SameRow(stored[p], tests[p]) && !db.testDao->Update(tests[p])) {
            AddError(failure + Because(db.testDao->LastError()));
            return false;
        }
    }
    if (stored.size() > same && !Step(*this, failure, [&] {
            SQLite& connection = *db.Connection();
            auto surplus = connection.PrepareQuery("delete from qc_test where series_id = ? and id >= ?;");
            surplus->Bind(series.id);
            surplus->Bind(stored[same].id);
            connection.ExecutePrepared(*surplus);
        }))
        return false;
    std::vector<qc_test_result_struct> added(tests.begin() + static_cast<std::ptrdiff_t>(same), tests.end());
    if (!db.testDao->InsertAll(added, true)) {
        AddError(failure + Because(db.testDao->LastError()));
        return false;
    }
    for (std::size_t p = 0; p < added.size(); ++p)
        tests[same + p].id = added[p].id;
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

namespace {

// Empty compare values at every point. A point that no stored result reaches keeps none, which reads
// as three no-values: a block of its own on each of millions of points would cost a third of their
// records' memory again.
void ResetCompareValues(CompareValueLine& line) {
    const std::size_t count = line.PointCount();
    for (std::size_t i = 0; i < count; ++i)
        line.ClearCompareValues(i);
}

// Puts a stored line's comparison results (type 1; the others are passed over) onto the points of
// a line in memory. The stored QC points say which point (number and index) each stored position was.
void ApplyCompareValues(CompareValueLine& line, const std::vector<sps_qc_point_struct>& points,
                        const std::vector<qc_results_struct>& results) {
    const std::size_t count = line.PointCount();
    std::unordered_map<std::int32_t, const sps_qc_point_struct*> storedPoints;
    for (const auto& point : points)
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
            if (values.empty())
                values.assign(3, NO_VALUE);
            for (std::size_t k = 0; k < values.size() && k < result.series.size(); ++k)
                if (i < result.series[k].values.size())
                    values[k] = result.series[k].values[i];
        }
    }
}

// A cursor on to its next row; null past the last.
void Advance(std::unique_ptr<SQLiteResult>& row) {
    if (!row->Next())
        row.reset();
}

}  // namespace

bool QCDBManager::LoadLineCompareValues(CompareValueLine& line, std::int32_t firstCode, std::int32_t secondCode) {
    const bool compare = IsCompareMode(firstCode, secondCode);
    ResetCompareValues(line);
    if (!compare)
        return false;
    qc_line_struct stored;
    stored.type = line.RecordType();
    stored.name = line.Name();
    stored.file_name = NormalFileName(line.FilePath());
    std::vector<qc_results_struct> results;
    if (!ReadLineResults(stored, results, true, false))
        return false;
    ApplyCompareValues(line, stored.points, results);
    return true;
}

bool QCDBManager::LoadCompareValues(const std::vector<CompareValueLine*>& lines, std::int32_t firstCode,
                                    std::int32_t secondCode) {
    const bool compare = IsCompareMode(firstCode, secondCode);
    for (CompareValueLine* line : lines)
        ResetCompareValues(*line);
    if (!compare || lines.empty())
        return false;
    try {
        auto db = OpenReadOnly();
        if (!db)
            return false;
        SQLite& connection = *db->Connection();
        SQLiteTransaction transaction(connection);
        // The stored line of each name and file name is the first by id, as a line's own look-up finds.
        std::map<std::pair<std::string, std::string>, std::int32_t> storedIds;
        for (auto row = connection.Query("select id, name, file_name from qc_line order by id"); row; Advance(row))
            storedIds.try_emplace({row->ColumnText(1), row->ColumnText(2)}, row->ColumnInt(0));
        std::unordered_map<std::int32_t, std::vector<CompareValueLine*>> wanted;
        for (CompareValueLine* line : lines) {
            const auto found = storedIds.find({line->Name(), NormalFileName(line->FilePath())});
            if (found != storedIds.end())
                wanted[found->second].push_back(line);
        }
        if (wanted.empty()) {
            transaction.Commit();
            return true;
        }
        // Three cursors walk the comparison results of every stored line in line order, each table
        // once: the lines' QC points, the results' point indexes, and their series with the values.
        auto points = connection.Query(
            "select line_id, idx, point_num, point_index, E, N from qc_point "
            "where line_id in (select line_id from qc_result where qc_type = 1) order by line_id, idx");
        auto indexes = connection.Query(
            "select r.line_id, r.id, p.point_idx from qc_result r cross join qc_point_idx p on p.result_id = r.id "
            "where r.qc_type = 1 order by r.line_id, r.id, p.rowid");
        auto values = connection.Query(
            "select r.line_id, r.id, s.id, v.id is not null, v.value from qc_result r "
            "cross join qc_series s on s.result_id = r.id left join qc_value v on v.series_id = s.id "
            "where r.qc_type = 1 order by r.line_id, r.id, s.id, v.id");
        constexpr std::int32_t Past = std::numeric_limits<std::int32_t>::max();
        auto lineOf = [](const std::unique_ptr<SQLiteResult>& row) { return row ? row->ColumnInt(0) : Past; };
        std::vector<sps_qc_point_struct> storedPoints;
        std::map<std::int32_t, qc_results_struct> byId;
        std::vector<qc_results_struct> results;
        while (points || indexes || values) {
            const std::int32_t id = std::min({lineOf(points), lineOf(indexes), lineOf(values)});
            const auto target = wanted.find(id);
            const bool keep = target != wanted.end();
            storedPoints.clear();
            byId.clear();
            for (; points && points->ColumnInt(0) == id; Advance(points)) {
                if (!keep)
                    continue;
                sps_qc_point_struct& point = storedPoints.emplace_back();
                point.line_id = id;
                point.idx = points->ColumnInt(1);
                point.point_num = points->ColumnDouble(2);
                point.point_index = points->ColumnInt(3);
                point.E = points->ColumnDouble(4);
                point.N = points->ColumnDouble(5);
            }
            for (; indexes && indexes->ColumnInt(0) == id; Advance(indexes))
                if (keep)
                    byId[indexes->ColumnInt(1)].point_indexes.push_back(indexes->ColumnInt(2));
            for (; values && values->ColumnInt(0) == id; Advance(values)) {
                if (!keep)
                    continue;
                auto& series = byId[values->ColumnInt(1)].series;
                const std::int32_t seriesId = values->ColumnInt(2);
                if (series.empty() || series.back().id != seriesId)
                    series.emplace_back().id = seriesId;
                if (values->ColumnInt(3) != 0)
                    series.back().values.push_back(values->ColumnDouble(4));
            }
            if (!keep)
                continue;
            results.clear();
            for (auto& [resultId, result] : byId) {
                result.qc_type = 1;
                results.push_back(std::move(result));
            }
            for (CompareValueLine* line : target->second)
                ApplyCompareValues(*line, storedPoints, results);
        }
        transaction.Commit();
        return true;
    } catch (const std::exception& error) {
        AddError("Unable to read the stored comparison values from " + path_ + ": " + error.what());
        return false;
    }
}

}  // namespace DB
