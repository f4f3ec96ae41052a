// The points the mouse finds through the screen index are those a walk over every drawn point finds
// (|dx| < 3 and |dy| < 3 from the drawing's pixel, in category, file, line and point order), at every
// pointer position of a table, after each thing that changes what is drawn.
#include "map/MapController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "SurveyFixture.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "map/MapView.h"
#include "map/PointIndex.h"
#include "project/ProjectParms.h"

namespace {

using Map::MouseButton;
using Categories = std::array<bool, Map::CATEGORY_COUNT>;

// Stacks of points on one spot across categories and files (more than ten), a receiver line of four
// points to a pixel, an empty line, a point the plot filter leaves out, and lines that leave the
// image once zoomed in.
void BuildCrowd(MapTest::Survey& s) {
    auto& a = s.AddFile(Map::CAT_SOURCE, 0x0000FF);
    auto& a1 = MapTest::Survey::AddLine(a, 100);
    for (int i = 0; i <= 20; ++i) MapTest::Survey::AddPoint(a1, i, i * 50.0, 0);
    MapTest::Survey::AddLine(a, 101);  // no points
    auto& a2 = MapTest::Survey::AddLine(a, 102);
    for (int i = 0; i < 12; ++i) MapTest::Survey::AddPoint(a2, i, 500, 500);
    auto& b = s.AddFile(Map::CAT_SOURCE, 0x0000FF);
    auto& b1 = MapTest::Survey::AddLine(b, 200);
    for (int i = 0; i < 3; ++i) MapTest::Survey::AddPoint(b1, i, 500, 500);
    MapTest::Survey::AddPoint(b1, 3, 501, 500.5);
    auto& r = s.AddFile(Map::CAT_RECEIVER, 0x00FF00);
    auto& r1 = MapTest::Survey::AddLine(r, 1);
    for (int i = 0; i < 120; ++i) MapTest::Survey::AddPoint(r1, i, 400 + i * 0.5, 250);
    auto& r2 = MapTest::Survey::AddLine(r, 2);
    for (int i = 0; i <= 50; ++i) MapTest::Survey::AddPoint(r2, i, 300, i * 20.0);
    auto& x = s.AddFile(Map::CAT_AUXILIARY, 0xFFFF00);
    auto& x1 = MapTest::Survey::AddLine(x, 7);
    for (auto [e, n] : {std::pair{0.0, 0.0}, {1000.0, 1000.0}, {0.0, 1000.0}, {1000.0, 0.0}, {500.0, 500.0}})
        MapTest::Survey::AddPoint(x1, e, e, n);
    MapTest::Survey::AddPoint(x1, 9, 502, 500).pointCode = "X1";
    auto& i = s.AddFile(Map::CAT_INTERSECTION, 0xFF00FF);
    auto& i1 = MapTest::Survey::AddLine(i, 1);
    MapTest::Survey::AddPoint(i1, 1, 500, 500);
    MapTest::Survey::AddPoint(i1, 2, 250, 250);
}

class PointIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        parms.Killed_Codes = {"KL"};
        BuildCrowd(survey);
        Map::PlotFilter auxiliary;
        auxiliary.codes = {{"X1", false}};
        map.SetPlotFilter(Map::CAT_AUXILIARY, auxiliary);
        buttons.plotI = true;
        map.SetButtons(buttons);
        map.SetFiles(survey.files);
        Redraw();
    }
    void Redraw() {
        map.Redraw(400, 300);
        drawnLayers = {buttons.plotS || buttons.absCurrent || buttons.crossCurrent, buttons.plotR, buttons.plotA, buttons.plotI};
    }
    void Toggle(bool Map::MapButtons::*button) {
        buttons.*button = !(buttons.*button);
        map.SetButtons(buttons);
        Redraw();
    }

    // Every point of the files shown in the layers last drawn that the drawing marked, with its
    // pixel, in search order: what the walk goes through.
    std::vector<std::pair<QPoint, Map::PointHit>> Drawn() const {
        std::vector<std::pair<QPoint, Map::PointHit>> drawn;
        for (int c = 0; c < Map::CATEGORY_COUNT; ++c) {
            if (!drawnLayers[static_cast<std::size_t>(c)]) continue;
            const auto& list = map.Files().Points(c);
            for (std::size_t f = 0; f < list.size(); ++f) {
                if (!list[f]->isShown) continue;
                for (std::size_t l = 0; l < list[f]->lines.size(); ++l)
                    for (std::size_t k = 0; k < list[f]->lines[l].points.size(); ++k) {
                        auto& p = list[f]->lines[l].points[k];
                        if (!p.drawn) continue;
                        const Map::PointRef ref{static_cast<int>(f), static_cast<int>(l), static_cast<int>(k)};
                        drawn.emplace_back(map.PixelOf(p), Map::PointHit{c, ref, list[f], &p});
                    }
            }
        }
        return drawn;
    }
    // Those within 2 pixels of (x, y), in that order.
    static std::vector<Map::PointHit> Walk(const std::vector<std::pair<QPoint, Map::PointHit>>& drawn, std::int32_t x,
                                           std::int32_t y) {
        std::vector<Map::PointHit> hits;
        const std::pair<QPoint, Map::PointHit>* d = drawn.data();
        for (std::size_t k = 0, n = drawn.size(); k < n; ++k)
            if (std::abs(d[k].first.x() - x) < 3 && std::abs(d[k].first.y() - y) < 3) hits.push_back(d[k].second);
        return hits;
    }
    static std::vector<Map::PointHit> Take(const std::vector<Map::PointHit>& hits, const Categories& categories,
                                           std::size_t limit) {
        std::vector<Map::PointHit> taken;
        for (const auto& h : hits)
            if (taken.size() < limit && categories[static_cast<std::size_t>(h.category)]) taken.push_back(h);
        return taken;
    }

    // The pointer positions: around every point of the survey (drawn or not, on the image or far
    // off it), the image's corners and edges, and positions anywhere on the image.
    std::set<std::pair<int, int>> Positions() const {
        std::set<std::pair<int, int>> at;
        for (int c = 0; c < Map::CATEGORY_COUNT; ++c)
            for (const auto* f : map.Files().Points(c))
                for (const auto& line : f->lines)
                    for (const auto& p : line.points)
                        for (int dx = -3; dx <= 3; ++dx)
                            for (int dy = -3; dy <= 3; ++dy) at.emplace(map.PixelOf(p).x() + dx, map.PixelOf(p).y() + dy);
        const int w = map.View().ImageWidth, h = map.View().ImageHeight;
        for (int x : {-3, -2, -1, 0, 1, 2, w - 3, w - 2, w - 1, w, w + 1, w + 2})
            for (int y : {-3, -2, -1, 0, 1, 2, h - 3, h - 2, h - 1, h, h + 1, h + 2}) at.emplace(x, y);
        std::mt19937 random(91);
        std::uniform_int_distribution<int> xs(0, w - 1), ys(0, h - 1);
        for (int k = 0; k < 300; ++k) at.emplace(xs(random), ys(random));
        return at;
    }

    static std::string Text(const std::vector<Map::PointHit>& hits) {
        std::ostringstream s;
        for (const auto& h : hits) s << " " << h.category << ":" << h.ref.file << "/" << h.ref.line << "/" << h.ref.point;
        return s.str();
    }

    // The index and the walk agree everywhere; returns how many positions found something.
    int Agree(const char* state) {
        int found = 0;
        const Categories all{true, true, true, true}, receivers{false, true, false, false};
        const Categories shown{buttons.plotS, buttons.plotR, buttons.plotA, buttons.plotI};
        const auto drawn = Drawn();
        for (auto [x, y] : Positions()) {
            const auto near = Walk(drawn, x, y);
            for (auto [categories, limit] : {std::pair{all, std::size_t{1}}, {all, std::size_t{10}}, {all, std::size_t{1000}},
                                             {receivers, std::size_t{10}}, {shown, std::size_t{10}}}) {
                const auto want = Take(near, categories, limit);
                const auto got = map.FindPointsAtPixel(x, y, categories, limit);
                if (Text(got) != Text(want)) {
                    ADD_FAILURE() << state << ": at (" << x << ", " << y << ") limit " << limit << "\n  index:" << Text(got)
                                  << "\n  walk: " << Text(want);
                    return found;
                }
                found += !got.empty() && limit == 1000 ? 1 : 0;
            }
        }
        return found;
    }

    proj_parms_struct parms;
    MapTest::Survey survey;
    Map::MapController map{parms};
    Map::MapButtons buttons;
    Categories drawnLayers{};
};

