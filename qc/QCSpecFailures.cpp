/*
 * Judges each value of a result's series with the functions the tests use: UsableCount,
 * NegativeFails and Fails of QCTests. CollectSpecFailures leaves a count in each spec's Tag, and
 * WriteSpecFailures makes its CSV rows from those Tags, so the collecting has to come first.
 * AssignFailCodes and BuildFailCodeHeader are tied by the tests they accept, those with "1" in
 * parameter 6 and a code in parameter 5. Precedence matters only to the header; failed points are
 * appended in test order.
 */
#include "qc/QCSpecFailures.h"

#include "app/CsvText.h"
#include "app/EightBitText.h"
#include "app/FileAccessError.h"
#include "app/PathUtils.h"
#include "domain/SPSUtils.h"
#include "qc/QCParms.h"
#include "qc/QCTests.h"

#include <cstring>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <utility>

namespace QC {

namespace {

// Limits as precise as they are held, without trailing zeros.
std::string LimitText(double value) {
    char buffer[64];
    // Fifteen significant digits keep a limit such as 0.1 as "0.1", where seventeen would show the
    // binary remainder.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace

// First merges the tests' limits into the series' specs, then counts afresh for every spec. Tags
// and flags are reset on each call, so repeating it does not add to earlier counts. The series
// index must be valid.
void CollectSpecFailures(qc_results_struct& result, std::size_t series, const std::vector<Domain::QCParmList>& tests,
                         std::int32_t decimals) {
    qc_series_struct& target = result.series[series];
    for (const Domain::QCParmList& test : tests) {
        App::sps_qc_spec_struct spec;
        spec.Min = ParmReal(test, 3);
        spec.Max = ParmReal(test, 4);
        if (std::find(target.specs.begin(), target.specs.end(), spec) == target.specs.end())
            target.specs.push_back(spec);
    }
    const std::int64_t n = QCTests::UsableCount(result, series);
    const bool negativeFails = QCTests::NegativeFails(result, series);
    target.spec_flags.clear();
    for (App::sps_qc_spec_struct& spec : target.specs) {
        spec.Tag = 0;
        // Sized to all values, not to the n usable ones, so a flag can be looked up by value
        // position. True means not failed, and it also stays true for values without a point index
        // and for NO_VALUE.
        std::vector<bool> flags(target.values.size(), true);
        for (std::int64_t k = 0; k < n; ++k) {
            const double value = target.values[static_cast<std::size_t>(k)];
            if (value == NO_VALUE) continue;
            // Reversed limits are taken the way the tests take them.
            if (QCTests::Fails(value, spec.Min, spec.Max, decimals, negativeFails)) {
                flags[static_cast<std::size_t>(k)] = false;
                ++spec.Tag;
            }
        }
        // Pushed once per spec and in the same order, so spec_flags[i] belongs to specs[i].
        target.spec_flags.push_back(std::move(flags));
    }
}

// A value that fails two coded tests gives two failed points; no choice between codes is made
// here. The points are appended to those already present, so a second call would double them.
void AssignFailCodes(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals) {
    for (std::size_t s = 0; s < result.series.size() && s < tests.size(); ++s) {
        const std::vector<double>& values = result.series[s].values;
        const std::int64_t n = QCTests::UsableCount(result, s);
        const bool negativeFails = QCTests::NegativeFails(result, s);
        for (const Domain::QCParmList& test : tests[s]) {
            // The check for an empty code must stay ahead of the [0] below; only the first
            // character of the parameter is used.
            if (Parm(test, 6) != "1" || Parm(test, 5).empty()) continue;
            const char code = Parm(test, 5)[0];
            const double min = ParmReal(test, 3);
            const double max = ParmReal(test, 4);
            for (std::int64_t k = 0; k < n; ++k) {
                const double value = values[static_cast<std::size_t>(k)];
                if (value == NO_VALUE || !QCTests::Fails(value, min, max, decimals, negativeFails)) continue;
                failed_point_struct point;
                // Position k counts within the series, while the failed point needs the line's
                // point index: with point_indexes 4, 5, 9, position 2 gives point 9. UsableCount
                // keeps k inside both lists.
                point.point_idx = result.point_indexes[static_cast<std::size_t>(k)];
                point.fail_code = code;
                result.failed_points.push_back(point);
            }
        }
    }
}

std::vector<std::string> BuildFailCodeHeader(const std::vector<Domain::QCParmList>& items,
                                             const Domain::QCTestParms& itemTests, const std::string& precedence) {
    std::vector<std::string> header;
    std::vector<std::pair<char, std::string>> entries;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Domain::QCParmList& item = items[i];
        if (Parm(item, 1) == "0" || Parm(item, 0) == "3" || Parm(item, 0) == "4") continue;
        const std::int32_t type = ParmInt(item, 0);
        const char* typeName = type >= 0 && type < 5 ? Domain::QCItemTypeNames[static_cast<std::size_t>(type)] : "";
        const bool separate = Parm(item, 10) == "1";
        const std::string& seriesText = Parm(item, 2);
        // Each character before the first underscore stands for one series, and its place j
        // selects that series' tests: "12_3" reads tests 0 and 1 only.
        for (std::size_t j = 0; j < seriesText.size() && seriesText[j] != '_'; ++j) {
            const std::string seriesName =
                Domain::QCSeriesName(type, Domain::SPS::PointIndexOfChar(seriesText[j]), separate);
            if (i >= itemTests.size() || j >= itemTests[i].size()) continue;
            for (const Domain::QCParmList& test : itemTests[i][j]) {
                if (Parm(test, 6) != "1" || Parm(test, 5).empty()) continue;
                char buffer[160];
                // Text longer than the buffer is cut, not overrun. Limits are shown with one
                // decimal, so tests at 1.01 and 1.04 that are otherwise alike give the same entry
                // and are listed once.
                std::snprintf(buffer, sizeof buffer, "H26 %-17s: %-20s Min: %6.1f Max: %6.1f Code: %c", typeName,
                              seriesName.c_str(), ParmReal(test, 3), ParmReal(test, 4), Parm(test, 5)[0]);
                const std::string entry = buffer;
                const bool seen = std::any_of(entries.begin(), entries.end(),
                                              [&entry](const auto& e) { return e.second == entry; });
                if (!seen) entries.emplace_back(Parm(test, 5)[0], entry);
            }
        }
    }
    const std::string rule = "H26" + std::string(55, '_');
    header.push_back(rule);
    header.push_back("H26 Instrument entries used for test spec failures in order of precedence:");
    // Precedence is the outer loop, so it sets the order, and entries sharing a code keep their
    // configured order: precedence "BA" over entries A, B, A lists B, A, A. An entry whose code is
    // not in precedence is left out.
    for (char code : precedence)
        for (const auto& entry : entries)
            if (entry.first == code) header.push_back(entry.second);
    header.push_back(rule);
    return header;
}

bool WriteSpecFailures(const std::string& folder, const std::vector<qc_results_struct>& results,
                       std::vector<std::string>& errors) {
    if (!Utils::ForceDirectory(folder)) {
        errors.push_back("Cannot create folder " + folder + ": " + std::strerror(errno));
        return false;
    }
    const std::string path = folder + "/SpecFailures.csv";
    // Append mode keeps the rows of earlier calls, and binary mode stops Windows from turning the
    // written "\r\n" into "\r\r\n".
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        errors.push_back(App::FileAccessErrorMessage(path, errno));
        return false;
    }
    // A stream opened for appending may report position 0 before its first write, so the end is
    // sought first; otherwise the column titles could be repeated in a file that has rows.
    out.seekp(0, std::ios::end);
    if (out.tellp() == 0) out << "Line,QC Item,Series,Min,Max,N_Failures\r\n";
    for (const qc_results_struct& result : results) {
        if (result.qc_type == ItemKilledStations || result.qc_type == ItemMissedStations) continue;
        for (std::size_t s = 0; s < result.test_results.size() && s < result.series.size(); ++s) {
            const qc_series_struct& series = result.series[s];
            for (const App::sps_qc_spec_struct& spec : series.specs) {
                if (spec.Tag <= 0) continue;
                // The names as the windows show them: the file is UTF-8 whatever its SPS files hold.
                out << Utils::CsvLine({Utils::EightBitToUtf8(result.line_name), Utils::EightBitToUtf8(result.item_name),
                                       Utils::EightBitToUtf8(series.name)})
                    << ',' << LimitText(spec.Min) << ',' << LimitText(spec.Max) << ',' << spec.Tag << "\r\n";
            }
        }
    }
    // Rows may still be buffered; flushing brings a write error to light before success is
    // reported. Rows written before such an error can remain in the file.
    out.flush();
    if (!out) {
        errors.push_back("Cannot write file " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace QC
