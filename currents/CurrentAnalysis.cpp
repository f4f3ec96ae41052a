// Matching the current points to the shots of the source lines, the crossline current of each shot
// and the threshold report.
#include "currents/CurrentData.h"

#include "app/AngleUtils.h"
#include "app/AtomicFileWriter.h"
#include "app/CsvText.h"
#include "app/DateUtils.h"
#include "app/Definitions.h"
#include "app/FileAccessError.h"
#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "currents/CurrentStore.h"
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

namespace Domain {

namespace {

// Compared with whole seconds, so a record 1800.9 seconds away still matches and one 1801 seconds
// away does not.
constexpr double TimeWindowSeconds = 1800;
constexpr double PositionWindow = 1000;
// Start value for a nearest distance. It lies above whatever the square position window can give,
// whose corners are about 1414 away, so the first record looked at replaces it.
constexpr double NoCandidate = 9999999;

// Every loaded source file, in slot order, with its number and the count.
template <class Visit>
void ForEachSourceFile(App::OpenProjectState& state, Visit&& visit) {
    // The loaded files are gathered first because the visitor is told their count from the first
    // call on. A return inside a visitor leaves that one file only; the walk goes on with the
    // next, so callers look at stopped_ once the walk is over.
    std::vector<SPS::TFileData*> files;
    for (std::int32_t i = 0; i < state.NumSFiles; ++i)
        if (SPS::TFileData* f = state.SFileData.Find(static_cast<std::size_t>(i)); f && f->loaded) files.push_back(f);
    for (std::size_t i = 0; i < files.size(); ++i) visit(*files[i], static_cast<int>(i + 1), static_cast<int>(files.size()));
}

bool HasCurrent(const SPS::point_struct& p) { return p.current().IsSet() && p.current()->has_data; }

// Drops the flag and leaves the old values in the record, so readers must ask HasCurrent before
// they use them. A shot with no record is left without one.
void ClearCurrent(SPS::point_struct& p) {
    if (p.current().IsSet()) p.EditCurrent().has_data = false;
}

// The lines and shots of every loaded source file, for the progress.
std::pair<std::size_t, std::int64_t> SourceLinesAndShots(App::OpenProjectState& state) {
    std::pair<std::size_t, std::int64_t> count;
    ForEachSourceFile(state, [&count](SPS::TFileData& file, int, int) {
        count.first += file.lines.size();
        for (const SPS::TLineData& line : file.lines) count.second += static_cast<std::int64_t>(line.points.size());
    });
    return count;
}

// Whole percent, rounded down: 1 of 3 gives "33" and 1 of 200 gives "0". An empty whole counts as
// 1, which avoids a division by zero.
std::string Share(std::size_t part, std::size_t whole) { return std::to_string(part * 100 / std::max<std::size_t>(whole, 1)); }

}  // namespace

bool CurrentPointEastingLess(const current_data_point_struct& a, const current_data_point_struct& b) { return a.E < b.E; }
bool CurrentPointTimeLess(const current_data_point_struct& a, const current_data_point_struct& b) {
    return a.date_time < b.date_time;
}

// Angles are in radians. The current is projected on the perpendicular to the course, on the side
// the current runs to, so the speed is a size and the side lives in the direction alone. With
// course 0, speed 2 and a direction 30 degrees clockwise, the perpendicular is at 90 degrees and
// the speed is 2 * cos(60) = 1. The direction is not brought back into one turn.
CrosslineCurrent ComputeCrossline(double course, double speed, double direction) {
    CrosslineCurrent x;
    x.side = Utils::AngleIsClockwiseOf(direction, course) ? 1 : -1;
    x.direction = course + x.side * std::numbers::pi / 2;
    x.speed = std::fabs(speed * std::cos(direction - x.direction));
    return x;
}

// Brings the angle into 0 to 360, then shifts it by whole turns until it is within 270 of the
// previous one. So 5 after 355 becomes 365, 350 after 10 becomes -10, and 10 after 725 becomes
// 730. A step of 200 is left as it is. The two loops cannot undo each other, since one shift from
// beyond 270 lands no further than 90 on the other side.
double UnwrapDegreesToPrevious(double degrees, double previous) {
    double v = std::fmod(degrees, 360.0);
    if (v < 0) v += 360.0;
    // As many turns as it takes: a course that went round twice keeps counting.
    while (v - previous > 270.0) v -= 360.0;
    while (previous - v > 270.0) v += 360.0;
    return v;
}

// Returns pairs of first and last index, both included, into the shots given. With flags 0 1 1 1 0
// 1 and a minimum of 2 the result is the single pair (1, 3); the lone shot at the end is too short
// a run.
std::vector<std::pair<int, int>> FindReportRuns(const std::vector<ReportShot>& shots, double currentThreshold,
                                                double offlineThreshold, int minimum) {
    std::vector<std::pair<int, int>> runs;
    int start = -1, end = -1;
    const int last = static_cast<int>(shots.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const ReportShot& s = shots[static_cast<std::size_t>(i)];
        // Values are rounded to one decimal before the strict comparison, so the choice agrees
        // with the figures printed in the report: with a threshold of 0.5, a current of 0.54
        // counts as 0.5 and is not flagged, while 0.56 counts as 0.6 and is. Port is negative, and
        // a shot is flagged only when current and offset have the same sign.
        double signedCurrent = Utils::RoundTo(s.x_speed, 1);
        if (s.to_port) signedCurrent = -signedCurrent;
        const double offset = Utils::RoundTo(s.doff, 1);
        const bool flagged = s.has_data && std::fabs(signedCurrent) > currentThreshold &&
                             std::fabs(offset) > offlineThreshold && Utils::Sign(signedCurrent) == Utils::Sign(offset);
        if (flagged) {
            if (start < 0) start = i;
            end = i;
        }
        // A run closes at the first shot not flagged or at the last shot of the line; without the
        // second test a run reaching the end of the line would be lost.
        if (start >= 0 && (!flagged || i == last)) {
            if (end - start + 1 >= minimum) runs.emplace_back(start, end);
            start = -1;
        }
    }
    return runs;
}

// --- Matching --------------------------------------------------------------------------------------

namespace {

// Bands of northing a quarter of the window high; the band of a northing beyond any survey's is
// that of the nearest one within, so that bands keep the order of northings.
constexpr double BandHeight = PositionWindow / 4;

// Floor rather than truncation keeps negative northings in order: -1 falls in band -1, not in band
// 0, and 6123456.7 falls in band 24493. The clamp keeps the cast within the range of the integer.
// It does not help with a northing that is not a number, so callers must test for that first.
std::int64_t NorthingBand(double northing) {
    return static_cast<std::int64_t>(std::floor(std::clamp(northing, -1e15, 1e15) / BandHeight));
}

}  // namespace

// Must run before shots are matched: the time search needs the points in time order and the
// position search needs them in easting order. The bands hold indices into the sorted points, in
// ascending order because they are filled in one pass, and the binary searches in
// MatchShotByPosition rely on that. Adding, removing or reordering points afterwards makes the
// bands wrong.
void CurrentData::SortCurrentPoints() {
    northingBands.clear();
    if (state_.ProjParms.Current.Match == 1) {
        std::sort(points.begin(), points.end(), CurrentPointEastingLess);
        // A record whose northing is not a number is never the nearest.
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!std::isnan(points[i].N)) northingBands[NorthingBand(points[i].N)].push_back(static_cast<int>(i));
    } else {
        std::sort(points.begin(), points.end(), CurrentPointTimeLess);
    }
}

