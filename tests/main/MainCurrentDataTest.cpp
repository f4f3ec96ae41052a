// The ocean currents the current tools stored come back onto the source shots when the project is
// opened again, and the map draws them: all lines from one read of the QC database, each line
// matched by its SPS file and name (or by name alone, as earlier versions stored them), each shot by
// its point number and index.
#include "app/StringUtils.h"
#include "currents/ui/CurrentUtilsForm.h"
#include "db/SQLiteWrapper.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "gui/LogViewFrame.h"
#include "gui/MessageBoxes.h"
#include "main/WiredFixture.h"
#include "project/OpenProjectState.h"
#include "tests/currents/CurrentTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The demo's source records changed since its currents were stored: line 5001 lost its last three
// shots, line 5003 is now 5004, and a line 5005 with 5002's shots and a line 5009 with none stored
// follow.
std::string ChangedSources(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines, l5002;
    std::vector<std::size_t> l5001;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("S   5001.00", 0) == 0) l5001.push_back(lines.size());
        if (line.rfind("S   5002.00", 0) == 0) l5002.push_back(line);
        if (line.rfind("S   5003.00", 0) == 0) line.replace(4, 4, "5004");
        lines.push_back(line);
    }
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(l5001[l5001.size() - 3]),
                lines.begin() + static_cast<std::ptrdiff_t>(l5001.back()) + 1);
    for (const char* number : {"5005", "5009"})
        for (std::string line : l5002) lines.push_back(line.replace(4, 4, number));
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

void Insert(DB::SQLite& db, const std::string& sql, const std::vector<std::string>& values) {
    auto query = db.PrepareQuery(sql);
    for (const std::string& value : values) query->Bind(value);
    db.ExecutePrepared(*query);
}

// The source lines of the open survey by their number ("5001").
std::map<std::string, const Domain::SPS::TLineData*> SourceLines() {
    std::map<std::string, const Domain::SPS::TLineData*> lines;
    App::OpenProjectState& state = App::ProjectState();
    for (std::int32_t i = 0; i < state.NumSFiles; ++i)
        if (const Domain::SPS::TFileData* file = state.SFileData.Find(static_cast<std::size_t>(i)); file && file->loaded)
            for (const Domain::SPS::TLineData& line : file->lines) lines[Utils::Trim(line.name).substr(0, 4)] = &line;
    return lines;
}

bool HasCurrent(const Domain::SPS::point_struct& p) { return p.current().IsSet() && p.current()->has_data; }

// What the QC database keeps of a shot's current.
std::vector<double> Kept(const Domain::current_data_point_struct& c) {
    return {c.vsl_spd, c.vsl_cmg, c.doff, c.a_spd, c.a_dir, c.x_spd, c.x_dir};
}

// The pixels of the map in the colour.
int Pixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

// The current tools' log, saved as a file of the project, asks first and names it as the project's;
// No leaves the file byte for byte.
TEST(MainCurrentData, TheLogSavedOverAFileOfTheProjectAsksFirst) {
    MainTest::WiredFixture f;
    f.main->CurrentBtn->click();
    auto* tools = f.main->findChild<TCurrentUtilsForm*>();
    ASSERT_NE(tools, nullptr);
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    const std::string sources = TestSupport::ReadFileBytes(s01);
    f.recorder.Queue({1, s01.string(), {}});
    f.recorder.QueueResult(Gui::IDNO);
    tools->LogFrame->SaveAsItem->trigger();
    EXPECT_EQ(f.recorder.Last().Text, "File " + s01.string() +
                                          " is a file of the open project Demo\n\nReplacing it changes the project's data; "
                                          "the project reads it again\n\nReplace it?");
    EXPECT_EQ(TestSupport::ReadFileBytes(s01), sources);
    tools->ExitBtn->click();
    delete tools;
}

