#include "shapefiles/ShapeSetSwap.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ShapeFixtures.h"
#include "shapefiles/ShapeFileReader.h"
#include "shapefiles/ShapeFileWriter.h"
#include "support/TestSupport.h"

using App::Shapefiles::ShapeFileReader;
using App::Shapefiles::ShapeFileWriter;
using App::Shapefiles::ShapeSetSwap;
namespace fs = std::filesystem;
using ShapeFixtures::FilesIn;
using ShapeFixtures::NO_LIMIT;

namespace {

// A set of `count` points whose x is `first` + i, with a ".prj" when asked.
bool WritePoints(const std::string& path, int count, double first, bool withPrj)
{
    ShapeFileWriter writer(path, 1, 2);
    writer.CreateDBF(ShapeFileWriter::LayoutSPSPoint, false, false, 0);
    for (int i = 0; i < count; ++i) {
        App::Shapefiles::DBRecordSPSPoint r;
        r.Type = "S";
        r.LineName = "L" + std::to_string(i);
        writer.WritePoint(i, {first + i, 0, 0, 0});
        writer.WriteSPSPointRecord(i, r);
    }
    if (withPrj) {
        Domain::ProjectionSummary s;
        s.has_geographic = true;
        s.geographic_crs.name = "GCS_WGS_1984";
        s.spheroid.semi_major_axis = 6378137;
        s.spheroid.inverse_flattening = 298.257223563;
        writer.WritePrj(s, false);
    }
    return writer.Close();
}

// The x values of the set's points and its attribute record count, read as a user would.
struct Seen {
    bool read = false;
    std::vector<double> xs;
    std::int32_t records = -1;
    std::vector<std::string> errors;
};

Seen Open(const std::string& path)
{
    ShapeFileReader reader(path, NO_LIMIT);
    Seen seen;
    seen.read = reader.ReadShapes();
    for (const auto& p : reader.Points)
        seen.xs.push_back(p.x);
    if (reader.ReadDBFCounts())
        seen.records = reader.RecordCount();
    seen.errors = reader.GetErrors();
    return seen;
}

std::vector<double> Xs(int count, double first)
{
    std::vector<double> xs;
    for (int i = 0; i < count; ++i)
        xs.push_back(first + i);
    return xs;
}

class StopSwaps {
public:
    explicit StopSwaps(int renames) { ShapeSetSwap::StopAfterRenamesForTests(renames); }
    ~StopSwaps() { ShapeSetSwap::StopAfterRenamesForTests(-1); }
};

// A kill after any number of renames of a replacement: the next open, or the next write, finds
// the new set whole (the old ".prj" gone with the old shapes) and nothing left over.
TEST(ShapeSetSwap, AnInterruptedReplacementIsFinishedByTheNextOpenOrWrite)
{
    for (int renames = 0; renames <= 4; ++renames) {
        for (const bool nextIsWrite : {false, true}) {
            const std::string label = std::to_string(renames) + (nextIsWrite ? " renames, then a write" : " renames");
            TestSupport::TempDir dir;
            const std::string path = dir.File("set.shp");
            ASSERT_TRUE(WritePoints(path, 2, 100, true));
            {
                StopSwaps stop(renames);
                EXPECT_FALSE(WritePoints(path, 5, 200, false)) << label;
            }
            EXPECT_TRUE(fs::exists(ShapeSetSwap::MarkerPath(path))) << label;
            if (nextIsWrite) {
                ASSERT_TRUE(WritePoints(path, 3, 300, true)) << label;
                EXPECT_EQ(Open(path).xs, Xs(3, 300)) << label;
                EXPECT_EQ(FilesIn(dir.Path()),
                          (std::vector<std::string>{"set.cpg", "set.dbf", "set.prj", "set.shp", "set.shx"}))
                    << label;
                continue;
            }
            const Seen seen = Open(path);
            EXPECT_TRUE(seen.read) << label;
            EXPECT_TRUE(seen.errors.empty()) << label;
            EXPECT_EQ(seen.xs, Xs(5, 200)) << label;
            EXPECT_EQ(seen.records, 5) << label;
            EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"set.cpg", "set.dbf", "set.shp", "set.shx"}))
                << label;
        }
    }
}

