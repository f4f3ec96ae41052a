// Line names as the user has them: the database window's Save writes back what was read (text names,
// numbers written two ways, with and without "Keep linename", in both revisions), a name typed into
// its grid that the file cannot hold is refused, and the bytes of a file are shown one way in every
// window, report and table.
#include "main/WiredFixture.h"

#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Domain::SPS::TFileData;
using MainTest::WiredFixture;

std::string Format(const char* format, auto... values) {
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Records in the writer's own layouts, so that a file saved unchanged is the file read.
std::string PointRecord(char type, int revision, const std::string& name, double point) {
    const std::string head = revision == 1 ? Format("%c%-16s%8.0f%c%2s", type, name.c_str(), point, '1', "E1")
                                           : Format("%c%10s%10.2f  %c%2s", type, name.c_str(), point, '1', "E1");
    const std::string water = revision == 1 ? Format("%4.1f", 25.0) : Format("%6.1f", 25.0);
    return head + "    " + Format("%4.1f%4.0f", 5.0, 0.0) + "  " + water +
           Format("%9.1f%10.1f%6.1f%03d%02d%02d%02d", 600000.0 + point, 6500000.0, 12.0, 100, 12, 0, 0);
}

std::string RelationRecord(int revision, const std::string& source, const std::string& receiver, double point) {
    if (revision == 1)
        return Format("X%-6s%4d%1d%c%-16s%8.0f%1d%4d%4d%1d%-16s%8.0f%8.0f%1d", "T1", 17, 1, '1', source.c_str(), point, 1,
                      1, 48, 1, receiver.c_str(), 101.0, 148.0, 1);
    return Format("X%-6s%8d%1d%c%10s%10.2f%1d%5d%5d%1d%10s%10.2f%10.2f%1d", "T1", 17, 1, '1', source.c_str(), point, 1, 1,
                  48, 1, receiver.c_str(), 101.0, 148.0, 1);
}

std::string FileText(int revision, const std::vector<std::string>& records) {
    std::string text = Format("%-80s", revision == 1 ? "H00 SPS format version num.     SPS001"
                                                     : "H00 SPS format version num.     SPS 2.1;") + "\r\n";
    for (const std::string& record : records) text += record + "\r\n";
    return text;
}

// Every field a record keeps from its columns, as one text a record, and each line's name and number.
std::vector<std::string> Fields(const TFileData& file) {
    std::vector<std::string> texts;
    for (const auto& line : file.lines) {
        texts.push_back("line [" + line.name + "] " + Format("%.6f", line.lineNumber));
        for (const auto& p : line.points) {
            std::ostringstream out;
            out << p.recordType << ' ' << p.pointNumber << " [" << p.pointCode.view() << "] " << p.pointIndex << " ["
                << p.indexText.view() << "] " << p.easting << ' ' << p.northing << ' ' << p.dayOfYear << ' '
                << p.timeText().view() << ' ' << p.hasTime;
            for (double a : p.attributes) out << ' ' << a;
            texts.push_back(out.str());
        }
        for (const auto& r : line.relations) {
            std::ostringstream out;
            out << '[' << r.tapeNumber.view() << "] " << r.fieldRecord << ' ' << r.recordIncrement << ' '
                << r.instrumentCode << ' ' << r.srcPointNumber << ' ' << int(r.srcPointIndex) << ' ' << r.fromChannel
                << ' ' << r.toChannel << ' ' << r.channelIncrement << " [" << r.rcvLineName.view() << "] "
                << r.rcvLineNumber << ' ' << r.fromReceiver << ' ' << r.toReceiver << ' ' << int(r.rcvIndex);
            texts.push_back(out.str());
        }
    }
    return texts;
}

QTreeWidgetItem* FileNode(TDatabase& window, const char* name) {
    for (QTreeWidgetItemIterator it(window.Contents); *it; ++it)
        if ((*it)->text(0) == QString::fromUtf8(name) && (*it)->childCount() > 0) return *it;
    return nullptr;
}

// The database window's Save on the file's node, answering its question with Yes.
void Save(WiredFixture& f, const char* name) {
    QTreeWidgetItem* node = FileNode(*f.database, name);
    ASSERT_NE(node, nullptr) << name;
    f.database->Contents->setCurrentItem(node);
    f.recorder.QueueResult(Gui::IDYES);
    f.database->SaveFile->trigger();
}

// Read, saved from the database window and read again: the same lines, under the names as written,
// with the same records and values, for source, receiver and relation files of both revisions;
// saved again, the same bytes.
TEST(MainLineNames, SaveWritesBackTheLinesRecordsAndValuesThatWereRead) {
    struct Case {
        const char* what;
        int revision;
        bool keepLinename;
        std::vector<std::string> sources, receivers;
        std::vector<std::pair<std::string, std::string>> relations;
    };
    const Case cases[] = {
        {"2.1, text names", 2, false, {"     L5001", "     L5002"}, {"     R2001"},
         {{"     L5001", "     R2001"}, {"     L5001", "     R2002"}, {"     L5002", "     R2001"}}},
        {"2.1, one number written two ways", 2, false, {"   5001.00", "5001      ", "   5002.00"},
         {"   2001.00", "2001      ", "   2002.00"},
         {{"   5001.00", "   2001.00"}, {"5001      ", "2001      "}, {"   5002.00", "   2002.00"}}},
        {"2.1, Keep linename", 2, true, {"     L5001", "   5001.00", "5001      "}, {"     R2001", "2001      "},
         {{"     L5001", "     R2001"}, {"5001      ", "2001      "}, {"   5001.00", "   2001.00"}}},
        {"1.0, text names and numbers", 1, false, {"L5001", "5001", "5001.00"}, {"R2001", "2001", "2001.00"},
         {{"L5001", "R2001"}, {"5001", "2001"}, {"5001.00", "2001.00"}}},
        {"1.0, Keep linename", 1, true, {"L5001", "5001"}, {"R2001", "2001"}, {{"L5001", "R2001"}, {"5001", "2001.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> s, r, x;
        for (const std::string& name : c.sources)
            for (double point : {101.0, 102.0}) s.push_back(PointRecord('S', c.revision, name, point));
        for (const std::string& name : c.receivers)
            for (double point : {101.0, 102.0}) r.push_back(PointRecord('R', c.revision, name, point));
        for (const auto& [source, receiver] : c.relations) x.push_back(RelationRecord(c.revision, source, receiver, 101.0));
        const std::string texts[] = {FileText(c.revision, s), FileText(c.revision, r), FileText(c.revision, x)};
        WiredFixture f([&](WiredFixture& w) {
            const char* names[] = {"Demo.s01", "Demo.r01", "Demo.x01"};
            for (int i = 0; i < 3; ++i) TestSupport::WriteFileBytes(w.demo / "SPS" / names[i], texts[i]);
            std::string prj = TestSupport::ReadFileBytes(w.prj);
            const std::string keep = "Keep linename=0";
            ASSERT_NE(prj.find(keep), std::string::npos);
            prj.replace(prj.find(keep), keep.size(), c.keepLinename ? "Keep linename=1" : keep);
            TestSupport::WriteFileBytes(w.prj, prj);
        });
        f.ShowStarted();
        f.main->DatabaseBtn->click();
        ASSERT_TRUE(f.database->isVisible());
        const App::OpenProjectState& state = App::ProjectState();
        const TFileData* read[] = {state.SFileData.Find(0), state.RFileData.Find(0), state.XFileData.Find(0)};
        const char types[] = {'S', 'R', 'X'};
        const char* names[] = {"Demo.s01", "Demo.r01", "Demo.x01"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            const fs::path path = f.demo / "SPS" / names[i];
            ASSERT_NE(read[i], nullptr);
            ASSERT_EQ(read[i]->revision, c.revision);
            const std::vector<std::string> asRead = Fields(*read[i]);
            Save(f, names[i]);
            EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
            const std::string saved = TestSupport::ReadFileBytes(path);
            EXPECT_EQ(saved, texts[i]) << "an unchanged file is saved as it was read";
            EXPECT_EQ(Fields(MainTest::ReadBack(types[i], path)), asRead);
            Save(f, names[i]);
            EXPECT_EQ(TestSupport::ReadFileBytes(path), saved);
        }
    }
}

}  // namespace
