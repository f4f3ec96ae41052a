#include "qc/QCStoredResults.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"

#include <exception>
#include <optional>

namespace QC {

qc_line_struct StoredLineKeys(const Domain::SPS::TLineData& line) {
    qc_line_struct keys;
    keys.type = line.recordType;
    keys.name = Domain::SPS::QCLineName(line);
    keys.file_name = Utils::ExtractFileName(Utils::Trim(line.filePath));
    return keys;
}

GatherStatus GatherStoredResults(const std::string& projectFolder,
                                 const std::vector<const Domain::SPS::TLineData*>& lines, bool withValues,
                                 bool withTests, GatheredResults& out) {
    out = GatheredResults{};
    std::optional<DB::QCDBManager> manager;
    if (!projectFolder.empty()) manager.emplace(projectFolder);
    for (const Domain::SPS::TLineData* line : lines) {
        if (!line) continue;
        qc_line_struct keys = StoredLineKeys(*line);
        qc_line_struct stored = keys;
        std::vector<qc_results_struct> results;
        bool found = false;
        if (manager) {
            try {
                found = manager->ReadLineResults(stored, results, withValues, withTests);
            } catch (const std::exception&) {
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
