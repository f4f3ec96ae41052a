#pragma once
// The reports a QC run writes, over the QC report manager and the summaries: the run knows only
// QC::IQCRunReports, the QC window hands it this implementation.
#include <memory>
#include <mutex>
#include <string>

#include "app/FreshMemory.h"
#include "qc/IQCRunReports.h"

namespace App {

class AtomicWriteBatch;
class QCSummaryReport;

class QCRunReports : public QC::IQCRunReports {
public:
    // The open project's name, shown on the reports.
    explicit QCRunReports(std::string projectName);
    ~QCRunReports() override;

    bool WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                         const QC::QCReportSettings& settings, std::vector<std::string>& errors) override;
    // A line's report reads nothing here but the project's name, and the summaries are only touched
    // by the calls of the run's own thread.
    bool WritesInBackground() const override { return true; }
    void AddToSummaries(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                        const std::vector<Domain::QCParmList>& items, const QC::QCReportSettings& settings,
                        std::vector<std::string>& errors) override;
    void WriteSummaries(const std::vector<Domain::QCParmList>& items, const Domain::QCTestParms& tests,
                        const QC::QCReportSettings& settings, std::vector<std::string>& errors) override;

private:
    // The run's batch of writes into the report folder, begun with its first report; null for a
    // report into another folder.
    AtomicWriteBatch* BatchFor(const std::string& folder);

    // Every line's PDF builds and drops its pages, fonts and file image of the same sizes: the
    // memory stays mapped from one line to the next for the run.
    Utils::Memory::KeepFreedMemory keep_memory;
    std::string project_name;
    // The summaries of the run, made with its first line: comparison, attribute, source separation.
    std::unique_ptr<QCSummaryReport> summaries[3];
    std::vector<std::string> summary_errors;
    std::mutex batch_mutex;
    std::string batch_folder;
    std::unique_ptr<AtomicWriteBatch> batch;
};

}  // namespace App