// Matches each line, then fills in the crossline values, then saves, so that the records are
// complete when they are stored. The result tells whether every line was matched whole; a failed
// save is told in the log. In time mode a start date that cannot be read ends the call before a
// shot is touched.
bool CurrentData::MatchShots(std::vector<std::string>& log) {
    SortCurrentPoints();
    const bool byTime = state_.ProjParms.Current.Match != 1;
    if (byTime) {
        const std::string& start = state_.ProjParms.StartDate;
        double date = 0.0;
        if (!Utils::ParseDateDMY(start, date)) {
            log.push_back("Set project start of acquisition date in project settings (File | Edit Project)");
            return false;
        }
        int day = 1, days = 365;
        Utils::DayOfYearFromDateText(start, day, days);
        start_day_of_year = day;
        days_in_start_year = days;
        // The year is taken from its place in a ten-character date: "15/11/2023" gives 2023. The
        // length test also guards substr, which throws when the start lies beyond the end of the
        // text.
        start_year = start.size() >= 10 ? Utils::ToInt(start.substr(6, 4), 0) : 0;
    }
    bool all = true;
    const auto [lines, shots] = SourceLinesAndShots(state_);
    std::size_t linesDone = 0;
    std::int64_t shotsDone = 0;
    ForEachSourceFile(state_, [&](SPS::TFileData& file, int i, int n) {
        const int m = static_cast<int>(file.lines.size());
        for (int j = 0; j < m; ++j) {
            SPS::TLineData& line = file.lines[static_cast<std::size_t>(j)];
            if (!Going(shotsDone, shots)) return;
            ++linesDone;
            shotsDone += static_cast<std::int64_t>(line.points.size());
            Status("Processing file " + std::to_string(i) + "/" + std::to_string(n) + " line " + std::to_string(j + 1) +
                   "/" + std::to_string(m) + ": " + line.name);
            double maximum = 0.0;
            const bool whole = MatchLine(line, maximum, log);
            const std::size_t matched = static_cast<std::size_t>(std::count_if(line.points.begin(), line.points.end(), HasCurrent));
            // 2 means every shot has a current, 1 some and 0 none. MatchLine also returns true for
            // a line without shots, hence the separate test that keeps such a line at 0. The
            // crossline step and the report choose their lines by this value.
            line.currentStatus = whole && !line.points.empty() ? 2 : matched > 0 ? 1 : 0;
            if (!whole) {
                all = false;
                if (matched > 0)
                    log.push_back("Line " + line.name + " Incomplete: " + std::to_string(matched) + " of " +
                                  std::to_string(line.points.size()) + " shots matched");
                continue;
            }
            if (byTime)
                log.push_back("Line " + line.name + " max time from current data: " + Utils::SecondsToTimeText(maximum));
            else
                log.push_back("Line " + line.name + " max dist from current data: " +
                              std::to_string(static_cast<long long>(maximum)));
        }
    });
    Status(std::string());
    // The crossline step can be stopped as well, which is why stopped_ is looked at again after it
    // instead of in an else branch.
    if (!stopped_) ComputeCrosslineCurrents(log);
    if (stopped_) {
        // Half a matching is not stored: every shot has its stored current again.
        stopText_ = "Process stopped after " + std::to_string(linesDone) + " of " + std::to_string(lines) +
                    " lines matched: no current was stored";
        log.push_back(stopText_);
        RestoreStoredCurrents();
        return false;
    }
    if (!SaveLineData(log)) log.push_back("Error saving current data for shots");
    return all;
}

