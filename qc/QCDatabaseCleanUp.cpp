/*
 * Compares what the QC database stores for one category with the loaded SPS files and the
 * configured items, then deletes what no longer has a counterpart. PlanCleanUp reads through a
 * read-only connection and returns copies of the doomed rows; ExecuteCleanUp opens a second,
 * writable connection and deletes by the ids in those copies, so a plan belongs to the database
 * state it was read from. File names reduced by NormalFileName, paired with line names, are the
 * key that both sides share. CleanQCDatabase chains the two steps and goes no further when
 * planning reports an error.
 */
#include "qc/QCDatabaseCleanUp.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "db/QCDB.h"
#include "db/QCDBFilters.h"
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"

#include <exception>
#include <stdexcept>
#include <set>
#include <unordered_map>
#include <utility>

namespace QC {

namespace {

constexpr const char* VirtualFile = "Virtual";

// Loaded files, their lines and stored lines must all pass through here before they are compared.
// Folders drop out, so a project that moved still matches, and two files of the same name in
// different folders count as one.
std::string NormalFileName(const std::string& path) { return Utils::ExtractFileName(Utils::Trim(path)); }

char CategoryType(std::int32_t category) { return category == 0 || category == 2 ? 'S' : 'R'; }

}  // namespace

std::vector<Domain::SPS::TFileData*> CategoryFiles(std::int32_t category) {
    std::vector<Domain::SPS::TFileData*> files;
    if (category != 0 && category != 1) return files;
    App::OpenProjectState::FileSlots& slots =
        App::ProjectState().Files(category == 0 ? App::KIND_SOURCE : App::KIND_RECEIVER);
    for (std::size_t i = 0; i < slots.Size(); ++i) {
        Domain::SPS::TFileData* file = slots.Find(i);
        // A file that is not loaded must stay out: its name without its lines would make its
        // stored lines look gone.
        if (file && file->loaded) files.push_back(file);
    }
    return files;
}

std::vector<const Domain::SPS::TFileData*> StoreFilesOf(std::int32_t category) {
    const std::vector<Domain::SPS::TFileData*> files = CategoryFiles(category);
    return {files.begin(), files.end()};
}

bool StoredLineInCategory(const qc_line_struct& line, std::int32_t category) {
    if (category < 0 || category > 3) return false;
    // Type and crossline state must both agree. An "S" line of file "Virtual" belongs to category
    // 2 but not to 0, although both categories have type 'S'.
    const bool crossline = NormalFileName(line.file_name) == VirtualFile;
    return line.type == CategoryType(category) && crossline == (category >= 2);
}

std::string CleanUpPlan::Describe(std::size_t maxEntries) const {
    std::string text;
    if (!Lines.empty()) {
        text += Utils::CountText(static_cast<int>(Lines.size()), "stored line", "stored lines") +
                " no longer in the SPS files, with all their results:\n";
        // The heading gives the full count while the list stops at maxEntries: 25 lines with a
        // limit of 20 print 20 entries and "...".
        for (std::size_t i = 0; i < Lines.size() && i < maxEntries; ++i)
            text += "    " + Lines[i].name + " (" + Lines[i].file_name + ")\n";
        if (Lines.size() > maxEntries) text += "    ...\n";
    }
    if (!Results.empty()) {
        if (!text.empty()) text += "\n";
        text += Utils::CountText(static_cast<int>(Results.size()), "stored result", "stored results") +
                " of QC items no longer configured:\n";
        // ResultLines runs parallel to Results, so both must be filled together. The stored item
        // index counts from 0 and is shown from 1.
        for (std::size_t i = 0; i < Results.size() && i < maxEntries; ++i)
            text += "    Line " + ResultLines[i] + ": item " + std::to_string(Results[i].idx + 1) + " " +
                    Results[i].item_name + "\n";
        if (Results.size() > maxEntries) text += "    ...\n";
    }
    return text;
}

CleanUpPlan PlanCleanUp(const std::string& projectFolder, std::int32_t category,
                        const std::vector<const Domain::SPS::TFileData*>& files,
                        const std::vector<std::vector<std::string>>& items) {
    CleanUpPlan plan;
    if (projectFolder.empty() || category < 0 || category > 3) return plan;
    // The files the comparison speaks for, and the lines they hold, by file name and line name.
    std::set<std::string> fileNames;
    std::set<std::pair<std::string, std::string>> present;
    for (const Domain::SPS::TFileData* file : files) {
        if (!file) continue;
        const std::string fileName = NormalFileName(file->fullPath);
        // The name is noted even when the file holds no lines, so the stored lines of a file that
        // has become empty are planned for deletion.
        if (!fileName.empty()) fileNames.insert(fileName);
        std::vector<const Domain::SPS::TLineData*> lines;
        for (const Domain::SPS::TLineData& line : file->lines) lines.push_back(&line);
        // Names are worked out for the lines of a file together; names[i] belongs to lines[i].
        const std::vector<std::string> names = Domain::SPS::QCLineNames(lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string lineFile = NormalFileName(lines[i]->filePath);
            if (!lineFile.empty()) fileNames.insert(lineFile);
            present.emplace(lineFile, names[i]);
        }
    }
    try {
        DB::QCDBManager manager(projectFolder);
        DB::QCDB db(manager.Path(), DB::SQLite::ReadOnly);
        if (db.HasErrors()) {
            plan.Error = db.GetErrorText();
            return plan;
        }
        std::vector<qc_line_struct> stored;
        db.lineDao->GetList(stored);
        // Lines of this category that stay, by id. The pointers lead into stored, which must not
        // change while they are in use.
        std::unordered_map<std::int32_t, const qc_line_struct*> kept;
        for (const qc_line_struct& line : stored) {
            if (!StoredLineInCategory(line, category)) continue;
            const std::string file = NormalFileName(line.file_name);
            if (fileNames.count(file) != 0 && present.count({file, line.name}) == 0)
                plan.Lines.push_back(line);
            else
                kept.emplace(line.id, &line);
        }
        if (!items.empty()) {
            std::vector<qc_results_header_struct> rows;
            db.resultDao->GetList(rows);
            for (const qc_results_header_struct& row : rows) {
                const auto line = kept.find(row.line_id);
                // Results of other categories and of lines already planned for deletion are not in
                // kept, so they are passed over here.
                if (line == kept.end() || DB::QCDBManager::IsConfiguredResult(row, items)) continue;
                plan.Results.push_back(row);
                plan.ResultLines.push_back(line->second->name);
            }
        }
    } catch (const std::exception& error) {
        // Drops a half-filled plan, so that an error is never returned together with rows to
        // delete.
        plan = CleanUpPlan{};
        plan.Error = error.what();
    }
    return plan;
}

bool ExecuteCleanUp(const std::string& projectFolder, const CleanUpPlan& plan, std::string& error) {
    error.clear();
    if (plan.Empty()) return true;
    try {
        DB::QCDBManager manager(projectFolder);
        DB::QCDB db(manager.Path(), DB::SQLite::ReadWrite);
        if (db.HasErrors()) {
            error = db.GetErrorText();
            return false;
        }
        if (!db.Connection()) {
            error = "the QC database did not open";
            return false;
        }
        // Declared after db, so it ends before the connection closes. A failed deletion throws
        // past Commit.
        DB::SQLiteTransaction transaction(*db.Connection());
        // Points, results, series, values and tests go with their line or result by cascade.
        for (const qc_line_struct& line : plan.Lines)
            if (!db.lineDao->Delete(DB::IdFilter(line.id))) throw std::runtime_error(db.lineDao->LastError());
        // The plan lists only results on lines that stay, so none of these rows has already gone
        // with a line deleted above.
        for (const qc_results_header_struct& row : plan.Results)
            if (!db.resultDao->Delete(DB::IdFilter(row.id))) throw std::runtime_error(db.resultDao->LastError());
        if (!transaction.Commit()) {
            error = "the deletions could not be committed";
            return false;
        }
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool CleanQCDatabase(const std::string& projectFolder, std::int32_t category,
                     const std::vector<const Domain::SPS::TFileData*>& files,
                     const std::vector<std::vector<std::string>>& items, std::string& error) {
    const CleanUpPlan plan = PlanCleanUp(projectFolder, category, files, items);
    error = plan.Error;
    return error.empty() && ExecuteCleanUp(projectFolder, plan, error);
}

}  // namespace QC
