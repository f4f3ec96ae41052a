#pragma once
// A time base for report plots: one shot per QC point, in time order, with its seconds from the
// first shot. Also the look-up of the shot summary nearest to a plot position.
#include "domain/SharedRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Domain {

struct ShotTime {
    std::int32_t year = 0;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t day_of_year = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    // second, plus 1 from 500000 microseconds on.
    std::int32_t rounded_second = 0;
    std::int32_t microsecond = 0;
    // Day-based, to the whole second (microsecond not included).
    double date_time = 0.0;

    ShotTime() = default;
    // Years before 1899 keep month and day 1 and second and date-time 0; later ones carry
    // overflowing units into the date.
    ShotTime(std::int32_t year, std::int32_t dayOfYear, std::int32_t hour, std::int32_t minute, std::int32_t second,
             std::int32_t microsecond);
};

struct Shot {
    std::int32_t number = 0;
    // Seconds from the first shot of its list.
    double relative_time = 0.0;
    ShotTime time;

    Shot() = default;
    Shot(std::int32_t shotNumber, const ShotTime& shotTime) : number(shotNumber), time(shotTime) {}

    double GetRelativeTime() const { return relative_time; }
    void SetRelativeTime(double seconds) { relative_time = seconds; }
    const ShotTime& GetTime() const { return time; }
    ShotTime& GetTime() { return time; }
    // Right-aligned in width characters when width is at least 1, never cut.
    std::string ShotNumberText(std::int32_t width) const;
};

// The default shot that look-ups return when they have none; lives for the whole program.
const Shot& EmptyShot();

class ShotEvents {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(shots_.size()); }
    const Shot& GetShot(std::int32_t index) const;
    const Shot& FirstShot() const;
    const Shot& LastShot() const;
    // Nearest in relative time; a tie goes to the earlier shot.
    const Shot& NearestShot(double seconds) const;

    void Add(const Shot& shot) { shots_.push_back(shot); }
    void Clear() { shots_.clear(); }

protected:
    std::vector<Shot> shots_;
};

class ShotCreator;

class ShotEventsUsed : public ShotEvents {
public:
    // Replaces the shots by the creator's and computes their relative times; the shot count.
    std::int32_t Build(ShotCreator& creator);
    std::int32_t UpdateRelativeTimes();
    double SecondsFromFirstShot(const Shot& shot) const;
};

// A source of shots, used by value on its caller's stack.
class ShotCreator {
public:
    virtual void CreateShots(ShotEvents& events) = 0;

    // Seconds past midnight of the given date; whole days of them advance the date.
    static ShotTime MakeShotTime(std::int32_t year, std::int32_t month, std::int32_t day, double seconds);

protected:
    ~ShotCreator() = default;
};

// The QC points of a line as shots one second apart from 2000-01-01 00:00:00, so that a shot's
// seconds from the first shot are its position in the line. The points must outlive the creator.
class SPSQCShotCreator : public ShotCreator {
public:
    explicit SPSQCShotCreator(const std::vector<sps_qc_point_struct>& points) : points_(points) {}
    void CreateShots(ShotEvents& events) override;

private:
    const std::vector<sps_qc_point_struct>& points_;
};

// Index of the summary nearest to x in summaries sorted by x; a tie goes to the lower index. 0 for
// fewer than two summaries.
std::int32_t NearestShotIndex(const std::vector<shot_summary_struct>& summaries, double x);

}  // namespace Domain
