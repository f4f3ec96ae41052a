#pragma once
// Ocean-current records: a current file with its depth cells and time-stamped records, the current
// matched to one shot point, and the current data of a whole SPS line. Directions and courses are
// radians clockwise from grid north, speeds knots, depths metres, date-times day-based reals.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Domain {

// By current_file_struct::status.
extern const std::array<std::string, 3> CurrentFileStatusNames;

struct current_cell_struct {
    std::int32_t id = 0;
    std::int32_t file_id = 0;
    std::int32_t idx = 0;
    // Depth of the cell's centre.
    double depth = 0.0;

    bool operator==(const current_cell_struct&) const = default;
};

struct current_data_struct {
    std::int32_t id = 0;
    std::int32_t record_id = 0;
    std::int32_t cell_idx = 0;
    double a_spd = 0.0;
    double a_dir = 0.0;
    double r_spd = 0.0;
    double r_dir = 0.0;

    bool operator==(const current_data_struct&) const = default;
};

struct current_record_struct {
    std::int32_t id = 0;
    std::int32_t file_id = 0;
    double date_time = 0.0;
    double lat = 0.0;
    double lon = 0.0;
    double E = 0.0;
    double N = 0.0;
    double vsl_spd = 0.0;
    double vsl_cmg = 0.0;
    // One entry per cell at most, in cell order.
    std::vector<current_data_struct> data;

    bool operator==(const current_record_struct&) const = default;
};

struct current_file_struct {
    std::string name;
    std::string path;
    std::int32_t id = 0;
    std::int64_t size = 0;
    double date_time = 0.0;
    std::int32_t status = 0;
    std::int32_t num_cells = 0;
    double cell_size = 0.0;
    std::vector<current_record_struct> records;
    std::vector<current_cell_struct> cells;

    current_file_struct() = default;
    // A file chosen by the user: its name, size and modification time as found now (0 when the file
    // cannot be read).
    explicit current_file_struct(const std::string& filePath);

    // Replaces the cells by num_cells cells of cell_size; readers call it more than once.
    void MakeCells();

    bool operator==(const current_file_struct&) const = default;
};

struct current_data_point_struct {
    std::int32_t id = 0;
    // The other members mean something only when set.
    bool has_data = false;
    double date_time = 0.0;
    double E = 0.0;
    double N = 0.0;
    double vsl_spd = 0.0;
    double vsl_cmg = 0.0;
    // Crossline difference of the shot point from the comparison QC.
    double doff = 0.0;
    double a_spd = 0.0;
    double a_dir = 0.0;
    double x_spd = 0.0;
    double x_dir = 0.0;

    bool operator==(const current_data_point_struct&) const = default;
};

struct current_line_data_point_struct {
    std::int32_t id = 0;
    std::int32_t line_id = 0;
    std::int32_t sp_idx = 0;
    double vsl_spd = 0.0;
    double vsl_cmg = 0.0;
    double doff = 0.0;
    double a_spd = 0.0;
    double a_dir = 0.0;
    double x_spd = 0.0;
    double x_dir = 0.0;
    // The shot this row belongs to: inserted or deleted points move sp_idx, not these.
    double point_num = 0.0;
    std::int32_t point_index = 0;

    bool operator==(const current_line_data_point_struct&) const = default;
};

struct current_line_data_struct {
    std::string line_name;
    std::int32_t id = 0;
    std::int32_t status = 0;
    // The SPS file of the line (name without folder): lines of one name in two files stay apart.
    std::string file_name;
    std::vector<current_line_data_point_struct> points;

    bool operator==(const current_line_data_struct&) const = default;
};

}  // namespace Domain
