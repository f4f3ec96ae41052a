/*
 * Writes a line's QC report as a PDF and, when asked, its prepared text sections as a text file.
 * WritePDFReport checks the target and passes Draw to App::DrawReport, which supplies the writer.
 * Draw sets up the document, writes a section per result and saves. A section is either a page
 * with the reason why the result cannot be shown, or the plots followed by the test results. Draw
 * sets the writer member and clears it at its end, so the drawing methods must be called from
 * within it. Failures are collected in the caller's message list.
 */
#include "reports/QCReportManager.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/QCVocabulary.h"
#include "domain/ShotEvents.h"
#include "qc/LineReportPaths.h"
#include "reports/ReportFileNames.h"
#include "reports/ReportMultiplot.h"
#include "reports/ReportPlot.h"
#include "reports/ReportWriterFactory.h"
#include "reports/VelmorReportPlotDataFactory.h"

namespace Domain {

namespace {

constexpr const char* HEADER_STYLE = "HeaderLargeBoldBlue";

struct ReportStyle {
    const char* name;
    const char* font;
    std::int32_t size;
    bool bold;
    std::uint32_t colour;  // 0x00BBGGRR
};

// With blue in the high byte, 0xFF0000 is blue, 0x0000FF is red and 0x008000 is green. The drawing
// code selects these styles by name, so a renamed entry must be renamed there too.
constexpr ReportStyle REPORT_STYLES[] = {
    {"InfoLabel", "Arial", 12, true, 0xFF0000},     {"InfoText", "Consolas", 12, false, 0x000000},
    {"SectionText", "Consolas", 10, false, 0x000000}, {"HeaderRow", "Consolas", 11, true, 0xFF0000},
    {"PassText", "Consolas", 10, false, 0x008000},  {"FailText", "Consolas", 10, false, 0x0000FF},
    {"InvalidText", "Consolas", 10, false, 0x800000},
};

std::string PointRangeText(const qc_line_struct& line) {
    return PointNumberText(line.fsp) + "-" + PointNumberText(line.lsp);
}

}  // namespace

std::string PointNumberText(double value) {
    // As "%.15g" prints it, without the cost of printf for each point of each failing range.
    char buffer[64];
    // to_chars writes no terminating zero, so the string is cut at the returned end pointer.
    // Fifteen significant digits with sign, point and exponent fit easily in 64 characters. 1234.0
    // gives "1234", 1234.5 gives "1234.5", and 1e15 switches to "1e+15".
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, written.ptr);
}

// Apart from plotsPerPage and options, the arguments are held by address. They must outlive the
// manager, and a temporary string for the folder or prefix would leave a dangling pointer.
QCReportManager::QCReportManager(const std::vector<qc_results_struct>& results, const qc_line_struct& line,
                                 const std::vector<std::vector<std::string>>& textBlocks,
                                 const std::string& reportFolder, const std::string& reportPrefix,
                                 std::int32_t plotsPerPage, std::vector<std::string>& messages,
                                 QCReportOptions options)
    : results(&results), line(&line), textBlocks(&textBlocks), reportFolder(&reportFolder),
      reportPrefix(&reportPrefix), plotsPerPage(plotsPerPage), messages(&messages), options(std::move(options)) {}

QCReportManager::~QCReportManager() = default;

// The text report is written even when the PDF failed. The return value speaks for the PDF alone;
// a failed text file shows only in the messages.
bool QCReportManager::Run() {
    const bool written = WritePDFReport();
    if (options.write_text_report) WriteTextReport();
    return written;
}

std::string QCReportManager::LineMessage(const std::string& text) const { return "Line " + line->name + " - " + text; }

std::string QCReportManager::ReportFileName(const std::string& extension) const {
    // The QC window finds a line's reports by the same name.
    QC::ReportFileParts parts;
    parts.ReportPrefix = *reportPrefix;
    parts.LineName = line->name;
    parts.SPSFilePath = line->file_name;
    parts.IncludeSPSFileName = options.include_sps_file_name;
    return Utils::CombinePath(*reportFolder, QC::ReportFileName(parts, extension));
}

