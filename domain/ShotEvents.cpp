#include "domain/ShotEvents.h"

#include "app/DateUtils.h"
#include "app/MathUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Domain {

ShotTime::ShotTime(std::int32_t y, std::int32_t dayOfYear, std::int32_t h, std::int32_t m, std::int32_t s,
                   std::int32_t micro)
    : year(y), day_of_year(dayOfYear), hour(h), minute(m), microsecond(micro) {
    if (y < 1899) return;
    second = s;
    int cy = y, cd = std::max(dayOfYear, 1), ch = h, cm = m, cs = s;
    Utils::NormalizeDayTimeInt(cy, cd, ch, cm, cs);
    Utils::DayOfYearToMonthDay(cy, cd, month, day);
    // The carried units: a clock time of 24:00 or a 60th second cannot be encoded as it stands.
    date_time = Utils::EncodeDate(cy, month, day) + Utils::EncodeTime(ch, cm, cs, 0);
    rounded_second = second + (microsecond >= 500000 ? 1 : 0);
}

std::string Shot::ShotNumberText(std::int32_t width) const { return shot_summary_struct(number, 0.0).ShotText(width); }

const Shot& EmptyShot() {
    static const Shot empty;
    return empty;
}

const Shot& ShotEvents::GetShot(std::int32_t index) const {
    if (index < 0 || index >= Count()) return EmptyShot();
    return shots_[static_cast<std::size_t>(index)];
}

const Shot& ShotEvents::FirstShot() const { return shots_.empty() ? EmptyShot() : shots_.front(); }

const Shot& ShotEvents::LastShot() const { return shots_.empty() ? EmptyShot() : shots_.back(); }

const Shot& ShotEvents::NearestShot(double seconds) const {
    if (shots_.empty()) return EmptyShot();
    const auto after = std::lower_bound(shots_.begin(), shots_.end(), seconds,
                                        [](const Shot& shot, double t) { return shot.relative_time < t; });
    if (after == shots_.begin()) return shots_.front();
    if (after == shots_.end()) return shots_.back();
    const auto before = after - 1;
    return std::fabs(seconds - before->relative_time) <= std::fabs(seconds - after->relative_time) ? *before : *after;
}

std::int32_t ShotEventsUsed::Build(ShotCreator& creator) {
    Clear();
    creator.CreateShots(*this);
    return UpdateRelativeTimes();
}

std::int32_t ShotEventsUsed::UpdateRelativeTimes() {
    for (std::size_t k = 0; k < shots_.size(); ++k)
        shots_[k].relative_time = k == 0 ? 0.0 : SecondsFromFirstShot(shots_[k]);
    return Count();
}

double ShotEventsUsed::SecondsFromFirstShot(const Shot& shot) const {
    if (shots_.empty()) return 0.0;
    const ShotTime& t0 = shots_.front().time;
    const ShotTime& t = shot.time;
    return Utils::RoundTo((t.date_time - t0.date_time) * 86400.0, 6) + (t.microsecond - t0.microsecond) / 1000000.0;
}

ShotTime ShotCreator::MakeShotTime(std::int32_t year, std::int32_t month, std::int32_t day, double seconds) {
    // Whole days of seconds move the date on rather than wrapping the clock back to midnight, so
    // that shot times keep rising past the first day.
    double date = 0.0;
    seconds = Utils::RoundTo(seconds, 6);
    const double days = std::floor(seconds / 86400.0);
    if (days != 0.0 && std::isfinite(days) && Utils::TryEncodeDate(year, month, day, date)) {
        double shifted = 0.0;
        int y = 0, mo = 0, d = 0;
        Utils::DecodeDate(date + days, y, mo, d);
        if (Utils::TryEncodeDate(y, mo, d, shifted)) {
            year = y;
            month = mo;
            day = d;
            seconds -= days * 86400.0;
        }
    }
    int hour = 0, minute = 0, whole = 0;
    double micro = 0.0;
    Utils::SecondsToHMSMicro(seconds, hour, minute, whole, micro);
    while (hour >= 24) hour -= 24;
    return ShotTime(year, Utils::DayOfYear(year, month, day), hour, minute, whole, static_cast<std::int32_t>(micro));
}

namespace {

std::int32_t ShotNumberOf(double pointNumber) {
    if (!(pointNumber > static_cast<double>(INT32_MIN) - 1.0)) return pointNumber != pointNumber ? 0 : INT32_MIN;
    if (!(pointNumber < static_cast<double>(INT32_MAX) + 1.0)) return INT32_MAX;
    return static_cast<std::int32_t>(pointNumber);  // towards zero
}

}  // namespace

void SPSQCShotCreator::CreateShots(ShotEvents& events) {
    // A point's time depends on its position alone, and every result of every line asks for the same
    // times: they are made once for each thread that writes reports, as far as lines commonly reach,
    // so that one very long line leaves no large table behind for the thread's life.
    constexpr std::size_t Kept = 16384;
    thread_local std::vector<ShotTime> times;
    while (times.size() < std::min(points_.size(), Kept))
        times.push_back(MakeShotTime(2000, 1, 1, static_cast<double>(times.size())));
    for (std::size_t k = 0; k < points_.size(); ++k)
        events.Add(Shot(ShotNumberOf(points_[k].point_num),
                        k < times.size() ? times[k] : MakeShotTime(2000, 1, 1, static_cast<double>(k))));
}

std::int32_t NearestShotIndex(const std::vector<shot_summary_struct>& summaries, double x) {
    const auto n = static_cast<std::int32_t>(summaries.size());
    if (n <= 1) return 0;
    const auto at = [&](std::int32_t i) { return summaries[static_cast<std::size_t>(i)].x; };
    std::int32_t lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const std::int32_t mid = (lo + hi) / 2;
        if (x < at(mid))
            hi = mid;
        else if (x > at(mid))
            lo = mid;
        else
            return mid;
    }
    return x - at(lo) <= at(hi) - x ? lo : hi;
}

}  // namespace Domain