TEST_F(PointIndexTest, FindsWhatAWalkOverTheDrawnPointsFinds) {
    EXPECT_GT(Agree("at the extents"), 100);
    // Fifteen shots and an auxiliary point on one spot: the first ten in order; the auxiliary point
    // the filter leaves out is not found.
    const QPoint spot = map.PixelOf(survey.files.sources[0]->lines[2].points[0]);
    const auto ten = map.FindPointsAtPixel(spot.x(), spot.y(), {true, true, true, true}, 10);
    ASSERT_EQ(ten.size(), 10u);
    EXPECT_EQ(ten[9].ref.line, 2);
    EXPECT_EQ(ten[9].ref.point, 9);
    const auto all = map.FindPointsAtPixel(spot.x(), spot.y(), {true, true, true, true}, 100);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Map::PointHit& h) { return h.category == Map::CAT_AUXILIARY; }), 1);

    // A shot moved with Edit Point is found where it was put, and no longer where it was.
    auto& moved = survey.files.sources[0]->lines[0].points[3];
    const QPoint from = map.PixelOf(moved);
    map.SetTool(Map::Tool::EditPoint);
    map.MouseDown(MouseButton::Left, from.x(), from.y());
    map.MouseUp(MouseButton::Left, from.x() + 40, from.y() - 25);
    EXPECT_EQ(map.FindPointAtPixel(Map::CAT_SOURCE, from.x() + 40, from.y() - 25).point, &moved);
    EXPECT_NE(map.FindPointAtPixel(Map::CAT_SOURCE, from.x(), from.y()).point, &moved);
    Agree("a shot moved");

    // Zoomed in about the spot until most lines run off the image, then panned.
    for (int k = 0; k < 20; ++k) map.Wheel(spot.x(), spot.y(), true);
    const auto& far = survey.files.receivers[0]->lines[1].points[0];
    const QPoint farAt = map.PixelOf(far);
    ASSERT_FALSE(QRect(0, 0, map.View().ImageWidth, map.View().ImageHeight).contains(farAt));
    EXPECT_EQ(map.FindPointAtPixel(Map::CAT_RECEIVER, farAt.x(), farAt.y()).point, &far);
    EXPECT_GT(Agree("zoomed in"), 10);
    map.SetTool(Map::Tool::Pan);
    map.MouseDown(MouseButton::Left, 600, 450);
    map.MouseMove(750, 350);
    map.MouseUp(MouseButton::Left, 750, 350);
    map.SetTool(Map::Tool::None);
    EXPECT_GT(Agree("panned"), 10);

    // A layer not drawn is not found, whatever its points were marked in earlier drawings; the
    // sources drawn for their currents alone are.
    Toggle(&Map::MapButtons::plotR);
    Agree("receivers not drawn");
    Toggle(&Map::MapButtons::plotR);
    Toggle(&Map::MapButtons::plotS);
    Toggle(&Map::MapButtons::absCurrent);
    Agree("sources drawn for their currents");
    Toggle(&Map::MapButtons::absCurrent);
    Toggle(&Map::MapButtons::plotS);
    // Nor is a file no longer plotted.
    survey.files.sources[1]->isShown = false;
    Redraw();
    Agree("a file not plotted");
    survey.files.sources[1]->isShown = true;

    // The survey read again: nothing is found until it is drawn.
    MapTest::Survey again;
    BuildCrowd(again);
    map.SetFiles(again.files);
    EXPECT_TRUE(map.FindPointsAtPixel(spot.x(), spot.y(), {true, true, true, true}, 10).empty());
    Redraw();
    Agree("read again");

    // So deep that the pixels are held at their limits.
    for (int k = 0; k < 20; ++k) map.ZoomStep(-3);
    Agree("deep");
}