std::string QCReportManager::DocumentTitle() const {
    return "ROV OR Report - Project " + options.project_name + " - Line " + Utils::Trim(line->name);
}

QCReportManager::HeaderTexts QCReportManager::ResultHeader(const qc_results_struct& result) const {
    HeaderTexts header;
    header.title = DocumentTitle();
    header.line2 = Utils::Trim(result.item_name);
    if (result.qc_type == 1) header.line2 += " vs " + Utils::Trim(result.compare_name);
    header.line2 += " - Points " + PointRangeText(*line);
    std::string first, second;
    if (header.line2.size() >= 100 && Utils::SplitNearMiddle(header.line2, 100, false, first, second)) {
        header.line2 = first;
        header.line3 = second;
    }
    return header;
}

bool QCReportManager::WritePDFReport() {
    fileName = ReportFileName("pdf");
    std::error_code ec;
    // The overloads taking an error code do not throw; an error reads as false, so a missing or
    // unreadable folder is refused here as well.
    if (!std::filesystem::is_directory(*reportFolder, ec)) {
        messages->push_back(LineMessage("Failed to write report") + "\n\nThe report folder is not a folder: " +
                            *reportFolder);
        return false;
    }
    // The new report replaces the old one only once it is complete; a report that cannot be
    // replaced (a folder of that name, a file without write access) is refused first.
    if (std::filesystem::exists(fileName, ec)) {
        std::string why;
        // An empty reason means the file may be replaced. errno is read straight after access
        // fails, before another call can change it.
        if (!std::filesystem::is_regular_file(fileName, ec))
            why = "it is not a file";
        else if (::access(fileName.c_str(), W_OK) != 0)
            why = std::strerror(errno);
        if (!why.empty()) {
            messages->push_back(LineMessage("Failed to write report") + "\n\n" + fileName + ": " + why);
            return false;
        }
    }
    return App::DrawReport(fileName, *messages, [this](App::ReportWriter& pdf) { return Draw(pdf); });
}

// Returns true only when SaveDocument succeeded. An exception from the drawing becomes a message
// and a false result, so it does not pass through App::DrawReport, and the writer pointer is
// cleared on that path too.
bool QCReportManager::Draw(App::ReportWriter& pdf) {
    writer = &pdf;
    bool saved = false;
    try {
        if (BeginDocument()) {
            for (std::size_t i = 0; i < results->size(); ++i) WriteResultSection(i);
            saved = writer->SaveDocument();
            // A report only the general writer draws is drawn again there, without a message.
            if (!saved && !writer->WantsGeneralWriter())
                messages->push_back(LineMessage("Failed to write report") + "\n\n" + writer->LastError());
        }
    } catch (const std::exception& e) {
        messages->push_back(LineMessage("Failed to write report") + "\n\n" + e.what());
    }
    writer = nullptr;
    return saved;
}

bool QCReportManager::BeginDocument() {
    writer->SetOrientation(1);
    // The styles are registered before the first page and stay the same for the whole document;
    // later code only selects them by name.
    for (const ReportStyle& s : REPORT_STYLES) writer->SetStyle(s.name, s.font, s.size, s.bold, false, s.colour, 0);
    writer->SetTopMargin(1.0);
    writer->SetLeftMargin(0.5);
    writer->SetRightMargin(0.5);
    writer->SetBottomMargin(0.5);
    writer->EnableOutlines();
    writer->SetDocumentInfo("", "", "QC report", DocumentTitle());
    // When this fails, Draw neither writes a section nor tries to save, so the writer's own error
    // is reported here.
    if (!writer->BeginDocument()) {
        messages->push_back(LineMessage("Failed to write report") + "\n\n" + writer->LastError());
        return false;
    }
    writer->SetHeaderCentre(HEADER_STYLE, DocumentTitle());
    writer->SetHeaderLine2("");
    writer->SetHeaderLine3("");
    writer->NewPage(0);
    writer->SelectStyle("Heading1");
    writer->WriteParagraph("ROV OR REPORT");
    writer->NewLine();
    writer->WriteParagraph("Project:\t" + options.project_name);
    writer->WriteParagraph("Line:\t" + line->name);
    writer->WriteParagraph("Point Range: " + PointRangeText(*line));
    writer->WriteParagraph(std::string(110, '_'));
    writer->SectionBreak();
    return true;
}