// The flags are cleared first because a shot with nothing stored would otherwise keep the current
// of the broken-off matching. Messages from this reading go to a local log and are dropped.
void CurrentData::RestoreStoredCurrents() {
    ForEachSourceFile(state_, [](SPS::TFileData& file, int, int) {
        for (SPS::TLineData& line : file.lines)
            for (SPS::point_struct& shot : line.points) ClearCurrent(shot);
    });
    std::vector<std::string> log;
    ReadLineData(log);
}

// Returns true when no shot failed. By time, one message stands for the whole line and names the
// reason of its first failed shot; by position, each failed shot gets its own. The maximum also
// takes in shots beyond the window, and by position it becomes NoCandidate when a shot had no
// record near it, so it is meaningful only when the line matched whole.
bool CurrentData::MatchLine(SPS::TLineData& line, double& maximum, std::vector<std::string>& log) {
    const bool byTime = state_.ProjParms.Current.Match != 1;
    bool all = true, reported = false;
    maximum = 0.0;
    for (SPS::point_struct& shot : line.points) {
        if (byTime) {
            double seconds = 0.0;
            bool validDate = false;
            const bool matched = MatchShotByTime(shot, seconds, validDate);
            if (validDate && seconds >= 0) maximum = std::max(maximum, seconds);
            if (matched) continue;
            all = false;
            if (!reported)
                log.push_back(validDate ? "Line " + line.name + " has shots not processed -  no current_data within " +
                                              std::to_string(static_cast<int>(TimeWindowSeconds)) + " seconds"
                                        : "Line " + line.name + " has shots not processed -  invalid date/time ");
            reported = true;
        } else {
            double distance = 0.0;
            const bool matched = MatchShotByPosition(shot, distance);
            maximum = std::max(maximum, distance);
            if (matched) continue;
            all = false;
            log.push_back("Line " + line.name + " SP: " + Utils::FormatFixed(shot.pointNumber, 2) + ": no current_data");
        }
    }
    return all;
}

