#pragma once
// Keeping the project's QC database in step with one QC category: its stored lines that are gone
// from the category's SPS files, and its stored results of QC items the category no longer
// configures. The clean-up is planned first, so that the user sees what goes before anything does.
//
// Stored lines carry no category of their own: a line belongs to Source or Crossline Source by its
// type "S", to Receiver or Crossline Receiver by "R", and to a crossline category exactly when its
// file is "Virtual". Nothing of another category is ever touched. Lines are compared with whole
// files, never with the rows a list happens to show, so a filtered or emptied list deletes nothing.
#include "domain/QCRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Domain::SPS {
class TFileData;
}

namespace QC {

// The loaded SPS files of QC category 0 (source) or 1 (receiver); the crossline categories have none
// of their own.
std::vector<Domain::SPS::TFileData*> CategoryFiles(std::int32_t category);
std::vector<const Domain::SPS::TFileData*> StoreFilesOf(std::int32_t category);

// True when a stored line belongs to the category (0 to 3).
bool StoredLineInCategory(const qc_line_struct& line, std::int32_t category);

struct CleanUpPlan {
    // Stored lines to delete, with their points and results.
    std::vector<qc_line_struct> Lines;
    // Stored results to delete on lines that stay, and the name of the line of each.
    std::vector<qc_results_header_struct> Results;
    std::vector<std::string> ResultLines;
    // The database could not be read: nothing is planned.
    std::string Error;

    bool Empty() const { return Lines.empty() && Results.empty(); }
    // What the plan deletes, for the question put before it runs.
    std::string Describe(std::size_t maxEntries = 20) const;
};

// files: the category's files as loaded (the virtual crossline file for a crossline category);
// items: the category's configured QC items. No files: no line goes; no items: no result goes.
CleanUpPlan PlanCleanUp(const std::string& projectFolder, std::int32_t category,
                        const std::vector<const Domain::SPS::TFileData*>& files,
                        const std::vector<std::vector<std::string>>& items);
// Deletes what the plan names, in one transaction; false with the reason when it failed (then nothing
// was deleted).
bool ExecuteCleanUp(const std::string& projectFolder, const CleanUpPlan& plan, std::string& error);

// Plans and executes at once, without a question: the clean-up that starts each QC run and trend
// analysis. False, with the reason, when the database could not be read or cleaned.
bool CleanQCDatabase(const std::string& projectFolder, std::int32_t category,
                     const std::vector<const Domain::SPS::TFileData*>& files,
                     const std::vector<std::vector<std::string>>& items, std::string& error);

}  // namespace QC