// The header texts are set before the page is requested. Both calls in this class force the page,
// which gives NewPage mode 1; the front page uses mode 0.
void QCReportManager::StartResultPage(const HeaderTexts& header, bool force) {
    writer->SetHeaderCentre(HEADER_STYLE, header.title);
    writer->SetHeaderLine2(header.line2);
    writer->SetHeaderLine3(header.line3);
    writer->NewPage(force ? 1 : 0);
}

void QCReportManager::WriteMessagePage(const HeaderTexts& header, const std::string& itemName,
                                       const std::string& message) {
    StartResultPage(header, true);
    writer->AddOutline(itemName, 1);
    writer->NewLine();
    writer->NewLine();
    writer->SelectStyle("InfoText");
    writer->WriteParagraph(message);
}

// The checks run from the line's data to the result's own, and the first that fails replaces the
// whole section with a message page. The outline entry is still made there, so the result can be
// found in the bookmarks.
void QCReportManager::WriteResultSection(std::size_t i) {
    const qc_results_struct& result = (*results)[i];
    const HeaderTexts header = ResultHeader(result);
    std::string codes = result.code;
    if (!LineHasInstrumentCodes(codes, line->points))
        return WriteMessagePage(header, result.item_name, "Line does not contain instrument code: " + codes);
    if (!LineHasIndexes(result.point_index, line->points))
        return WriteMessagePage(header, result.item_name, "Line does not contain indexes: " + result.point_index);
    if (result.qc_type == 1 && result.compare_name.empty())
        return WriteMessagePage(header, result.item_name, "Line does not have comparison line");
    // This must come before the loop below, which indexes line->points with the result's positions
    // and has no bounds check. Unlike the three cases above, a misfit also goes to the message
    // list.
    if (!App::ResultFitsLine(result, *line)) {
        messages->push_back(LineMessage(result.item_name + " - result does not fit the line's points"));
        return WriteMessagePage(header, result.item_name, "Result does not fit the line's points");
    }

    std::vector<sps_qc_point_struct> points;
    points.reserve(result.point_indexes.size());
    // The points are copied in the order of the result's point list, so the shot events are built
    // from the result's points and not from the whole line.
    for (std::int32_t position : result.point_indexes) points.push_back(line->points[static_cast<std::size_t>(position)]);
    ShotEventsUsed shots;
    SPSQCShotCreator creator(points);
    shots.Build(creator);

    std::vector<std::unique_ptr<App::ReportPlot>> plots = BuildPlotList(i);
    bool printed = true;
    // The plot list is empty only when the result has no series. TestCount is then 0 as well, so
    // the section ends with this message and no test heading.
    if (plots.empty()) {
        messages->push_back(LineMessage(result.item_name + " - Nothing to plot"));
    } else {
        std::vector<App::ReportPlot*> list;
        // The list only borrows the plots; the vector above owns them and must not be changed
        // until Print has returned.
        for (const auto& plot : plots) list.push_back(plot.get());
        App::VelmorReportPlotDataFactory factory(&result, line);
        App::plot_page_layout_struct layout;
        layout.orientation = 1;
        layout.plots_across = 1;
        layout.plots_down = plotsPerPage;
        layout.outline = true;
        App::ReportMultiplot multiplot(list, layout);
        App::MultiplotReportParms parms;
        parms.continue_document = 1;
        parms.set_up_document = true;
        parms.write_csv = false;
        parms.ask_on_error = false;
        parms.header_text1 = header.title;
        parms.header_text2 = header.line2;
        parms.header_text3 = header.line3;
        parms.header_style = HEADER_STYLE;
        parms.outline_title = result.item_name;
        // The test results follow the last plot on its page when both fit there.
        if (TestCount(i) > 0) parms.room_after_plots = writer->InchesToPixels(TestResultsHeight(i));
        printed = multiplot.Print(parms, writer, &factory, shots);
    }
    plots.clear();
    // A failed plot drops this result's test results too, but the caller's loop goes on with the
    // next result and the document is still saved.
    if (!printed) {
        messages->push_back(LineMessage(result.item_name + " - plot failed"));
        return;
    }
    if (TestCount(i) > 0) {
        // A block that needs exactly the lines left stays on the page; one line more moves it to a
        // new page under the same header.
        if (TestResultsLineCount(i) > writer->GetLinesLeft()) StartResultPage(header, true);
        WriteTestResults(i);
    }
}

