#pragma once
// A QC run over chosen lines of one category: each line processed, stored in the project's QC
// database, and the fail-code copies written once after the last line. The window that starts a run
// supplies the host: it hears of every result and line, and is asked between lines whether to stop.
// Nothing here pumps events or shows a box.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"
#include "qc/IQCRunReports.h"
#include "qc/QCProcess.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // Before the line at index (of count) is processed.
    virtual void LineStarting(std::size_t index, std::size_t count, Domain::SPS::TLineData& line) {
        (void)index, (void)count, (void)line;
    }
    // After the line at index (of count) was processed, stored and reported.
    virtual void LineDone(std::size_t index, std::size_t count, const qc_line_struct& line,
                          const std::vector<qc_results_struct>& results) {
        (void)index, (void)count, (void)line, (void)results;
    }
    // Before the fail-code copy at path (copy of copies) is read (records and total 0), and every few
    // thousand of its records as it is written; StopRequested follows, unless the lines were
    // stopped: then the copies of the lines processed are written whole.
    virtual void CopyProgress(const std::string& path, std::size_t copy, std::size_t copies, std::size_t records,
                              std::size_t total) {
        (void)path, (void)copy, (void)copies, (void)records, (void)total;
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
    // The processed lines in run order with their QC status; their points and results went to the
    // store, the reports and the host as each line was done, and are not kept.
    std::vector<qc_line_struct> Lines;
    std::vector<std::string> Errors;
    // Ended by the host before its last line.
    bool Stopped = false;
    // False when a line's processing or storing failed or a fail-code copy was not written.
    bool Succeeded = true;
    // Time spent in the QC database, for the run's figures.
    double StoringSeconds = 0.0;
    // Time spent writing the line reports and the summaries.
    double ReportSeconds = 0.0;
    // Line reports written, and those that were not (the line is still processed and stored).
    std::size_t ReportsWritten = 0;
    std::size_t ReportsFailed = 0;
    bool SummariesWritten = false;
    // How far the fail-code copies got when they were stopped, else empty.
    std::string CopiesStopText;
};

// The QC of one line: fills the QC line's points and status and appends the line's results.
// Messages go to errors; a throw counts as a processing error of the line.
class IQCLineProcessor {
public:
    virtual ~IQCLineProcessor() = default;
    virtual void Process(Domain::SPS::TLineData& line, qc_line_struct& qcLine,
                         std::vector<qc_results_struct>& results, std::vector<std::string>& errors) = 0;
    // After the last line; false when something the processing gathered could not be written.
    virtual bool Finish(std::vector<std::string>& errors) {
        (void)errors;
        return true;
    }
    // After a Finish that the host stopped: how far it got, else empty.
    virtual std::string StopText() const { return {}; }
};

// Where a run stores its lines: opened once, one write per line, closed at the end.
class IQCLineStore {
public:
    virtual ~IQCLineStore() = default;
    // False with the reason; the run still tries every line's write.
    virtual bool Open(std::string& error) = 0;
    // Errors an earlier step left behind are handed out once in pending, and this line is still
    // written. False with the reason when this line's write failed.
    virtual bool Write(qc_line_struct& line, std::vector<qc_results_struct>& results, std::string& pending,
                       std::string& error) = 0;
    virtual void Close() = 0;
};

// The checks a run makes of its folders before any line.
struct QCRunFolders {
    // Fail codes are in use and their SPS folder does not exist and cannot be made.
    bool FailCodeFolderMissing = false;
    // The report folder exists or was made (one level, under an existing parent).
    bool ReportUsable = true;
};
QCRunFolders CheckRunFolders(const QCRunSettings& settings);
// "QC Test Report.txt" of an earlier run, removed when it is there.
void RemoveTestReport(const std::string& reportFolder);

// A run over chosen lines: each line processed, stored, reported and added to the summaries, in
// order; the summaries written after the last line. Stopping takes effect before the next line. Every
// line processed gets an entry in the outcome, also when it threw (then with QC status 1, and no
// results for the summaries).
class QCLineRun {
public:
    QCLineRun(const QCRunSettings& settings, IQCRunHost& host);
    ~QCLineRun();
    QCLineRun(const QCLineRun&) = delete;
    QCLineRun& operator=(const QCLineRun&) = delete;

    // Observed; defaults: QCProcess over the settings, the QC database in the project folder (none
    // without a project folder), and no reports.
    IQCLineProcessor* Processor = nullptr;
    IQCLineStore* Store = nullptr;
    IQCRunReports* Reports = nullptr;
    QCReportSettings ReportSettings;
    // Cleared when the report folder is not usable: no line reports and no summaries.
    bool ReportsUsable = true;
    // With reports that allow it (IQCRunReports::WritesInBackground), the line reports are written on
    // threads of their own, one fewer than the processors the run may use (at least one), while the
    // next lines are processed and stored; the rest of each line (its messages, the summaries, the
    // host's LineDone) follows in run order once its report is done, so that all comes in the same
    // order as on the run's thread. False writes every report on the run's thread.
    bool BackgroundReports = true;

    QCRunOutcome Run(const std::vector<Domain::SPS::TLineData*>& lines);

private:
    const QCRunSettings& settings_;
    IQCRunHost& host_;
};

// The store of a run in the project's QC database.
std::unique_ptr<IQCLineStore> MakeDatabaseLineStore(const std::string& projectFolder);

// The record of a line as processed, stored and reported, under its QC name (Domain::SPS::QCLineName):
// QC status 0, and with withPoints its QC points (distances from its first point in grid units).
void MakeQCLine(const Domain::SPS::TLineData& line, std::string qcName, qc_line_struct& out, bool withPoints);

}  // namespace QC
