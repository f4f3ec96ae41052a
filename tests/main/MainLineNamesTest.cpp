// Line names as the user has them: the database window's Save writes back what was read (text names,
// numbers written two ways, with and without "Keep linename", in both revisions), a name typed into
// its grid that the file cannot hold is refused, and the bytes of a file are shown one way in every
// window, report and table.
#include "app/EightBitText.h"
#include "app/StringUtils.h"
#include "database/ui/RecordTableModel.h"
#include "gui/MessageBoxes.h"
#include "main/WiredFixture.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTableWidget>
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

// The text is cut at 199 characters plus the terminator, which leaves ample room for the 80-column
// records built here. Strings must come in as `c_str()`, since the values go straight into a C
// variadic call.
std::string Format(const char* format, auto... values) {
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Records in the writer's own layouts, so that a file saved unchanged is the file read.
std::string PointRecord(char type, int revision, const std::string& name, double point) {
    // The two heads differ in width, 28 columns in revision 1 (1+16+8+1+2) and 26 in revision 2
    // (1+10+10+2+1+2). The widths are minimums, so a name longer than its field would push every
    // later column to the right.
    const std::string head = revision == 1 ? Format("%c%-16s%8.0f%c%2s", type, name.c_str(), point, '1', "E1")
                                           : Format("%c%10s%10.2f  %c%2s", type, name.c_str(), point, '1', "E1");
    // The wider water field of revision 2 makes up for its shorter head: 28+4+8+2+4 and 26+4+8+2+6
    // both give 46. The coordinates, day and time that follow therefore share one format and end
    // both records at column 80.
    const std::string water = revision == 1 ? Format("%4.1f", 25.0) : Format("%6.1f", 25.0);
    return head + "    " + Format("%4.1f%4.0f", 5.0, 0.0) + "  " + water +
           Format("%9.1f%10.1f%6.1f%03d%02d%02d%02d", 600000.0 + point, 6500000.0, 12.0, 100, 12, 0, 0);
}

// Source and receiver names go in as given, so a relation can spell a line differently from the
// point files. Channels 1 to 48 pair with receivers 101 to 148, one receiver a channel, and both
// layouts come to 80 columns.
std::string RelationRecord(int revision, const std::string& source, const std::string& receiver, double point) {
    if (revision == 1)
        return Format("X%-6s%4d%1d%c%-16s%8.0f%1d%4d%4d%1d%-16s%8.0f%8.0f%1d", "T1", 17, 1, '1', source.c_str(), point, 1,
                      1, 48, 1, receiver.c_str(), 101.0, 148.0, 1);
    return Format("X%-6s%8d%1d%c%10s%10.2f%1d%5d%5d%1d%10s%10.2f%10.2f%1d", "T1", 17, 1, '1', source.c_str(), point, 1, 1,
                  48, 1, receiver.c_str(), 101.0, 148.0, 1);
}

std::string FileText(int revision, const std::vector<std::string>& records) {
    // The header is padded to 80 columns and each record ends in CR LF, because the saved file is
    // later compared with this text byte by byte.
    std::string text = Format("%-80s", revision == 1 ? "H00 SPS format version num.     SPS001"
                                                     : "H00 SPS format version num.     SPS 2.1;") + "\r\n";
    for (const std::string& record : records) text += record + "\r\n";
    return text;
}

// Every field a record keeps from its columns, as one text a record, and each line's name and number.
std::vector<std::string> Fields(const TFileData& file) {
    std::vector<std::string> texts;
    for (const auto& line : file.lines) {
        // The brackets make padding visible: "   5001.00" and "5001      " stand for the same
        // number but must remain two different names in the comparison.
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
            // The two index fields are cast to int because a stream writes a char-sized integer as
            // a character, not as a number.
            out << '[' << r.tapeNumber.view() << "] " << r.fieldRecord << ' ' << r.recordIncrement << ' '
                << r.instrumentCode << ' ' << r.srcPointNumber << ' ' << int(r.srcPointIndex) << ' ' << r.fromChannel
                << ' ' << r.toChannel << ' ' << r.channelIncrement << " [" << r.rcvLineName.view() << "] "
                << r.rcvLineNumber << ' ' << r.fromReceiver << ' ' << r.toReceiver << ' ' << int(r.rcvIndex);
            texts.push_back(out.str());
        }
    }
    return texts;
}

// Walks the whole tree and takes the first node that has this text and also has children, so a
// childless entry with the same text is passed over. Gives null when there is none, which callers
// must check.
QTreeWidgetItem* FileNode(TDatabase& window, const char* name) {
    for (QTreeWidgetItemIterator it(window.Contents); *it; ++it)
        if ((*it)->text(0) == QString::fromUtf8(name) && (*it)->childCount() > 0) return *it;
    return nullptr;
}

