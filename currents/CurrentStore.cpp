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
                if (!p.current().IsSet() || !p.current()->has_data) continue;
                const current_data_point_struct& c = p.current().Get();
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
    current_data_point_struct& c = p.EditCurrent();
    c.has_data = true;
    c.vsl_spd = r.vsl_spd;
    c.vsl_cmg = r.vsl_cmg;
    c.doff = r.doff;
    c.a_spd = r.a_spd;
    c.a_dir = r.a_dir;
    c.x_spd = r.x_spd;
    c.x_dir = r.x_dir;
}

// The stored rows of a line into its shots; the number of rows that found no shot.
std::size_t ApplyLineData(SPS::TLineData& line, std::vector<current_line_data_point_struct>& rows, bool legacy) {
    // A shot recorded twice under one number and index: the k-th stored row of that key goes to the
    // k-th such shot (rows come in line order).
    std::map<std::pair<double, std::int32_t>, std::vector<std::size_t>> shots;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        if (line.points[i].current().IsSet()) line.points[i].EditCurrent().has_data = false;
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
    return missing;
}

}  // namespace

std::size_t CurrentStore::ReadCurrentLinesData(const std::vector<SPS::TFileData*>& files) {
    if (files.empty()) return 0;
    auto db = Open(path_, 1);
    if (!db) return files.size();
    DB::SQLite& connection = *db->Connection();
    try {
        // One read transaction: the lines and their rows come from one state of the file.
        DB::SQLiteTransaction transaction(connection);
        // The stored line of an SPS file and line name is the first by id, as a look-up of it finds.
        std::map<std::pair<std::string, std::string>, current_line_data_struct> stored;
        if (auto row = connection.Query("select * from cur_line_data where file_name is not null and "
                                        "line_name is not null order by id"))
            do {
                current_line_data_struct line;
                db->curLineDataDao->ReadEntity(*row, line);
                stored.try_emplace({line.file_name, line.line_name}, std::move(line));
            } while (row->Next());
        auto find = [&](const std::string& fileName, const std::string& lineName) -> const current_line_data_struct* {
            const auto it = stored.find({fileName, lineName});
            return it == stored.end() ? nullptr : &it->second;
        };
        struct Wanted {
            SPS::TLineData* line;
            bool legacy;
            std::size_t missing = 0;
        };
        // The lines in memory that have a stored line, in file and line order, and those of each stored line.
        std::vector<Wanted> wanted;
        std::vector<std::size_t> firstOfFile;
        std::unordered_map<std::int32_t, std::vector<std::size_t>> byId;
        for (SPS::TFileData* sps : files) {
            firstOfFile.push_back(wanted.size());
            const std::string fileKey = SPSFileKey(*sps);
            const std::string fileName = SPSFileName(*sps);
            for (SPS::TLineData& line : sps->lines) {
                const current_line_data_struct* row = find(fileKey, line.name);
                if (!row && fileKey != fileName) row = find(fileName, line.name);
                // Rows of files written before lines were told apart by their SPS file carry no file
                // name; they hold whole lines by the shots' positions in the line.
                const bool legacy = !row && (row = find(std::string(), line.name)) != nullptr;
                if (!row || (!legacy && row->line_name.empty())) {
                    line.currentStatus = 0;
                    continue;
                }
                line.currentStatus = legacy ? 2 : std::clamp(row->status, 0, 2);
                byId[row->id].push_back(wanted.size());
                wanted.push_back({&line, legacy});
            }
        }
        firstOfFile.push_back(wanted.size());
        // Every stored shot in one pass through the index of their lines, each line's in the order of
        // their ids, as a look-up of that line's alone gives them; a line with none gets an empty list.
        std::vector<bool> applied(wanted.size(), false);
        auto apply = [&](std::int32_t id, std::vector<current_line_data_point_struct>& rows) {
            const std::vector<std::size_t>& lines = byId.at(id);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                Wanted& w = wanted[lines[k]];
                // Each line sorts its own copy, as it would have read its own.
                std::vector<current_line_data_point_struct> copy;
                if (k + 1 < lines.size()) copy = rows;
                w.missing = ApplyLineData(*w.line, k + 1 < lines.size() ? copy : rows, w.legacy);
                applied[lines[k]] = true;
            }
        };
        if (!byId.empty()) {
            std::vector<current_line_data_point_struct> rows;
            std::int32_t id = 0;
            if (auto row = connection.Query("select * from cur_line_data_point order by line_id, id"))
                do {
                    const std::int32_t lineId = row->ColumnInt(1);
                    if (lineId != id && !rows.empty()) {
                        apply(id, rows);
                        rows.clear();
                    }
                    id = lineId;
                    if (byId.count(id) != 0) db->curLineDataPointDao->ReadEntity(*row, rows.emplace_back());
                } while (row->Next());
            if (!rows.empty()) apply(id, rows);
        }
        std::vector<current_line_data_point_struct> none;
        for (std::size_t w = 0; w < wanted.size(); ++w)
            if (!applied[w]) wanted[w].missing = ApplyLineData(*wanted[w].line, none, wanted[w].legacy);
        std::size_t unread = 0;
        for (std::size_t f = 0; f + 1 < firstOfFile.size(); ++f) {
            bool whole = true;
            for (std::size_t w = firstOfFile[f]; w < firstOfFile[f + 1]; ++w) {
                SPS::TLineData& line = *wanted[w].line;
                if (wanted[w].missing > 0) {
                    // The line lost shots since it was matched: what is left is not the whole line.
                    line.currentStatus = 1;
                    AddError("Line " + line.name + ": " + std::to_string(wanted[w].missing) +
                             " stored current points have no shot of that point number and index");
                    whole = false;
                }
                line.currentsLoaded = true;
            }
            if (!whole) ++unread;
        }
        transaction.Commit();
        return unread;
    } catch (const DB::SQLiteException& error) {
        AddError("Unable to read the current line data of " + path_ + ": " + error.what());
        return files.size();
    }
}

}  // namespace Domain
