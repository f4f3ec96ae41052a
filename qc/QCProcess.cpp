#include "qc/QCProcess.h"

#include "app/FileAccessError.h"
#include "app/MathUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "qc/CompareProcess.h"
#include "qc/FailCodeCopies.h"
#include "qc/QCRun.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

namespace QC {

namespace {

enum : std::int32_t { KilledStations = 3, MissedStations = 4 };
enum : std::int32_t { Fail = 0, Pass = 1, WindowTooLong = 3, DistanceTooLong = 4 };

const std::string& Parm(const Domain::QCParmList& test, std::size_t position) {
    static const std::string empty;
    return position < test.size() ? test[position] : empty;
}

double ParmReal(const Domain::QCParmList& test, std::size_t position) {
    return Utils::ToDouble(Parm(test, position), 0.0);
}

std::int32_t ParmInt(const Domain::QCParmList& test, std::size_t position) {
    return Utils::ToInt(Parm(test, position), 0);
}

// Values without a point are neither tested nor given a fail code, so that a series longer than
// its point index list never reads past the list.
std::int64_t UsableCount(const qc_results_struct& result, std::size_t series) {
    return static_cast<std::int64_t>(
        std::min(result.series[series].values.size(), result.point_indexes.size()));
}

bool OutOfSpec(double value, double min, double max, std::int32_t decimals) {
    return !Utils::IsBetween(Utils::RoundTo(value, decimals), min, max);
}

double FailureWeight(double value, double min, double max, std::int32_t decimals, std::int32_t itemType) {
    if (itemType == MissedStations) return std::trunc(value);
    return OutOfSpec(value, min, max, decimals) ? 1.0 : 0.0;
}

qc_test_result_struct MakeRecord(const qc_results_struct& result, const Domain::QCParmList& test,
                                 std::int32_t kind) {
    qc_test_result_struct record;
    record.name = Domain::QCTestDescription(test, result.qc_type);
    record.type = kind;
    record.min = ParmReal(test, 3);
    record.max = ParmReal(test, 4);
    record.result = Pass;
    return record;
}

std::string WholeNumberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

}  // namespace

double QCProcess::DistanceAt(const qc_results_struct& result, std::size_t position) const {
    if (position >= result.point_indexes.size()) return 0.0;
    const std::int32_t index = result.point_indexes[position];
    if (index < 0 || static_cast<std::size_t>(index) >= QCPoints.size()) return 0.0;
    return QCPoints[static_cast<std::size_t>(index)].distance;
}

std::int64_t QCProcess::WindowLength(const qc_test_result_struct& record, const qc_results_struct& result,
                                     std::int64_t n, std::int32_t m) {
    if (n >= m) return m;
    Errors.push_back("Test " + record.name + " line " + result.line_name + " has less than " + std::to_string(m) +
                     " points");
    return n;
}

double QCProcess::CountWindowFailures(const std::vector<double>& values, std::int64_t first, std::int64_t last,
                                      double min, double max, std::int32_t decimals, std::int32_t itemType) {
    double count = 0.0;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, static_cast<std::int64_t>(values.size()) - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        const double value = values[static_cast<std::size_t>(k)];
        if (value == NO_VALUE) continue;
        count += FailureWeight(value, min, max, decimals, itemType);
    }
    return count;
}