// The database window's Save on the file's node, answering its question with Yes.
void Save(WiredFixture& f, const char* name) {
    QTreeWidgetItem* node = FileNode(*f.database, name);
    // A failed assertion here leaves only this helper; the test that called it goes on.
    ASSERT_NE(node, nullptr) << name;
    f.database->Contents->setCurrentItem(node);
    // The answer has to be queued before the action is triggered, because the question comes up
    // while the action is running.
    f.recorder.QueueResult(Gui::IDYES);
    f.database->SaveFile->trigger();
}

// Read, saved from the database window and read again: the same lines, under the names as written,
// with the same records and values, for source, receiver and relation files of both revisions;
// saved again, the same bytes.
TEST(MainLineNames, SaveWritesBackTheLinesRecordsAndValuesThatWereRead) {
    // The names in `relations` are source and receiver pairs, each of which becomes one relation
    // record. In the revision 2 cases every name already fills its 10 columns, so the place of its
    // blanks is part of what is tested.
    struct Case {
        const char* what;
        int revision;
        bool keepLinename;
        std::vector<std::string> sources, receivers;
        std::vector<std::pair<std::string, std::string>> relations;
    };
    // The cases mix right-aligned text, numbers with decimals and bare numbers. For example, "
    // 5001.00" and "5001      " both read as 5001, so a writer that rebuilt names from the number
    // would give them the same bytes and fail the comparison.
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
        // Each name gets points 101 and 102, so three source names make six records, and every
        // line has more than one record whose order and values can be checked.
        for (const std::string& name : c.sources)
            for (double point : {101.0, 102.0}) s.push_back(PointRecord('S', c.revision, name, point));
        for (const std::string& name : c.receivers)
            for (double point : {101.0, 102.0}) r.push_back(PointRecord('R', c.revision, name, point));
        for (const auto& [source, receiver] : c.relations) x.push_back(RelationRecord(c.revision, source, receiver, 101.0));
        const std::string texts[] = {FileText(c.revision, s), FileText(c.revision, r), FileText(c.revision, x)};
        // The three files and the project setting are replaced in this callback, ahead of
        // ShowStarted, so that the program opens the case's data. An ASSERT inside it returns from
        // the callback alone, which is why the callback returns nothing.
        WiredFixture f([&](WiredFixture& w) {
            const char* names[] = {"Demo.s01", "Demo.r01", "Demo.x01"};
            for (int i = 0; i < 3; ++i) TestSupport::WriteFileBytes(w.demo / "SPS" / names[i], texts[i]);
            std::string prj = TestSupport::ReadFileBytes(w.prj);
            const std::string keep = "Keep linename=0";
            // Without this check a project that lacks the setting would fail less clearly, at the
            // replace below, or leave a "Keep linename" case unproved.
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
            // The fields are turned into text before Save, so the later comparison is with what
            // was first read and not with whatever the data in memory holds after saving.
            const std::vector<std::string> asRead = Fields(*read[i]);
            Save(f, names[i]);
            // The message after << is evaluated only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
            const std::string saved = TestSupport::ReadFileBytes(path);
            EXPECT_EQ(saved, texts[i]) << "an unchanged file is saved as it was read";
            // Reading the file back goes beyond the byte comparison: it shows that the saved text
            // also parses to the same names, numbers and records.
            EXPECT_EQ(Fields(MainTest::ReadBack(types[i], path)), asRead);
            // The second save starts from the state the first one left behind, so a save that
            // altered the lines in memory would show up here as different bytes.
            Save(f, names[i]);
            EXPECT_EQ(TestSupport::ReadFileBytes(path), saved);
        }
    }
}

// Each record of the file whose columns 2-11 hold `from` holds `to` there.
void RenameLine(const fs::path& file, const std::string& from, const std::string& to) {
    // getline removes only the line feed, so a carriage return stays at the end of the record and
    // CR LF files keep their line ends.
    std::istringstream in(TestSupport::ReadFileBytes(file));
    std::string text;
    for (std::string record; std::getline(in, record);) {
        // Offset 1 with length 10 is columns 2-11, and the match is exact, blanks included. Header
        // records are skipped. `to` should also be 10 bytes long, or the rest of the record moves
        // out of its columns.
        if (record.size() > 11 && record[0] != 'H' && record.compare(1, 10, from) == 0) record.replace(1, 10, to);
        text += record + "\n";
    }
    TestSupport::WriteFileBytes(file, text);
}

