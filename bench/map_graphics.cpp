// Reading and drawing a background graphic of about 50 MB: a generated ASCII DXF of closed
// LWPOLYLINE outlines with texts, and a generated polygon shapefile of the same order. Reported
// as bytes per second (MB/s) over the file's size; drawing goes onto a 1920 x 1080 image at the
// file's full extents. VELMOR_BENCH_DXF_MB sets the size (default 50).
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchQt.h"
#include "gui/canvas/Canvas.h"
#include "map/GraphicsFile.h"

namespace {

namespace fs = std::filesystem;

// Generates both graphics in a folder named after the process, so runs side by side do not
// collide, and removes the folder on destruction. The DXF is written first as text, then the
// shapefile with its attribute table through shapelib; both aim at the same target size.
struct Files {
    fs::path dir;
    std::string dxf, shp;
    Files() {
        const char* mb = std::getenv("VELMOR_BENCH_DXF_MB");
        const double target = (mb ? std::atof(mb) : 50.0) * 1e6;
        dir = fs::temp_directory_path() / ("velmor-bench-graphics-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        dxf = (dir / "big.dxf").string();
        shp = (dir / "big.shp").string();
        {
            std::ofstream out(dxf, std::ios::binary);
            out << "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
            char buf[128];
            long n = 0;
            // tellp includes what is still buffered, so the size test needs no flush. It is
            // checked once per outline, so the file ends slightly over the target.
            while (static_cast<double>(out.tellp()) < target) {
                // A grid 1,000 outlines wide: n = 2345 gives column 345 and row 2, so x0 = 417250
                // and y0 = 6000100. With a radius of 20 and a spacing of 50, neighbours stay 10
                // apart.
                const double x0 = 400000 + (n % 1000) * 50.0, y0 = 6000000 + (n / 1000) * 50.0;
                // Group 90 gives the vertex count, which must match the loop below; group 70 with
                // value 1 closes the outline, so the first vertex is not repeated.
                out << "0\r\nLWPOLYLINE\r\n8\r\nPLATFORMS\r\n90\r\n8\r\n70\r\n1\r\n";
                for (int k = 0; k < 8; ++k) {
                    const double a = k * 0.7853981633974483;
                    std::snprintf(buf, sizeof buf, "10\r\n%.3f\r\n20\r\n%.3f\r\n", x0 + 20 * std::cos(a), y0 + 20 * std::sin(a));
                    out << buf;
                }
                if (n % 10 == 0) {
                    std::snprintf(buf, sizeof buf, "0\r\nTEXT\r\n10\r\n%.3f\r\n20\r\n%.3f\r\n40\r\n5\r\n1\r\nP%ld\r\n", x0, y0, n);
                    out << buf;
                }
                ++n;
            }
            out << "0\r\nENDSEC\r\n0\r\nEOF\r\n";
        }
        SHPHandle h = SHPCreate(shp.c_str(), SHPT_POLYGON);
        DBFHandle d = DBFCreate((dir / "big.dbf").string().c_str());
        DBFAddField(d, "ID", FTInteger, 9, 0);
        std::vector<double> xs(33), ys(33);
        // A polygon record takes 33 points of 16 bytes plus 56 bytes of header and counts, 584 in
        // all; 50 MB therefore gives 85,617 shapes.
        for (int n = 0; static_cast<double>(n) * (33 * 16 + 56) < target; ++n) {
            const double x0 = 400000 + (n % 1000) * 50.0, y0 = 6000000 + (n / 1000) * 50.0;
            for (int k = 0; k < 33; ++k) {
                // The step is a sixteenth of pi, so k = 32 completes the turn and the 33rd point
                // falls on the first, closing the ring as a shapefile needs.
                const double a = -k * 0.19634954084936207;  // clockwise: an outer ring
                xs[static_cast<std::size_t>(k)] = x0 + 20 * std::cos(a);
                ys[static_cast<std::size_t>(k)] = y0 + 20 * std::sin(a);
            }
            SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 33, xs.data(), ys.data(), nullptr);
            // An index of -1 appends, so the shape's number is n, the same row the ID is written
            // to below.
            SHPWriteObject(h, -1, o);
            SHPDestroyObject(o);
            DBFWriteIntegerAttribute(d, n, 0, n);
        }
        // Closing both handles completes the headers on disk, which must be done before any
        // benchmark opens the file.
        SHPClose(h);
        DBFClose(d);
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void ReadAndDraw(benchmark::State& state, const std::string& path, bool draw) {
    // Painting text needs a Qt GUI application, so this comes before any painter.
    EnsureOffscreenApp();
    const auto bytes = static_cast<std::int64_t>(fs::file_size(path));
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        // A new object per iteration, so each one reads the file from the start.
        App::GraphicsFile file(path, 0x00FFFF, 0x404040, true, extents_struct(), nullptr);
        if (!file.Read()) state.SkipWithError(file.GetErrorText().c_str());
        if (draw) {
            double maxX = 0, minX = 0, maxY = 0, minY = 0;
            file.GetExtents(maxX, minX, maxY, minY);
            // One scale for both axes keeps the shape, and the smaller ratio makes everything fit:
            // extents 49,990 wide and 4,290 high give min(0.038, 0.252) = 0.038.
            const double s = std::min(1920 / (maxX - minX), 1080 / (maxY - minY));
            image.fill(Qt::black);
            // The painter and canvas end with this block, so drawing is finished before the
            // image's bits are taken.
            QPainter painter(&image);
            Gui::Canvas canvas(painter);
            file.Draw(canvas, minX, maxY, s, s, 0, 0, 0, false, 0);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    // For the shapefile this counts the .shp alone, not its index or attribute table.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// The first of these to run builds both files while its argument is evaluated, outside the timed
// loop.
void BM_DxfRead(benchmark::State& s) { ReadAndDraw(s, TheFiles().dxf, false); }
void BM_DxfReadAndDraw(benchmark::State& s) { ReadAndDraw(s, TheFiles().dxf, true); }
void BM_ShapefileRead(benchmark::State& s) { ReadAndDraw(s, TheFiles().shp, false); }
void BM_ShapefileReadAndDraw(benchmark::State& s) { ReadAndDraw(s, TheFiles().shp, true); }

BENCHMARK(BM_DxfRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DxfReadAndDraw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapefileRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShapefileReadAndDraw)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
