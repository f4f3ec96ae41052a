#pragma once
// A QC run over chosen lines of one category: each line processed, stored in the project's QC
// database, and the fail-code copies written once after the last line. The window that starts a run
// supplies the host: it hears of every result and line, and is asked between lines whether to stop.
// Nothing here pumps events or shows a box.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"
#include "qc/QCProcess.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct proj_parms_struct;

namespace Domain::SPS {
class TLineData;
}

namespace QC {

class ICompareHost;

class IQCRunHost {
public:
    virtual ~IQCRunHost() = default;
    // Once per result of the line in hand, while it is processed.
    virtual void ResultDone() {}
    // Read once before each line; true ends the run there. The line in hand is always finished.
    virtual bool StopRequested() { return false; }
    // After the line at index (of count) was processed and stored.
    virtual void LineDone(std::size_t index, std::size_t count, const qc_line_struct& line,
                          const std::vector<qc_results_struct>& results) {
        (void)index, (void)count, (void)line, (void)results;
    }
    // Each message of the run, in the order it is added to the run's list.
    virtual void Message(const std::string& text) { (void)text; }
};

// What a run takes of its category's configuration and of the project.
struct QCRunSettings {
    std::vector<Domain::QCParmList> Items;
    Domain::QCTestParms Tests;
    std::string ReportFolder;
    std::string FailCodeFolder;
    // Fail-code characters, the strongest first.
    std::string FailCodePrecedence;
    // The QC database lies in its "Database" folder; empty: nothing is stored.
    std::string ProjectFolder;
    QCProjectValues Project;
    // Shows the comparison's boxes; none without it.
    ICompareHost* CompareHost = nullptr;

    // The configuration of QC category 0 to 3 (Source, Receiver, Crossline Source, Crossline
    // Receiver); a category the project does not hold gives no items.
    static QCRunSettings FromProject(const proj_parms_struct& parms, std::int32_t category);
    // The open project's category that the QC window shows.
    static QCRunSettings FromOpenProject();
};

struct QCRunOutcome {
    // The processed lines in run order, each with its QC status and QC points, and per line its
    // results: the two lists stay parallel.
    std::vector<qc_line_struct> Lines;
    std::vector<std::vector<qc_results_struct>> Results;
    std::vector<std::string> Errors;
    // Ended by the host before its last line.
    bool Stopped = false;
    // False when a line's processing or storing failed or a fail-code copy was not written.
    bool Succeeded = true;
    // Time spent in the QC database, for the run's figures.
    double StoringSeconds = 0.0;
};

// The record of a line as processed, stored and reported: QC status 0, and with withPoints its QC
// points (distances from its first point in grid units).
void MakeQCLine(const Domain::SPS::TLineData& line, qc_line_struct& out, bool withPoints);

// Runs the lines in order; the lines' QC statuses are set as processed.
QCRunOutcome RunQCLines(const std::vector<Domain::SPS::TLineData*>& lines, const QCRunSettings& settings,
                        IQCRunHost& host);

}  // namespace QC
