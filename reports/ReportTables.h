#pragma once
// The built-in tables of the reports, generated from the data files in reports/tables.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace App {

struct ReportStyleRow {
    std::string_view name;
    std::string_view font;
    std::int32_t size;
    bool bold;
    bool italic;
    std::uint32_t colour;
    std::int32_t level;
};

extern const ReportStyleRow REPORT_STYLE_ROWS[];
extern const std::size_t REPORT_STYLE_ROWS_COUNT;

inline std::span<const ReportStyleRow> ReportStyles() { return {REPORT_STYLE_ROWS, REPORT_STYLE_ROWS_COUNT}; }

}  // namespace App
