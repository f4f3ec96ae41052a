#include "currents/CurrentStore.h"

#include "app/PathUtils.h"
#include "db/QCDB.h"
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace Domain {

namespace {

DB::SQLiteFilter Where(const std::string& sql) { return DB::SQLiteFilter(sql); }

DB::SQLiteFilter FilePathFilter(const std::string& path) {
    DB::SQLiteFilter f = Where("where path = ?");
    f.AddValue(path);
    return f;
}

DB::SQLiteFilter FileIdFilter(std::int32_t id) {
    DB::SQLiteFilter f = Where("where file_id = ?");
    f.AddValue(id);
    return f;
}

DB::SQLiteFilter LineFilter(const std::string& fileName, const std::string& lineName) {
    DB::SQLiteFilter f = Where("where file_name = ? and line_name = ?");
    f.AddValue(fileName).AddValue(lineName);
    return f;
}

DB::SQLiteFilter LineIdFilter(std::int32_t id) {
    DB::SQLiteFilter f = Where("where line_id = ?");
    f.AddValue(id);
    return f;
}

std::unique_ptr<DB::QCDB> Open(const std::string& path, int mode) {
    auto db = std::make_unique<DB::QCDB>(path, mode);
    if (db->HasErrors() || !db->Connection()) return nullptr;
    return db;
}

std::string SPSFileName(const SPS::TFileData& file) {
    return file.name.empty() ? Utils::ExtractFileName(file.fullPath) : file.name;
}

// Line data are stored under the SPS file's full path, since two files of one name in different
// folders are different surveys' lines; earlier versions stored them under the name alone.
std::string SPSFileKey(const SPS::TFileData& file) { return file.fullPath.empty() ? SPSFileName(file) : file.fullPath; }

}  // namespace

CurrentStore::CurrentStore(const std::string& projectFolder) {
    DB::QCDBManager manager(projectFolder);
    path_ = manager.Path();
    if (manager.HasErrors()) AddError(manager.GetErrorText());
}

bool CurrentStore::SameStoredDateTime(double a, double b) { return DB::FormatDateTime(a) == DB::FormatDateTime(b); }

bool CurrentStore::CreateCurrentFile(current_file_struct& file) {
    auto db = Open(path_, 0);
    if (!db) {
        AddError("Unable to open the QC database " + path_);
        return false;
    }
    DB::SQLite& connection = *db->Connection();
    try {
        DB::SQLiteTransaction transaction(connection);
        auto fail = [&](const std::string& what) {
            transaction.Rollback();
            AddError(what + file.path);
            return false;
        };
        // The cascade takes the old file's records, data and cells with it.
        if (db->curFileDao->Exists(FilePathFilter(file.path)) && !db->curFileDao->Delete(FilePathFilter(file.path)))
            return fail("Unable to replace the stored current file ");
        if (!db->curFileDao->Insert(file, true)) return fail("Error creating file ");
        for (auto& record : file.records) record.file_id = file.id;
        if (!db->curRecordDao->InsertAll(file.records, true))
            return fail("Unable to create current records for file ");
        std::vector<current_data_struct> data;
        for (auto& record : file.records)
            for (auto& item : record.data) {
                item.record_id = record.id;
                data.push_back(item);
            }
        // Cell data ids are not asked back: nothing refers to them, and asking costs a query a row.
        if (!db->curDataDao->InsertAll(data, false)) return fail("Unable to create current records for file ");
        for (auto& cell : file.cells) cell.file_id = file.id;
        if (!db->curCellDao->InsertAll(file.cells, false)) return fail("Unable to create current cells for file ");
        if (!transaction.Commit()) {
            AddError("Error creating file " + file.path);
            return false;
        }
        return true;
    } catch (const DB::SQLiteException& error) {
        AddError("Error creating file " + file.path + ": " + error.what());
        return false;
    }
}

bool CurrentStore::ReadCurrentFile(current_file_struct& file, bool withRecords) {
    auto db = Open(path_, 1);
    if (!db) return false;
    current_file_struct stored;
    if (!db->curFileDao->Get(stored, FilePathFilter(file.path))) {
        AddError("Cannot find current file " + file.path);
        return false;
    }
    if (withRecords) {
        // An empty record list is no failure: a file may hold no records.
        db->curRecordDao->GetList(stored.records, FileIdFilter(stored.id));
        std::vector<current_data_struct> data;
        DB::SQLiteFilter byFile = Where("where record_id in (select id from cur_record where file_id = ?)");
        byFile.AddValue(stored.id);
        db->curDataDao->GetList(data, byFile);
        std::unordered_map<std::int32_t, std::size_t> byId;
        for (std::size_t i = 0; i < stored.records.size(); ++i) byId[stored.records[i].id] = i;
        for (auto& item : data) {
            auto it = byId.find(item.record_id);
            if (it != byId.end()) stored.records[it->second].data.push_back(item);
        }
    }
    if (!db->curCellDao->GetList(stored.cells, FileIdFilter(stored.id)) && stored.num_cells > 0) {
        AddError("Error reading cells for current file " + file.path);
        return false;
    }
    file = std::move(stored);
    return true;
}

bool CurrentStore::WriteCurrentLinesData(const SPS::TFileData& sps) {
    auto db = Open(path_, 0);
    if (!db) {
        AddError("Unable to open the QC database " + path_);
        return false;
    }
    const std::string fileKey = SPSFileKey(sps);
    const std::string fileName = SPSFileName(sps);
    DB::SQLite& connection = *db->Connection();
    try {
        DB::SQLiteTransaction transaction(connection);
        for (const SPS::TLineData& line : sps.lines) {
            current_line_data_struct row;
            // A line stored under the file's name alone by an earlier version moves to its full path.
            if (db->curLineDataDao->Get(row, LineFilter(fileKey, line.name)) ||
                (fileKey != fileName && db->curLineDataDao->Get(row, LineFilter(fileName, line.name)))) {
                row.file_name = fileKey;
                row.status = line.currentStatus;
                if (!db->curLineDataDao->Update(row)) {
                    transaction.Rollback();
                    AddError("Unable to update line " + line.name);
                    return false;
                }
            } else {
                row.line_name = line.name;
                row.file_name = fileKey;
                row.status = line.currentStatus;
                if (!db->curLineDataDao->Insert(row, true)) {
                    transaction.Rollback();
                    AddError("Unable to create line " + line.name);
                    return false;
                }
            }
            std::vector<current_line_data_point_struct> rows;
            for (std::size_t i = 0; i < line.points.size(); ++i) {
                const SPS::point_struct& p = line.points[i];
                if (!p.current.IsSet() || !p.current->has_data) continue;
                const current_data_point_struct& c = p.current.Get();
                current_line_data_point_struct r;
                r.line_id = row.id;
                r.sp_idx = static_cast<std::int32_t>(i);
                r.vsl_spd = c.vsl_spd;
                r.vsl_cmg = c.vsl_cmg;
                r.doff = c.doff;
                r.a_spd = c.a_spd;
                r.a_dir = c.a_dir;
                r.x_spd = c.x_spd;
                r.x_dir = c.x_dir;
                r.point_num = p.pointNumber;
                r.point_index = p.pointIndex;
                rows.push_back(r);
            }
            const DB::SQLiteFilter points = LineIdFilter(row.id);
            if ((db->curLineDataPointDao->Exists(points) && !db->curLineDataPointDao->Delete(points)) ||
                !db->curLineDataPointDao->InsertAll(rows, false)) {
                transaction.Rollback();
                AddError("Unable to update current line data for line " + line.name);
                return false;
            }
        }
        if (!transaction.Commit()) {
            AddError("Error writing current line data for file " + fileKey);
            return false;
        }
        return true;
    } catch (const DB::SQLiteException& error) {
        AddError("Error writing current line data for file " + fileKey + ": " + error.what());
        return false;
    }
}

namespace {

void Apply(const current_line_data_point_struct& r, SPS::point_struct& p) {
    current_data_point_struct& c = p.current.Edit();
    c.has_data = true;
    c.vsl_spd = r.vsl_spd;
    c.vsl_cmg = r.vsl_cmg;
    c.doff = r.doff;
    c.a_spd = r.a_spd;
    c.a_dir = r.a_dir;
    c.x_spd = r.x_spd;
    c.x_dir = r.x_dir;
}

}  // namespace

bool CurrentStore::ReadCurrentLinesData(SPS::TFileData& sps) {
    auto db = Open(path_, 1);
    if (!db) return false;
    const std::string fileKey = SPSFileKey(sps);
    const std::string fileName = SPSFileName(sps);
    bool ok = true;
    for (SPS::TLineData& line : sps.lines) {
        current_line_data_struct row;
        // Rows of files written before lines were told apart by their SPS file carry no file name;
        // they hold whole lines by the shots' positions in the line.
        const bool found = db->curLineDataDao->Get(row, LineFilter(fileKey, line.name)) ||
                           (fileKey != fileName && db->curLineDataDao->Get(row, LineFilter(fileName, line.name)));
        const bool legacy = !found && db->curLineDataDao->Get(row, LineFilter(std::string(), line.name));
        if (!legacy && row.line_name.empty()) {
            line.currentStatus = 0;
            continue;
        }
        line.currentStatus = legacy ? 2 : std::clamp(row.status, 0, 2);
        std::vector<current_line_data_point_struct> rows;
        db->curLineDataPointDao->GetList(rows, LineIdFilter(row.id));
        // A shot recorded twice under one number and index: the k-th stored row of that key goes to
        // the k-th such shot (rows come in line order).
        std::map<std::pair<double, std::int32_t>, std::vector<std::size_t>> shots;
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            if (line.points[i].current.IsSet()) line.points[i].current.Edit().has_data = false;
            shots[{line.points[i].pointNumber, line.points[i].pointIndex}].push_back(i);
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.sp_idx < b.sp_idx; });
        std::map<std::pair<double, std::int32_t>, std::size_t> taken;
        std::size_t missing = 0;
        for (const auto& r : rows) {
            if (legacy) {
                if (r.sp_idx < 0 || static_cast<std::size_t>(r.sp_idx) >= line.points.size()) break;
                Apply(r, line.points[static_cast<std::size_t>(r.sp_idx)]);
                continue;
            }
            const std::pair<double, std::int32_t> key{r.point_num, r.point_index};
            auto it = shots.find(key);
            std::size_t& next = taken[key];
            if (it == shots.end() || next >= it->second.size()) {
                ++missing;
                continue;
            }
            Apply(r, line.points[it->second[next++]]);
        }
        if (missing > 0) {
            // The line lost shots since it was matched: what is left is not the whole line.
            line.currentStatus = 1;
            AddError("Line " + line.name + ": " + std::to_string(missing) +
                     " stored current points have no shot of that point number and index");
            ok = false;
        }
        line.currentsLoaded = true;
    }
    return ok;
}

}  // namespace Domain