// On return, seconds is -1 when nothing could be compared, and otherwise the gap to the nearest
// record, even when that gap is too long to match. validDate tells the caller which of the two
// messages fits a failure.
bool CurrentData::MatchShotByTime(SPS::point_struct& shot, double& seconds, bool& validDate) {
    seconds = -1;
    validDate = false;
    // The year of the shot from the start of acquisition; the shot's own day stays as it is.
    int day = shot.dayOfYear, year = start_year;
    // With a start on day 300 of a 365-day year, day 310 stays in the start year, day 20 belongs
    // to the next one, and day 370, counted on past the year's end, becomes day 5 of the next.
    // This holds for an acquisition shorter than a year.
    if (day < start_day_of_year) {
        ++year;
    } else if (day > days_in_start_year) {
        ++year;
        day -= days_in_start_year;
    }
    double when = 0.0;
    // A day that cannot be turned into a date marks this shot as invalid instead of ending the
    // whole matching. Fractions of a second are cut off: 59.9 is encoded as 59.
    try {
        int month = 0, dayOfMonth = 0;
        Utils::DayOfYearToMonthDay(year, day, month, dayOfMonth);
        validDate = shot.hasTime && Utils::TryEncodeDateTime(year, month, dayOfMonth, shot.hour, shot.minute,
                                                             static_cast<int>(std::trunc(shot.seconds)), 0, when);
    } catch (const std::exception&) {
        validDate = false;
    }
    // The test for empty points is needed below as well: when the search ends at end(), the step
    // back to the previous record requires that there is one.
    if (!validDate || points.empty()) {
        ClearCurrent(shot);
        return false;
    }
    current_data_point_struct key;
    key.date_time = when;
    auto it = std::lower_bound(points.begin(), points.end(), key, CurrentPointTimeLess);
    // The nearer of the neighbours; at equal distance the earlier.
    auto best = it;
    if (it == points.end() || (it != points.begin() && when - std::prev(it)->date_time <= it->date_time - when))
        best = std::prev(it);
    // Times are in days. Rounding to milliseconds first removes the noise of the subtraction, so
    // that a gap of exactly 1800 seconds cannot come out as 1799 when the floor is taken.
    const double ms = std::round(std::fabs(best->date_time - when) * 86400000.0);
    seconds = std::floor(ms / 1000.0);
    if (seconds > TimeWindowSeconds) {
        ClearCurrent(shot);
        return false;
    }
    shot.EditCurrent() = *best;
    shot.EditCurrent().has_data = true;
    return true;
}

// Needs the points sorted by easting. Both limits are included, and an empty window gives last =
// first - 1. With eastings 100, 900, 1500 and 2600, an easting of 1600 and a half width of 1000,
// the limits are 600 and 2600 and the result is 1 to 3.
void CurrentData::FindEastingWindow(double easting, double halfWidth, int& first, int& last) const {
    current_data_point_struct key;
    key.E = easting - halfWidth;
    first = static_cast<int>(std::lower_bound(points.begin(), points.end(), key, CurrentPointEastingLess) - points.begin());
    key.E = easting + halfWidth;
    last = static_cast<int>(std::upper_bound(points.begin(), points.end(), key, CurrentPointEastingLess) - points.begin()) - 1;
}

