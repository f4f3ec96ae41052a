#pragma once
// The survey summaries of a QC run, per QC item of one type: a text summary with one block per line,
// a summary CSV with one row per line, both kept over runs (a line written again has its old block
// or row taken out and the new one appended), and a CSV per line with one row per point. Attribute,
// comparison and source-separation items differ only in names, headers and point columns.
//
// Every file is written through a temporary file renamed over the old one, so a failed write never
// loses what a summary held. Failures (a folder that cannot be made, a file that cannot be written,
// a result that does not fit its line) are appended to the errors; Write answers false for them.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"
#include "reports/ReportFileNames.h"

namespace App {

struct QCSummaryOptions {
    bool include_sps_file_name = false;  // "Include SPS file name in report name"
    bool include_en = false;             // "Include EN in compare csv"
};

class QCSummaryReport {
public:
    enum class Kind { Attribute = 0, Compare = 1, SourceSeparation = 2 };

    // For a run: lines are added one by one as they are processed, and Finish writes the summaries.
    // A line's per-line CSVs are written when it is added; of the rest only the summaries' blocks
    // and rows are kept, so a long run does not hold every line's results.
    QCSummaryReport(Kind kind, const std::vector<Domain::QCParmList>& items, QCSummaryOptions options,
                    std::vector<std::string>& errors);
    // Over a finished run: results[i] belongs to lines[i]. A result belongs to the selected item whose
    // id it carries; a comparison item has one result per compared line. The results and lines are
    // the caller's and must outlive the report.
    QCSummaryReport(Kind kind, const std::vector<std::vector<qc_results_struct>>& results,
                    const std::vector<qc_line_struct>& lines, const std::vector<Domain::QCParmList>& items,
                    QCSummaryOptions options, std::vector<std::string>& errors);

    // Every wanted file of every line and selected item; false when any was not written.
    bool Write();
    // One processed line with its results; false when a file of it was not written.
    bool AddLine(const qc_line_struct& line, const std::vector<qc_results_struct>& lineResults);
    // Writes the text summaries and summary CSVs; false when any file of the run was not written.
    bool Finish();

    std::int32_t ItemCount() const { return static_cast<std::int32_t>(selected.size()); }
    const Domain::QCParmList& SelectedItem(std::size_t k) const { return selected[k].item; }
    // The first result of selected item k on line i of a finished run; null when the line has none.
    const qc_results_struct* ResultOf(std::size_t line, std::size_t k) const;
    // The results of selected item k among a line's results, in their order.
    std::vector<const qc_results_struct*> ResultsOf(const std::vector<qc_results_struct>& lineResults,
                                                    std::size_t k) const;

    // Paths as built, before two items that clash are told apart.
    std::string SummaryFileName(std::size_t k, const std::string& folder, const std::string& extension) const;
    std::string LineCsvFileName(const qc_line_struct& line, const qc_results_struct* result, std::size_t k) const;

    std::vector<std::string> TextBlockHeader(const qc_line_struct& line, const qc_results_struct& result) const;
    std::vector<std::string> TextBlock(const qc_line_struct& line, const qc_results_struct& result) const;
    std::string SummaryCsvRow(const qc_line_struct& line, const qc_results_struct& result) const;
    std::vector<std::string> LineCsv(const qc_line_struct& line, const qc_results_struct& result,
                                     const Domain::QCParmList& item) const;

private:
    struct Selected {
        Domain::QCParmList item;  // a copy: the report may outlive the caller's list
        std::int32_t id;          // the item id its results carry
        // Taken from the first line of the run: the compared file of the summary names, and the
        // series that head a new summary CSV (from the first line with a result).
        std::string compared;
        bool headerSeen = false;
        std::vector<std::string> headerSeries;
    };

    // A text summary or summary CSV while a run writes it: the file's lines (a summary CSV's rows,
    // each with the line ends its quoted fields hold), the keys (header lines or row fields) of the
    // lines written in this run, and their new blocks or rows.
    struct SummaryDocument {
        bool text = true;
        std::vector<std::string> lines, keys, added;
    };

    void NoteLine(const std::vector<qc_results_struct>& lineResults);
    std::vector<std::string> SummaryCsvHeader(std::size_t k) const;
    // Adds the line's block (text) or row to the pending text summary or summary CSV of item k.
    bool WriteSummary(const qc_line_struct& line, const qc_results_struct& result, std::size_t k,
                      const std::string& path, bool text);
    // Takes out the first old block or row of each line written in this run.
    void RemoveOldEntries(SummaryDocument& document) const;
    // Writes every pending summary, each replacing its file in one step.
    bool StorePending();
    // The lines of a text summary, the rows of a summary CSV.
    bool ReadExisting(const std::string& path, bool text, bool& isNew, std::vector<std::string>& lines);
    bool Store(const std::string& path, const std::vector<std::string>& lines);
    std::vector<std::string> RowKey(const qc_line_struct& line, const qc_results_struct& result) const;

    Kind kind;
    const std::vector<std::vector<qc_results_struct>>* results = nullptr;
    const std::vector<qc_line_struct>* lines = nullptr;
    QCSummaryOptions options;
    std::vector<std::string>& errors;
    std::vector<Selected> selected;
    FileNameRegistry names;
    std::map<std::string, SummaryDocument> pending;
    std::set<std::string> unreadable;
    std::set<std::string> badFolders;
    std::size_t linesAdded = 0;
    bool ok = true;
};

}  // namespace App
