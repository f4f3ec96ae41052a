/*
 * Checks how lists of shots are built and searched. A creator appends shots to the list that Build
 * hands it, and the tests then look shots up by index or by the nearest relative time. Look-ups
 * that find nothing give one shared empty shot, so callers need no null check. The last test
 * covers how a shot's time is split into date and clock parts.
 */
#include "app/DateUtils.h"
#include "domain/ShotEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Domain::Shot;
using Domain::ShotEventsUsed;

// Shots at the given relative times, built as a plot's creator would append them.
class TimesCreator : public Domain::ShotCreator {
public:
    explicit TimesCreator(std::vector<double> times) : times_(std::move(times)) {}
    // Numbers the shots from 1 in the order of the times, so an expected number in the tables is
    // the position plus one, and 0 can stand for the empty shot.
    void CreateShots(Domain::ShotEvents& events) override {
        int number = 1;
        for (double t : times_) events.Add(Shot(number++, MakeShotTime(2000, 1, 1, t)));
    }

private:
    std::vector<double> times_;
};

// Among equal times the side of t decides: over 0, 1, 1, 3 the time 1.0 finds shot 2, the first of
// the pair, and 1.4 finds shot 3, the last before it.
TEST(ShotEvents, NearestShotAndNearestSummaryTieRules) {
    // number of the shot nearest to t: ties go to the earlier shot
    const struct {
        std::vector<double> times;
        double t;
        int number;
    } shots[] = {
        {{0, 1, 2}, 1.5, 2},   {{0, 1, 2}, 1.6, 3},  {{0, 1, 2}, -5, 1},   {{0, 1, 2}, 10, 3},
        {{0, 1, 2}, 1.0, 2},   {{5}, -100, 1},       {{5}, 100, 1},        {{0, 1, 1, 3}, 1.0, 2},
        {{0, 1, 1, 3}, 1.4, 3}, {{}, 1.0, 0},
    };
    for (const auto& c : shots) {
        TimesCreator creator(c.times);
        ShotEventsUsed events;
        events.Build(creator);
        EXPECT_EQ(events.NearestShot(c.t).number, c.number) << c.t << " over " << c.times.size();
    }

    // Halfway values go to the lower index here too, but three equal values give the middle one.
    // An empty list gives index 0, so a caller must check for emptiness before using the result.
    const struct {
        std::vector<double> xs;
        double x;
        int index;
    } summaries[] = {
        {{0, 10, 20}, 5, 0},   {{0, 10, 20}, 15, 1}, {{0, 10, 20}, 16, 2}, {{0, 10, 20}, 10, 1},
        {{0, 10, 20}, -3, 0},  {{0, 10, 20}, 99, 2}, {{10, 10, 10}, 10, 1}, {{7}, 1000, 0},
        {{}, 3, 0},            {{0, 10}, 5, 0},      {{0, 10}, 5.1, 1},
    };
    for (const auto& c : summaries) {
        std::vector<shot_summary_struct> list;
        for (double x : c.xs) list.emplace_back(1, x);
        EXPECT_EQ(Domain::NearestShotIndex(list, c.x), c.index) << c.x << " over " << c.xs.size();
    }
}

TEST(ShotEvents, EmptyShotForEveryLookUpWithoutAShot) {
    ShotEventsUsed events;
    // Compares addresses, not contents: the same object has to come back for a missing first shot,
    // last shot or index.
    EXPECT_EQ(&events.FirstShot(), &Domain::EmptyShot());
    EXPECT_EQ(&events.LastShot(), &Domain::EmptyShot());
    EXPECT_EQ(events.SecondsFromFirstShot(Shot()), 0.0);
    TimesCreator creator({0, 1});
    EXPECT_EQ(events.Build(creator), 2);
    EXPECT_EQ(events.Build(creator), 2);  // a build starts from an empty list
    EXPECT_EQ(&events.GetShot(-1), &Domain::EmptyShot());
    EXPECT_EQ(&events.GetShot(2), &Domain::EmptyShot());
    EXPECT_EQ(events.GetShot(1).number, 2);
    EXPECT_EQ(events.LastShot().number, 2);
    const Shot& empty = Domain::EmptyShot();
    EXPECT_EQ(empty.number, 0);
    EXPECT_EQ(empty.time.year, 0);
    EXPECT_EQ(empty.time.month, 1);
    EXPECT_EQ(empty.time.day_of_year, 1);
    EXPECT_EQ(Shot(7, {}).ShotNumberText(3), "  7");
    EXPECT_EQ(Shot(7, {}).ShotNumberText(0), "7");
}