// The literal is split before the final "1" because a hex escape takes in every hex digit that
// follows it. The bytes are 1+3+3+3+1 = 11, one more than the name field holds.
const std::string Devanagari = "L\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7" "1";  // Lक्ष1, 11 bytes in UTF-8
// Takes 1+3+1 = 5 bytes, so it fits the name field of a UTF-8 file with five blanks of padding.
const std::string Han = "L\xE4\xB8\xAD" "1";                                      // L中1
const std::string UUmlaut = "\xC3\x9C";                                            // Ü

// A name typed into the line's grid and Save Line: kept in the bytes of the file's texts, padded to
// the name's 10 columns, saved and read back as shown; or refused with a message that names the
// characters or the columns, the line as it was and its edit still waiting.
TEST(MainLineNames, ATypedNameIsKeptInTheFilesBytesOrRefusedWithTheReason) {
    // An empty `stored` selects the refusal branch below, and `because` is then the exact reason
    // expected inside the message.
    struct Case {
        const char* what;
        bool utf8File;
        std::string typed;
        std::string stored;  // empty when refused
        std::string because;
    };
    // Columns are counted in the bytes of the file. Typed "Lé1" is four bytes of UTF-8 but three
    // in Latin-1, so it is stored with seven blanks. The Devanagari name is refused for its
    // characters in the ASCII file and for its 11 bytes in the UTF-8 one.
    const Case cases[] = {
        {"Devanagari in an ASCII file", false, Devanagari, "",
         "8-bit text holds no \xE0\xA4\x95 (U+0915), \xE0\xA5\x8D (U+094D) or \xE0\xA4\xB7 (U+0937)"},
        {"Han in an ASCII file", false, Han, "", "8-bit text holds no \xE4\xB8\xAD (U+4E2D)"},
        {"Latin-1 in an ASCII file", false, "L\xC3\xA9" "1", "L\xE9" "1       ", ""},
        {"too long", false, "L1234567890", "", "it takes 11 columns, more than the 10 of its field"},
        {"Han in a UTF-8 file", true, Han, Han + "     ", ""},
        {"Devanagari in a UTF-8 file", true, Devanagari, "", "it takes 11 columns, more than the 10 of its field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WiredFixture f([&](WiredFixture& w) {
            if (c.utf8File) RenameLine(w.demo / "SPS" / "Demo.s01", "   5003.00", " " + UUmlaut + "5003.00");
        });
        f.ShowStarted();
        f.main->DatabaseBtn->click();
        QTreeWidgetItem* node = MainTest::LineNode(*f.database, "Source", "5001.00");
        ASSERT_NE(node, nullptr);
        f.database->Contents->setCurrentItem(node);
        // Row 0, column 1 of the grid is the cell with the line's name. Changing it is what should
        // enable Save Line, as the next check requires.
        f.database->Grid->item(0, 1)->setText(QString::fromStdString(c.typed));
        ASSERT_TRUE(f.database->SaveLine->isEnabled());
        f.database->SaveLine->trigger();
        const Domain::SPS::TLineData& line = App::ProjectState().SFileData.Find(0)->lines[0];
        const fs::path path = f.demo / "SPS" / "Demo.s01";
        if (c.stored.empty()) {
            ASSERT_EQ(f.Errors().size(), 1u);
            EXPECT_EQ(f.Errors()[0], "Line data not stored\n\nThe name \"" + c.typed + "\" cannot be written in Demo.s01: " +
                                         c.because + ".\n\nLine 5001.00 is left as it was; its edits are still in the grid.");
            // The stored name keeps its three leading blanks, while the tree shows it trimmed, so
            // the two checks expect different texts for the same unchanged line.
            EXPECT_EQ(line.name, "   5001.00");
            EXPECT_EQ(node->text(0), QStringLiteral("5001.00"));
            // An enabled Save Line together with the typed text still in the cell shows that the
            // edit is pending and can be corrected without typing it again.
            EXPECT_TRUE(f.database->SaveLine->isEnabled());
            EXPECT_EQ(f.database->Grid->item(0, 1)->text(), QString::fromStdString(c.typed));
            continue;
        }
        EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
        EXPECT_EQ(line.name, c.stored);
        EXPECT_EQ(node->text(0), QString::fromStdString(c.typed));
        Save(f, "Demo.s01");
        EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
        const TFileData back = MainTest::ReadBack('S', path);
        ASSERT_FALSE(back.lines.empty());
        EXPECT_EQ(back.lines[0].name, c.stored);
        // Closes the circle from file to screen: the padding is trimmed and the bytes converted,
        // so that E9 read from the file becomes C3 A9, the é that was typed.
        EXPECT_EQ(Utils::EightBitToUtf8(Utils::Trim(back.lines[0].name)), c.typed);
        EXPECT_EQ(back.lines[0].points.size(), line.points.size());
    }
}

