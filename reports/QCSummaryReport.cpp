/*
 * Builds the text and CSV summaries of one kind of QC item over many lines, and a CSV per line and
 * result. The constructor picks the enabled items; AddLine matches a line's results to them by id
 * and runs three passes, two of which collect summary text in memory while the third stores its
 * file at once. Finish then drops the old entries of the same lines from each summary file,
 * appends the new ones and replaces the file. Write does both steps for callers that hold all
 * results already. Failures become messages and a false return.
 */
#include "reports/QCSummaryReport.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>

#include "app/CsvText.h"
#include "app/Definitions.h"
#include "app/EightBitText.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "app/VectorUtils.h"
#include "qc/LineReportPaths.h"
#include "qc/QCConfig.h"

namespace App {

namespace {

using QC::ItemParm;

// Items may be shorter than the position asked for; a missing parameter then reads as empty text,
// so a missing flag counts as off. The empty string is static because a reference to it is
// returned.
const std::string& Parm(const Domain::QCParmList& item, std::size_t position) {
    static const std::string empty;
    return position < item.size() ? item[position] : empty;
}

// Output beyond 1023 characters is cut, not overrun. The attribute lets the compiler check literal
// formats against their arguments.
__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The no-value marker, and anything that is no number, is an empty cell.
std::string ValueCell(double value, const char* format) {
    if (value == NO_VALUE || !std::isfinite(value)) return {};
    return Format(format, value);
}

// A comma-separated list as one cell: its trimmed parts joined by blanks.
std::string ListCell(const std::string& list) {
    if (list.empty()) return {};
    std::string cell;
    const std::vector<std::string> parts = Utils::SplitText(list, ',', true);
    for (std::size_t i = 0; i < parts.size(); ++i) cell += (i > 0 ? " " : "") + parts[i];
    return cell;
}

// The series codes up to the first "_", the whole text when it has none.
std::string SeriesCodesPart(const std::string& codes) { return codes.substr(0, codes.find('_')); }

// A set outside 0 to 3 gives no word, which leaves two underscores side by side in the summary's
// file name.
std::string DataSetWord(const Domain::QCParmList& item) {
    const std::int32_t set = Utils::ToInt(Parm(item, QC::ItemDataSet), -1);
    return set >= 0 && set < 4 ? QC::QCCategoryNames[set] : "";
}

// Survey texts as the windows show them: a summary is UTF-8 text whatever its SPS files hold.
std::vector<std::string> Shown(std::vector<std::string> texts) {
    for (std::string& text : texts) text = Utils::EightBitToUtf8(text);
    return texts;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    // Every line gets its line end, the last one too, so text appended on a later run starts on a
    // line of its own.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

}  // namespace

// The position k of an item in the selected list, not its position in the caller's items, is what
// the other methods take.
QCSummaryReport::QCSummaryReport(Kind kind, const std::vector<Domain::QCParmList>& items, QCSummaryOptions options,
                                 std::vector<std::string>& errors)
    : kind(kind), options(options), errors(errors) {
    for (const Domain::QCParmList& item : items) {
        if (Parm(item, QC::ItemEnabled) != "1") continue;
        // The id is what a result carries of its item: results of items that failed or of a
        // comparison with several lines do not line up with the item positions.
        if (Utils::ToInt(Parm(item, QC::ItemType), -1) == static_cast<std::int32_t>(kind))
            selected.push_back(Selected{item, Utils::ToInt(Parm(item, QC::ItemId), 0), {}, false, {}});
    }
}

// Keeps pointers to the caller's results and lines, which must stay alive until Write is done. The
// first line is noted here so that file names and headers can be asked for before Write. Write
// notes it again without harm: the compared name comes out the same, and headerSeen stops the
// series from being added twice.
QCSummaryReport::QCSummaryReport(Kind kind, const std::vector<std::vector<qc_results_struct>>& results,
                                 const std::vector<qc_line_struct>& lines,
                                 const std::vector<Domain::QCParmList>& items, QCSummaryOptions options,
                                 std::vector<std::string>& errors)
    : QCSummaryReport(kind, items, options, errors) {
    this->results = &results;
    this->lines = &lines;
    if (!results.empty()) NoteLine(results.front());
}

// One item may have several results on a line, and all are returned in the order they stand. The
// pointers lead into lineResults, so they hold only while that vector is left unchanged.
std::vector<const qc_results_struct*> QCSummaryReport::ResultsOf(const std::vector<qc_results_struct>& lineResults,
                                                                 std::size_t k) const {
    std::vector<const qc_results_struct*> found;
    if (k >= selected.size()) return found;
    for (const qc_results_struct& result : lineResults)
        if (result.idx == selected[k].id && result.qc_type == static_cast<std::int32_t>(kind)) found.push_back(&result);
    return found;
}

// Answers only for results given to the constructor; an object fed through AddLine alone gets null
// here.
const qc_results_struct* QCSummaryReport::ResultOf(std::size_t line, std::size_t k) const {
    if (!results || line >= results->size()) return nullptr;
    const std::vector<const qc_results_struct*> found = ResultsOf((*results)[line], k);
    return found.empty() ? nullptr : found.front();
}

void QCSummaryReport::NoteLine(const std::vector<qc_results_struct>& lineResults) {
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const std::vector<const qc_results_struct*> found = ResultsOf(lineResults, k);
        Selected& item = selected[k];
        // The compared name is part of the summary's file name, so it is taken from the first line
        // only and stays fixed for the run; if that line has no result for the item, it stays
        // empty. The header series may come from a later line. This relies on linesAdded still
        // being 0 here, so AddLine must call NoteLine before it counts the line.
        if (linesAdded == 0) item.compared = found.empty() ? std::string() : Utils::GetFileBaseName(found.front()->compare_name);
        if (item.headerSeen || found.empty()) continue;
        item.headerSeen = true;
        for (const qc_series_struct& series : found.front()->series) item.headerSeries.push_back(Domain::QCSeriesLabel(series));
    }
}

// The name depends on the item and the first line noted, not on the line being added, so all lines
// of a run meet in one file. With codes "A" and "B" and series codes "X_Y", a source-separation
// summary is named "source_separation_summary__A-B_X".
std::string QCSummaryReport::SummaryFileName(std::size_t k, const std::string& folder,
                                             const std::string& extension) const {
    const Domain::QCParmList& item = SelectedItem(k);
    const std::string codes = Parm(item, QC::ItemCode1), indexes = Parm(item, QC::ItemIndexes);
    const std::string series = SeriesCodesPart(Parm(item, QC::ItemSeriesCodes));
    std::string name;
    switch (kind) {
    case Kind::Attribute:
        name = "attribute_summary_" + DataSetWord(item) + "_" + codes + "_" + indexes + "_" + series;
        break;
    case Kind::Compare:
        name = "compare_summary_" + DataSetWord(item) + "_vs_" + selected[k].compared + "_" + codes + "_" + indexes +
               "_" + series;
        break;
    case Kind::SourceSeparation:
        name = "source_separation_summary__" + codes + "-" + Parm(item, QC::ItemCode2) + "_" + series;
        break;
    }
    // Only the name is made fit for a file; the folder and the extension are joined afterwards and
    // keep their separators and dot.
    return Utils::CombinePath(folder, QC::SafeFileNamePart(name) + "." + extension);
}

// Code and point index go into the name when they are set, which keeps apart several results of
// one item on the same line. The result may be null: those parts are then left out and the
// compared name is empty.
std::string QCSummaryReport::LineCsvFileName(const qc_line_struct& line, const qc_results_struct* result,
                                             std::size_t k) const {
    std::string name = QC::LineFileNamePart(line.name);
    if (options.include_sps_file_name) name += "_" + QC::SafeFileNamePart(Utils::GetFileBaseName(line.file_name));
    if (result && !result->code.empty()) name += "_" + QC::SafeFileNamePart(result->code);
    if (result && !result->point_index.empty()) name += "_" + QC::SafeFileNamePart(result->point_index);
    switch (kind) {
    case Kind::Attribute: name += "_Attribute.csv"; break;
    case Kind::Compare: name += " - " + QC::SafeFileNamePart(result ? result->compare_name : "") + "_Compare.csv"; break;
    case Kind::SourceSeparation: name += "_Source_Separation.csv"; break;
    }
    return Utils::CombinePath(Parm(SelectedItem(k), QC::ItemLineCSVFolder), name);
}

// These lines are also the key by which RemoveOldEntries finds the block on a later run. Their
// number (6 for a comparison, 4 for an attribute, 3 for source separation) and the "File 1:" or
// "File:" that opens them must stay in step with the header size and marker there. A change of
// wording leaves blocks already in the files unrecognised, and they stay beside the new ones.
std::vector<std::string> QCSummaryReport::TextBlockHeader(const qc_line_struct& line,
                                                          const qc_results_struct& result) const {
    std::vector<std::string> header;
    if (kind == Kind::Compare)
        header = {"File 1: " + line.file_name, "Line 1: " + line.name,
                  "File 2: " + Utils::GetFileName(result.compare.compare_file), "Line 2: " + result.compare.compare_line,
                  "Instrument code: " + result.code, "Point index: " + result.point_index};
    else
        header = {"File: " + line.file_name, "Line: " + line.name, "Instrument code: " + result.code};
    if (kind == Kind::Attribute) header.push_back("Point index: " + result.point_index);
    return Shown(std::move(header));
}

std::vector<std::string> QCSummaryReport::TextBlock(const qc_line_struct& line,
                                                    const qc_results_struct& result) const {
    std::vector<std::string> block = TextBlockHeader(line, result);
    const std::vector<std::int32_t>& positions = result.point_indexes;
    const bool any = !positions.empty();
    // The entries of point_indexes are positions in line.points and are used without a range
    // check; AddLine drops results that do not fit before it comes here. First and last follow the
    // order of the result, not the smallest and largest point number.
    const double first = any ? line.points[static_cast<std::size_t>(positions.front())].point_num : 0.0;
    const double last = any ? line.points[static_cast<std::size_t>(positions.back())].point_num : 0.0;
    block.push_back(Format("First point: %.2f", first));
    block.push_back(Format("Last point:  %.2f", last));
    block.push_back(Format("Num points:  %zu", positions.size()));
    block.emplace_back();
    if (any) {
        // The source-separation summary has always set its head one column further right.
        block.push_back(kind == Kind::SourceSeparation ? Format("%32s%8s%8s%8s", "Mean", "Min", "Max", "SD")
                                                       : Format("%32s%8s%8s%7s", "Mean", "Min", "Max", "SD"));
        for (const qc_series_struct& series : result.series)
            block.push_back(Format("%-24s%8.1f%8.1f%8.1f%8.1f", Domain::QCSeriesLabel(series).c_str(),
                                   series.stats.Mean, series.stats.Min, series.stats.Max, series.stats.StdDev));
    } else {
        block.push_back("No matching points found");
    }
    // The closing rule belongs to the block: it stands before the next marker line, so it goes
    // when the block is removed.
    block.push_back(std::string(28, '_'));
    return block;
}

// Two header rows of equal width. Each series takes three columns, its label above "Mean" and two
// blanks beside it. An attribute summary with two series has 8 + 2 * 3 cells and an empty last
// one, 15 in all; a comparison has one more for "File2". SummaryCsvRow ends its rows with the same
// empty cell.
std::vector<std::string> QCSummaryReport::SummaryCsvHeader(std::size_t k) const {
    // The series of the item's result on the first line of the run that has one.
    std::vector<std::string> top = {"File", "Line", "Seq", "Instr code", "Index", "FSP", "LSP", "Num points"};
    if (kind == Kind::Compare) {
        top[0] = "File1";
        top.insert(top.begin() + 1, "File2");
    }
    std::vector<std::string> second(top.size());
    for (const std::string& label : selected[k].headerSeries) {
        top.insert(top.end(), {label, "", ""});
        second.insert(second.end(), {"Mean", "Min", "Max"});
    }
    top.emplace_back();
    second.emplace_back();
    return {Utils::CsvLine(top), Utils::CsvLine(second)};
}

// Serves both as the first cells of a CSV row and as its key, so its size must equal keySize in
// RemoveOldEntries: 3 for a comparison, otherwise 2.
std::vector<std::string> QCSummaryReport::RowKey(const qc_line_struct& line, const qc_results_struct& result) const {
    if (kind == Kind::Compare) return Shown({line.file_name, result.compare_name, line.name});
    return Shown({line.file_name, line.name});
}

std::string QCSummaryReport::SummaryCsvRow(const qc_line_struct& line, const qc_results_struct& result) const {
    std::vector<std::string> fields = RowKey(line, result);
    // Only lines of type 'S' show their sequence number; the others show 0.
    fields.push_back(std::to_string(line.type == 'S' ? line.seq : 0));
    fields.push_back(Utils::EightBitToUtf8(ListCell(result.code)));
    fields.push_back(Utils::EightBitToUtf8(ListCell(result.point_index)));
    const std::vector<std::int32_t>& positions = result.point_indexes;
    // A result without points still gets its row, which then stops after the point index and the
    // empty last cell.
    if (!positions.empty()) {
        fields.push_back(Format("%10.2f", line.points[static_cast<std::size_t>(positions.front())].point_num));
        fields.push_back(Format("%10.2f", line.points[static_cast<std::size_t>(positions.back())].point_num));
        fields.push_back(std::to_string(positions.size()));
        for (const qc_series_struct& series : result.series)
            for (double value : {series.stats.Mean, series.stats.Min, series.stats.Max})
                fields.push_back(ValueCell(value, "%.1f"));
    }
    fields.emplace_back();
    return Utils::CsvLine(fields);
}

std::vector<std::string> QCSummaryReport::LineCsv(const qc_line_struct& line, const qc_results_struct& result,
                                                  const Domain::QCParmList& item) const {
    // The precision is held to 0 to 6 before it becomes part of a format string: "2" gives "%.2f",
    // and "9" is cut to "%.6f".
    const int decimals = std::clamp(Utils::ToInt(Parm(item, QC::ItemPrecision), 0), 0, 6);
    const std::string valueFormat = "%." + std::to_string(decimals) + "f";
    const bool compare = kind == Kind::Compare, en = compare && options.include_en;
    std::vector<std::string> rows;

    std::vector<std::string> header = {"Code", "Line", "Shot"};
    if (compare) header.insert(header.end(), {"Index1", "Index2"});
    else header.push_back("Index");
    if (en) header.insert(header.end(), {"E", "N"});
    for (const qc_series_struct& series : result.series) {
        header.push_back(Domain::QCSeriesLabel(series));
        // Each spec adds a column of its own after the series' values, headed by its limits, such
        // as "-1.0 <=> 1.0".
        for (const App::sps_qc_spec_struct& spec : series.specs) header.push_back(Format("%.1f <=> %.1f", spec.Min, spec.Max));
    }
    rows.push_back(Utils::CsvLine(header));

    const std::string lineName = Utils::EightBitToUtf8(result.line_name);
    // p counts the result's points and is the common index into the series' values, their flags
    // and the compared indexes; only the entry found at p is a position in line.points.
    for (std::size_t p = 0; p < result.point_indexes.size(); ++p) {
        const sps_qc_point_struct& point = line.points[static_cast<std::size_t>(result.point_indexes[p])];
        // For source separation the code comes from the result, for the other kinds from the point
        // itself.
        std::vector<std::string> fields = {Utils::EightBitToUtf8(kind == Kind::SourceSeparation ? result.code : point.code),
                                           lineName, Format("%.2f", point.point_num), std::to_string(point.point_index)};
        if (compare) {
            const std::vector<std::int32_t>& second = result.compare.compare_point_indexes;
            // A point without a compared partner in the list shows index 0.
            fields.push_back(std::to_string(p < second.size() ? second[p] : 0));
        }
        if (en) fields.insert(fields.end(), {Format("%.1f", point.E), Format("%.1f", point.N)});
        for (const qc_series_struct& series : result.series) {
            // A position without a value keeps its cells, so that later columns stay under their heads.
            const double value = p < series.values.size() ? series.values[p] : NO_VALUE;
            fields.push_back(ValueCell(value, valueFormat.c_str()));
            for (std::size_t s = 0; s < series.specs.size(); ++s) {
                // "FAIL" needs a value and a stored flag that is false. A missing value, or a flag
                // list that is too short, leaves the cell empty, just as a pass does.
                const bool passed = value == NO_VALUE || s >= series.spec_flags.size() ||
                                    p >= series.spec_flags[s].size() || series.spec_flags[s][p];
                fields.push_back(passed ? "" : "FAIL");
            }
        }
        rows.push_back(Utils::CsvLine(fields));
    }

    // The last row puts each spec's Tag under that spec's column, so its blanks must match the
    // header: 4 leading cells, 5 for a comparison, 7 with E and N, then one under each series'
    // values. A comparison without E and N and with two series of one spec each gives 5 + 2 * 2 =
    // 9 cells.
    std::vector<std::string> failures = {"Test failures:", "", "", ""};
    if (compare) failures.emplace_back();
    if (en) failures.insert(failures.end(), {"", ""});
    for (const qc_series_struct& series : result.series) {
        failures.emplace_back();
        for (const App::sps_qc_spec_struct& spec : series.specs) failures.push_back(std::to_string(spec.Tag));
    }
    rows.push_back(Utils::CsvLine(failures));
    return rows;
}

// A file that does not exist is no failure: isNew is set and the result is true with no lines.
// False means that the file is there but could not be read, which is told in the messages.
bool QCSummaryReport::ReadExisting(const std::string& path, bool text, bool& isNew, std::vector<std::string>& fileLines) {
    std::error_code ec;
    isNew = !std::filesystem::exists(path, ec);
    fileLines.clear();
    if (isNew) return true;
    std::string bytes, error;
    if (text) {
        if (Utils::ReadLinesFromFile(path, fileLines)) return true;
    } else if (Utils::ReadWholeFile(path, bytes, &error)) {
        // A row ends where its record does: a quoted note edited in elsewhere may hold line ends.
        std::vector<std::string> fields;
        for (std::size_t at = 0; at < bytes.size();) {
            const Utils::CsvRecordEnd row = Utils::ReadCsvRecord(bytes, at, fields);
            // The record's own bytes are kept, not its fields, so rows that stay are written back
            // with their quoting unchanged. The line end is left out because JoinLines adds it.
            fileLines.emplace_back(bytes, at, row.end - at);
            at = row.next;
        }
        return true;
    }
    errors.push_back(error.empty() ? Utils::FileAccessErrorText(path) : error);
    return false;
}

bool QCSummaryReport::Store(const std::string& path, const std::vector<std::string>& fileLines) {
    std::string error;
    if (Utils::WriteFileAtomically(path, JoinLines(fileLines), &error)) return true;
    errors.push_back(error.empty() ? Utils::FileAccessErrorText(path) : error);
    return false;
}

namespace {

// The line feed after each part keeps keys apart whose parts would run together: "a", "bc" and
// "ab", "c" give different keys.
std::string JoinKey(std::vector<std::string>::const_iterator first, std::vector<std::string>::const_iterator last) {
    std::string key;
    for (auto it = first; it != last; ++it) key += *it + '\n';
    return key;
}

}  // namespace

// Works on the lines read from the file only; what this run added is still apart in
// document.added. Each key is erased from the wanted set on its first match, so it removes one
// entry, and further old entries with the same key stay. Without that, a line stored twice would
// lose both.
void QCSummaryReport::RemoveOldEntries(SummaryDocument& document) const {
    std::set<std::string> wanted(document.keys.begin(), document.keys.end());
    std::vector<std::string> kept;
    kept.reserve(document.lines.size());
    const std::vector<std::string>& old = document.lines;
    if (document.text) {
        // A block runs from a marker line to the line before the next one; the first block of each
        // line (its header lines equal) goes. Lines before the first block are never touched.
        const std::string marker = kind == Kind::Compare ? "File 1:" : "File:";
        // Must equal the number of lines TextBlockHeader returns for the kind. The "File 2:" line
        // of a comparison does not contain the marker "File 1:", so it does not split a block.
        const std::size_t headerSize = kind == Kind::Compare ? 6 : kind == Kind::Attribute ? 4 : 3;
        for (std::size_t start = 0; start < old.size();) {
            if (old[start].find(marker) == std::string::npos) {
                kept.push_back(old[start++]);
                continue;
            }
            std::size_t end = start + 1;
            while (end < old.size() && old[end].find(marker) == std::string::npos) ++end;
            // Blocks of earlier versions hold the names' raw bytes: they are known by their shown text.
            const std::vector<std::string> header = Shown(std::vector<std::string>(
                old.begin() + static_cast<std::ptrdiff_t>(start), old.begin() + static_cast<std::ptrdiff_t>(std::min(start + headerSize, end))));
            // A block with fewer lines than a full header cannot be matched and is kept as it
            // stands.
            const bool remove = end - start >= headerSize && wanted.erase(JoinKey(header.begin(), header.end())) > 0;
            if (!remove) kept.insert(kept.end(), old.begin() + static_cast<std::ptrdiff_t>(start),
                                     old.begin() + static_cast<std::ptrdiff_t>(end));
            start = end;
        }
    } else {
        // The first row of each line goes: its file, (compared file,) and line fields equal.
        const std::size_t keySize = kind == Kind::Compare ? 3 : 2;
        std::vector<std::string> fields;
        for (const std::string& row : old) {
            Utils::ReadCsvRecord(row, 0, fields);
            // As for the text blocks: rows of earlier versions hold raw bytes.
            if (fields.size() > keySize) {
                fields.resize(keySize);
                const std::vector<std::string> key = Shown(fields);
                if (wanted.erase(JoinKey(key.begin(), key.end())) > 0) continue;
            }
            kept.push_back(row);
        }
    }
    // The old lines are read through a reference to document.lines, so the kept ones may replace
    // them only after the loops.
    document.lines = std::move(kept);
}

// Writes nothing to disk: the entry waits in pending under its path until StorePending. The file
// is read when its path first comes up, and later lines reuse that copy.
bool QCSummaryReport::WriteSummary(const qc_line_struct& line, const qc_results_struct& result, std::size_t k,
                                   const std::string& path, bool text) {
    auto document = pending.find(path);
    if (document == pending.end()) {
        SummaryDocument fresh;
        fresh.text = text;
        bool isNew = false;
        // A path that could not be read is remembered, so its error is told once while each
        // further line still returns false. It never enters pending, so the file is not replaced
        // by one that lacks its old content.
        if (unreadable.count(path)) return false;
        if (!ReadExisting(path, text, isNew, fresh.lines)) {
            unreadable.insert(path);
            return false;
        }
        if (isNew && text)
            fresh.lines = {kind == Kind::Attribute ? "SPS Attribute Summary"
                           : kind == Kind::Compare ? "SPS Comparison Summary"
                                                   : "SPS Source Separation Summary",
                           ""};
        else if (isNew)
            fresh.lines = SummaryCsvHeader(k);
        document = pending.emplace(path, std::move(fresh)).first;
    }
    SummaryDocument& summary = document->second;
    if (text) {
        const std::vector<std::string> header = TextBlockHeader(line, result);
        // The key marks what to remove from the old file, the block is what to append. Two results
        // of one line with equal keys therefore both survive, since removal does not look at added
        // entries.
        summary.keys.push_back(JoinKey(header.begin(), header.end()));
        const std::vector<std::string> block = TextBlock(line, result);
        summary.added.insert(summary.added.end(), block.begin(), block.end());
    } else {
        const std::vector<std::string> key = RowKey(line, result);
        summary.keys.push_back(JoinKey(key.begin(), key.end()));
        summary.added.push_back(SummaryCsvRow(line, result));
    }
    return true;
}

bool QCSummaryReport::StorePending() {
    bool ok = true;
    for (auto& [path, document] : pending) {
        // The old blocks or rows go and the new ones come in one replacement of the file.
        RemoveOldEntries(document);
        document.lines.insert(document.lines.end(), document.added.begin(), document.added.end());
        // Store stands before "&& ok" so that one failed file does not keep the rest from being
        // written.
        ok = Store(path, document.lines) && ok;
    }
    pending.clear();
    return ok;
}

// An object made without results has nothing to add here, and the call only finishes.
bool QCSummaryReport::Write() {
    if (lines && results)
        for (std::size_t i = 0; i < lines->size(); ++i) {
            // A line beyond the end of the results is added with none, and so counts as failed
            // when items are selected. Static storage and a matching const type let both branches
            // bind by reference without copying the results.
            static const std::vector<qc_results_struct> none;
            AddLine((*lines)[i], i < results->size() ? (*results)[i] : none);
        }
    return Finish();
}

// Adds one line to every selected item. The return value speaks for this line alone, while the ok
// member collects the failures of the whole run for Finish. An item without a result makes the
// line fail but adds no message here.
bool QCSummaryReport::AddLine(const qc_line_struct& line, const std::vector<qc_results_struct>& lineResults) {
    NoteLine(lineResults);
    const std::size_t i = linesAdded++;
    bool lineOk = true;
    struct Pass {
        ItemParm flag, folder;
        int which;
    };
    const Pass passes[] = {{QC::ItemWriteSummaryTXT, QC::ItemSummaryTXTFolder, 0},
                           {QC::ItemWriteSummaryCSV, QC::ItemSummaryCSVFolder, 1},
                           {QC::ItemWriteLineCSV, QC::ItemLineCSVFolder, 2}};
    std::vector<std::vector<const qc_results_struct*>> found;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        found.push_back(ResultsOf(lineResults, k));
        if (found.back().empty()) lineOk = false;
        // Misfits are removed before the passes start, so each is told once and not once per
        // output. The writers below index the line's points unchecked and depend on this step.
        auto fits = std::remove_if(found.back().begin(), found.back().end(), [&](const qc_results_struct* result) {
            if (ResultFitsLine(*result, line)) return false;
            errors.push_back("Line " + line.name + " - " + result->item_name +
                             ": the result does not fit the line's points; no summary written");
            return true;
        });
        if (fits != found.back().end()) lineOk = false;
        found.back().erase(fits, found.back().end());
    }
    for (const Pass& pass : passes) {
        for (std::size_t k = 0; k < selected.size(); ++k) {
            const Domain::QCParmList& item = SelectedItem(k);
            for (std::size_t j = 0; j < found[k].size(); ++j) {
                const qc_results_struct* result = found[k][j];
                if (Parm(item, pass.flag) != "1") continue;
                const std::string& folder = Parm(item, pass.folder);
                if (folder.empty() || !Utils::ForceDirectory(folder)) {
                    const std::string why = std::strerror(errno);
                    // The folder is told the first time only, but every result that needed it
                    // still marks its line as failed.
                    if (badFolders.insert(folder).second)
                        errors.push_back("Unable to create the summary folder \"" + folder + "\" of " +
                                         Domain::QCItemName(item) + ": " + why);
                    lineOk = false;
                    continue;
                }
                // A summary keeps its owner from line to line ("0:2" is the text summary of item
                // 2), as all lines share that file. A line CSV adds the line and the result:
                // "2:2:5:0" is the first result of item 2 on the sixth line.
                std::string owner = std::to_string(pass.which) + ":" + std::to_string(k);
                if (pass.which == 2) owner += ":" + std::to_string(i) + ":" + std::to_string(j);
                // Stays false when the writer throws, so the line is marked as failed after the
                // catch as well.
                bool written = false;
                try {
                    if (pass.which == 0)
                        written = WriteSummary(line, *result, k, names.Claim(SummaryFileName(k, folder, "txt"), owner), true);
                    else if (pass.which == 1)
                        written = WriteSummary(line, *result, k, names.Claim(SummaryFileName(k, folder, "csv"), owner), false);
                    else
                        written = Store(names.Claim(LineCsvFileName(line, result, k), owner), LineCsv(line, *result, item));
                } catch (const std::exception& e) {
                    // One file that fails (out of memory, say) does not stop the others.
                    errors.push_back("Line " + line.name + " - " + result->item_name + ": " + e.what());
                }
                lineOk = lineOk && written;
            }
        }
    }
    ok = ok && lineOk;
    return lineOk;
}

// Storing comes first in the expression, so summaries are written even when a line failed before.
// Pending is empty afterwards: a second call writes nothing and returns the same answer.
bool QCSummaryReport::Finish() {
    // A summary is read once and written once per run, whatever the number of lines.
    ok = StorePending() && ok;
    return ok;
}

}  // namespace App
