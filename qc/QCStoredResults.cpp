/*
 * Builds the keys a line is stored under and uses them to read its record and results back.
 * GatherStoredResults names all lines at once, turns each name into keys and lets the database
 * fill a copy of them. Lines and Results grow together, so one index serves both lists.
 */
#include "qc/QCStoredResults.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace QC {

qc_line_struct StoredLineKeys(const Domain::SPS::TLineData& line) {
    return StoredLineKeys(line, Domain::SPS::QCLineName(line));
}

qc_line_struct StoredLineKeys(const Domain::SPS::TLineData& line, std::string qcName) {
    qc_line_struct keys;
    keys.type = line.recordType;
    keys.name = std::move(qcName);
    keys.file_name = Utils::ExtractFileName(Utils::Trim(line.filePath));
    return keys;
}

GatherStatus GatherStoredResults(const std::string& projectFolder,
                                 const std::vector<const Domain::SPS::TLineData*>& lines, bool withValues,
                                 bool withTests, GatheredResults& out, Domain::SPS::IReadProgress* progress) {
    out = GatheredResults{};
    std::optional<DB::QCDBManager> manager;
    // Without a project folder no database is opened, and every line comes out with its keys
    // alone.
    if (!projectFolder.empty()) manager.emplace(projectFolder);
    // Names are matched by index, so entry i must belong to lines[i], null entries included.
    std::vector<std::string> names = Domain::SPS::QCLineNames(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (progress && !progress->Progress(static_cast<std::int64_t>(i), static_cast<std::int64_t>(lines.size())))
            return GatherStatus::Stopped;
        const Domain::SPS::TLineData* line = lines[i];
        // A null line adds to neither list, so indexes in out can fall behind those in lines.
        if (!line) continue;
        qc_line_struct keys = StoredLineKeys(*line, std::move(names[i]));
        qc_line_struct stored = keys;
        std::vector<qc_results_struct> results;
        bool found = false;
        if (manager) {
            try {
                found = manager->ReadLineResults(stored, results, withValues, withTests);
            } catch (const std::exception&) {
                // One unreadable line does not end the gathering; the next ones are still tried.
                found = false;
            }
        }
        // A line never stored (or not readable) keeps its keys and shows no results.
        if (!found && stored.id == 0) {
            stored = keys;
            results.clear();
        }
        out.Lines.push_back(std::move(stored));
        out.Results.push_back(std::move(results));
    }
    if (out.Lines.empty()) return GatherStatus::NothingToPlot;
    if (out.Lines.size() != out.Results.size()) return GatherStatus::Mismatch;
    return GatherStatus::Ok;
}

}  // namespace QC