TEST(ShotEvents, QCPointsBecomeShotsOneSecondApartPastTheFirstDay) {
    std::vector<sps_qc_point_struct> points(3);
    points[0].point_num = 101.0;
    points[1].point_num = 102.7;
    points[2].point_num = -3.5;
    Domain::SPSQCShotCreator creator(points);
    ShotEventsUsed events;
    ASSERT_EQ(events.Build(creator), 3);
    const double jan1 = Utils::EncodeDate(2000, 1, 1);
    // Point numbers lose their fraction towards zero: 102.7 becomes 102 and -3.5 becomes -3, where
    // rounding down would give -4.
    const int numbers[] = {101, 102, -3};
    for (int k = 0; k < 3; ++k) {
        const Shot& shot = events.GetShot(k);
        EXPECT_EQ(shot.number, numbers[k]);
        EXPECT_EQ(shot.relative_time, k);
        EXPECT_EQ(shot.time.date_time, jan1 + Utils::EncodeTime(0, 0, k, 0));
        EXPECT_EQ(shot.time.day_of_year, 1);
    }

    // A line of more than a day of points: times keep rising instead of starting again at 0.
    points.resize(200000);
    // The creator was made when the vector had three points and now yields 200000, so it refers to
    // the caller's vector, which must outlive it. A day has 86400 seconds, so shot 86400 is the
    // first of day 2.
    ASSERT_EQ(events.Build(creator), 200000);
    for (int k : {86399, 86400, 86401, 172800, 199999}) EXPECT_EQ(events.GetShot(k).relative_time, k) << k;
    const Domain::ShotTime& next = events.GetShot(86400).time;
    EXPECT_EQ(next.day_of_year, 2);
    EXPECT_EQ(next.day, 2);
    EXPECT_EQ(next.hour, 0);
    EXPECT_EQ(events.NearestShot(100000.4).relative_time, 100000);

    // A shorter line after it starts from the first second again.
    points.resize(2);
    ASSERT_EQ(events.Build(creator), 2);
    EXPECT_EQ(events.GetShot(1).number, 102);
    EXPECT_EQ(events.GetShot(1).time.date_time, jan1 + Utils::EncodeTime(0, 0, 1, 0));
    EXPECT_EQ(events.LastShot().relative_time, 1);
}

TEST(ShotEvents, ShotTimeParts) {
    // 3723.5 seconds are 1 hour, 2 minutes and 3.5 seconds. March 1 is day 60 of 2021, after 31
    // and 28 days. The half second rounds up to 4, while 499999 microseconds still round down to
    // 3.
    const Domain::ShotTime half = Domain::ShotCreator::MakeShotTime(2021, 3, 1, 3723.5);
    EXPECT_EQ(half.day_of_year, 60);
    EXPECT_EQ(half.month, 3);
    EXPECT_EQ(half.day, 1);
    EXPECT_EQ(half.hour, 1);
    EXPECT_EQ(half.minute, 2);
    EXPECT_EQ(half.second, 3);
    EXPECT_EQ(half.microsecond, 500000);
    EXPECT_EQ(half.rounded_second, 4);
    EXPECT_EQ(Domain::ShotTime(2021, 60, 1, 2, 3, 499999).rounded_second, 3);
    // Rounding at the last microsecond of a day carries into the next date.
    const Domain::ShotTime midnight = Domain::ShotCreator::MakeShotTime(2021, 12, 31, 86399.9999999);
    EXPECT_EQ(midnight.year, 2022);
    EXPECT_EQ(midnight.day_of_year, 1);
    EXPECT_EQ(midnight.date_time, Utils::EncodeDate(2022, 1, 1));

    // For the year 1800 the day of year and the hour stay as given, but no date is worked out:
    // month is 1 although day 40 falls in February, and date_time is 0.
    const Domain::ShotTime early(1800, 40, 5, 6, 7, 8);
    EXPECT_EQ(early.month, 1);
    EXPECT_EQ(early.second, 0);
    EXPECT_EQ(early.date_time, 0.0);
    EXPECT_EQ(early.hour, 5);
    EXPECT_EQ(early.day_of_year, 40);
}

}  // namespace
