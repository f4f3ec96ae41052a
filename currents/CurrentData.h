#pragma once
// The engine of the current window: brings the project's ocean-current files into memory (from the
// QC database when the stored copy is unchanged, else from disk, then stores them), builds the
// current points of the chosen cell, matches them to the shots of the loaded source lines by time
// or position, computes the crossline current and writes the threshold report.
#include "domain/CurrentRecords.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace App {
class OpenProjectState;
}

namespace Domain {

class ModuleData;

namespace SPS {
class IReadProgress;
class TLineData;
struct point_struct;
}  // namespace SPS

// Progress texts for the window's status bar; an empty text clears it.
using CurrentStatusText = std::function<void(const std::string&)>;

bool CurrentPointEastingLess(const current_data_point_struct& a, const current_data_point_struct& b);
bool CurrentPointTimeLess(const current_data_point_struct& a, const current_data_point_struct& b);

// The crossline split of an absolute current against the vessel course: side +1 when the current
// sets to starboard, -1 otherwise; direction course + side x pi/2; speed never negative.
struct CrosslineCurrent {
    int side = -1;
    double direction = 0.0;
    double speed = 0.0;
};
CrosslineCurrent ComputeCrossline(double course, double speed, double direction);

// A direction in degrees brought into 0..360 and then as close as whole turns allow to the series'
// previous value (no jump where the heading passes north, however many turns were made).
double UnwrapDegreesToPrevious(double degrees, double previous);

// The runs of a line's threshold report: shot ranges [first, last] (indexes into the shots) whose
// signed crossline current and offset both pass their thresholds with the same sign, at least
// minimum shots long.
struct ReportShot {
    bool has_data = false;
    double x_speed = 0.0;
    bool to_port = false;
    double doff = 0.0;
};
std::vector<std::pair<int, int>> FindReportRuns(const std::vector<ReportShot>& shots, double currentThreshold,
                                                double offlineThreshold, int minimum);

class CurrentData {
public:
    CurrentData(CurrentStatusText statusBar, const ModuleData* moduleData, App::OpenProjectState& state);
    ~CurrentData();
    CurrentData(const CurrentData&) = delete;
    CurrentData& operator=(const CurrentData&) = delete;

    // The whole processing run; true when current points were found and the matching ran. When
    // none were, Failure() names each file and why it gave none.
    bool Process(std::vector<std::string>& messages);
    const std::string& Failure() const { return failure_; }

    // Progress of Process and WriteReport, which end when it says stop (null: nothing stops them). A
    // stopped run returns false with Stopped() and StopText() saying how far it got, until the next
    // run: a current file read in part is not kept, a matching stopped stores nothing and gives the
    // shots their stored currents back, a report stopped is not written.
    void SetProgress(SPS::IReadProgress* progress) { progress_ = progress; }
    bool Stopped() const { return stopped_; }
    const std::string& StopText() const { return stopText_; }
    bool ReadStoredFile(current_file_struct& file, bool withRecords);
    bool StoreFile(current_file_struct& file, std::string& message);

    // The readers: true when the file opened (and, for CSV, its header named every column).
    bool ReadProfilerFile(current_file_struct& file, std::vector<std::string>& messages);
    bool ReadCsvFile(current_file_struct& file, std::vector<std::string>& messages);

    bool BuildCurrentPoints();

    // Matching, crossline and storing of every loaded source line.
    bool MatchShots(std::vector<std::string>& log);
    void SortCurrentPoints();
    bool MatchLine(SPS::TLineData& line, double& maximum, std::vector<std::string>& log);
    bool MatchShotByTime(SPS::point_struct& shot, double& seconds, bool& validDate);
    bool MatchShotByPosition(SPS::point_struct& shot, double& distance);
    void FindEastingWindow(double easting, double halfWidth, int& first, int& last) const;
    bool SaveLineData(std::vector<std::string>& log);
    // The stored current data of every loaded source line back into its shots.
    void ReadLineData(std::vector<std::string>& log);

    void LoadCompareValues();
    bool ComputeCrosslineCurrents(std::vector<std::string>& log);
    bool ComputeLineCrosslineCurrent(SPS::TLineData& line, std::vector<std::string>& log);

    // The threshold report. Lines that cannot be computed are listed in the log as incomplete and
    // left out; the others are written. False when the file could not be written.
    bool WriteReport(const std::string& path, std::vector<std::string>& log);

    std::vector<current_data_point_struct> points;
    // For a match by position: the places in points (sorted by easting) of the records of each band
    // of northing, in order; made by SortCurrentPoints.
    std::unordered_map<std::int64_t, std::vector<int>> northingBands;
    std::int32_t start_day_of_year = 0;
    std::int32_t start_year = 0;
    std::int32_t days_in_start_year = 365;
    std::int32_t col_date = -1;
    std::int32_t col_time = -1;
    std::int32_t col_date_time = -1;
    std::int32_t col_speed = -1;
    std::int32_t col_course = -1;
    std::int32_t col_latitude = -1;
    std::int32_t col_easting = -1;
    std::int32_t col_longitude = -1;
    std::int32_t col_northing = -1;
    std::int32_t col_a_spd = -1;
    std::int32_t col_a_dir = -1;
    std::int32_t col_r_spd = -1;
    std::int32_t col_r_dir = -1;
    std::int32_t col_gps_east = -1;
    std::int32_t col_gps_north = -1;
    // Why the last reader that failed could not read its file: the full path and the cause.
    std::string read_problem;

private:
    bool ParseProfilerRecord(const std::vector<std::string>& fields, int stride, double factor, bool geographic,
                             current_record_struct& record, const std::string& where,
                             std::vector<std::string>& messages);
    bool ParseCsvRecord(const std::vector<std::string>& fields, current_record_struct& record,
                        const std::string& where, std::vector<std::string>& messages);
    void WriteLineReport(std::FILE* out, SPS::TLineData& line, std::vector<std::string>& log);
    void Status(const std::string& text) const;
    std::string ProjectFolder() const;
    // Asks the progress, once it has not said stop; false from the stop on.
    bool Going(std::int64_t done, std::int64_t total);
    // The shots of every loaded source line with their stored currents only.
    void RestoreStoredCurrents();

    CurrentStatusText status_bar;
    const ModuleData* module_data;
    App::OpenProjectState& state_;
    std::string failure_;
    SPS::IReadProgress* progress_ = nullptr;
    bool stopped_ = false;
    std::string stopText_;
};

}  // namespace Domain