void QCProcess::TestTotal(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                          std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 0);
    const std::int32_t n = ParmInt(test, 1);
    record.parm1 = n;
    record.num_failures = CountWindowFailures(result.series[series].values, 0, UsableCount(result, series) - 1,
                                              record.min, record.max, decimals, result.qc_type);
    record.result = n >= record.num_failures ? Pass : Fail;
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::TestPercent(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                            std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 1);
    const double p = ParmReal(test, 1);
    record.parm1 = p;
    const std::int64_t n = UsableCount(result, series);
    const double sum = CountWindowFailures(result.series[series].values, 0, n - 1, record.min, record.max,
                                           decimals, result.qc_type);
    record.num_failures = n > 0 ? sum * 100.0 / static_cast<double>(n) : 0.0;
    record.result = p >= record.num_failures ? Pass : Fail;
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::TestConsecutive(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                                std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 2);
    const std::int32_t limit = ParmInt(test, 1);
    record.parm1 = limit;
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    const bool missed = result.qc_type == MissedStations;
    double run = 0.0;
    double longest = 0.0;
    point_idx_range_struct open;
    bool isOpen = false;
    for (std::int64_t k = 0; k < n; ++k) {
        const double value = values[static_cast<std::size_t>(k)];
        if (value == NO_VALUE) continue;
        if (missed) {
            // A missed-stations value is the run itself: the stations missed at that point.
            run = std::trunc(value);
        } else if (OutOfSpec(value, record.min, record.max, decimals)) {
            run += 1.0;
            if (!isOpen) {
                open.first = static_cast<std::int32_t>(k);
                isOpen = true;
            }
            open.last = static_cast<std::int32_t>(k);
        } else {
            if (isOpen && run > limit) record.ranges.push_back(open);
            isOpen = false;
            run = 0.0;
        }
        if (run > limit) record.result = Fail;
        longest = std::max(longest, run);
    }
    if (isOpen && run > limit) record.ranges.push_back(open);
    record.num_failures = longest;
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::TestWindowCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                                std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 3);
    const std::int32_t limit = ParmInt(test, 1);
    const std::int32_t m = ParmInt(test, 2);
    record.parm1 = limit;
    record.parm2 = m;
    const std::int64_t n = UsableCount(result, series);
    const bool tooShort = n < m;
    const std::int64_t window = WindowLength(record, result, n, m);
    if (window > 0) {
        for (std::int64_t i = 0; i < n - window + 1; ++i) {
            const double count = CountWindowFailures(result.series[series].values, i, i + window - 1, record.min,
                                                     record.max, decimals, result.qc_type);
            if (count > limit) {
                record.num_failures = std::max(record.num_failures, count);
                record.result = Fail;
                record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i + window - 1)});
            }
        }
    }
    if (tooShort) record.result = WindowTooLong;
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::TestDistanceCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                                  std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 4);
    const std::int32_t limit = ParmInt(test, 1);
    const double d = ParmReal(test, 2);
    record.parm1 = limit;
    record.parm2 = d;
    const std::int64_t n = UsableCount(result, series);
    for (std::int64_t i = 0; i < n; ++i) {
        // Near the end of the line no position may lie beyond D: the window then runs to the last
        // value, so that failures there are still counted.
        std::int64_t end = n - 1;
        double accumulated = 0.0;
        for (std::int64_t j = i + 1; j < n; ++j) {
            accumulated += DistanceAt(result, static_cast<std::size_t>(j)) -
                           DistanceAt(result, static_cast<std::size_t>(j - 1));
            if (accumulated > d) {
                end = j;
                break;
            }
        }
        const double count = CountWindowFailures(result.series[series].values, i, end, record.min, record.max,
                                                 decimals, result.qc_type);
        if (count > limit) {
            record.num_failures = std::max(record.num_failures, count);
            record.result = Fail;
            record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(end)});
        }
    }
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::TestWindowAbsAverage(qc_results_struct& result, std::size_t series,
                                     const Domain::QCParmList& test, std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 5);
    const std::int32_t m = ParmInt(test, 1);
    record.parm1 = m;
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    const bool tooShort = n < m;
    const std::int64_t window = WindowLength(record, result, n, m);
    if (window > 0) {
        for (std::int64_t i = 0; i < n - window + 1; ++i) {
            double sum = 0.0;
            std::int64_t count = 0;
            for (std::int64_t k = i; k < i + window; ++k) {
                const double value = values[static_cast<std::size_t>(k)];
                if (value == NO_VALUE) continue;
                sum += std::fabs(value);
                ++count;
            }
            if (count == 0) continue;
            if (OutOfSpec(sum / static_cast<double>(count), record.min, record.max, decimals)) {
                record.num_failures += 1.0;
                record.result = Fail;
                record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i + window - 1)});
            }
        }
    }
    if (tooShort) record.result = WindowTooLong;
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::TestDistanceAbsAverage(qc_results_struct& result, std::size_t series,
                                       const Domain::QCParmList& test, std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 6);
    const double d = ParmReal(test, 1);
    record.parm1 = d;
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    // An empty series has no length at all.
    const double lineLength = n > 0 ? DistanceAt(result, static_cast<std::size_t>(n - 1)) : 0.0;
    double used = d;
    const bool tooLong = d > lineLength;
    if (tooLong) {
        Errors.push_back("Test " + record.name + " line " + result.line_name + " is shorter than " +
                         WholeNumberText(d) + " grid units");
        used = lineLength;
    }
    for (std::int64_t i = 0; i < n; ++i) {
        double accumulated = 0.0;
        double sum = 0.0;
        std::int64_t count = 0;
        std::int64_t last = -1;
        bool exceeded = false;
        for (std::int64_t j = i + 1; j < n; ++j) {
            accumulated += DistanceAt(result, static_cast<std::size_t>(j)) -
                           DistanceAt(result, static_cast<std::size_t>(j - 1));
            if (accumulated > used) {
                exceeded = true;
                break;
            }
            const double value = values[static_cast<std::size_t>(j)];
            if (value == NO_VALUE) continue;
            sum += std::fabs(value);
            ++count;
            last = j;
        }
        if (count == 0 || !exceeded) continue;
        if (OutOfSpec(sum / static_cast<double>(count), record.min, record.max, decimals)) {
            record.num_failures += 1.0;
            record.result = Fail;
            record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(last)});
        }
    }
    if (tooLong) record.result = DistanceTooLong;
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::TestAbsAverage(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                               std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 7);
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    // A series without positions has no average and nothing to fail.
    if (n > 0) {
        double sum = 0.0;
        for (std::int64_t k = 0; k < n; ++k) {
            const double value = values[static_cast<std::size_t>(k)];
            if (value != NO_VALUE) sum += std::fabs(value);
        }
        if (OutOfSpec(sum / static_cast<double>(n), record.min, record.max, decimals)) record.result = Fail;
    }
    result.test_results[series].tests.push_back(std::move(record));
}

