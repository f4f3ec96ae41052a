// Throughput of every projection method, forward and inverse, on 1,000,000 points spread over the
// area of use of the golden-table CRS of the method, beside libproj's proj_trans_generic on the
// same points (bench/proj_trans_generic.py loads libproj through ctypes and times the call alone,
// best of three). The CRSs come from the golden tables in tests/fixtures/projections; PROJ rows
// are skipped when python3 or libproj is missing. Faithful/ times the test a background file's
// geographic vertex passes before it is drawn (GeographicToGridInDomain) on the same points, and
// Faithful_World/ on 1,000,000 points spread evenly over the globe, as a world outline's are.
#include "epsg/projections/Projection.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Turns each golden table into a case with its own million points and registers a set of
// benchmarks for it. All of this happens in RegisterAll, which the initialiser of kRegistered runs
// before main. Our conversions are called directly on the case's lists, while the PROJ ones write
// the points to a temporary file and start a Python child that reports its time. The callbacks
// hold pointers into Cases(), so that list must not grow or move once they are registered. Tables
// and PROJ strings give angles in degrees; the lists of points hold radians.
extern char** environ;

namespace {

constexpr int kPoints = 1000000;
constexpr double kDegToRad = 0.017453292519943295;

// The four lists run in step: index i is the same point in each. The grid values are our own
// forward results, so the inverse runs start from places the projection itself produced.
struct MethodCase {
    std::string name;
    Domain::EPSG::ProjectionDefinition definition;
    std::string projString;  // empty: no PROJ comparison
    std::vector<double> lat, lon, easting, northing;  // radians, metres
};

// Latitudes and longitudes (radians) evenly over the sphere's area, the same for every case.
struct WorldPoints {
    std::vector<double> lat, lon;
    WorldPoints() {
        std::mt19937_64 random(4326);
        std::uniform_real_distribution<double> z(-1.0, 1.0), lo(-180.0, 180.0);
        for (int i = 0; i < kPoints; ++i) {
            // On a sphere, equal steps of the sine of the latitude enclose equal areas, so the
            // sine is drawn evenly and not the angle. A z of 0.5 gives 30 degrees, and about half
            // the points fall within 30 degrees of the equator.
            lat.push_back(std::asin(z(random)));
            lon.push_back(lo(random) * kDegToRad);
        }
    }
};

const WorldPoints& World() {
    static const WorldPoints points;
    return points;
}

// The source folder is compiled in: __FILE__ is relative to the build folder under ccache.
std::filesystem::path GoldenDir() {
    return std::filesystem::path(VELMOR_SOURCE_DIR) / "tests" / "fixtures" / "projections";
}

// Tells which parameter values are angles and need converting to radians. With 8802=9 the
// definition gets about 0.157, while 8806=500000 goes in unchanged.
bool IsAngleCode(int code) {
    return (code >= 8801 && code <= 8802) || (code >= 8811 && code <= 8814) || (code >= 8821 && code <= 8824) ||
           code == 8832 || code == 8833;
}

// The definition, the PROJ string and the latitude and longitude range of one golden table.
bool ReadCase(const std::filesystem::path& file, MethodCase& c, double range[4]) {
    std::ifstream in(file);
    std::string line;
    double pm = 0, a = 0, invf = 0;
    std::string params;
    // The range starts inside out, so the first point sets both ends. If no point is read, or the
    // file does not open, it stays that way and the final comparison returns false.
    range[0] = range[2] = 1e9;
    range[1] = range[3] = -1e9;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            // For "# method: 9807" the colon is at 8, so the key is the 6 characters from 2 and
            // the value starts at 10, past the blank after the colon.
            const std::string key = line.substr(2, line.find(':') - 2), value = line.substr(line.find(':') + 2);
            std::istringstream v(value);
            if (key == "method") v >> c.definition.methodCode;
            else if (key == "ellipsoid") v >> a >> invf;
            else if (key == "primemeridian") v >> pm;
            else if (key == "parameters") params = value;
            else if (key == "oracle" && value.rfind("PROJ ", 0) == 0) c.projString = value.substr(5);
        } else if (!line.empty() && line[0] != 'l') {
            // Lines that start with l are passed over as column headings. Of the others only the
            // first two columns count, latitude and then longitude, and they stay in degrees in
            // range.
            double lat = 0, lon = 0;
            if (std::sscanf(line.c_str(), "%lf,%lf", &lat, &lon) == 2) {
                range[0] = std::min(range[0], lat);
                range[1] = std::max(range[1], lat);
                range[2] = std::min(range[2], lon);
                range[3] = std::max(range[3], lon);
            }
        }
    }
    c.definition.semiMajorAxis = a;
    c.definition.inverseFlattening = invf;
    c.definition.primeMeridian = pm * kDegToRad;
    // Items are separated by blanks and read code=value. The definition gets angles in radians,
    // while lat0 and lon0 keep the degrees that the PROJ string needs.
    std::istringstream items(params);
    std::string item;
    double lat0 = 0, lon0 = 0, k0 = 1, fe = 0, fn = 0;
    while (items >> item) {
        const int code = std::stoi(item.substr(0, item.find('=')));
        const double value = std::stod(item.substr(item.find('=') + 1));
        c.definition.parameters.push_back({code, IsAngleCode(code) ? value * kDegToRad : value});
        if (code == 8801) lat0 = value;
        if (code == 8802) lon0 = value;
        if (code == 8805) k0 = value;
        if (code == 8806) fe = value;
        if (code == 8807) fn = value;
    }
    // A table without a PROJ string of its own still gets a comparison if its method is 9807. The
    // string has no prime meridian entry, so pm is added to the central meridian: lon0 = 0 with pm
    // = 2.5 gives +lon_0=2.5.
    if (c.projString.empty() && c.definition.methodCode == 9807) {
        char s[256];
        std::snprintf(s, sizeof s, "+proj=tmerc +lat_0=%.12g +lon_0=%.12g +k=%.12g +x_0=%.12g +y_0=%.12g +a=%.12g +rf=%.12g",
                      lat0, lon0 + pm, k0, fe, fn, a, invf);
        c.projString = s;
    }
    return range[0] <= range[1];
}

