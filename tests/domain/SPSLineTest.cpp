/*
 * Covers the line and point records themselves: sorting, comparing, time ranges, numbers read from
 * names, bearings, and the storage behind a point. Sorting depends on the record type and also
 * sets the line's first and last point. The later tests are about values that share or save
 * memory: a point's extras exist only while they hold something, copies must stay independent, and
 * relation texts are kept once in a pool and stand for each other by id, also when several threads
 * add them at the same time.
 */
#include "domain/SPSLineData.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Domain::SPS;

// Splits the seconds of the day into the clock fields: 3661.5 becomes hour 1, minute 61 % 60 = 1
// and 1.5 seconds. SettleTime comes last, when all the time fields have their values.
point_struct ShotPoint(int day, double secondsOfDay, double number = 0) {
    point_struct p;
    p.dayOfYear = day;
    p.pointNumber = number;
    p.hour = static_cast<int>(secondsOfDay) / 3600;
    p.minute = static_cast<int>(secondsOfDay) / 60 % 60;
    p.seconds = secondsOfDay - p.hour * 3600 - p.minute * 60;
    p.SettleTime();
    return p;
}

std::vector<int> Days(const TLineData& line) {
    std::vector<int> days;
    for (const auto& p : line.points)
        days.push_back(p.dayOfYear);
    return days;
}