// A receiver line name typed into a relation record names that line: the record takes its number,
// and the file saved reads back with it.
TEST(MainLineNames, ATypedReceiverLineNameGivesTheRecordThatLinesNumber) {
    WiredFixture f;
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Relation", "5001.00"));
    TRecordTableModel* model = f.database->DataModel;
    // The name is typed without padding, as a user would write it. setData must accept it, or Save
    // Line would have nothing to store.
    ASSERT_TRUE(model->setData(model->index(0, TRecordTableModel::ViewColumn(10)), QStringLiteral("2005.00"), Qt::EditRole));
    f.database->SaveLine->trigger();
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    const auto& relation = App::ProjectState().XFileData.Find(0)->lines[0].relations[0];
    EXPECT_EQ(relation.rcvLineNumber, 2005.0);
    Save(f, "Demo.x01");
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    const TFileData back = MainTest::ReadBack('X', f.demo / "SPS" / "Demo.x01");
    ASSERT_FALSE(back.lines.empty());
    ASSERT_FALSE(back.lines[0].relations.empty());
    EXPECT_EQ(back.lines[0].relations[0].rcvLineNumber, 2005.0);
    EXPECT_EQ(back.lines[0].relations[1].rcvLineNumber, 2002.0);
}

// A header line typed on the Header page and saved into the files: a Latin-1 one takes its bytes
// in every file and is shown as typed again; one the files cannot hold leaves every file as it was.
TEST(MainLineNames, ATypedHeaderLineIsWrittenInTheFilesBytesOrRefused) {
    struct Case {
        const char* what;
        std::string typed;
        std::string written;  // empty when refused
    };
    // The ü is C3 BC as typed and the single byte FC as written. The Devanagari characters have no
    // 8-bit form, so that case expects no written line.
    const Case cases[] = {{"Latin-1", "H26 M\xC3\xBCller", "H26 M\xFCller"},
                          {"Devanagari", "H26 " + Devanagari, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WiredFixture f;
        f.ShowStarted();
        f.main->DatabaseBtn->click();
        const char* names[] = {"Demo.s01", "Demo.r01", "Demo.x01"};
        // The bytes of all three files are kept from before the edit, so a refusal can be shown to
        // have changed none of them, including those that might be written first.
        std::vector<std::string> before;
        for (const char* name : names) before.push_back(TestSupport::ReadFileBytes(f.demo / "SPS" / name));
        f.database->Contents->setCurrentItem(f.database->HeaderNode);
        const QString shown = f.database->Header->toPlainText();
        ASSERT_TRUE(shown.startsWith(QStringLiteral("H00 SPS format version num.")));
        // The new line is added after the header already shown, so the existing header lines are
        // part of what is saved.
        f.database->Header->setPlainText(shown + QString::fromStdString(c.typed + "\n"));
        f.recorder.QueueResult(Gui::IDYES);
        f.database->SaveFile->trigger();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            const std::string after = TestSupport::ReadFileBytes(f.demo / "SPS" / names[i]);
            if (c.written.empty()) {
                EXPECT_EQ(after, before[static_cast<std::size_t>(i)]);
            } else {
                // The line feed before and the CR LF after pin the text as a whole record, with
                // nothing in front of it and no padding behind.
                EXPECT_NE(after.find("\n" + c.written + "\r\n"), std::string::npos);
                // C3 is the first byte of ü in UTF-8, so its absence shows that the typed line was
                // converted and not copied as it came.
                EXPECT_EQ(after.find("\xC3"), std::string::npos);
            }
        }
        if (c.written.empty()) {
            // One message is expected for the whole action, not one for each of the three files.
            ASSERT_EQ(f.Errors().size(), 1u);
            EXPECT_EQ(f.Errors()[0], "The header was not replaced\n\nThe header line \"" + c.typed +
                                         "\" cannot be written in the SPS files: 8-bit text holds no \xE0\xA4\x95 (U+0915), "
                                         "\xE0\xA5\x8D (U+094D) or \xE0\xA4\xB7 (U+0937).");
            continue;
        }
        EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
        // Going to a line and back makes the window show the header page anew, so the check does
        // not just find the text set above.
        f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5001.00"));
        f.database->Contents->setCurrentItem(f.database->HeaderNode);
        EXPECT_TRUE(f.database->Header->toPlainText().contains(QString::fromStdString(c.typed)));
    }
}