void QCProcess::RunTests(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals) {
    result.test_results.assign(result.series.size(), qc_test_results_struct{});
    for (std::size_t s = 0; s < result.series.size(); ++s) {
        if (s >= tests.size() || tests[s].empty()) continue;
        for (const Domain::QCParmList& test : tests[s]) {
            switch (ParmInt(test, 0)) {
                case 0: TestTotal(result, s, test, decimals); break;
                case 1: TestPercent(result, s, test, decimals); break;
                case 2: TestConsecutive(result, s, test, decimals); break;
                case 3: TestWindowCount(result, s, test, decimals); break;
                case 4: TestDistanceCount(result, s, test, decimals); break;
                case 5: TestWindowAbsAverage(result, s, test, decimals); break;
                case 6: TestDistanceAbsAverage(result, s, test, decimals); break;
                case 7: TestAbsAverage(result, s, test, decimals); break;
                default: break;
            }
        }
        CollectSpecFailures(result, s, tests[s], decimals);
    }
    if (result.qc_type != KilledStations && result.qc_type != MissedStations) AssignFailCodes(result, tests, decimals);
}

void QCProcess::CollectSpecFailures(qc_results_struct& result, std::size_t series,
                                    const std::vector<Domain::QCParmList>& tests, std::int32_t decimals) {
    qc_series_struct& target = result.series[series];
    for (const Domain::QCParmList& test : tests) {
        App::sps_qc_spec_struct spec;
        spec.Min = ParmReal(test, 3);
        spec.Max = ParmReal(test, 4);
        if (std::find(target.specs.begin(), target.specs.end(), spec) == target.specs.end())
            target.specs.push_back(spec);
    }
    const std::int64_t n = UsableCount(result, series);
    target.spec_flags.clear();
    for (App::sps_qc_spec_struct& spec : target.specs) {
        spec.Tag = 0;
        std::vector<bool> flags(target.values.size(), true);
        for (std::int64_t k = 0; k < n; ++k) {
            const double value = target.values[static_cast<std::size_t>(k)];
            if (value == NO_VALUE) continue;
            // Reversed limits are taken the way the tests take them.
            if (OutOfSpec(value, spec.Min, spec.Max, decimals)) {
                flags[static_cast<std::size_t>(k)] = false;
                ++spec.Tag;
            }
        }
        target.spec_flags.push_back(std::move(flags));
    }
}

void QCProcess::AssignFailCodes(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals) {
    for (std::size_t s = 0; s < result.series.size() && s < tests.size(); ++s) {
        const std::vector<double>& values = result.series[s].values;
        const std::int64_t n = UsableCount(result, s);
        for (const Domain::QCParmList& test : tests[s]) {
            if (Parm(test, 6) != "1" || Parm(test, 5).empty()) continue;
            const char code = Parm(test, 5)[0];
            const double min = ParmReal(test, 3);
            const double max = ParmReal(test, 4);
            for (std::int64_t k = 0; k < n; ++k) {
                const double value = values[static_cast<std::size_t>(k)];
                if (value == NO_VALUE || !OutOfSpec(value, min, max, decimals)) continue;
                failed_point_struct point;
                point.point_idx = result.point_indexes[static_cast<std::size_t>(k)];
                point.fail_code = code;
                result.failed_points.push_back(point);
            }
        }
    }
}

