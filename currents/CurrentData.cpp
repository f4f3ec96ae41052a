/*
 * Runs the processing of the project's current files: each is filled from the project's store or
 * parsed from disk and then stored, the chosen cell of its records becomes points, and the points
 * go on to the shot matching. The status of a file steers its path and outlives the run: 1 asks
 * for the stored copy, while 0 and 2 lead to a read from disk. The readers share one stop flag and
 * one problem text with Process, which resets the flag at its start and tests it after a reader
 * returns, before the reader's result is looked at.
 */
#include "currents/CurrentData.h"

#include "currents/CurrentStore.h"
#include "domain/SPSReadHooks.h"
#include "project/OpenProjectState.h"

#include <utility>

namespace Domain {

CurrentData::CurrentData(CurrentStatusText statusBar, const ModuleData* moduleData, App::OpenProjectState& state)
    : status_bar(std::move(statusBar)), module_data(moduleData), state_(state) {}

CurrentData::~CurrentData() = default;

void CurrentData::Status(const std::string& text) const {
    if (status_bar) status_bar(text);
}

std::string CurrentData::ProjectFolder() const { return state_.ResolvedProjectFolder(); }

bool CurrentData::Going(std::int64_t done, std::int64_t total) {
    if (!progress_) return true;
    // A stop is remembered: once Progress has returned false it is not asked again, and later
    // calls return false until Process clears the flag.
    if (!stopped_ && !progress_->Progress(done, total)) stopped_ = true;
    return !stopped_;
}

bool CurrentData::Process(std::vector<std::string>& messages) {
    current_parms_struct& parms = state_.ProjParms.Current;
    failure_.clear();
    stopped_ = false;
    stopText_.clear();
    // Why each file that gave no current data gave none, for the message when no file gave any.
    std::vector<std::string> problems;
    std::size_t filesDone = 0;
    for (current_file_struct& file : parms.Files) {
        if (!Going(static_cast<std::int64_t>(filesDone), static_cast<std::int64_t>(parms.Files.size()))) break;
        // Existing_Match takes the new value only after a matching that was not stopped, so a run
        // ended early under a changed Match reads every file from disk again next time.
        if (parms.Match != parms.Existing_Match) file.status = 0;
        if (file.status == 1) {
            const std::string text = "Read DB for file " + file.name;
            messages.push_back(text);
            Status(text);
            // A failed load is not an error of the file: status leaves 1, so control falls through
            // to the disk read below.
            if (!ReadStoredFile(file, true)) {
                file.status = 2;
                messages.push_back(text);
            }
        }
        if (file.status == 1) continue;
        std::string text = "Read file " + file.name;
        messages.push_back(text);
        Status(text);
        bool read = false;
        // Stands when FileFormat selects no reader; a reader that fails puts its own cause in its
        // place.
        read_problem = file.path + ": the file format is not known";
        if (parms.FileFormat == 0)
            read = ReadProfilerFile(file, messages);
        else if (parms.FileFormat == 1)
            read = ReadCsvFile(file, messages);
        if (stopped_) {
            // Read in part: read again whole by the next run.
            file.records.clear();
            file.status = 0;
            break;
        }
        ++filesDone;
        if (!read) {
            file.status = 2;
            problems.push_back(read_problem);
            continue;
        }
        file.status = 1;
        if (!StoreFile(file, text)) {
            // Not stored: the next run reads the file from disk again.
            file.status = 0;
            messages.push_back(text);
        }
    }
    Status(std::string());
    if (stopped_) {
        stopText_ = "Process stopped: " + std::to_string(filesDone) + " of " + std::to_string(parms.Files.size()) +
                    " current files read, no shot matched";
        messages.push_back(stopText_);
        return false;
    }
    BuildCurrentPoints();
    // The list can be empty although files were read, so files with status 1 are examined for the
    // reason too. Cell counts from 0 and the message from 1: Cell 4 with records of 3 cells is
    // reported as cell 5 chosen.
    if (points.empty()) {
        for (const current_file_struct& file : parms.Files) {
            if (file.status != 1) continue;
            if (file.records.empty())
                problems.push_back(file.path + ": no line of it reads as a current record");
            else if (file.records.front().data.size() <= static_cast<std::size_t>(parms.Cell))
                problems.push_back(file.path + ": its records hold " + std::to_string(file.records.front().data.size()) +
                                   " cell(s), and cell " + std::to_string(parms.Cell + 1) + " is chosen");
        }
        messages.push_back("No current points found");
        for (const std::string& problem : problems) failure_ += (failure_.empty() ? "" : "\n") + problem;
        return false;
    }
    MatchShots(messages);
    if (stopped_) return false;
    parms.Existing_Match = parms.Match;
    return true;
}

bool CurrentData::ReadStoredFile(current_file_struct& file, bool withRecords) {
    // The store fills a copy, so a missing or outdated entry changes nothing in the caller's file
    // but its status.
    current_file_struct copy = file;
    CurrentStore store(ProjectFolder());
    // The stored date-time has millisecond precision: the entry's own is compared at the same.
    if (!store.ReadCurrentFile(copy, withRecords) || copy.size != file.size ||
        !CurrentStore::SameStoredDateTime(copy.date_time, file.date_time)) {
        file.status = 0;
        return false;
    }
    copy.date_time = file.date_time;
    file = std::move(copy);
    return true;
}

bool CurrentData::StoreFile(current_file_struct& file, std::string& message) {
    CurrentStore store(ProjectFolder());
    if (store.CreateCurrentFile(file)) return true;
    message = "Error creating current records for file " + file.path;
    for (const std::string& reason : store.GetErrors()) message += "; " + reason;
    return false;
}

bool CurrentData::BuildCurrentPoints() {
    current_parms_struct& parms = state_.ProjParms.Current;
    // Must come before the cast: -1 as a size_t would be a huge index that no record reaches.
    if (parms.Cell < 0) parms.Cell = 0;
    points.clear();
    const std::size_t cell = static_cast<std::size_t>(parms.Cell);
    for (const current_file_struct& file : parms.Files) {
        for (const current_record_struct& record : file.records) {
            if (record.data.size() <= cell) return false;
            const current_data_struct& item = record.data[cell];
            current_data_point_struct p;
            p.has_data = true;
            p.date_time = record.date_time;
            p.E = record.E;
            p.N = record.N;
            p.vsl_spd = record.vsl_spd;
            p.vsl_cmg = record.vsl_cmg;
            p.a_spd = item.a_spd;
            p.a_dir = item.a_dir;
            points.push_back(p);
        }
    }
    return true;
}

}  // namespace Domain
