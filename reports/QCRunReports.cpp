/*
 * Gives a QC run its output: a report per line through WriteQCReports, and three summaries that
 * gather the lines as they come. Line reports may run in the background, and the write batch they
 * share is guarded by batch_mutex. AddToSummaries feeds the summaries line by line, and
 * WriteSummaries stores them. That call must come last, because it also finishes the batch the
 * line reports opened.
 */
#include "reports/QCRunReports.h"

#include "app/AtomicFileWriter.h"
#include "reports/QCLineReport.h"
#include "reports/QCSummaryReport.h"

namespace App {

QCRunReports::QCRunReports(std::string projectName) : project_name(std::move(projectName)) {}

QCRunReports::~QCRunReports() = default;

// The first folder asked for fixes the batch: a later report into the same folder shares it, one
// into another folder gets null. The lock keeps two reports from both finding no batch and making
// one each.
AtomicWriteBatch* QCRunReports::BatchFor(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(batch_mutex);
    if (!batch) {
        batch_folder = folder;
        batch = std::make_unique<AtomicWriteBatch>(folder);
    }
    return folder == batch_folder ? batch.get() : nullptr;
}

bool QCRunReports::WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                                   const QC::QCReportSettings& settings, std::vector<std::string>& errors) {
    // The reports of a run are many files in one folder: cleared of stale temporary files once, and
    // synced in groups beside the drawing of the next.
    const AtomicWriteBatch::Scope scope(BatchFor(settings.ReportFolder));
    const qc_report_parms_struct parms(results, line, settings.ReportFolder, settings.ReportPrefix,
                                       settings.PlotsPerPage, errors);
    return WriteQCReports(parms, Domain::QCReportOptions{project_name, settings.IncludeSPSFileName,
                                                         settings.WriteTestResultsText});
}

void QCRunReports::AddToSummaries(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                                  const std::vector<Domain::QCParmList>& items, const QC::QCReportSettings& settings,
                                  std::vector<std::string>& errors) {
    // The three are made and dropped together, so the first stands for all. Their options come
    // from this call's settings; those passed with later lines are not read.
    if (!summaries[0]) {
        const QCSummaryReport::Kind kinds[3] = {QCSummaryReport::Kind::Compare, QCSummaryReport::Kind::Attribute,
                                                QCSummaryReport::Kind::SourceSeparation};
        for (int k = 0; k < 3; ++k)
            summaries[k] = std::make_unique<QCSummaryReport>(
                kinds[k], items, QCSummaryOptions{settings.IncludeSPSFileName, k == 0 && settings.IncludeEN},
                summary_errors);
    }
    for (const auto& summary : summaries) summary->AddLine(line, results);
    // The messages are copied to the caller and the shared list is cleared, so none is told twice.
    errors.insert(errors.end(), summary_errors.begin(), summary_errors.end());
    summary_errors.clear();
}

void QCRunReports::WriteSummaries(const std::vector<Domain::QCParmList>&, const Domain::QCTestParms&,
                                  const QC::QCReportSettings&, std::vector<std::string>& errors) {
    // Summaries kept in the report folder join the run's batch there.
    AtomicWriteBatch* reportBatch = nullptr;
    {
        // The lock covers only the fetch of the pointer; this object goes on owning the batch
        // while it is finished below.
        const std::lock_guard<std::mutex> lock(batch_mutex);
        reportBatch = batch.get();
    }
    const AtomicWriteBatch::Scope scope(reportBatch);
    for (auto& summary : summaries) {
        if (summary) summary->Finish();
        summary.reset();
    }
    errors.insert(errors.end(), summary_errors.begin(), summary_errors.end());
    summary_errors.clear();
    // The run ends with every report under its name, or told.
    if (reportBatch)
        for (const std::string& failure : reportBatch->Finish()) errors.push_back("Failed to write report\n\n" + failure);
}

}  // namespace App