// --- Line set-up, station items and the spec-failure file -------------------------------------

namespace {

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Limits as precise as they are held, without trailing zeros.
std::string LimitText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

}  // namespace

QCProjectValues QCProjectValues::FromParms(const proj_parms_struct& parms) {
    QCProjectValues values;
    values.SpInc = parms.Sp_Inc;
    values.RxInc = parms.Rx_Inc;
    values.RlineInc = parms.Rline_Inc;
    values.KilledCodes = parms.Killed_Codes;
    values.KilledIndexes = parms.Killed_Indexes;
    return values;
}

void QCProcess::CopyPoints() {
    QCPoints.clear();
    if (Line) CopyPointsOf(*Line, QCPoints);
}

void QCProcess::CopyPointsOf(const Domain::SPS::TLineData& line, std::vector<sps_qc_point_struct>& points) {
    points.clear();
    if (line.points.empty()) return;
    const double e0 = line.points.front().easting;
    const double n0 = line.points.front().northing;
    points.reserve(line.points.size());
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const Domain::SPS::point_struct& p = line.points[i];
        sps_qc_point_struct q;
        q.idx = static_cast<std::int32_t>(i);
        q.point_index = p.pointIndex;
        q.point_num = p.pointNumber;
        q.code = p.pointCode.str();
        q.E = p.easting;
        q.N = p.northing;
        q.distance = std::hypot(p.easting - e0, p.northing - n0) * line.gridUnitFactor;
        points.push_back(std::move(q));
    }
}

void QCProcess::MarkQCRange() {
    if (!Line) return;
    Line->lineMark = true;
    for (Domain::SPS::point_struct& p : Line->points)
        p.compareMark = Utils::IsBetween(p.pointNumber, Line->qcFirstPoint, Line->qcLastPoint);
}

namespace {

struct source_pair_struct {
    double point_number = 0.0;
    double time = 0.0;
    double easting[2] = {NO_VALUE, NO_VALUE};
    double northing[2] = {NO_VALUE, NO_VALUE};
};

constexpr double SecondsPerDay = 86400.0;

// Seconds since the start of the year, moved a year (and a leap day) on when t lies more than a day
// before the reference, so that a line across the year end stays in time order.
double UnwrapYearTime(double t, double reference) {
    if (reference - t > SecondsPerDay) t += 365.0 * SecondsPerDay;
    if (reference - t > SecondsPerDay) t += SecondsPerDay;
    return t;
}

// The nearest entry before (step -1) or after (step 1) from, whose side s is known; -1 when none.
std::int64_t NearestOfSide(const std::vector<source_pair_struct>& entries, std::int64_t from, int step, int s) {
    for (std::int64_t k = from + step; k >= 0 && k < static_cast<std::int64_t>(entries.size()); k += step)
        if (entries[static_cast<std::size_t>(k)].easting[s] != NO_VALUE) return k;
    return -1;
}

}  // namespace

QCProcess::QCProcess(Domain::SPS::TLineData* line, std::vector<Domain::QCParmList> items,
                     Domain::QCTestParms itemTests, std::string reportFolder, QCProjectValues project)
    : Line(line),
      Items(std::move(items)),
      ItemTests(std::move(itemTests)),
      ReportFolder(std::move(reportFolder)),
      Project(std::move(project)) {
    if (Line) Line->qcValuesLoaded = false;
}

bool QCProcess::Run() {
    if (!Line) return false;
    try {
        CopyPoints();
        MarkQCRange();
        std::vector<qc_results_struct> local;
        Line->qcStatus = QCStatusNotProcessed;
        BuildResults(local);
        UpdateLineStatus(local);
        for (qc_results_struct& result : local) {
            if (Host) Host->ResultDone();
            ComputeResultStats(result);
            Results.push_back(result);
        }
        if (!WriteSpecFailures(ReportFolder + "/SpecFailures", local)) OutputFailed = true;
        if (FailCodes && Domain::FailCodesInUse(ItemTests)) {
            FailCodeHeader.clear();
            BuildFailCodeHeader(FailCodes->Precedence());
            WriteFailCodeFile(local.size());
        }
        return true;
    } catch (...) {
        Errors.push_back("Error processing line " + Line->name);
        return false;
    }
}