// Gives one plot per series, in series order. For qc_type 1 a scatter plot is added once, right
// after the later of the crossline and inline series. With Crossline, Inline and a third series
// the list is: Crossline, Inline, layout marker, scatter, layout marker, third series.
std::vector<std::unique_ptr<App::ReportPlot>> QCReportManager::BuildPlotList(std::size_t i) const {
    std::vector<std::unique_ptr<App::ReportPlot>> plots;
    const qc_results_struct& result = (*results)[i];
    const std::int32_t seriesCount = static_cast<std::int32_t>(result.series.size());
    const std::string title = QCLineItemTitle(result, *line);
    std::int32_t crossline = -1, inline_ = -1;
    std::vector<App::sps_qc_spec_struct> radialSpecs;
    bool scatterAdded = false;
    for (std::int32_t s = 0; s < seriesCount; ++s) {
        auto plot = std::make_unique<App::ReportPlot>(App::PLOT_QC_ATTRIBUTE + result.qc_type, title, s);
        plot->parms.series_count = seriesCount;
        if (result.qc_type == 3 || result.qc_type == 4) plot->parms.plot_mode = App::MODE_BARS;
        plots.push_back(std::move(plot));
        if (result.qc_type != 1) continue;
        const std::string name = Utils::LowerAscii(result.series[static_cast<std::size_t>(s)].name);
        if (name.find("crossline") != std::string::npos) crossline = s;
        if (name.find("inline") != std::string::npos) inline_ = s;
        if (name.find("radial") != std::string::npos) radialSpecs = result.series[static_cast<std::size_t>(s)].specs;
        // Both indexes start at -1, so the scatter waits until both names have been seen, in
        // either order. The flag keeps later matching series from adding another.
        if (scatterAdded || crossline < 0 || inline_ < 0) continue;
        scatterAdded = true;
        // A marker is a list entry that carries a page layout instead of a series, hence the empty
        // title and the index -1.
        auto marker = [](std::int32_t rows) {
            auto m = std::make_unique<App::ReportPlot>(App::PLOT_PAGE_LAYOUT, "", -1);
            m->parms.page_layout = App::plot_page_layout_struct{1, 1, rows, false};
            return m;
        };
        // The scatter stands between two markers: this one sets one row, and the one after it goes
        // back to plotsPerPage for the series that follow.
        plots.push_back(marker(1));
        auto scatter = std::make_unique<App::ReportPlot>(11, title, crossline);
        scatter->parms.plot_mode = App::MODE_SCATTER;
        scatter->parms.scatter_index = inline_;
        scatter->parms.series_set = 0;
        scatter->parms.SetSeries(1);
        scatter->parms.SetSeries(2);
        scatter->BuildSeriesText();
        // The limits are those of the last radial series met so far in the loop, the current one
        // included.
        if (!radialSpecs.empty()) scatter->parms.spec_limits = radialSpecs;
        plots.push_back(std::move(scatter));
        plots.push_back(marker(plotsPerPage));
    }
    return plots;
}