// Points taken from a line after its drawing (the store edited before the map is drawn again) are
// not found, nor read where they were.
TEST_F(PointIndexTest, PointsGoneSinceTheDrawingAreNotFound) {
    auto& line = survey.files.receivers[0]->lines[0];
    const QPoint last = map.PixelOf(line.points.back());
    ASSERT_FALSE(map.FindPointsAtPixel(last.x(), last.y(), {false, true, false, false}, 10).empty());
    line.points.resize(10);
    for (const auto& hit : map.FindPointsAtPixel(last.x(), last.y(), {true, true, true, true}, 10))
        EXPECT_TRUE(hit.category != Map::CAT_RECEIVER || hit.ref.line != 0 || hit.ref.point < 10);
}

// An image too large for the cells' numbers is not indexed: nothing is found, and nothing is held.
TEST(PointIndex, RefusesAnImageBeyondItsNumbers) {
    MapTest::Survey s;
    BuildCrowd(s);
    Map::PointIndex index;
    EXPECT_FALSE(index.Begin(s.files, 70000, 70000));
    EXPECT_EQ(index.Bytes(), 0u);
    EXPECT_TRUE(index.Find(0, 0, {true, true, true, true}, 10, s.files, Map::MapView()).empty());
    EXPECT_TRUE(index.Begin(s.files, 3000, 2000));
}

}  // namespace
