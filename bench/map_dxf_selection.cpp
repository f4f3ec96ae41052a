// Drawing a background DXF of 50,000 segments with an outline picked on the map, onto a 1920 x 1080
// image at the file's full extents: one coastline of 50,000 segments (the pick takes all of them)
// and 5,000 outlines of 10 (the pick takes one). range(0) is the segments of an outline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchQt.h"
#include "gui/canvas/Canvas.h"
#include "map/GraphicsFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int Segments = 50000;

std::string WriteDxf(const fs::path& dir, int perOutline) {
    const std::string path = (dir / ("outlines-" + std::to_string(perOutline) + ".dxf")).string();
    std::ofstream out(path, std::ios::binary);
    out << "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    char buf[128];
    for (int o = 0; o < Segments / perOutline; ++o) {
        const double x0 = 400000 + (o % 100) * 500.0, y0 = 6000000 + (o / 100) * 500.0;
        out << "0\r\nLWPOLYLINE\r\n8\r\nCOAST\r\n90\r\n" << perOutline << "\r\n70\r\n1\r\n";
        for (int k = 0; k < perOutline; ++k) {
            const double a = 2 * M_PI * k / perOutline;
            std::snprintf(buf, sizeof buf, "10\r\n%.3f\r\n20\r\n%.3f\r\n", x0 + 200 * std::cos(a), y0 + 200 * std::sin(a));
            out << buf;
        }
    }
    out << "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return path;
}

void BM_DrawPickedOutline(benchmark::State& state) {
    EnsureOffscreenApp();
    const fs::path dir = fs::temp_directory_path() / ("velmor-bench-dxf-pick-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = WriteDxf(dir, static_cast<int>(state.range(0)));
    App::GraphicsFile file(path, 0x00FFFF, 0x404040, true, extents_struct(), nullptr);
    if (!file.Read()) state.SkipWithError(file.GetErrorText().c_str());
    double best = 1e300;
    file.SelectNearest(400200, 6000000, best);
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
    file.GetExtents(maxX, minX, maxY, minY);
    const double s = std::min(1920 / (maxX - minX), 1080 / (maxY - minY));
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        file.Draw(canvas, minX, maxY, s, s, 0, 0, 0, false, 0);
    }
    // The image, to compare one way of drawing with another.
    std::uint32_t digest = 2166136261u;
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
        digest = (digest ^ image.constBits()[i]) * 16777619u;
    state.counters["picked"] = static_cast<double>(file.selectedLines.size());
    state.counters["segments"] = static_cast<double>(file.dxfReader.Lines.size());
    state.counters["digest"] = static_cast<double>(digest);
    fs::remove_all(dir);
}
BENCHMARK(BM_DrawPickedOutline)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(10)->Arg(Segments);

}  // namespace
