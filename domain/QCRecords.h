#pragma once
// The QC of one line: the QC line with its points, and per configured QC item a result with its
// series of values, statistics, specification ranges, test outcomes and failed points. Plain value
// types; members stored in the QC database bear their column names.
#include "app/Definitions.h"
#include "domain/SharedRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct qc_line_struct {
    std::int32_t id = 0;
    std::string name;
    double number = 0.0;
    std::string file_name;
    std::int32_t seq = 0;
    std::int32_t jd = 0;
    double time = 0.0;
    // "S", "R", "s" or "r".
    char type = ' ';
    double metric_conv = 1.0;
    double fsp = 0.0;
    double lsp = 0.0;
    std::int32_t qc_status = 0;
    std::int32_t sw_status = 0;
    std::vector<sps_qc_point_struct> points;

    bool operator==(const qc_line_struct&) const = default;
};

// One failing run of value positions.
struct point_idx_range_struct {
    std::int32_t first = -1;
    std::int32_t last = -1;

    bool operator==(const point_idx_range_struct&) const = default;
};

struct qc_test_result_struct {
    std::int32_t id = 0;
    std::int32_t series_id = 0;
    std::string name;
    std::int32_t type = 0;
    double min = 0.0;
    double max = 0.0;
    double parm1 = 0.0;
    double parm2 = 0.0;
    double num_failures = 0.0;
    std::vector<point_idx_range_struct> ranges;
    // 0 "FAIL", 1 "PASS", 2 "INVALID", 3 "WIN > N SAMPLES", 4 "DIST > LINE LEN".
    std::int32_t result = 0;

    bool operator==(const qc_test_result_struct&) const = default;
};

struct qc_test_results_struct {
    std::vector<qc_test_result_struct> tests;
};

struct qc_series_struct {
    std::int32_t id = 0;
    std::int32_t result_id = 0;
    std::int32_t result_idx = -1;
    char line_type = ' ';
    // -1 marks an empty series slot.
    std::int32_t type = 0;
    std::string name;
    std::string unit_name;
    // NO_VALUE marks a position without a value.
    std::vector<double> values;
    SeriesStatValues stats;
    std::vector<App::sps_qc_spec_struct> specs;
    // Per entry of specs, the values outside that range.
    std::vector<std::vector<bool>> spec_flags;
    // specs as stored; rebuilt whenever the series is written.
    std::string spec_str;
    std::int32_t num_missed = 0;
};

struct qc_compare_results_struct {
    std::string compare_file;
    std::string compare_line;
    std::vector<std::int32_t> compare_point_indexes;

    void Reset();
};

struct failed_point_struct {
    std::int32_t point_idx = -1;
    char fail_code = 0;
    char old_code = 0;
};

struct qc_results_struct {
    std::int32_t idx = -1;
    std::string line_name;
    // 0 Attributes, 1 Comparison, 2 Source Separation, 3 Killed Stations, 4 Missed Stations; 5 reset.
    std::int32_t qc_type = 5;
    std::string item_name = "0";
    std::string compare_name = "0";
    std::string code;
    std::string point_index;
    bool separate_codes = false;
    std::vector<qc_series_struct> series;
    // Value position j of every series belongs to points[point_indexes[j]] of the line.
    std::vector<std::int32_t> point_indexes;
    // Entry i belongs to series i.
    std::vector<qc_test_results_struct> test_results;
    qc_compare_results_struct compare;
    std::vector<failed_point_struct> failed_points;

    // Back to an empty result; idx, the test results and the failed points stay.
    void Reset();
};

// Row records of the QC database.
struct qc_results_header_struct {
    std::int32_t id = 0;
    std::int32_t idx = 0;
    std::int32_t line_id = 0;
    char line_type = ' ';
    std::int32_t qc_type = 0;
    std::string item_name;
    std::string compare_name;
    std::string code;
    std::string point_index;
    bool separate_codes = false;

    bool operator==(const qc_results_header_struct&) const = default;
};

struct qc_value_struct {
    std::int32_t id = 0;
    std::int32_t series_id = 0;
    double value = 0.0;

    bool operator==(const qc_value_struct&) const = default;
};

struct qc_point_idx_struct {
    std::int32_t result_id = 0;
    std::int32_t point_idx = 0;

    bool operator==(const qc_point_idx_struct&) const = default;
};

// Statistics of the values (population standard deviation), NO_VALUE and non-finite values left
// out; NO_VALUE in all four when no value is there.
void ComputeSeriesStats(qc_series_struct& series);
// Killed and missed stations count the positive values of the first series; other items get the
// statistics of every series.
void ComputeResultStats(qc_results_struct& result);