// The easting window gives a range of indices, and the bands narrow it to records near in northing
// as well; at most nine bands are crossed. On return, distance is the truncated distance of the
// chosen record, even when it was refused as too far, or NoCandidate when there was none.
bool CurrentData::MatchShotByPosition(SPS::point_struct& shot, double& distance) {
    int first = 0, last = -1;
    FindEastingWindow(shot.easting, PositionWindow, first, last);
    distance = NoCandidate;
    const current_data_point_struct* best = nullptr;
    double bestDistance = NoCandidate;
    // The records of the easting window in the bands the northing window crosses, in the order of
    // the walk over the easting window alone, which on lines running north met every record of the
    // vessel's track for each shot.
    std::vector<int> window;
    if (first <= last && !std::isnan(shot.northing))
        for (std::int64_t band = NorthingBand(shot.northing - PositionWindow);
             band <= NorthingBand(shot.northing + PositionWindow); ++band) {
            const auto found = northingBands.find(band);
            if (found == northingBands.end()) continue;
            const std::vector<int>& places = found->second;
            const std::size_t before = window.size();
            window.insert(window.end(), std::lower_bound(places.begin(), places.end(), first),
                          std::upper_bound(places.begin(), places.end(), last));
            // Each band adds an ascending run of indices; merging it into those already there
            // keeps the whole window ascending.
            std::inplace_merge(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(before), window.end());
        }
    for (const int i : window) {
        const current_data_point_struct& p = points[static_cast<std::size_t>(i)];
        // Bands reach past the window: for a northing of 5100 they cover 4000 up to 6250, while
        // the window is 4100 to 6100. The exact test is therefore still needed.
        if (p.N < shot.northing - PositionWindow || p.N > shot.northing + PositionWindow) continue;
        const double d = std::hypot(p.E - shot.easting, p.N - shot.northing);
        // The next record must be nearer than the truncated distance: after one at 12.7, a record
        // at 12.3 does not replace it but one at 11.9 does. The choice thus depends on the order
        // of the walk, which is why the merge above matters.
        if (d < distance) {
            distance = std::trunc(d);
            best = &p;
            bestDistance = d;
        }
    }
    // The window is a square but the limit is a circle: a record 800 east and 800 north lies about
    // 1131 away and is refused. The full distance is compared here, not the truncated one.
    if (!best || bestDistance > PositionWindow) {
        ClearCurrent(shot);
        return false;
    }
    shot.EditCurrent() = *best;
    shot.EditCurrent().has_data = true;
    return true;
}

// After the first file that fails, the remaining files are not written.
bool CurrentData::SaveLineData(std::vector<std::string>& log) {
    CurrentStore store(ProjectFolder());
    bool ok = true;
    ForEachSourceFile(state_, [&](SPS::TFileData& file, int, int) {
        if (ok && !store.WriteCurrentLinesData(file)) ok = false;
    });
    for (const std::string& e : store.GetErrors()) log.push_back(e);
    return ok;
}

void CurrentData::ReadLineData(std::vector<std::string>& log) {
    CurrentStore store(ProjectFolder());
    std::vector<SPS::TFileData*> files;
    ForEachSourceFile(state_, [&](SPS::TFileData& file, int, int) { files.push_back(&file); });
    store.ReadCurrentLinesData(files);
    for (const std::string& e : store.GetErrors()) log.push_back(e);
}

// --- Crossline -----------------------------------------------------------------------------------

void CurrentData::LoadCompareValues() {
    // Must run before the lines are computed, since the offset of each shot is read from its
    // compare values. The pointers are good only while the line vectors of the files stay
    // unchanged.
    DB::QCDBManager manager(ProjectFolder());
    std::vector<SPS::TLineData*> lines;
    ForEachSourceFile(state_, [&](SPS::TFileData& file, int, int) {
        for (SPS::TLineData& line : file.lines) lines.push_back(&line);
    });
    manager.LoadCompareValues(lines, 12, 15);
}