TEST(MainCurrentData, StoredCurrentsComeBackOnTheShotsWhenTheProjectIsOpenedAgain) {
    std::string csv;
    MainTest::WiredFixture f([&](MainTest::WiredFixture& w) {
        // The project lists a current file, as the Setup window's current page saves it.
        csv = CurrentTest::WriteDemoCurrents(w.demo);
        std::string project = TestSupport::ReadFileBytes(w.prj);
        const std::string none = "[Current]\r\nNumFiles=0\r\nFileFormat=0\r\n";
        ASSERT_NE(project.find(none), std::string::npos);
        project.replace(project.find(none), none.size(),
                        "[Current]\r\nNumFiles=1\r\nPath_0=" + csv +
                            "\r\nName_0=currents.csv\r\nStatus_0=0\r\nFileFormat=1\r\n");
        TestSupport::WriteFileBytes(w.prj, project);
    });

    // The current tools match the file to the shots and store every line's currents.
    f.main->CurrentBtn->click();
    auto* tools = f.main->findChild<TCurrentUtilsForm*>();
    ASSERT_NE(tools, nullptr);
    tools->ProcessBtn->click();
    for (const std::string& line : tools->LogLines()) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
    tools->ExitBtn->click();
    delete tools;
    std::map<std::string, std::vector<std::vector<double>>> matched;
    for (const auto& [number, line] : SourceLines()) {
        ASSERT_EQ(line->currentStatus, 2) << number;
        for (const auto& p : line->points) {
            ASSERT_TRUE(HasCurrent(p)) << number;
            matched[number].push_back(Kept(p.current().Get()));
        }
    }
    ASSERT_EQ(matched.size(), 3u);

    const std::string database = (f.demo / "Database" / "QC.DB").string();
    {
        DB::SQLite db(database, DB::SQLite::ReadWrite);
        ASSERT_EQ(db.ExecuteScalar("select count(*) from cur_line_data"), 3);
        // An earlier version's rows of line 5005, by name alone and shots by position, and a second
        // row of line 5002 after the one the tools stored, which a look-up of the line never finds.
        auto row = db.Query("select line_name, file_name from cur_line_data where line_name like '%5002%'");
        ASSERT_TRUE(row);
        const std::string name = row->ColumnText(0), file = row->ColumnText(1);
        row.reset();
        std::string legacy = name;
        legacy.replace(legacy.find("5002"), 4, "5005");
        Insert(db, "insert into cur_line_data(line_name, status, file_name) values(?, 0, '')", {legacy});
        db.Execute("with recursive shot(i) as (select 2 union all select i + 1 from shot where i < 6) "
                   "insert into cur_line_data_point(line_id, sp_idx, a_spd, a_dir) "
                   "select (select max(id) from cur_line_data), i, 0.25 * i, 1.5 from shot");
        Insert(db, "insert into cur_line_data(line_name, status, file_name) values(?, 1, ?)", {name, file});
    }
    const std::string sources = (f.demo / "SPS" / "Demo.s01").string();
    TestSupport::WriteFileBytes(sources, ChangedSources(TestSupport::ReadFileBytes(sources)));

    // File > Open of the same project reads the changed survey and its stored currents anew.
    ASSERT_TRUE(f.main->OpenProjectFile(f.prj));
    auto lines = SourceLines();
    ASSERT_EQ(lines.size(), 5u);
    // 5001: its shots as stored, but three stored shots have none now.
    const Domain::SPS::TLineData& l5001 = *lines["5001"];
    EXPECT_EQ(l5001.currentStatus, 1);
    ASSERT_EQ(l5001.points.size(), matched["5001"].size() - 3);
    for (std::size_t i = 0; i < l5001.points.size(); ++i) {
        ASSERT_TRUE(HasCurrent(l5001.points[i])) << i;
        EXPECT_EQ(Kept(l5001.points[i].current().Get()), matched["5001"][i]) << i;
    }
    // 5002: whole, with the status of its first stored row.
    const Domain::SPS::TLineData& l5002 = *lines["5002"];
    EXPECT_EQ(l5002.currentStatus, 2);
    ASSERT_EQ(l5002.points.size(), matched["5002"].size());
    for (std::size_t i = 0; i < l5002.points.size(); ++i) {
        ASSERT_TRUE(HasCurrent(l5002.points[i])) << i;
        EXPECT_EQ(Kept(l5002.points[i].current().Get()), matched["5002"][i]) << i;
    }
    // 5005: the earlier version's shots by their positions.
    const Domain::SPS::TLineData& l5005 = *lines["5005"];
    EXPECT_EQ(l5005.currentStatus, 2);
    for (std::size_t i = 0; i < l5005.points.size(); ++i) {
        EXPECT_EQ(HasCurrent(l5005.points[i]), i >= 2 && i <= 6) << i;
        if (HasCurrent(l5005.points[i])) {
            EXPECT_DOUBLE_EQ(l5005.points[i].current()->a_spd, 0.25 * static_cast<double>(i));
        }
    }
    // 5004 and 5009: nothing stored.
    for (const char* number : {"5004", "5009"}) {
        EXPECT_EQ(lines[number]->currentStatus, 0) << number;
        for (const auto& p : lines[number]->points) EXPECT_FALSE(HasCurrent(p)) << number;
    }

    // The map's absolute-current button draws the stored currents as arrows.
    f.main->MapBtn->click();
    QApplication::processEvents();
    const QRgb arrow = qRgb(0, 0, 255);
    const int before = Pixels(f.map->Controller().Image(), arrow);
    f.map->Button("AbsCurrentBtn")->click();
    QApplication::processEvents();
    const int after = Pixels(f.map->Controller().Image(), arrow);
    EXPECT_GT(after, before + 100) << "arrows drawn: " << after - before << " pixels";
    f.map->grab().save(QString::fromStdString((fs::path(VELMOR_BINARY_DIR) / "map_currents.png").string()));
}

}  // namespace

// A project file or a log the current tools cannot write is told in an error box naming the file and
// the system's reason, not passed over as written: here a folder stands where the file goes.
TEST(MainCurrentData, AProjectFileOrLogNotWrittenIsToldWithTheFileAndWhy) {
    enum class Target { ProjectFile, Log };
    for (const Target target : {Target::ProjectFile, Target::Log}) {
        SCOPED_TRACE(target == Target::ProjectFile ? "project file" : "log");
        MainTest::WiredFixture f;
        f.ShowStarted();
        f.main->CurrentBtn->click();
        auto* tools = f.main->findChild<TCurrentUtilsForm*>();
        ASSERT_NE(tools, nullptr);
        const std::string path = target == Target::ProjectFile ? f.prj : tools->ReportBase() + ".txt";
        fs::remove(path);
        fs::create_directories(path);
        const std::size_t before = f.Errors().size();
        // Report stores the settings in the project file first; Process with no current file listed
        // says so and writes the log.
        (target == Target::ProjectFile ? tools->ReportBtn : tools->ProcessBtn)->click();
        const std::vector<std::string> errors = f.Errors();
        ASSERT_GT(errors.size(), before);
        const std::string& text = errors[before];
        const std::size_t at = text.find(path);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_NE(text.find("Is a directory", at + path.size()), std::string::npos) << text;
        EXPECT_TRUE(fs::is_directory(path));
        tools->ExitBtn->click();
        delete tools;
    }
}
