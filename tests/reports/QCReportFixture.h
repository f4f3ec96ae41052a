#pragma once
// A small QC run for the report tests: lines of points with codes and indexes, results with series,
// statistics, spec limits, pass flags and tests, and item parameter lists as the configuration holds
// them.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"

namespace QCReportFixture {

inline qc_line_struct Line(const std::string& name, const std::string& file, int points, char type = 'S',
                           std::int32_t seq = 7) {
    qc_line_struct line;
    line.name = name;
    line.file_name = file;
    line.type = type;
    line.seq = seq;
    line.fsp = 5001;
    line.lsp = 5000 + points;
    for (int i = 0; i < points; ++i) {
        sps_qc_point_struct p;
        p.point_num = 5001 + i;
        p.point_index = 1 + i % 2;
        p.code = i % 3 == 0 ? "A2" : "A1";
        p.E = 600000.0 + 10 * i;
        p.N = 7000000.5 + 5 * i;
        line.points.push_back(p);
    }
    return line;
}

// A series over n positions with values base + i, one spec range and its pass flags.
inline qc_series_struct Series(const std::string& name, const std::string& unit, int n, double base,
                               std::int32_t type = 0, double specMax = 1e9) {
    qc_series_struct s;
    s.name = name;
    s.unit_name = unit;
    s.type = type;
    for (int i = 0; i < n; ++i) s.values.push_back(base + i);
    App::sps_qc_spec_struct spec;
    spec.Min = -specMax;
    spec.Max = specMax;
    std::vector<bool> flags;
    for (double v : s.values) {
        flags.push_back(v >= spec.Min && v <= spec.Max);
        if (!flags.back()) ++spec.Tag;
    }
    s.specs.push_back(spec);
    s.spec_flags.push_back(flags);
    ComputeSeriesStats(s);
    return s;
}

// A result of item itemId over the first n points of the line.
inline qc_results_struct Result(std::int32_t type, const std::string& itemName, const qc_line_struct& line, int n,
                                std::int32_t itemId = 0) {
    qc_results_struct r;
    r.idx = itemId;
    r.qc_type = type;
    r.item_name = itemName;
    r.line_name = line.name;
    r.code.clear();
    r.point_index.clear();
    r.compare_name = type == 1 ? "compare.s" : "0";
    for (int i = 0; i < n; ++i) r.point_indexes.push_back(i);
    return r;
}

inline qc_test_result_struct Test(const std::string& name, std::int32_t outcome,
                                  std::vector<point_idx_range_struct> ranges = {}) {
    qc_test_result_struct t;
    t.name = name;
    t.type = 0;
    t.result = outcome;
    t.num_failures = static_cast<double>(ranges.size());
    t.ranges = std::move(ranges);
    return t;
}

// An item parameter list: type, id, enabled, series codes, codes, "to" codes, data set, precision,
// indexes, and the three summaries with their folders.
struct Item {
    std::int32_t type = 0;
    std::int32_t id = 0;
    bool enabled = true;
    std::string series = "01____________";
    std::string code1, code2;
    std::int32_t dataSet = 0;
    std::string precision = "2";
    std::string indexes;
    std::string folder;
    bool text = true, csv = true, lineCsv = true;

    Domain::QCParmList Parms() const {
        Domain::QCParmList p(21);
        p[0] = std::to_string(type);
        p[1] = enabled ? "1" : "0";
        p[2] = series;
        p[3] = code1;
        p[4] = code2;
        p[5] = std::to_string(dataSet);
        p[7] = std::to_string(id);
        p[8] = precision;
        p[9] = indexes;
        p[13] = text ? "1" : "0";
        p[14] = folder;
        p[15] = csv ? "1" : "0";
        p[16] = folder;
        p[17] = lineCsv ? "1" : "0";
        p[18] = folder;
        return p;
    }
};

// A line of `points` points with an attribute result over the first `attributed` (one failing test
// with a range), a comparison result with the series Radial, Crossline, Inline and Bearing over
// all of them, and a result for codes the line does not hold (a message page).
struct LineResults {
    qc_line_struct line;
    std::vector<qc_results_struct> results;

    LineResults(const std::string& name, int points, int attributed, double depthSpec, double compareSpec)
        : line(Line(name, "/data/area1.s", points)) {
        qc_results_struct attribute = Result(0, "Water Depth", line, attributed);
        attribute.series = {Series("Water Depth", "m", attributed, 20.0, 8, depthSpec),
                            Series("Point Depth", "", attributed, 1.0, 1)};
        attribute.test_results.resize(2);
        attribute.test_results[0].tests = {Test("Spec test", 0, {{2, 4}, {7, 7}}), Test("Mean test", 1)};
        results.push_back(attribute);
        qc_results_struct compare = Result(1, "Comparison", line, points);
        for (const char* series : {"Radial", "Crossline", "Inline", "Bearing"})
            compare.series.push_back(
                Series(series, "m", points, 0.5, static_cast<std::int32_t>(compare.series.size()), compareSpec));
        compare.test_results.resize(4);
        compare.test_results[3].tests = {Test("Bearing test", 2)};
        results.push_back(compare);
        qc_results_struct missing = Result(0, "Codes ZZ", line, 4);
        missing.code = "ZZ";
        missing.series = {Series("Water Depth", "m", 4, 1.0)};
        results.push_back(missing);
    }
};

}  // namespace QCReportFixture