// An instrument code the lines' files cannot hold is refused by name, and no record is changed.
TEST(MainLineNames, AnInstrumentCodeTheFilesCannotHoldIsRefused) {
    WiredFixture f;
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5001.00"));
    QAction* tool = nullptr;
    // The action is looked up by its caption among the window's children, so changing that caption
    // breaks the test at the assertion below.
    for (QAction* action : f.database->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Instrument Code Processing")) tool = action;
    ASSERT_NE(tool, nullptr);
    // Joins the point codes of the first source line into one string and looks the line up again
    // at each call, so the calls before and after the tool see the data of their own moment.
    const auto codes = [] {
        std::string all;
        for (const auto& p : App::ProjectState().SFileData.Find(0)->lines[0].points) all += p.pointCode.str();
        return all;
    };
    const std::string before = codes();
    // The dialog's answers are queued before the tool runs; the second text is the new code, the
    // one that the message must quote.
    f.recorder.Queue({1, {}, {1}, {"", "\xE4\xB8\xAD" "1"}});
    tool->trigger();
    EXPECT_EQ(f.recorder.Last().Text,
              "The code \"\xE4\xB8\xAD" "1\" cannot be written in the lines' files: 8-bit text holds no \xE4\xB8\xAD (U+4E2D).");
    EXPECT_EQ(codes(), before);
}

// A line name of UTF-8 bytes and one of Latin-1 bytes are shown as the same characters in the main
// window, the database window's tree and grid, its table export and the QC window's list.
TEST(MainLineNames, ALinesBytesAreShownAsTheSameCharactersEverywhere) {
    // Both names are 10 bytes, 1+2+7 with Ü as C3 9C and 2+1+7 with Ü as DC, so they fit the field
    // exactly and differ only in encoding and leading blanks.
    const std::pair<const char*, std::string> cases[] = {{"UTF-8", " " + UUmlaut + "5001.00"},
                                                         {"Latin-1", "  \xDC" "5001.00"}};
    const QString shown = QString::fromStdString(UUmlaut + "5001.00");
    for (const auto& [what, name] : cases) {
        SCOPED_TRACE(what);
        WiredFixture f([&](WiredFixture& w) {
            RenameLine(w.demo / "SPS" / "Demo.s01", "   5001.00", name);
            // The QC window is created by the test itself for each case, and it is deleted and its
            // pointer cleared at the end of the loop body so that the next case starts with a new
            // one.
            QCForm = new TQC();
        });
        f.ShowStarted();
        // rfind with position 0 can match only at the start, so this asks whether the label begins
        // with the record type and the converted name, leading blanks included.
        EXPECT_EQ(MainTest::Label(f.main->SRecord1).rfind("S" + Utils::EightBitToUtf8(name), 0), 0u)
            << MainTest::Label(f.main->SRecord1);

        f.main->DatabaseBtn->click();
        QTreeWidgetItem* node = MainTest::LineNode(*f.database, "Source", shown.toUtf8().constData());
        ASSERT_NE(node, nullptr);
        f.database->Contents->setCurrentItem(node);
        EXPECT_EQ(f.database->Grid->item(0, 1)->text().trimmed(), shown);
        const fs::path table = f.demo / "line.csv";
        // The answers for the export are queued first, with the path of the table among them; the
        // No that follows answers the question asked afterwards.
        f.recorder.Queue({1, table.string(), {1, 1}});
        f.recorder.QueueResult(Gui::IDNO);
        f.database->ExportData->trigger();
        const std::string exported = TestSupport::ReadFileBytes(table);
        // The name must open a row and be followed at once by the comma, so it is exported without
        // its blanks. The expected bytes are UTF-8 in both cases, even when the SPS file holds
        // Latin-1.
        EXPECT_NE(exported.find("\n" + UUmlaut + "5001.00,"), std::string::npos) << exported.substr(0, 200);

        f.main->QCBtn->click();
        ASSERT_TRUE(QCForm->isVisible());
        bool listed = false;
        // The rows are searched instead of reading a fixed one, so the test does not depend on the
        // order in which the list shows its lines.
        for (int i = 0; i < QCForm->line_list->RowCount(); ++i)
            listed = listed || QCForm->line_list->List->topLevelItem(i)->text(QC::ColLineName).trimmed() == shown;
        EXPECT_TRUE(listed);
        EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
        delete QCForm;
        QCForm = nullptr;
    }
}

}  // namespace
