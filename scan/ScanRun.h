#pragma once
// The Scan command without its window: format compliance and record integrity of every loaded
// source, receiver and relation file of the open project, written to the scan report, then the
// optional gather and relation summary CSV files and the TOTALS block. The caller records the use,
// loads the data when needed and shows the report afterwards.
#include <cstdint>
#include <string>
#include <vector>

namespace App {
class OpenProjectState;
}

namespace Scan {

// What the main window lends the scan.
class IScanHost {
public:
    virtual ~IScanHost() = default;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgressRange(std::int64_t maximum) = 0;
    virtual void AdvanceProgress(int count) = 0;
    // True stops the scan within the line being checked. Asked only on the thread that runs the scan.
    virtual bool Cancelled() = 0;
    virtual void ShowError(const std::string& message) = 0;
    virtual void ShowWarning(const std::string& message) = 0;
};

struct scan_result {
    bool completed = false;
    // Stopped by the host; the note (the report's last line) says where.
    bool stopped = false;
    std::string stopNote;
    std::string reportPath;
    // The side files written in this run, in the order shot gather, receiver gather, relation summary.
    std::vector<std::string> sideFiles;
};

// "<report without .txt>" + ending.
std::string SideFilePath(const std::string& reportFile, const std::string& ending);

bool WriteRelationSummaryFile(App::OpenProjectState& state, const std::string& path);

// The Scan button's work over the loaded data. Messages go to the host; the report path (possibly
// the fallback in the source folder, then also stored in the project) is in the result. A stop
// the host asks for ends every phase within a line or a few thousand records, the writing of a side
// file within a piece of it; while the host takes long to answer, the checks wait for its answer.
scan_result RunScan(App::OpenProjectState& state, IScanHost& host);

}  // namespace Scan