// A pending swap that cannot be carried out is no reason to read what may be a mixed set.
TEST(ShapeSetSwap, APendingSwapThatCannotBeCarriedOutRefusesTheSet)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("set.shp");
    ASSERT_TRUE(WritePoints(path, 2, 100, false));
    {
        StopSwaps stop(1);
        EXPECT_FALSE(WritePoints(path, 5, 200, false));
    }
    // The table's name taken by a folder that holds a file: no rename can replace it.
    fs::remove(dir.File("set.dbf"));
    fs::create_directory(dir.File("set.dbf"));
    TestSupport::WriteFileBytes(dir.Path() / "set.dbf" / "x", "x");

    ShapeFileReader reader(path, NO_LIMIT);
    EXPECT_FALSE(reader.ReadShapes());
    ASSERT_EQ(reader.GetErrors().size(), 1u);
    EXPECT_EQ(reader.GetErrors()[0].rfind("Unable to write " + dir.File("set.dbf") + ": ", 0), 0u)
        << reader.GetErrors()[0];
    EXPECT_TRUE(reader.Points.empty());
    EXPECT_TRUE(fs::exists(ShapeSetSwap::MarkerPath(path)));  // kept for a later open that can finish it
}

// A marker whose staged files are not all whole (or that names anything but a staging folder of
// the set) is dropped: the files under the set's names stay as they are.
TEST(ShapeSetSwap, APendingSwapThatCannotBeFinishedIsDropped)
{
    const struct {
        const char* label;
        std::string marker;  // "%" stands for the staging folder's name
    } cases[] = {
        {"a staged file shorter than recorded", "shapefile set swap\nstaging %\nmove shp 1\nmove shx 1\n"},
        {"a staged file missing everywhere", "shapefile set swap\nstaging %\nmove dbf 2\n"},
        {"a staging folder elsewhere", "shapefile set swap\nstaging ../elsewhere\nmove shp 100\n"},
        {"a file outside the set", "shapefile set swap\nstaging %\nmove txt 4\n"},
        {"no marker of this kind", "something else\n"},
        {"an empty marker", ""},
    };
    for (const auto& c : cases) {
        TestSupport::TempDir dir;
        const std::string path = dir.File("set.shp");
        ASSERT_TRUE(WritePoints(path, 2, 100, false));
        const fs::path staging = dir.Path() / ".set.AbCdEf";
        fs::create_directory(staging);
        TestSupport::WriteFileBytes(staging / "set.shp", "short");
        TestSupport::WriteFileBytes(staging / "set.shx", "short");
        TestSupport::WriteFileBytes(dir.Path() / "elsewhere", "keep");
        std::string marker = c.marker;
        if (marker.find('%') != std::string::npos)
            marker.replace(marker.find('%'), 1, staging.filename().string());
        TestSupport::WriteFileBytes(ShapeSetSwap::MarkerPath(path), marker);

        const Seen seen = Open(path);
        EXPECT_TRUE(seen.read) << c.label;
        EXPECT_EQ(seen.xs, Xs(2, 100)) << c.label;
        EXPECT_FALSE(fs::exists(ShapeSetSwap::MarkerPath(path))) << c.label;
        EXPECT_EQ(TestSupport::ReadFileBytes(dir.Path() / "elsewhere"), "keep") << c.label;
    }
}

// Writes killed before their swap leave staging behind; the next write of the set clears what
// has long been idle or holds nothing, and leaves what may belong to a write still running, or to
// another set.
TEST(ShapeSetSwap, TheNextWriteClearsLongIdleStaging)
{
    TestSupport::TempDir dir;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    auto staging = [&](const char* name, bool idle) {
        const fs::path folder = dir.Path() / name;
        fs::create_directory(folder);
        TestSupport::WriteFileBytes(folder / "set.shp", "partial");
        if (idle) {
            fs::last_write_time(folder / "set.shp", old);
            fs::last_write_time(folder, old);
        }
    };
    staging(".set.Idle01", true);
    staging(".set.Young1", false);
    staging(".other.Idle01", true);
    TestSupport::WriteFileBytes(dir.Path() / "..set.swap.Idle02", "half a marker");
    fs::last_write_time(dir.Path() / "..set.swap.Idle02", old);
    // A folder whose own time is old but that holds a file written just now is still in use.
    staging(".set.Busy01", true);
    TestSupport::WriteFileBytes(dir.Path() / ".set.Busy01" / "set.dbf", "now");
    // A writer killed between making its folder and locking it: nothing staged, so gone at once.
    fs::create_directory(dir.Path() / ".set.Empty1");

    ASSERT_TRUE(WritePoints(dir.File("set.shp"), 1, 0, false));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{".other.Idle01", ".set.Busy01", ".set.Young1",
                                                              "set.cpg", "set.dbf", "set.shp", "set.shx"}));
}