// Counts its shots from zero again, so the progress restarts when it follows a matching. False
// means that some line could not be computed; a stop does not show in the result and must be read
// from stopped_.
bool CurrentData::ComputeCrosslineCurrents(std::vector<std::string>& log) {
    LoadCompareValues();
    bool all = true;
    const std::int64_t shots = SourceLinesAndShots(state_).second;
    std::int64_t shotsDone = 0;
    ForEachSourceFile(state_, [&](SPS::TFileData& file, int i, int n) {
        const int m = static_cast<int>(file.lines.size());
        for (int j = 0; j < m; ++j) {
            SPS::TLineData& line = file.lines[static_cast<std::size_t>(j)];
            if (!Going(shotsDone, shots)) return;
            shotsDone += static_cast<std::int64_t>(line.points.size());
            Status("Compute crossline current_data file " + std::to_string(i) + "/" + std::to_string(n) + " line " +
                   std::to_string(j + 1) + "/" + std::to_string(m) + ": " + line.name);
            if (!ComputeLineCrosslineCurrent(line, log)) all = false;
        }
    });
    Status(std::string());
    return all;
}

// Returns false, leaving the shots as they were, for a line with no matched shot or with fewer
// than two shots. Otherwise it returns true even when some shots lack data, and the log gives
// their number and share.
bool CurrentData::ComputeLineCrosslineCurrent(SPS::TLineData& line, std::vector<std::string>& log) {
    if (line.currentStatus != 1 && line.currentStatus != 2) {
        log.push_back("Line " + line.name + ": No current current_data");
        return false;
    }
    if (line.points.empty()) {
        log.push_back("Line " + line.name + ": No shot records");
        return false;
    }
    if (line.points.size() == 1) {
        log.push_back("Line " + line.name + ": Only one shot record");
        return false;
    }
    std::size_t noCompare = 0, noCurrent = 0;
    for (SPS::point_struct& shot : line.points) {
        if (!HasCurrent(shot)) {
            ++noCurrent;
            continue;
        }
        current_data_point_struct& c = shot.EditCurrent();
        const CrosslineCurrent x = ComputeCrossline(c.vsl_cmg, c.a_spd, c.a_dir);
        c.x_spd = x.speed;
        c.x_dir = x.direction;
        // Without a compare value the offset becomes 0, which cannot exceed a threshold of zero or
        // more, so such a shot does not enter a report run.
        if (shot.compareValues().size() >= 2 && shot.compareValues()[1] != SPS::NoValue) {
            c.doff = shot.compareValues()[1];
        } else {
            c.doff = 0.0;
            ++noCompare;
        }
    }
    const std::size_t n = line.points.size();
    if (noCompare > 0)
        log.push_back(noCompare == n ? "Line " + line.name + " has no crossline comparison QC data"
                                     : "Line " + line.name + " has " + std::to_string(noCompare) + " points (" +
                                           Share(noCompare, n) + "%) with no crossline comparison QC data");
    if (noCurrent > 0)
        log.push_back(noCurrent == n ? "Line " + line.name + " has no current data"
                                     : "Line " + line.name + " has " + std::to_string(noCurrent) + " points (" +
                                           Share(noCurrent, n) + "%) with no current data");
    return true;
}

// --- Report --------------------------------------------------------------------------------------

namespace {

// The ten columns must stay in the order of the heading WriteReport prints. Direction is held in
// radians and printed in degrees; the depth is the fifth attribute, or 0 when the shot has fewer.
void WriteReportRow(std::FILE* out, const SPS::TLineData& line, const SPS::point_struct& shot) {
    const current_data_point_struct& c = shot.current().Get();
    const double depth = shot.attributes.size() > 4 ? shot.attributes[4] : 0.0;
    std::fprintf(out, "%s,%.2f,%.2f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f\r\n", Utils::CsvField(line.name).c_str(), line.lineNumber,
                 shot.pointNumber, shot.easting, shot.northing, depth, c.a_spd, c.a_dir * RAD_TO_DEG, c.x_spd, c.doff);
}

}  // namespace