std::vector<MethodCase>& Cases() {
    static std::vector<MethodCase> cases;
    return cases;
}

// Our conversions of the case's 1,000,000 points, grid to geographic when inverse is set.
void OwnBench(benchmark::State& state, const MethodCase* c, bool inverse) {
    std::string message;
    // Made before the loop, so that setting up the projection is not timed.
    const auto p = Domain::EPSG::CreateProjection(&c->definition, message);
    if (!p) {
        state.SkipWithError(message.c_str());
        return;
    }
    const std::vector<double>& x = inverse ? c->easting : c->lat;
    const std::vector<double>& y = inverse ? c->northing : c->lon;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kPoints; ++i) {
            double u = 0, v = 0;
            if (inverse) p->GridToGeographic(x[i], y[i], u, v);
            else p->GeographicToGrid(x[i], y[i], u, v);
            // The results are summed and the sum handed to DoNotOptimize, so that the compiler
            // cannot drop the conversions as unused.
            sum += u + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The faithful test over the points, the area's when world is false; the label counts the points
// placed.
void FaithfulBench(benchmark::State& state, const MethodCase* c, bool world) {
    std::string message;
    const auto p = Domain::EPSG::CreateProjection(&c->definition, message);
    if (!p) {
        state.SkipWithError(message.c_str());
        return;
    }
    // The first use of World() generates its points here, ahead of the timed loop.
    const std::vector<double>& lat = world ? World().lat : c->lat;
    const std::vector<double>& lon = world ? World().lon : c->lon;
    int placed = 0;
    for (auto _ : state) {
        double sum = 0;
        // Starts again in each pass, so the label gives the count of one pass and not a total over
        // all of them.
        placed = 0;
        for (int i = 0; i < kPoints; ++i) {
            double e = 0, n = 0;
            if (p->GeographicToGridInDomain(lat[i], lon[i], e, n)) {
                sum += e + n;
                ++placed;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.SetLabel(std::to_string(placed) + " placed");
}

std::string BaselineScript() { return (std::filesystem::path(VELMOR_SOURCE_DIR) / "bench" / "proj_trans_generic.py").string(); }

// Runs python3 with the argument vector, its standard output into the file; true on exit code 0.
bool RunPython(std::vector<std::string> args, const std::string& out) {
    args.insert(args.begin(), "python3");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the child is
    // started; that is why python3 is inserted first.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output. Truncating the file keeps the result of an
    // earlier run from being read as this one's.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // No child was started, so there is none to wait for.
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HaveProj() {
    // Static, so the check starts Python once and later benchmarks reuse the answer.
    static const bool have = RunPython({BaselineScript(), "--check"}, "/dev/null");
    return have;
}

// proj_trans_generic's time over the points of the file in seconds, < 0 on failure.
double RunProj(const std::string& projString, bool inverse, const std::string& in, const std::string& out) {
    std::vector<std::string> args = {BaselineScript(), inverse ? "inv" : "fwd", in};
    // Each word of the string becomes an argument of its own; no shell is involved, so nothing
    // needs quoting.
    std::istringstream words(projString);
    for (std::string w; words >> w;) args.push_back(w);
    if (!RunPython(args, out)) return -1;
    std::ifstream result(out);
    double seconds = -1;
    // An output file without a number gives -1 as well, so the caller has one test for every
    // failure.
    return result >> seconds ? seconds : -1;
}

void ProjBench(benchmark::State& state, const MethodCase* c, bool inverse) {
    if (!HaveProj()) {
        state.SkipWithError("python3 or libproj is not installed");
        return;
    }
    // The process number in the name keeps two runs at the same time from overwriting each other's
    // files.
    const std::string base = (std::filesystem::temp_directory_path() / ("velmor-bench-" + std::to_string(getpid()))).string();
    const std::string in = base + ".in", out = base + ".out";
    {
        std::vector<double> xy(2 * kPoints);
        for (int i = 0; i < kPoints; ++i) {
            // Pairs lie side by side, point 3 at 6 and 7. PROJ takes x first, so the forward
            // direction puts longitude ahead of latitude, the reverse of our own calls.
            xy[2 * i] = inverse ? c->easting[i] : c->lon[i];
            xy[2 * i + 1] = inverse ? c->northing[i] : c->lat[i];
        }
        // Raw doubles, 16,000,000 bytes. The stream closes at the end of this block, which writes
        // out what is still buffered before the child opens the file.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(xy.data()), static_cast<std::streamsize>(xy.size() * sizeof(double)));
    }
    for (auto _ : state) {
        const double seconds = RunProj(c->projString, inverse, in, out);
        if (seconds < 0) {
            state.SkipWithError("proj_trans_generic failed");
            break;
        }
        // Only the time reported by the script counts, not the start of Python or the reading of
        // the points.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}

void RegisterAll() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(GoldenDir()))
        if (entry.path().extension() == ".csv" && entry.path().stem() != "geodesic") files.push_back(entry.path());
    // A directory is listed in no particular order; sorting keeps the order of the benchmarks the
    // same from run to run.
    std::sort(files.begin(), files.end());
    Cases().reserve(files.size());
    for (const auto& file : files) {
        MethodCase c;
        double range[4];
        if (!ReadCase(file, c, range)) continue;
        c.name = std::to_string(c.definition.methodCode) + "/" + file.stem().string();
        std::string message;
        const auto p = Domain::EPSG::CreateProjection(&c.definition, message);
        if (!p) continue;
        // Seeded with the method code, so a case gets the same points on every run.
        std::mt19937_64 random(c.definition.methodCode);
        std::uniform_real_distribution<double> lat(range[0], range[1]), lon(range[2], range[3]);
        for (int i = 0; i < kPoints; ++i) {
            const double la = lat(random) * kDegToRad, lo = lon(random) * kDegToRad;
            double e = 0, n = 0;
            // Points the projection refuses are left out, so the timed loops need not check the
            // result; the lists may then be shorter than kPoints.
            if (!p->GeographicToGrid(la, lo, e, n)) continue;
            c.lat.push_back(la);
            c.lon.push_back(lo);
            c.easting.push_back(e);
            c.northing.push_back(n);
        }
        // Makes up the missing points from the first 97: at a length of 999,990 the remainder is
        // 17, so point 17 is repeated. The four lists are equally long before each round, so all
        // of them copy the same point.
        while (static_cast<int>(c.lat.size()) < kPoints) {
            c.lat.push_back(c.lat[c.lat.size() % 97]);
            c.lon.push_back(c.lon[c.lon.size() % 97]);
            c.easting.push_back(c.easting[c.easting.size() % 97]);
            c.northing.push_back(c.northing[c.northing.size() % 97]);
        }
        Cases().push_back(std::move(c));
    }
    // A separate pass, once all cases are in: the callbacks keep the address of c, which a
    // reallocation in push_back would leave dangling.
    for (const MethodCase& c : Cases()) {
        benchmark::RegisterBenchmark(("Forward/" + c.name).c_str(), OwnBench, &c, false)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Inverse/" + c.name).c_str(), OwnBench, &c, true)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Faithful/" + c.name).c_str(), FaithfulBench, &c, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Faithful_World/" + c.name).c_str(), FaithfulBench, &c, true)
            ->Unit(benchmark::kMillisecond);
        if (c.projString.empty()) continue;
        benchmark::RegisterBenchmark(("PROJ_Forward/" + c.name).c_str(), ProjBench, &c, false)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PROJ_Inverse/" + c.name).c_str(), ProjBench, &c, true)
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
}

// The comma expression is there to run RegisterAll while globals are initialised, so the
// benchmarks are known before the command line is parsed. An exception that leaves it, such as for
// a missing golden folder, ends the program before main.
const int kRegistered = (RegisterAll(), 0);

}  // namespace
