// A full redraw of a survey of 1,000,000 points (500 source lines and 1,000 receiver lines of
// 1,000 and 500 points) in the relational map with a picked shot whose relation records mark
// its spread, on a 1920 x 1080 image. Reports milliseconds per redraw; the counter rss_MB is the
// resident memory of the process with the survey loaded.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "BenchClock.h"
#include "BenchQt.h"
#include "gui/canvas/Canvas.h"
#include "map/BackgroundGraphics.h"
#include "map/MapDrawing.h"
#include "map/MapView.h"
#include "project/ProjectParms.h"

namespace {

// Fills three in-memory files with a regular survey and times repainting it through the map view
// and the drawer. The view's extents are computed from the survey before the rectangle is
// prepared, and both then stay as they are while the loop draws. Each pass clears the image and
// draws the grid, then the survey, on a painter of its own. The lists in files point at the
// struct's own members, so a BigSurvey has to stay where it was built: a copy would still point
// into the first.
struct BigSurvey {
    Domain::SPS::TFileData src, rcv, rel;
    Map::SurveyFiles files;
    BigSurvey() {
        for (auto* f : {&src, &rcv, &rel}) {
            f->isShown = true;
            f->loaded = true;
        }
        src.drawColour = 0x0000FF;
        rcv.drawColour = 0x00FF00;
        for (int l = 0; l < 500; ++l) {
            auto& line = src.lines.emplace_back();
            line.lineNumber = 5000 + l;
            auto& xl = rel.lines.emplace_back();
            xl.lineNumber = line.lineNumber;
            for (int i = 0; i < 1000; ++i) {
                auto& p = line.points.emplace_back();
                p.pointNumber = i;
                p.pointIndex = 1;
                p.easting = 400000 + i * 25.0;
                p.northing = 6000000 + l * 50.0;
                auto& r = xl.relations.emplace_back();
                r.srcPointNumber = i;
                r.srcPointIndex = 1;
                r.rcvLineNumber = 1 + (i % 1000);
                r.fromReceiver = l % 500;
                r.toReceiver = l % 500 + 40;
                r.rcvIndex = 1;
            }
        }
        for (int l = 0; l < 1000; ++l) {
            auto& line = rcv.lines.emplace_back();
            line.lineNumber = 1 + l;
            for (int i = 0; i < 500; ++i) {
                auto& p = line.points.emplace_back();
                p.pointNumber = i;
                p.pointIndex = 1;
                // Line and point change places against the sources, so the two grids coincide: l =
                // 3, i = 2 gives 400075, 6000100, the place of the shot with l = 2, i = 3.
                p.easting = 400000 + l * 25.0;
                p.northing = 6000000 + i * 50.0;
            }
        }
        files.sources = {&src};
        files.receivers = {&rcv};
        files.relations = {&rel};
    }
};

void BM_MapRedraw1M(benchmark::State& state) {
    EnsureOffscreenApp();
    // Static, because the library may call this function several times while it settles the number
    // of iterations; the survey is then built just once.
    static BigSurvey survey;
    proj_parms_struct parms;
    parms.Active_Receiver_Colour = 0xFFFFFF;
    parms.Active_Source_Colour = 0xFFFF00;
    Map::MapDrawer drawer(parms);
    drawer.buttons.relational = true;
    drawer.relation.selectedShot = {0, 250, 500};
    drawer.relation.shotPicked = true;
    Map::BackgroundGraphics graphics;
    Map::MapView view;
    view.ComputeExtents(survey.files, graphics);
    view.PrepareRect(0, 0, 1920, 1080);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        view.DrawGrid(canvas, 1920, 1080);
        drawer.Draw(canvas, view, survey.files, graphics, 2);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["related"] = drawer.relation.relatedReceiverCount;
    state.counters["rss_MB"] = ResidentMB();
}

BENCHMARK(BM_MapRedraw1M)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
