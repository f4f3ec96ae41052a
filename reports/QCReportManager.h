#pragma once
// The QC report of one processed line: a PDF with a title page and, per QC result, a section of
// plot pages followed by the test results; and, when the project asks for it, a text file of the
// test results. Failures are appended to the caller's messages, never thrown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/QCRecords.h"

namespace App {
class ReportPlot;
class ReportWriter;
}  // namespace App

namespace Domain {

// What the project says about the QC reports.
struct QCReportOptions {
    std::string project_name;
    bool include_sps_file_name = false;  // "Include SPS file name in report name"
    bool write_text_report = false;      // "Write test results to text file"
};

class QCReportManager {
public:
    // Everything is the caller's and must outlive the manager.
    QCReportManager(const std::vector<qc_results_struct>& results, const qc_line_struct& line,
                    const std::vector<std::vector<std::string>>& textBlocks, const std::string& reportFolder,
                    const std::string& reportPrefix, std::int32_t plotsPerPage, std::vector<std::string>& messages,
                    QCReportOptions options);
    ~QCReportManager();
    QCReportManager(const QCReportManager&) = delete;
    QCReportManager& operator=(const QCReportManager&) = delete;

    // True when the PDF report was saved.
    bool Run();

    // The report's path with the extension ("pdf" or "txt").
    std::string ReportFileName(const std::string& extension) const;
    // The three centred header lines of a result's pages.
    struct HeaderTexts {
        std::string title, line2, line3;
    };
    HeaderTexts ResultHeader(const qc_results_struct& result) const;
    std::string DocumentTitle() const;
    // The plots of a result, in print order (layout markers included).
    std::vector<std::unique_ptr<App::ReportPlot>> BuildPlotList(std::size_t resultIndex) const;
    std::int32_t TestCount(std::size_t resultIndex) const;
    std::int32_t TestResultsLineCount(std::size_t resultIndex) const;
    // Inches the test results take on the page in the writer's styles; only while a report is written.
    double TestResultsHeight(std::size_t resultIndex) const;
    const std::string& FileName() const { return fileName; }
    // The line's PDF report, begun, drawn and saved on the writer given; true when it was saved. A
    // failure is told in the messages, except a save the writer refused for the general writer.
    bool Draw(App::ReportWriter& pdf);

private:
    bool WritePDFReport();
    bool BeginDocument();
    void WriteResultSection(std::size_t resultIndex);
    void StartResultPage(const HeaderTexts& header, bool force);
    void WriteMessagePage(const HeaderTexts& header, const std::string& itemName, const std::string& message);
    void WriteTestResults(std::size_t resultIndex);
    void WriteTextReport();
    std::string LineMessage(const std::string& text) const;

    const std::vector<qc_results_struct>* results;
    const qc_line_struct* line;
    const std::vector<std::vector<std::string>>* textBlocks;
    App::ReportWriter* writer = nullptr;
    const std::string* reportFolder;
    const std::string* reportPrefix;
    std::int32_t plotsPerPage;
    std::vector<std::string>* messages;
    std::string fileName;
    QCReportOptions options;
};

// Points of the QC range in the shortest form ("12", "12.5").
std::string PointNumberText(double value);

}  // namespace Domain
