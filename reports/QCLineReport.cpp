/*
 * Turns one line's QC results into the text lines of its test report and hands them, with the
 * results themselves, to the report manager. WriteQCReports refuses an empty result list, builds
 * the sections and runs the manager, whose answer it returns. Failing ranges are resolved through
 * two index lists, and a range that does not resolve becomes an error in the caller's list. One
 * walk serves runs with and without a text report, so those errors do not depend on the choice.
 */
#include "reports/QCLineReport.h"

#include "app/StringUtils.h"
#include "domain/QCVocabulary.h"

namespace {

// The point at a position of the result's point list, or null when either index does not fit.
const sps_qc_point_struct* PointAt(const qc_results_struct& result, const qc_line_struct& line,
                                   std::int32_t position) {
    // The sign is tested before the cast, since a negative position would become a huge unsigned
    // value. A position is an index into point_indexes, whose entry is in turn an index into
    // line.points: with point_indexes {4, 7}, position 1 gives line.points[7] and position 2 gives
    // null.
    if (position < 0 || static_cast<std::size_t>(position) >= result.point_indexes.size()) return nullptr;
    const std::int32_t index = result.point_indexes[static_cast<std::size_t>(position)];
    if (index < 0 || static_cast<std::size_t>(index) >= line.points.size()) return nullptr;
    return &line.points[static_cast<std::size_t>(index)];
}

std::string PointText(const sps_qc_point_struct& point) {
    return Domain::PointNumberText(point.point_num) + "-" + std::to_string(point.point_index);
}

// The sections and the failing ranges' errors; without Texts only the errors, for a run that writes
// no text report.
template <bool Texts>
std::vector<std::vector<std::string>> Sections(const std::vector<qc_results_struct>& results, const qc_line_struct& line,
                                               std::vector<std::string>& errors) {
    std::vector<std::vector<std::string>> sections;
    for (const qc_results_struct& result : results) {
        std::vector<std::string> section;
        if constexpr (Texts) {
            section.push_back(std::string(133, '_'));
            section.push_back("Line: " + Utils::Trim(line.name));
            section.emplace_back();
            section.push_back(result.item_name + " - Point " + Domain::PointNumberText(line.fsp) + "-" +
                              Domain::PointNumberText(line.lsp));
        }
        // Series and test results are paired by position, and the walk ends with the shorter list,
        // so p stays valid for both.
        for (std::size_t p = 0; p < result.series.size() && p < result.test_results.size(); ++p) {
            const std::vector<qc_test_result_struct>& tests = result.test_results[p].tests;
            if (tests.empty()) continue;
            if constexpr (Texts) {
                section.emplace_back();
                section.push_back(result.series[p].name);
            }
            for (const qc_test_result_struct& test : tests) {
                if constexpr (Texts) section.push_back(Domain::QCTestResultText(test));
                for (const point_idx_range_struct& range : test.ranges) {
                    const sps_qc_point_struct* first = PointAt(result, line, range.first);
                    const sps_qc_point_struct* last = PointAt(result, line, range.last);
                    if (!first || !last) {
                        errors.push_back("Line " + line.name + " - " + result.item_name + " - " + test.name +
                                         ": failing range " + std::to_string(range.first) + "-" +
                                         std::to_string(range.last) + " lies outside the line's points");
                        // Only this range is dropped; the test's other ranges and the tests after
                        // it are still checked.
                        continue;
                    }
                    if constexpr (Texts) section.push_back(PointText(*first) + " - " + PointText(*last));
                }
                if constexpr (Texts) section.emplace_back();
            }
        }
        if constexpr (Texts) section.emplace_back();
        // Without Texts the section is pushed empty, so the list still holds one entry per result.
        sections.push_back(std::move(section));
    }
    return sections;
}

}  // namespace

std::vector<std::vector<std::string>> QCReportSections(const std::vector<qc_results_struct>& results,
                                                       const qc_line_struct& line, std::vector<std::string>& errors) {
    return Sections<true>(results, line, errors);
}

bool WriteQCReports(const qc_report_parms_struct& parms, const Domain::QCReportOptions& options) {
    if (parms.results.empty()) {
        parms.errors.push_back("Line " + parms.line.name + ": nothing to report");
        return false;
    }
    // The texts are made only for a text report; the errors of its failing ranges come either way.
    const std::vector<std::vector<std::string>> sections = options.write_text_report
                                                               ? QCReportSections(parms.results, parms.line, parms.errors)
                                                               : Sections<false>(parms.results, parms.line, parms.errors);
    // The manager keeps the addresses of the results, the line, the sections and the error list,
    // not copies, so sections must stay alive until Run returns.
    Domain::QCReportManager manager(parms.results, parms.line, sections, parms.report_folder, parms.report_prefix,
                                    parms.plots_per_page, parms.errors, options);
    return manager.Run();
}