void QCProcess::WriteFailCodeFile(std::size_t lineResults) {
    FailCodes->Add(*Line, Results.end() - static_cast<std::ptrdiff_t>(lineResults), Results.end(), FailCodeHeader);
}

void QCProcess::BuildResults(std::vector<qc_results_struct>& results) {
    static const SeriesTests none;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (Parm(Items[i], 1) != "1") continue;
        ProcessItem(Items[i], i < ItemTests.size() ? ItemTests[i] : none, results);
    }
}

namespace {

// The item's series in slot order, up to the first slot without an attribute.
void AddSeries(qc_results_struct& result, const Domain::QCParmList& item, std::int32_t slots, double factor) {
    for (std::int32_t j = 0; j < slots; ++j) {
        qc_series_struct series = Domain::MakeQCSeries(item, j, factor);
        if (series.type == -1) break;
        result.series.push_back(std::move(series));
    }
}

}  // namespace

void QCProcess::ProcessItem(const Domain::QCParmList& item, const SeriesTests& tests,
                            std::vector<qc_results_struct>& results) {
    qc_results_struct result = Domain::MakeQCResults(item);
    result.line_name = Line->name;
    const double factor = Line->gridUnitFactor;
    bool failed = false;
    switch (ParmInt(item, 0)) {
        case 0:
            AddSeries(result, item, 14, factor);
            if (AttributeItem(item, tests, result)) results.push_back(std::move(result));
            else failed = true;
            break;
        case 1: {
            if (Utils::ToInt(Parm(item, 5), -1) != Line->fileCategory) return;
            const std::vector<Domain::SPS::TLineData*> matched = FindMatchingLines(Utils::ToInt(Parm(item, 6), -1));
            if (matched.empty()) {
                failed = true;
                Errors.push_back("Error processing line " + Line->name + ": Comparison - Instr. " + Parm(item, 3) +
                                 ": no matching line");
                Line->qcStatus = QCStatusError;
                results.push_back(result);
                break;
            }
            for (const Domain::SPS::TLineData* line : matched) {
                qc_results_struct copy = result;
                copy.compare_name = Utils::ExtractFileName(line->filePath);
                AddSeries(copy, item, 14, factor);
                if (CompareItem(*line, item, tests, copy)) results.push_back(std::move(copy));
                else failed = true;
            }
            break;
        }
        case 2:
            AddSeries(result, item, 3, factor);
            if (SourceSeparationItem(item, tests, result)) results.push_back(std::move(result));
            else failed = true;
            break;
        case 3:
        case 4: {
            result.series.push_back(Domain::MakeQCSeries(item, 0, factor));
            const bool ok = ParmInt(item, 0) == 3 ? KilledStationsItem(item, tests, result)
                                                  : MissedStationsItem(item, tests, result);
            if (ok) results.push_back(std::move(result));
            else failed = true;
            break;
        }
        default: failed = true;
    }
    if (failed) Errors.push_back("Error processing line " + Line->name + ": " + result.item_name);
}

void QCProcess::UpdateLineStatus(const std::vector<qc_results_struct>& results) {
    if (Line->qcStatus == QCStatusError) return;
    Line->qcStatus = QCStatusPassed;
    for (const qc_results_struct& result : results)
        for (const qc_test_results_struct& tests : result.test_results)
            for (const qc_test_result_struct& test : tests.tests)
                if (test.result == Fail) Line->qcStatus = QCStatusFailed;
}

void QCProcess::LoadReferenceCodeValues() {
    for (const Domain::SPS::TLineData* line : FindMatchingLines(2)) {
        if (line->lineNumber != Line->lineNumber) continue;
        const std::map<char, double> values = line->codeBearings;
        Line->StoreCodeValues(values);
        break;
    }
    CodeValuesLoaded = true;
}

