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
#include "reports/QCReportFiles.h"

namespace App {

struct QCSummaryOptions {
    bool include_sps_file_name = false;  // "Include SPS file name in report name"
    bool include_en = false;             // "Include EN in compare csv"
};

// The fields of one CSV row (RFC 4180 quotes).
std::vector<std::string> CsvRowFields(const std::string& row);

class QCSummaryReport {
public:
    enum class Kind { Attribute = 0, Compare = 1, SourceSeparation = 2 };

    // results[i] belongs to lines[i] and holds one result per switched-on item, in item order. The
    // results and lines are the caller's and must outlive the report.
    QCSummaryReport(Kind kind, const std::vector<std::vector<qc_results_struct>>& results,
                    const std::vector<qc_line_struct>& lines, const std::vector<Domain::QCParmList>& items,
                    QCSummaryOptions options, std::vector<std::string>& errors);

    // Every wanted file of every line and selected item; false when any was not written.
    bool Write();

    std::int32_t ItemCount() const { return static_cast<std::int32_t>(selected.size()); }
    const Domain::QCParmList& SelectedItem(std::size_t k) const { return selected[k].item; }
    // The result of selected item k on line i; null when the line has none.
    const qc_results_struct* ResultOf(std::size_t line, std::size_t k) const;

    // Paths as built, before two items that clash are told apart.
    std::string SummaryFileName(std::size_t k, const std::string& folder, const std::string& extension) const;
    std::string LineCsvFileName(std::size_t line, std::size_t k) const;

    std::vector<std::string> TextBlockHeader(const qc_line_struct& line, const qc_results_struct& result) const;
    std::vector<std::string> TextBlock(const qc_line_struct& line, const qc_results_struct& result) const;
    std::vector<std::string> SummaryCsvHeader(std::size_t k) const;
    std::string SummaryCsvRow(const qc_line_struct& line, const qc_results_struct& result) const;
    std::vector<std::string> LineCsv(const qc_line_struct& line, const qc_results_struct& result,
                                     const Domain::QCParmList& item) const;

private:
    struct Selected {
        Domain::QCParmList item;  // a copy: the report may outlive the caller's list
        std::size_t position;  // among the switched-on items: the index of its results
    };

    // A text summary or summary CSV while a run writes it: the file's lines, the keys (header lines
    // or row fields) of the lines written in this run, and their new blocks or rows.
    struct SummaryDocument {
        bool text = true;
        std::vector<std::string> lines, keys, added;
    };

    // Adds the line's block (text) or row to the pending text summary or summary CSV of item k.
    bool WriteSummary(std::size_t line, std::size_t k, const std::string& path, bool text);
    // Takes out the first old block or row of each line written in this run.
    void RemoveOldEntries(SummaryDocument& document) const;
    // Writes every pending summary, each replacing its file in one step.
    bool StorePending();
    bool WriteLineCsv(std::size_t line, std::size_t k, const std::string& path);
    bool ReadExisting(const std::string& path, bool& isNew, std::vector<std::string>& lines);
    bool Store(const std::string& path, const std::vector<std::string>& lines);
    std::vector<std::string> RowKey(const qc_line_struct& line, const qc_results_struct& result) const;

    Kind kind;
    const std::vector<std::vector<qc_results_struct>>& results;
    const std::vector<qc_line_struct>& lines;
    QCSummaryOptions options;
    std::vector<std::string>& errors;
    std::vector<Selected> selected;
    FileNameRegistry names;
    std::map<std::string, SummaryDocument> pending;
    std::set<std::string> unreadable;
};

}  // namespace App