void CurrentData::WriteLineReport(std::FILE* out, SPS::TLineData& line, std::vector<std::string>& log) {
    const current_parms_struct& parms = state_.ProjParms.Current;
    if (parms.OutputAll) {
        for (const SPS::point_struct& shot : line.points) WriteReportRow(out, line, shot);
        return;
    }
    std::vector<ReportShot> shots;
    shots.reserve(line.points.size());
    // Every shot gets an entry, also one without current, so that the indices of the runs fit
    // line.points and a gap in the data breaks a run. The side of the current is not stored, so it
    // is worked out again from the crossline direction against the course.
    for (const SPS::point_struct& p : line.points) {
        const current_data_point_struct& c = p.current().Get();
        shots.push_back({HasCurrent(p), c.x_spd, Utils::AngleIsAnticlockwiseOf(c.x_dir, c.vsl_cmg), c.doff});
    }
    for (const auto& [first, last] :
         FindReportRuns(shots, parms.CrosslineCurrentThreshold, parms.OfflineThreshold, parms.MinConsecSPs)) {
        for (int k = first; k <= last; ++k) WriteReportRow(out, line, line.points[static_cast<std::size_t>(k)]);
        log.push_back(line.name + " Offline with current: SPs " +
                      Utils::FormatFixed(line.points[static_cast<std::size_t>(first)].pointNumber, 2) + " - " +
                      Utils::FormatFixed(line.points[static_cast<std::size_t>(last)].pointNumber, 2));
    }
}

// Works from the stored currents: they are read again and their crossline values computed before
// the report file is created, so a stop in that phase leaves the disk untouched. True means the
// finished file was put in place, even if lines were left out of it.
bool CurrentData::WriteReport(const std::string& path, std::vector<std::string>& log) {
    stopped_ = false;
    stopText_.clear();
    ReadLineData(log);
    ComputeCrosslineCurrents(log);
    const auto [lines, shots] = SourceLinesAndShots(state_);
    std::size_t linesDone = 0;
    std::int64_t shotsDone = 0;
    // Stopped while the currents were computed, no line was written.
    const auto stoppedText = [&] {
        return "Report stopped after " + std::to_string(linesDone) + " of " + std::to_string(lines) + " lines: " + path +
               " not written";
    };
    if (stopped_) {
        stopText_ = stoppedText();
        log.push_back(stopText_);
        return false;
    }
    App::AtomicFileWriter writer(path);
    if (!writer.Create()) {
        // errno is copied at once, because the calls that report the error may change it.
        const int error = errno;
        App::ReportFileAccessError(path, error);
        log.push_back(App::FileAccessErrorMessage(path, error));
        return false;
    }
    std::FILE* out = writer.Stream();
    const current_parms_struct& parms = state_.ProjParms.Current;
    // The thresholds head the file only when they were used to choose the shots; a full listing
    // starts with the column names.
    if (!parms.OutputAll)
        std::fprintf(out, "Offline threshold: %.1f\r\nCross current threshold: %.1f\r\nMin consecutive shots: %d\r\n\r\n",
                     parms.OfflineThreshold, parms.CrosslineCurrentThreshold, parms.MinConsecSPs);
    std::fprintf(out, "Line Name,Line Num,SP,E,N,Water Depth,Cur_Spd (kt),Cur_Dir,Cur_XSpd (kt),Comp_dX\r\n");
    ForEachSourceFile(state_, [&](SPS::TFileData& file, int, int) {
        for (SPS::TLineData& line : file.lines) {
            if (!Going(shotsDone, shots)) return;
            ++linesDone;
            shotsDone += static_cast<std::int64_t>(line.points.size());
            Status(line.name);
            // A line not matched whole is named and left out; the others are still reported.
            if (line.currentStatus != 2 || line.points.size() < 2) {
                log.push_back("Line " + line.name + ": " + (line.currentStatus == 0 ? "No data" : "Incomplete") +
                              ", not in the report");
                continue;
            }
            WriteLineReport(out, line, log);
        }
    });
    Status(std::string());
    // The file is put in place whole only: what stood under its name stays.
    if (stopped_) {
        stopText_ = stoppedText();
        log.push_back(stopText_);
        return false;
    }
    if (!writer.Commit()) {
        const int error = errno;
        App::ReportFileAccessError(path, error);
        log.push_back(App::FileAccessErrorMessage(path, error));
        return false;
    }
    return true;
}

}  // namespace Domain