// Counts with the same bounds as WriteTestResults, so zero means that method would print a bare
// heading; the caller then skips it.
std::int32_t QCReportManager::TestCount(std::size_t i) const {
    const qc_results_struct& result = (*results)[i];
    std::int32_t count = 0;
    for (std::size_t s = 0; s < result.series.size() && s < result.test_results.size(); ++s)
        count += static_cast<std::int32_t>(result.test_results[s].tests.size());
    return count;
}

// The 3 stands for two blank lines and the heading. A series with tests adds a blank line, its
// label and its tests; one without adds nothing. Series with 2, 0 and 3 tests give 3 + 4 + 0 + 5 =
// 12. This must be kept in step with WriteTestResults.
std::int32_t QCReportManager::TestResultsLineCount(std::size_t i) const {
    const qc_results_struct& result = (*results)[i];
    std::int32_t count = 3;
    for (std::size_t s = 0; s < result.series.size() && s < result.test_results.size(); ++s) {
        const std::size_t n = result.test_results[s].tests.size();
        if (n > 0) count += 2 + static_cast<std::int32_t>(n);
    }
    return count;
}

double QCReportManager::TestResultsHeight(std::size_t i) const {
    // Two blank lines in the style in use, the heading, then a blank line, the label and the tests of
    // each series; at least as many lines of the style in use as the page check counts, and one more
    // for its rounding down.
    const double current = writer->StyleLineHeight(writer->CurrentStyle());
    const double heading = writer->StyleLineHeight("Heading1");
    // PassText and InvalidText share the font and size of FailText, so measuring FailText covers
    // all three.
    const double text = std::max(writer->StyleLineHeight("SectionText"), writer->StyleLineHeight("FailText"));
    const std::int32_t lines = TestResultsLineCount(i);
    // The blank line before the first series is still in Heading1, so the lines after the heading
    // are all taken at the larger height. With current 0.2, heading 0.3, text 0.16 and 12 lines,
    // drawn is 0.4 + 0.3 + 9 * 0.3 = 3.4.
    const double drawn = 2 * current + heading + (lines - 3) * std::max(heading, text);
    // With the same numbers the page check's 12 * 0.2 = 2.4 is smaller, so the result is 3.4 + 0.2
    // = 3.6.
    return std::max(drawn, lines * current) + current;
}

// Starts at the writer's current position; the caller has already made sure of the room. The two
// blank lines come before Heading1 is selected and so take the height of the style in use, as
// TestResultsHeight assumes.
void QCReportManager::WriteTestResults(std::size_t i) {
    const qc_results_struct& result = (*results)[i];
    writer->NewLine();
    writer->NewLine();
    writer->SelectStyle("Heading1");
    writer->WriteParagraph("Test Results");
    for (std::size_t s = 0; s < result.series.size() && s < result.test_results.size(); ++s) {
        const std::vector<qc_test_result_struct>& tests = result.test_results[s].tests;
        if (tests.empty()) continue;
        writer->NewLine();
        writer->SelectStyle("SectionText");
        writer->WriteParagraph(QCSeriesLabel(result.series[s]));
        for (const qc_test_result_struct& test : tests) {
            // 0 is a failed test and 1 a passed one; any other value is shown as invalid.
            writer->SelectStyle(test.result == 0 ? "FailText" : test.result == 1 ? "PassText" : "InvalidText");
            writer->WriteParagraph(QCTestResultText(test));
        }
    }
}

// The blocks are joined without a separator, since their blank lines are already part of them.
// Each entry ends with CR LF, the last one included.
void QCReportManager::WriteTextReport() {
    const std::string path = ReportFileName("txt");
    std::string bytes;
    for (const std::vector<std::string>& block : *textBlocks)
        for (const std::string& text : block) bytes += text + "\r\n";
    std::string error;
    // An empty error text falls back to a general file access message, so a failure does not leave
    // a blank entry in the list.
    if (!Utils::WriteFileAtomically(path, bytes, &error)) messages->push_back(error.empty() ? Utils::FileAccessErrorText(path) : error);
}

}  // namespace Domain