bool QCProcess::AttributeItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result) {
    const std::string& codes = Parm(item, 3);
    const bool separate = Parm(item, 10) != "0";
    result.separate_codes = separate;
    const std::vector<std::int32_t> indexes = Utils::SplitToInts(Parm(item, 9), ',');
    if (!CodeValuesLoaded) {
        for (const qc_series_struct& series : result.series) {
            if (series.type == 7 || series.type == 8) {
                LoadReferenceCodeValues();
                break;
            }
        }
    }
    double tolerance = -1.0;
    if (Line->fileCategory == 3)
        tolerance = Project.RlineInc;
    else if (Line->fileCategory != 2 && Line->recordType == 'S')
        tolerance = Project.SpInc;
    else if (Line->fileCategory != 2 && Line->recordType == 'R')
        tolerance = Project.RxInc;
    for (std::size_t i = 0; i < Line->points.size(); ++i) {
        const Domain::SPS::point_struct& p = Line->points[i];
        if (!p.compareMark || !PointHasCode(p.pointCode.view(), codes) || !PointHasIndex(p.pointIndex, Parm(item, 9)))
            continue;
        const bool gap = tolerance >= 0.0 && i > 0 &&
                         std::fabs(p.pointNumber - Line->points[i - 1].pointNumber) > tolerance;
        for (qc_series_struct& series : result.series) {
            const bool derived = series.type >= 6 && series.type <= 10;
            series.values.push_back(derived && gap ? NO_VALUE
                                                   : Line->GetAttributeValue(i, series.type, codes, indexes, separate));
        }
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    RunTests(result, tests, ParmInt(item, 8));
    return true;
}

bool QCProcess::SourceSeparationItem(const Domain::QCParmList& item, const SeriesTests& tests,
                                     qc_results_struct& result) {
    const std::string& firstCode = Parm(item, 3);
    const std::string& secondCode = Parm(item, 4);
    bool firstSeen = false;
    bool secondSeen = false;
    std::vector<source_pair_struct> entries;
    for (std::size_t i = 0; Line && i < Line->points.size(); ++i) {
        const Domain::SPS::point_struct& p = Line->points[i];
        if (!p.compareMark) continue;
        const bool m1 = PointHasCode(p.pointCode.view(), firstCode);
        const bool m2 = PointHasCode(p.pointCode.view(), secondCode);
        if (!m1 && !m2) continue;
        firstSeen = firstSeen || m1;
        secondSeen = secondSeen || m2;
        const int side = m1 ? 0 : 1;
        source_pair_struct entry;
        entry.point_number = p.pointNumber;
        entry.time = p.timeOfYear;
        entry.easting[side] = p.easting;
        entry.northing[side] = p.northing;
        entries.push_back(entry);
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    if (!firstSeen || !secondSeen) {
        if (Line) Line->qcStatus = 1;
        result.point_indexes.clear();
    } else {
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(entries.size()); ++k) {
            source_pair_struct& entry = entries[static_cast<std::size_t>(k)];
            const int s = entry.easting[0] != NO_VALUE ? 1 : 0;
            std::int64_t prev = NearestOfSide(entries, k, -1, s);
            if (prev < 0) prev = NearestOfSide(entries, k, 1, s);
            std::int64_t next = prev < 0 ? -1 : NearestOfSide(entries, prev, 1, s);
            if (prev >= 0 && next < 0) next = NearestOfSide(entries, prev, -1, s);
            if (prev < 0 || next < 0) {
                // Fewer than two shots of the other source: no track to measure against.
                for (qc_series_struct& series : result.series) series.values.push_back(NO_VALUE);
                continue;
            }
            const source_pair_struct& p = entries[static_cast<std::size_t>(prev)];
            const source_pair_struct& n = entries[static_cast<std::size_t>(next)];
            const double tp = p.time;
            const double tn = UnwrapYearTime(n.time, tp);
            const double t = UnwrapYearTime(entry.time, tp);
            entry.easting[s] = Utils::Interpolate(p.easting[s], n.easting[s], tp, tn, t);
            entry.northing[s] = Utils::Interpolate(p.northing[s], n.northing[s], tp, tn, t);
            const double normal =
                Utils::Bearing(p.easting[s] - n.easting[s], p.northing[s] - n.northing[s]) + PI / 2.0;
            const double dE = entry.easting[1] - entry.easting[0];
            const double dN = entry.northing[1] - entry.northing[0];
            const double angle = Utils::Bearing(dE, dN) - normal;
            const double distance = std::hypot(dE, dN);
            for (qc_series_struct& series : result.series) {
                if (series.type == 0)
                    series.values.push_back(distance);
                else if (series.type == 1)
                    series.values.push_back(std::fabs(std::cos(angle)) * distance);
                else
                    series.values.push_back(std::fabs(std::sin(angle)) * distance);
            }
        }
    }
    RunTests(result, tests, ParmInt(item, 8));
    return true;
}

std::vector<Domain::SPS::TLineData*> QCProcess::FindMatchingLines(std::int32_t dataSet) const {
    std::vector<Domain::SPS::TLineData*> found;
    int kind = -1;
    if (dataSet == 0) kind = App::KIND_SOURCE;
    if (dataSet == 1) kind = App::KIND_RECEIVER;
    if (dataSet == 2) kind = App::KIND_AUXILIARY;
    if (kind < 0 || !Line) return found;
    App::OpenProjectState::FileSlots& files = App::ProjectState().Files(kind);
    for (std::size_t f = 0; f < files.Size(); ++f) {
        Domain::SPS::TFileData* file = files.Find(f);
        if (!file || !file->loaded) continue;
        for (Domain::SPS::TLineData& line : file->lines)
            if (line.lineNumber == Line->lineNumber) found.push_back(&line);
    }
    return found;
}

bool QCProcess::CompareItem(const Domain::SPS::TLineData& matched, const Domain::QCParmList& item,
                            const SeriesTests& tests, qc_results_struct& result) {
    if (!Line) return false;
    std::vector<bool> flags(CompareSeriesCount, false);
    const std::string& seriesText = Parm(item, 2);
    for (std::size_t j = 0; j < seriesText.size() && j < static_cast<std::size_t>(CompareSeriesCount); ++j) {
        const int code = Domain::SPS::FindPointIndexOfChar(seriesText[j]);
        if (code < 0) break;
        if (code < CompareSeriesCount) flags[static_cast<std::size_t>(code)] = true;
    }
    double offset = 0.0;
    std::int32_t nearest = 0;
    if ((!Parm(item, 11).empty() && !Utils::TryParseDouble(Parm(item, 11), offset)) ||
        (!Parm(item, 12).empty() && !Utils::TryParseInt(Parm(item, 12), nearest))) {
        Errors.push_back("Error processing line " + Line->name + ": Comparison - X offset \"" + Parm(item, 11) +
                         "\" or nearest point \"" + Parm(item, 12) + "\" is not a number");
        return false;
    }

    // The matched line is compared as a whole without marking the line itself.
    Domain::SPS::TLineData compareLine = matched;
    compareLine.SetPointFlags(true);
    CompareResults compared;
    compared.seriesFlags = flags;
    CompareProcess process(Parm(item, 3), Parm(item, 9), compared, offset, nearest != 0, CompareHost);
    const bool ok = process.RunPair(*Line, compareLine);
    Errors.insert(Errors.end(), compared.compareMessages.begin(), compared.compareMessages.end());
    result.compare.compare_file = matched.filePath;
    result.compare.compare_line = matched.name;
    if (compared.matchCounts.empty()) return false;

    std::map<std::pair<double, std::int32_t>, std::int32_t> qcPointOf;
    for (std::size_t q = 0; q < QCPoints.size(); ++q)
        qcPointOf.emplace(std::make_pair(QCPoints[q].point_num, QCPoints[q].point_index), static_cast<std::int32_t>(q));
    const std::size_t count = static_cast<std::size_t>(compared.matchCounts[0]);
    const std::size_t delivered =
        std::min(static_cast<std::size_t>(compared.selectedSeriesCount), compared.matchSeriesValues[0].size());
    for (std::size_t k = 0; k < count; ++k) {
        const auto found =
            qcPointOf.find({compared.matchPointNumbers[0][k], compared.matchProjectIndexes[0][k]});
        // A value without its point would shift every later value onto the wrong point.
        if (found == qcPointOf.end()) continue;
        for (std::size_t s = 0; s < delivered && s < result.series.size(); ++s)
            result.series[s].values.push_back(compared.matchSeriesValues[0][s][k]);
        result.compare.compare_point_indexes.push_back(compared.matchCompareIndexes[0][k]);
        result.point_indexes.push_back(found->second);
    }
    RunTests(result, tests, ParmInt(item, 8));
    return ok;
}

bool QCProcess::KilledStationsItem(const Domain::QCParmList& item, const SeriesTests& tests,
                                   qc_results_struct& result) {
    const std::string& codes = Parm(item, 3);
    if (!codes.empty()) result.code = codes;
    if (result.series.empty()) return false;
    qc_series_struct& series = result.series.front();
    series.num_missed = 0;
    for (std::size_t i = 0; Line && i < Line->points.size(); ++i) {
        const Domain::SPS::point_struct& p = Line->points[i];
        if (!p.compareMark) continue;
        if (!Domain::PointCodeCharInList(p.pointCode.str(), codes)) continue;
        double value = 0.0;
        if (Domain::SPS::IsKilledPoint(Project.KilledCodes, Project.KilledIndexes, p)) {
            value = 1.0;
            ++series.num_missed;
        } else if (!PointHasCode(p.pointCode.view(), codes)) {
            continue;
        }
        series.values.push_back(value);
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    RunTests(result, tests, 0);
    return true;
}

bool QCProcess::MissedStationsItem(const Domain::QCParmList&, const SeriesTests& tests, qc_results_struct& result) {
    if (!Line || result.series.empty()) return false;
    double increment = 0.0;
    const char* missing = "the point increment of the project is 0";
    if (Line->fileCategory == 2) {
        // A crossline's stations are the numbers of the lines it crosses; the project holds no
        // increment of source line numbers.
        missing = "the project has no source line increment";
    } else if (Line->fileCategory == 3) {
        increment = Project.RlineInc;
        missing = "the receiver line increment of the project is 0";
    } else if (Line->recordType == 'S') {
        increment = Project.SpInc;
    } else if (Line->recordType == 'R') {
        increment = Project.RxInc;
    } else {
        return false;
    }
    if (increment == 0.0) {
        Errors.push_back("Error processing line " + Line->name + ": Missed Stations - " + missing);
        return false;
    }
    qc_series_struct& series = result.series.front();
    for (std::size_t i = 0; i < Line->points.size(); ++i) {
        if (!Line->points[i].compareMark) continue;
        double value = 0.0;
        if (i > 0) {
            const double step = std::fabs(Line->points[i].pointNumber - Line->points[i - 1].pointNumber);
            // A repeated or closer point is not a station found again: it never offsets a gap.
            value = std::max(0.0, step / std::fabs(increment) - 1.0);
        }
        series.values.push_back(value);
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    RunTests(result, tests, 0);
    return true;
}

void QCProcess::BuildFailCodeHeader(const std::string& precedence) {
    std::vector<std::pair<char, std::string>> entries;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const Domain::QCParmList& item = Items[i];
        if (Parm(item, 1) == "0" || Parm(item, 0) == "3" || Parm(item, 0) == "4") continue;
        const std::int32_t type = ParmInt(item, 0);
        const char* typeName = type >= 0 && type < 5 ? Domain::QCItemTypeNames[static_cast<std::size_t>(type)] : "";
        const bool separate = Parm(item, 10) == "1";
        const std::string& seriesText = Parm(item, 2);
        for (std::size_t j = 0; j < seriesText.size() && seriesText[j] != '_'; ++j) {
            const std::string seriesName =
                Domain::QCSeriesName(type, Domain::SPS::PointIndexOfChar(seriesText[j]), separate);
            if (i >= ItemTests.size() || j >= ItemTests[i].size()) continue;
            for (const Domain::QCParmList& test : ItemTests[i][j]) {
                if (Parm(test, 6) != "1" || Parm(test, 5).empty()) continue;
                char buffer[160];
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
    FailCodeHeader.push_back(rule);
    FailCodeHeader.push_back("H26 Instrument entries used for test spec failures in order of precedence:");
    for (char code : precedence)
        for (const auto& entry : entries)
            if (entry.first == code) FailCodeHeader.push_back(entry.second);
    FailCodeHeader.push_back(rule);
}

bool QCProcess::WriteSpecFailures(const std::string& folder, const std::vector<qc_results_struct>& results) {
    if (!Utils::ForceDirectory(folder)) {
        Errors.push_back("Cannot create folder " + folder);
        return false;
    }
    const std::string path = folder + "/SpecFailures.csv";
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        Errors.push_back(App::FileAccessErrorMessage(path, errno));
        return false;
    }
    out.seekp(0, std::ios::end);
    if (out.tellp() == 0) out << "Line,QC Item,Series,Min,Max,N_Failures\r\n";
    for (const qc_results_struct& result : results) {
        if (result.qc_type == KilledStations || result.qc_type == MissedStations) continue;
        for (std::size_t s = 0; s < result.test_results.size() && s < result.series.size(); ++s) {
            const qc_series_struct& series = result.series[s];
            for (const App::sps_qc_spec_struct& spec : series.specs) {
                if (spec.Tag <= 0) continue;
                out << CsvField(result.line_name) << ',' << CsvField(result.item_name) << ',' << CsvField(series.name)
                    << ',' << LimitText(spec.Min) << ',' << LimitText(spec.Max) << ',' << spec.Tag << "\r\n";
            }
        }
    }
    out.flush();
    if (!out) {
        Errors.push_back("Cannot write file " + path);
        return false;
    }
    return true;
}

}  // namespace QC