// A writer killed in the middle leaves its staging folder; the next write of the set, or the start-up
// settling of its folder, removes it at once because its lock is free. A live writer's stays.
TEST(ShapeSetSwap, StagingOfAKilledWriterGoesAtOnceAndALiveWritersStays)
{
    TestSupport::TempDir dir;
    auto writeAndStop = [&](const std::string& path, bool die) {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        TestSupport::ChildProcess child = TestSupport::ChildProcess::Fork("a writer of " + path, [&] {
            ShapeFileWriter writer(path, 1, 2);
            writer.CreateDBF(ShapeFileWriter::LayoutSPSPoint, false, false, 0);
            writer.WritePoint(0, {1, 2, 0, 0});
            (void)!::write(ready[1], "x", 1);
            if (die)
                ::raise(SIGKILL);
            ::pause();
        });
        ::close(ready[1]);
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        return child;
    };
    writeAndStop(dir.File("set.shp"), true).Wait();
    TestSupport::ChildProcess live = writeAndStop(dir.File("live.shp"), false);
    ASSERT_EQ(FilesIn(dir.Path()).size(), 2u) << "two staging folders";

    ASSERT_TRUE(WritePoints(dir.File("set.shp"), 1, 0, false));
    std::vector<std::string> files = FilesIn(dir.Path());
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind(".set.", 0) == 0; }), 0);

    ShapeSetSwap::RecoverFolder(dir.Path().string(), 3600);
    files = FilesIn(dir.Path());
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.rfind(".live.", 0) == 0; }), 1)
        << "its writer still runs";
    live.Kill();
    ShapeSetSwap::RecoverFolder(dir.Path().string(), 3600);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"set.cpg", "set.dbf", "set.shp", "set.shx"}));
}

// Files of different sets under one name (as one rename at a time left them) are refused by
// name, whichever file came from the other set.
TEST(ShapeSetSwap, TheReaderRefusesFilesOfDifferentSets)
{
    TestSupport::TempDir dir;
    const std::string three = dir.File("three");
    const std::string two = dir.File("two");
    const std::vector<ShapeFixtures::Shape> points3 = {
        {{}, {{1, 1, 0, 0}}}, {{}, {{2, 2, 0, 0}}}, {{}, {{3, 3, 0, 0}}}};
    const std::vector<ShapeFixtures::Shape> points2(points3.begin(), points3.begin() + 2);
    const struct {
        const char* from3;  // the file of the three-point set laid over the two-point set
        const char* counts;
    } cases[] = {
        {"shp", "mixed.shp holds 3 records, mixed.shx 2 and mixed.dbf 2"},
        {"shx", "mixed.shp holds 2 records, mixed.shx 3 and mixed.dbf 2"},
        {"dbf", "mixed.shp holds 2 records, mixed.shx 2 and mixed.dbf 3"},
    };
    ShapeFixtures::WriteSet(three, 1, points3);
    ShapeFixtures::WriteSet(two, 1, points2);
    for (const auto& c : cases) {
        const std::string mixed = dir.File("mixed");
        for (const char* ext : {"shp", "shx", "dbf"})
            fs::copy_file((std::string(ext) == c.from3 ? three : two) + "." + ext, mixed + "." + ext,
                          fs::copy_options::overwrite_existing);
        ShapeFileReader reader(mixed + ".shp", NO_LIMIT);
        EXPECT_FALSE(reader.ReadShapes()) << c.from3;
        EXPECT_TRUE(reader.Points.empty()) << c.from3;
        EXPECT_EQ(reader.GetErrors(), std::vector<std::string>{"The files of shapefile set " + mixed +
                                                               ".shp do not belong together: " + c.counts})
            << c.from3;
    }
    // Without a table only the shape file and its index are compared.
    fs::remove(two + ".dbf");
    fs::copy_file(three + ".shp", two + ".shp", fs::copy_options::overwrite_existing);
    ShapeFileReader reader(two + ".shp", NO_LIMIT);
    EXPECT_FALSE(reader.ReadShapes());
    EXPECT_EQ(reader.GetErrors(), std::vector<std::string>{"The files of shapefile set " + two +
                                                           ".shp do not belong together: two.shp holds 3 records and "
                                                           "two.shx 2"});
}

}  // namespace