TEST(SPSLine, SourceOrder) {
    // Days that lie nearly a year apart count as a turn of the year, so 365 sorts before 1, and
    // 366 before 2. Days 300 and 10 are 290 apart and keep their plain order.
    const struct {
        const char* what;
        std::vector<int> fileOrder, expected;
    } cases[] = {
        {"days 10 and 11", {11, 10}, {10, 11}},
        {"turn of the year", {1, 365}, {365, 1}},
        {"leap year end", {2, 1, 366, 365}, {365, 366, 1, 2}},
        {"half a year apart is no turn of the year", {300, 10}, {10, 300}},
        {"points move round a cycle of three", {12, 10, 11, 13, 9}, {9, 10, 11, 12, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TLineData line;
        // The point number holds the place in the file, so after sorting it can be checked that
        // day and number still belong together.
        for (std::size_t i = 0; i < c.fileOrder.size(); ++i)
            line.points.push_back(ShotPoint(c.fileOrder[i], 3600, static_cast<double>(i)));
        line.SortPointsAs('S');
        EXPECT_EQ(Days(line), c.expected);
        EXPECT_TRUE(line.sorted);
        // Each point moves whole.
        for (const point_struct& p : line.points)
            EXPECT_EQ(c.fileOrder[static_cast<std::size_t>(p.pointNumber)], p.dayOfYear);
    }
    // One day, by time.
    TLineData line;
    line.points = {ShotPoint(5, 7200, 2), ShotPoint(5, 3600, 1)};
    line.SortPointsAs('S');
    // Sorting also sets the ends of the line from the new order: point 1, at 3600 seconds, is now
    // first.
    EXPECT_DOUBLE_EQ(line.firstPoint, 1);
    EXPECT_DOUBLE_EQ(line.lastPoint, 2);
    EXPECT_TRUE(SourcePointLess(ShotPoint(365, 0), ShotPoint(1, 0)));
    // The reverse must be false, as std::sort and its like need a strict order, also across the
    // year end.
    EXPECT_FALSE(SourcePointLess(ShotPoint(1, 0), ShotPoint(365, 0)));
}

TEST(SPSLine, ReceiverOrderAndOtherTypes) {
    // All three points share the number 101, so the index decides first and the code only between
    // equal indexes. The A1 with index 2 therefore ends up behind B1.
    TLineData line;
    const struct {
        int index;
        const char* code;
    } points[] = {{2, "A1"}, {1, "B1"}, {1, "A1"}};
    for (const auto& p : points) {
        point_struct point;
        point.pointNumber = 101;
        point.pointIndex = p.index;
        point.pointCode = p.code;
        line.points.push_back(point);
    }
    line.SortPointsAs('R');
    EXPECT_EQ(line.points[0].pointCode.view(), "A1");
    EXPECT_EQ(line.points[1].pointCode.view(), "B1");
    EXPECT_EQ(line.points[2].pointIndex, 2);

    TLineData relations;
    relations.relations.resize(2);
    relations.relations[0].srcPointNumber = 9;
    relations.firstPoint = 7;
    // For relations the call marks the line as sorted but leaves the records and the first point
    // as they were.
    relations.SortPointsAs('X');
    EXPECT_TRUE(relations.sorted);
    EXPECT_DOUBLE_EQ(relations.firstPoint, 7);
    EXPECT_DOUBLE_EQ(relations.relations[0].srcPointNumber, 9);
    EXPECT_EQ(relations.RecordCount(), 2);
}

TEST(SPSLine, ComparePoints) {
    // The times differ by 0.4 microseconds, which must count as equal.
    point_struct a = ShotPoint(1, 10.0000004, 5), b = ShotPoint(1, 10, 5);
    a.pointIndex = 3;
    b.pointIndex = 1;
    // The result is the difference of the indexes, 3 - 1 = 2, and not just a sign. Without the
    // last flag the index is left out and the points are equal.
    EXPECT_EQ(ComparePoints(a, b, 1, true), 2);
    EXPECT_EQ(ComparePoints(a, b, 1, false), 0);
    EXPECT_EQ(ComparePoints(a, b, 0, false), 0);  // within a microsecond
    b.pointNumber = 6;
    // The point number goes before the index: 5 against 6 gives -1, although the index of a is the
    // larger one.
    EXPECT_EQ(ComparePoints(a, b, 1, true), -1);
    EXPECT_EQ(ComparePoints(ShotPoint(2, 0), ShotPoint(1, 5), 0, false), 1);
}

TEST(SPSLine, TimeRangeAndTexts) {
    TLineData line;
    // A line without points gets zeros for its range.
    line.UpdateTimeRange();
    EXPECT_EQ(line.firstDay, 0);
    EXPECT_EQ(line.lastTime, 0.0);
    // The points are out of order on purpose: the range comes from the smallest and largest day
    // and time, not from the first and last place in the list. Times are kept as fractions of a
    // day, so 3600 seconds is about 0.0417.
    line.points = {ShotPoint(6, 3600.5), ShotPoint(5, 7200), ShotPoint(5, 3600), ShotPoint(6, 4000)};
    line.UpdateTimeRange();
    EXPECT_EQ(line.firstDay, 5);
    EXPECT_DOUBLE_EQ(line.firstTime, 3600 / 86400.0);
    EXPECT_EQ(line.lastDay, 6);
    EXPECT_DOUBLE_EQ(line.lastTime, 4000 / 86400.0);
    line.firstDay = 5;
    // 0.75 of a day is 18 hours.
    line.firstTime = 0.75;
    EXPECT_EQ(line.FirstTimeText(), "5 - 18:00:00");
    line.lastDay = 123;
    line.lastTime = (6 * 3600 + 30 * 60) / 86400.0;
    EXPECT_EQ(line.LastTimeText(), "123 - 06:30:00");
}

TEST(SPSLine, NumbersFromTheName) {
    TLineData line;
    line.name = "L123ABC";
    line.revision = 1;
    // The column is one more than the place in the name: column 3 is the second character of
    // "L123ABC", and three characters from there give 123.
    line.SetLineNumber(3, 3, false);
    EXPECT_DOUBLE_EQ(line.lineNumber, 123);
    line.SetSequence(3, 3);
    EXPECT_EQ(line.sequence, 123);
    // A position past the end of the name gives 0, not the number read before.
    line.SetLineNumber(30, 3, false);
    EXPECT_DOUBLE_EQ(line.lineNumber, 0);
    line.name = "     123.5";
    line.revision = 2;
    // In revision 2 the whole name is read as the number unless the last argument asks for the
    // position. With it, column 8 and length 2 pick the "23" out of "123.5".
    line.SetLineNumber(8, 2, false);
    EXPECT_DOUBLE_EQ(line.lineNumber, 123.5);
    line.SetLineNumber(8, 2, true);
    EXPECT_DOUBLE_EQ(line.lineNumber, 23);
}

TEST(SPSLine, SmallStateOperations) {
    TLineData line;
    // 7 is not a known status. The getter answers 0 and also writes that back to the field.
    line.currentStatus = 7;
    EXPECT_EQ(line.CurrentStatus(), 0);
    EXPECT_EQ(line.currentStatus, 0);
    line.ResetQCRange();
    // Without points the range falls back to a very low number in place of a first point.
    EXPECT_DOUBLE_EQ(line.qcFirstPoint, -999999999.9);
    line.points = {ShotPoint(1, 0, 4), ShotPoint(1, 0, 9)};
    line.ResetQCRange();
    EXPECT_DOUBLE_EQ(line.qcLastPoint, 9);
    line.SetPointFlags(true);
    EXPECT_TRUE(line.lineMark);
    EXPECT_TRUE(line.points[1].compareMark);
}

TEST(SPSLine, Bearings) {
    TLineData line;
    // A header that is not a waypoint record gives no bearing, so the result is NoValue and not 0,
    // which would mean north.
    line.ComputeWaypointBearing({"H26 other"});
    EXPECT_DOUBLE_EQ(line.waypointBearing, NoValue);
    // Makes an 80-character header with the easting in 9 characters from offset 46 and the
    // northing in 10 from offset 55. The arguments must have exactly these widths, or the later
    // fields would shift.
    auto waypoint = [](const char* e, const char* n) {
        std::string h = "H26 WAYPOINT" + std::string(68, ' ');
        h.replace(46, 9, e);
        h.replace(55, 10, n);
        return h;
    };
    // The bearing runs from the first waypoint to the last, (10, 10) to (20, 10), which is due
    // east or a quarter turn. The one between them is far off to show that it has no part in it.
    line.ComputeWaypointBearing({waypoint("     10.0", "      10.0"), waypoint("     99.0", "      99.0"),
                                 waypoint("     20.0", "      10.0")});
    EXPECT_NEAR(line.waypointBearing, 1.5707963267948966, 1e-12);

    // Bearings are kept by the second character of the code and run from its first point to its
    // last. Code 1 goes from (0, 0) to (10, 10), an eighth of a turn; code 2 has a single point
    // and gets 0.
    const struct {
        const char* code;
        double e, n;
    } points[] = {{"E1", 0, 0}, {"E2", 5, 5}, {"E1", 0, 10}, {"E1", 10, 10}};
    for (const auto& p : points) {
        point_struct point;
        point.pointCode = p.code;
        point.easting = p.e;
        point.northing = p.n;
        line.points.push_back(point);
    }
    line.ComputeCodeBearings();
    ASSERT_EQ(line.codeBearings.size(), 2u);
    EXPECT_NEAR(line.codeBearings['1'], 0.7853981633974483, 1e-12);
    EXPECT_DOUBLE_EQ(line.codeBearings['2'], 0.0);
}

TEST(SPSRecords, ValuesAndCopies) {
    EXPECT_FALSE(IsDerivedAttributeType(5));
    EXPECT_TRUE(IsDerivedAttributeType(6));
    EXPECT_TRUE(IsDerivedAttributeType(10));
    EXPECT_FALSE(IsDerivedAttributeType(11));
    EXPECT_FALSE(IsDerivedAttributeType(-1));

    point_struct a;
    EXPECT_TRUE(a.attributes.empty());
    EXPECT_FALSE(a.current().IsSet());
    // A current that was not set can still be read and gives zeros, so readers need no check
    // first.
    EXPECT_EQ(a.current()->a_spd, 0.0);
    a.attributes.resize(6);
    a.attributes[2] = 4.5;
    a.EditCompareValues() = {1, 2, 3};
    a.EditCurrent().a_spd = 1.5;
    a.pointCode = "G12";  // cut to two characters
    // The copy must have its own attributes, compare values and current; writing zeros to b would
    // otherwise show up in a.
    point_struct b = a;
    b.attributes[2] = 0;
    b.EditCompareValues()[0] = 0;
    b.EditCurrent().a_spd = 0;
    EXPECT_DOUBLE_EQ(a.attributes[2], 4.5);
    EXPECT_DOUBLE_EQ(a.compareValues()[0], 1);
    EXPECT_DOUBLE_EQ(a.current()->a_spd, 1.5);
    EXPECT_EQ(a.pointCode.view(), "G1");
}

// The list ops a point's compare values take, up to their three values (more are ignored); copies
// stay apart.
TEST(SPSRecords, CompareRealsActLikeAVector) {
    CompareReals values;
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(values.begin(), values.end());
    // Five values are offered, but the last two find no room and are dropped without an error.
    for (int i = 0; i < 5; ++i)
        values.push_back(i + 0.5);
    EXPECT_EQ(values, (std::vector<double>{0.5, 1.5, 2.5}));
    values.resize(2);
    EXPECT_EQ(values.vector(), (std::vector<double>{0.5, 1.5}));
    // The place won back must hold 0, not the 2.5 that was there before the list was shortened.
    values.resize(3);
    EXPECT_EQ(values, (std::vector<double>{0.5, 1.5, 0}));
    // Assigning more than fits fills the three places and ignores the fourth.
    values.assign(4, -1.0);
    EXPECT_EQ(values, (std::vector<double>{-1, -1, -1}));
    values = {9, 8};
    EXPECT_EQ(values, (std::vector<double>{9, 8}));

    CompareReals copy = values;
    copy[1] = 0;
    EXPECT_EQ(values, (std::vector<double>{9, 8}));
    EXPECT_FALSE(copy == values);

    values.clear();
    EXPECT_TRUE(values.empty());
    values = {};
    EXPECT_EQ(values, std::vector<double>{});
}

// A point's extras come with its first value; clearing its compare values, all that most points
// ever get, gives the block back unless a current or a crossing is in it; a copy takes the values.
TEST(SPSRecords, PointExtrasComeAndGoWithTheirValues) {
    point_struct p;
    EXPECT_FALSE(p.extras.IsSet());
    EXPECT_TRUE(p.compareValues().empty());
    EXPECT_FALSE(p.current().IsSet() || p.crossing().IsSet());
    p.EditCompareValues() = {1, 2, 3};
    // The compare values were the only extras here, so clearing them gives the block back.
    p.ClearCompareValues();
    EXPECT_FALSE(p.extras.IsSet());
    p.EditCompareValues() = {1, 2, 3};
    p.EditCurrent().a_spd = 2.5;
    p.EditCrossing().otherType = 'R';
    // The copy is made while all three extras are set, so clearing the original afterwards shows
    // whether the two share a block.
    const point_struct copy = p;
    p.ClearCompareValues();
    EXPECT_TRUE(p.extras.IsSet());
    EXPECT_TRUE(p.compareValues().empty());
    EXPECT_EQ(p.current()->a_spd, 2.5);
    EXPECT_EQ(copy.compareValues(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(copy.current()->a_spd, 2.5);
    EXPECT_EQ(copy.crossing()->otherType, 'R');
}

// Relation texts kept once in the pool read back as written, cut to their width, equal exactly when
// their bytes are, in byte order; texts met on several threads at once, across many chunks of the
// pool and more than a thread's recent texts, come back whole and with one id each.
TEST(SPSRecords, PooledTextsActLikeFixedTexts) {
    // Leading blanks are part of the text, so the first digit is at index 3.
    PooledText<6> tape("   12");
    EXPECT_EQ(tape.view(), "   12");
    EXPECT_EQ(tape.size(), 5u);
    EXPECT_EQ(tape[3], '1');
    tape = "1234567890";
    EXPECT_EQ(tape.view(), "123456");
    // Texts are cut before they are compared, so a longer one equals its first six characters.
    EXPECT_TRUE(tape == PooledText<6>("123456"));
    EXPECT_FALSE(tape == PooledText<6>("123457"));
    EXPECT_TRUE(tape == std::string("123456"));
    EXPECT_TRUE(PooledText<16>("A") < PooledText<16>("B"));
    EXPECT_TRUE(PooledText<16>("AB") > PooledText<16>("A"));
    tape.clear();
    EXPECT_TRUE(tape.empty());
    EXPECT_TRUE(tape == PooledText<6>(""));
    // The length comes from the view and not from a terminator, so a zero byte inside the text is
    // kept.
    EXPECT_EQ(PooledText<16>(std::string_view("a\0b", 3)).size(), 3u);

    constexpr int Texts = 9000;
    // 7919 shares no factor with 9000, so the remainders run through all 9000 numbers once, in
    // scattered order; i = 1 gives "L7919/1". The largest product is about 71 million and fits an
    // int.
    const auto text = [](int i) { return "L" + std::to_string(i * 7919 % Texts) + "/" + std::to_string(i % 13); };
    std::vector<std::vector<PooledText<16>>> met(4);
    std::vector<std::thread> threads;
    // Even threads go up through the texts and odd ones go down, twice each, so texts are new to
    // one thread and known to another. Each thread adds to its own list and the outer vector does
    // not change size, so the lists need no lock.
    for (std::size_t t = 0; t < met.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < Texts; ++i)
                    met[t].emplace_back(text(static_cast<int>(t % 2 == 0 ? i : Texts - 1 - i)));
        });
    // The lists may be read only after all the threads have ended.
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < met.size(); ++t)
        for (int i = 0; i < 2 * Texts; ++i) {
            // Works out which text a thread met at step i: an odd thread starts at 8999 and starts
            // there again at step 9000.
            const int at = t % 2 == 0 ? i % Texts : Texts - 1 - i % Texts;
            ASSERT_EQ(met[t][static_cast<std::size_t>(i)].view(), text(at));
            // Thread 0 met text number at in step at of its first round, so its list serves as the
            // reference for the ids of all the threads.
            ASSERT_TRUE(met[t][static_cast<std::size_t>(i)] == met[0][static_cast<std::size_t>(at)]);
        }
}

// Texts of every length up to the pool's widest, and the same texts with any one byte changed, each
// get an id of their own, through the pool and through a field's last text alike.
TEST(SPSRecords, PooledTextsDifferInEveryByte) {
    namespace Pool = Domain::SPS::TextPool;
    Pool::LastText last;
    for (std::size_t length = 1; length <= Pool::MaxLength; ++length) {
        // The text has no '#', so putting one at any place is sure to make a different text.
        const std::string text = "q" + std::string(length - 1, 'z');
        const std::uint32_t id = Pool::Intern(text);
        ASSERT_EQ(last.Intern(text), id);
        ASSERT_EQ(Pool::View(id), text);
        for (std::size_t at = 0; at < length; ++at) {
            std::string other = text;
            other[at] = '#';
            const std::uint32_t otherId = Pool::Intern(other);
            ASSERT_NE(otherId, id) << other;
            // The field's last text differs from this one in a single byte, so a comparison that
            // missed that byte would hand back the old id.
            ASSERT_EQ(last.Intern(other), otherId) << other;
            ASSERT_EQ(Pool::View(otherId), other);
            // Going back to the first text tests the change the other way and makes it the last
            // text again for the next place.
            ASSERT_EQ(last.Intern(text), id) << text;
        }
    }
    // The empty text has the fixed id 0; the loop above starts at length 1.
    EXPECT_EQ(last.Intern(""), 0u);
    // A text wider than the pool takes is cut to MaxLength, so both calls give the same id.
    EXPECT_EQ(Pool::Intern(std::string(40, 'w')), Pool::Intern(std::string(Pool::MaxLength, 'w')));
}

// The small fields after the attributes share their bytes' neighbourhood: writing the attributes,
// whole or through a reference, leaves those fields as they were.
TEST(SPSRecords, AttributesLeaveTheNextFieldsAlone) {
    point_struct p;
    p.recordType = 'R';
    p.hasTime = p.drawn = p.compareMark = p.preciseTime = true;
    p.indexText = "12";
    p.dayOfYear = 365;
    p.pointCode = "A1";
    // The second point supplies the attributes and leaves its other fields at their defaults, so a
    // write that reached too far would change the fields set above.
    point_struct q;
    q.attributes.resize(6);
    q.attributes[5] = 7.25;
    p.attributes = q.attributes;
    // Through the reference the attributes are written as an object of their own type, with
    // nothing to show that other fields follow closely.
    FixedReals<StoredAttributeCount>& attributes = p.attributes;
    attributes = q.attributes;
    // Both points hold equal attributes by now, and the second swap undoes the first, so the
    // values checked below are not affected.
    std::swap(p.attributes, q.attributes);
    std::swap(p.attributes, q.attributes);
    EXPECT_DOUBLE_EQ(p.attributes[5], 7.25);
    EXPECT_EQ(p.attributes.size(), 6u);
    EXPECT_EQ(p.recordType, 'R');
    EXPECT_EQ(p.indexText.view(), "12");
    EXPECT_EQ(p.dayOfYear, 365);
    EXPECT_TRUE(p.hasTime && p.drawn && p.compareMark && p.preciseTime);
    // The flags that were not set are checked as well, since a stray write could just as well turn
    // one on.
    EXPECT_FALSE(p.relationMark || p.replayMark || p.selected || p.deleteMark || p.timed);
    EXPECT_EQ(p.pointCode.view(), "A1");
}

}  // namespace
