// The Utilities that write files, reached through the main window's menu on a scratch project: an
// existing file is replaced only after a question that names it, a file of the project is named as
// the project's and the program follows it when replaced, and a failure names the file and why.
#include "UtilTestSupport.h"
#include "support/DesktopRecorder.h"
#include "database/ExternalProcess.h"
#include "domain/SPSFileData.h"
#include "gui/LogViewForm.h"
#include "database/ui/RecordTableModel.h"
#include "gui/MessageBoxes.h"
#include "main/UtilFileWatch.h"
#include "main/WiredFixture.h"
#include "project/OpenProjectState.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QMenu>
#include <QTest>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using UtilTest::Bytes;

fs::path Conversion(const std::string& name) { return TestSupport::FixturesDir() / "domain" / "conversions" / name; }

// Answers the Utilities' questions as a user would: the file to work on, the texts the prompts
// need, and Yes or No to a replace question, which it records.
struct Script {
    std::string Input;
    bool Replace = false;
    std::string Position = "2,4";
    std::string ReceiverPosition = "3,3";
    std::string Tide;
    std::vector<std::string> ReplaceQuestions;
    // The questions before loaded files are read again over their edits.
    bool Reload = false;
    std::vector<std::string> ReloadQuestions;
    // The questions before a loaded file that left the project, or the disk, goes with its edits.
    bool Drop = false;
    std::vector<std::string> DropQuestions;
    // What the user sees while a question of a load is up: the windows behind it paint.
    std::function<void()> WhileAsked;
    std::vector<std::string> Errors;
    // Every message box, in order.
    std::vector<std::string> Asked;
    Gui::ModalResponder previous;

    Script() {
        previous = Gui::SetModalResponder([this](const Gui::ModalQuestion& q) {
            Gui::ModalAnswer answer;
            switch (q.Kind) {
                case Gui::ModalKind::OpenFile: answer.Path = Input; break;
                case Gui::ModalKind::SpsRevision: answer.Values = {1, 0}; break;
                case Gui::ModalKind::Range:
                    answer.Values = {0};
                    answer.Texts = {"1000", "1200"};
                    break;
                case Gui::ModalKind::Prompt:
                    answer.Texts = {q.Title == "P1 Records"                              ? std::string("VSCETZG")
                                    : q.Title == "Receiver line number position in name" ? ReceiverPosition
                                                                                          : Position};
                    break;
                case Gui::ModalKind::Options:
                    answer.Values = {1, 2, 1, 1, 1};
                    answer.Texts = {Tide, "ydhmsx", ",", "1500", "1530", "2", "0"};
                    break;
                case Gui::ModalKind::MessageBox:
                    Asked.push_back(q.Text);
                    if (WhileAsked) WhileAsked();
                    if (q.Text.ends_with("Replace it?")) {
                        ReplaceQuestions.push_back(q.Text);
                        answer.Result = Replace ? Gui::IDYES : Gui::IDNO;
                    } else if (q.Text.ends_with("Changes made to database will be discarded")) {
                        ReloadQuestions.push_back(q.Text);
                        answer.Result = Reload ? Gui::IDYES : Gui::IDNO;
                    } else if (q.Text.ends_with("Discard them? No keeps it loaded with its edits")) {
                        DropQuestions.push_back(q.Text);
                        answer.Result = Drop ? Gui::IDYES : Gui::IDNO;
                    } else if (q.Icon == "Error") {
                        Errors.push_back(q.Text);
                    }
                    break;
                default: break;
            }
            return answer;
        });
    }
    ~Script() { Gui::SetModalResponder(std::move(previous)); }
};

struct Fixture : MainTest::MainFixture {
    Script script;
    TestSupport::DesktopRecorder desktop;
    std::vector<std::string>& opened = desktop.opened;
    Fixture() {
        DropDemoCRS();
        StartDemo();
    }
    std::string Report() const {
        const auto views = main->findChildren<TLogView*>();
        for (auto it = views.rbegin(); it != views.rend(); ++it)
            if ((*it)->windowTitle() == QStringLiteral("File format conversion report"))
                return (*it)->MainLog->toPlainText().toStdString();
        return {};
    }
};

// The demo with the database window and the map made and wired as at start-up, and the P1/90 file
// whose conversion back to SPS lands on the project's source file.
struct Wired : MainTest::WiredFixture {
    Script script;
    const fs::path s01 = demo / "SPS" / "Demo.s01";
    const fs::path p190 = demo / "SPS" / "Demo.P190";
    Wired() : WiredFixture([](WiredFixture& w) { w.DropDemoCRS(); }) {}
    void WriteP190() {
        script.Input = s01.string();
        main->MainMenuUtilitiesSPStoP190->trigger();
    }
    // The question before the way back replaces the source file that holds unsaved edits.
    std::string EditedFileQuestion() const {
        return "File " + s01.string() + " is a file of the open project Demo\n\nReplacing it changes the project's "
               "data; the project reads it again\n\nIts edits in the database window or on the map are not "
               "saved: Yes discards them\n\nIts static correction, point depth, seismic datum, uphole time and "
               "surface elevation are lost: the P1/90 file holds no such fields\n\nReplace it?";
    }
};

std::string FirstRecord(const std::string& bytes, char type) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        const std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line[0] == type) return line;
        if (end == std::string::npos) break;
        at = bytes.find_first_not_of("\r\n", end);
    }
    return {};
}

// SPS to P1/90 of the project's own source file, then back, with a line of it deleted in the
// database window and not saved: the way back would always land on the loaded file, so it asks every
// time, saying that the edit goes and which fields P1/90 does not carry; No leaves file and edit as
// they are, Yes replaces the file and the store, the counts and the record the main window shows
// follow the new file at once, without a second question about the edit.
TEST(UtilReplace, TheRoundTripToP190AsksBeforeItReplacesTheProjectsFileAndItsEdits) {
    Wired f;
    const fs::path& s01 = f.s01;
    const fs::path& p190 = f.p190;
    const std::string original = Bytes(s01);
    const Domain::SPS::TFileData& stored = App::ProjectState().SFileData[0];
    ASSERT_TRUE(App::ProjectState().DataLoaded);
    const double depthBefore = stored.lines.at(0).points.at(0).attributes[1];
    f.main->DatabaseBtn->click();
    f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5002.00"));
    f.database->DeleteLines->trigger();
    ASSERT_EQ(stored.lines.size(), 2u);
    ASSERT_TRUE(stored.HoldsUnsavedEdits());

    f.WriteP190();
    EXPECT_TRUE(fs::exists(p190));
    EXPECT_TRUE(f.script.ReplaceQuestions.empty());

    f.script.Input = p190.string();
    for (int run = 0; run < 2; ++run) {
        f.main->MainMenuUtilitiesP190toSPS->trigger();
        ASSERT_EQ(f.script.ReplaceQuestions.size(), static_cast<std::size_t>(run + 1));
        EXPECT_EQ(f.script.ReplaceQuestions.back(), f.EditedFileQuestion());
        EXPECT_EQ(Bytes(s01), original);
        EXPECT_EQ(stored.lines.size(), 2u);
        EXPECT_TRUE(stored.HoldsUnsavedEdits());
    }
    EXPECT_EQ(stored.lines.at(0).points.at(0).attributes[1], depthBefore);

    f.script.Replace = true;
    const std::size_t asked = f.script.Asked.size();
    f.main->MainMenuUtilitiesP190toSPS->trigger();
    EXPECT_EQ(f.script.ReplaceQuestions.size(), 3u);
    EXPECT_EQ(f.script.Asked.size(), asked + 1) << f.script.Asked.back();
    EXPECT_TRUE(f.script.Errors.empty());
    const std::string replaced = Bytes(s01);
    ASSERT_NE(replaced, original);
    // The program reads the new file at once: its records, its counts and its first record.
    const Domain::SPS::TFileData onDisk = MainTest::ReadBack('S', s01);
    EXPECT_FALSE(stored.HoldsUnsavedEdits());
    ASSERT_EQ(stored.lines.size(), onDisk.lines.size());
    EXPECT_EQ(stored.lines.size(), 3u);
    EXPECT_EQ(stored.lines.at(0).points.size(), onDisk.lines.at(0).points.size());
    EXPECT_EQ(stored.lines.at(0).points.at(0).attributes[1], onDisk.lines.at(0).points.at(0).attributes[1]);
    EXPECT_NE(stored.lines.at(0).points.at(0).attributes[1], depthBefore);
    EXPECT_EQ(MainTest::Label(f.main->SRecord1), FirstRecord(replaced, 'S'));
    EXPECT_NE(FirstRecord(replaced, 'S'), FirstRecord(original, 'S'));
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), std::to_string(onDisk.lines.size()) + " lines in 1 file ");
}

// A cell of the database window's record grid typed over as a user does: chosen, its editor opened,
// the text typed and Return.
void TypeIntoCell(TDatabase& window, int row, int tableColumn, const QString& text) {
    window.PageControl->setCurrentWidget(window.DataPage);
    QTableView* grid = window.DataGrid;
    const QModelIndex cell = grid->model()->index(row, TRecordTableModel::ViewColumn(tableColumn));
    ASSERT_TRUE(cell.isValid());
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the text a moment after Return.
    QCoreApplication::processEvents();
}

QString Cell(const TDatabase& window, int row, int tableColumn) {
    return window.DataModel->data(window.DataModel->index(row, TRecordTableModel::ViewColumn(tableColumn)), Qt::DisplayRole)
        .toString();
}

// A northing typed into the fourth record of source line 5002, then Save Line: the stored line is
// the line as read again, that northing alone changed, and nothing typed before the re-read.
void SaveATypedNorthing(Wired& f, const Domain::SPS::TLineData& readAgain) {
    TypeIntoCell(*f.database, 3, 7, QStringLiteral("7654321.0"));
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(f.database->SaveLine->isEnabled());
    f.database->SaveLine->trigger();
    EXPECT_TRUE(f.script.Errors.empty()) << f.script.Errors.front();
    const Domain::SPS::TLineData* saved = MainTest::LineNamed(App::ProjectState().SFileData[0], "5002");
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->points.size(), readAgain.points.size());
    for (std::size_t p = 0; p < saved->points.size(); ++p) {
        EXPECT_EQ(saved->points[p].pointNumber, readAgain.points[p].pointNumber) << p;
        EXPECT_EQ(saved->points[p].easting, readAgain.points[p].easting) << p;
    }
    EXPECT_EQ(saved->points.at(3).northing, 7654321.0);
}

// An easting typed into the grid and waiting for Save Line, in the file the way back from P1/90
// replaces: the question says that Yes discards it. No leaves the file and the waiting edit as they
// were; Yes drops the edit with the old lines, the grid shows the file as read again, and a Save
// Line after stores only what was typed since.
TEST(UtilReplace, GridEditsWaitingForSaveLineAreToldAndGoWithTheReplacedFile) {
    Wired f;
    const fs::path& s01 = f.s01;
    const std::string original = Bytes(s01);
    const Domain::SPS::TFileData& stored = App::ProjectState().SFileData[0];
    f.WriteP190();
    ASSERT_TRUE(fs::exists(f.p190));

    f.main->DatabaseBtn->click();
    f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5002.00"));
    const QString easting = Cell(*f.database, 2, 6);
    TypeIntoCell(*f.database, 2, 6, QStringLiteral("123456.7"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(f.database->SaveLine->isEnabled());
    ASSERT_EQ(Cell(*f.database, 2, 6), QStringLiteral("123456.7"));
    ASSERT_FALSE(stored.HoldsUnsavedEdits()) << "the edit is in the grid only";

    f.script.Input = f.p190.string();
    f.main->MainMenuUtilitiesP190toSPS->trigger();
    ASSERT_EQ(f.script.ReplaceQuestions.size(), 1u);
    EXPECT_EQ(f.script.ReplaceQuestions.back(), f.EditedFileQuestion());
    EXPECT_EQ(Bytes(s01), original);
    EXPECT_TRUE(f.database->SaveLine->isEnabled());
    EXPECT_EQ(Cell(*f.database, 2, 6), QStringLiteral("123456.7"));

    f.script.Replace = true;
    const std::size_t asked = f.script.Asked.size();
    f.main->MainMenuUtilitiesP190toSPS->trigger();
    ASSERT_EQ(f.script.ReplaceQuestions.size(), 2u);
    EXPECT_EQ(f.script.Asked.size(), asked + 1) << f.script.Asked.back();
    ASSERT_NE(Bytes(s01), original);
    EXPECT_FALSE(f.database->SaveLine->isEnabled()) << "the edit went with the old lines";
    const Domain::SPS::TFileData onDisk = MainTest::ReadBack('S', s01);
    const Domain::SPS::TLineData* line = MainTest::LineNamed(onDisk, "5002");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(f.database->Contents->currentItem(), nullptr);
    EXPECT_EQ(f.database->Contents->currentItem()->text(0), QStringLiteral("5002.00"));
    EXPECT_EQ(Cell(*f.database, 2, 6), easting);

    // Save Line stores the northing typed now, and not the easting typed before the replace.
    SaveATypedNorthing(f, *line);
}

// Grid edits of another file of the project stay through the replace, whether or not the replaced
// file gives up edits of its own, and Save Line stores them after.
TEST(UtilReplace, GridEditsOfAnotherFileStayThroughTheReplace) {
    for (const bool sourceEdited : {false, true}) {
        SCOPED_TRACE(sourceEdited ? "a source line deleted" : "no source edit");
        Wired f;
        const fs::path r01 = f.demo / "SPS" / "Demo.r01";
        const std::string receivers = Bytes(r01);
        f.WriteP190();
        f.main->DatabaseBtn->click();
        if (sourceEdited) {
            f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5002.00"));
            f.database->DeleteLines->trigger();
            ASSERT_TRUE(App::ProjectState().SFileData[0].HoldsUnsavedEdits());
        }
        QTreeWidgetItem* node = MainTest::LineNode(*f.database, "Receiver", "2001.00");
        f.database->Contents->setCurrentItem(node);
        TypeIntoCell(*f.database, 0, 12, QStringLiteral("77.5"));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(f.database->SaveLine->isEnabled());

        f.script.Input = f.p190.string();
        f.script.Replace = true;
        f.main->MainMenuUtilitiesP190toSPS->trigger();
        ASSERT_EQ(f.script.ReplaceQuestions.size(), 1u);
        EXPECT_EQ(f.script.ReplaceQuestions.back().find("Yes discards them") != std::string::npos, sourceEdited)
            << f.script.ReplaceQuestions.back();
        EXPECT_TRUE(f.database->SaveLine->isEnabled());
        EXPECT_EQ(f.database->Contents->currentItem(), MainTest::LineNode(*f.database, "Receiver", "2001.00"));
        EXPECT_EQ(Cell(*f.database, 0, 12), QStringLiteral("77.5"));
        f.database->SaveLine->trigger();
        EXPECT_TRUE(f.script.Errors.empty()) << f.script.Errors.front();
        EXPECT_EQ(App::ProjectState().RFileData[0].lines.at(0).points.at(0).attributes[4], 77.5);
        EXPECT_EQ(Bytes(r01), receivers);
    }
}

// A loaded file that another program changes: once the watch has read it again, the main window
// shows the record the file starts with now.
TEST(UtilReplace, AFileChangedOnDiskIsShownAsItIsAfterTheReload) {
    Fixture f;
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    std::string bytes = Bytes(s01);
    const std::string first = FirstRecord(bytes, 'S');
    ASSERT_EQ(MainTest::Label(f.main->SRecord1), first);
    bytes.erase(bytes.find(first), first.size() + 2);
    TestSupport::WriteFileBytes(s01, bytes);
    const std::size_t shots = App::ProjectState().SFileData[0].lines.at(0).points.size();
    QElapsedTimer clock;
    clock.start();
    while (App::ProjectState().SFileData[0].lines.at(0).points.size() == shots && clock.elapsed() < 5000) QTest::qWait(50);
    ASSERT_EQ(App::ProjectState().SFileData[0].lines.at(0).points.size(), shots - 1);
    EXPECT_EQ(MainTest::Label(f.main->SRecord1), FirstRecord(bytes, 'S'));
}

// An easting typed into the grid and waiting for Save Line when the file is read again: by the
// watch once another program rewrote it without the first shot of that line, and by Setup's Apply
// once a line of the file was deleted. Each asks first, the watch telling of the grid edit as of
// edits in the store. No keeps the file unread and the edit over the lines it was typed on; Yes
// drops the edit with the old lines, and a Save Line after stores only what was typed since into
// the lines as read again.
TEST(UtilReplace, GridEditsWaitingForSaveLineAreAskedAboutBeforeTheFileIsReadAgain) {
    enum class Road { Watch, SetupApply };
    for (const Road road : {Road::Watch, Road::SetupApply})
        for (const bool reload : {false, true}) {
            SCOPED_TRACE(std::string(road == Road::Watch ? "the watch, " : "Setup's Apply, ") + (reload ? "Yes" : "No"));
            Wired f;
            const fs::path& s01 = f.s01;
            const Domain::SPS::TFileData& stored = App::ProjectState().SFileData[0];
            const std::size_t shots = MainTest::LineNamed(stored, "5002")->points.size();
            f.main->DatabaseBtn->click();
            if (road == Road::SetupApply) {
                f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5001.00"));
                f.database->DeleteLines->trigger();
                ASSERT_TRUE(stored.HoldsUnsavedEdits());
            }
            f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5002.00"));
            TypeIntoCell(*f.database, 2, 6, QStringLiteral("123456.7"));
            if (HasFatalFailure()) return;
            ASSERT_TRUE(f.database->SaveLine->isEnabled());

            std::string bytes = Bytes(s01);
            f.script.Reload = reload;
            std::string question;
            if (road == Road::Watch) {
                ASSERT_FALSE(stored.HoldsUnsavedEdits()) << "the edit is in the grid only";
                const std::size_t first = bytes.find("\nS   5002.00");
                ASSERT_NE(first, std::string::npos);
                bytes.erase(first, bytes.find('\n', first + 1) - first);
                TestSupport::WriteFileBytes(s01, bytes);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !f.script.ReloadQuestions.empty(); }, 5000));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !f.main->FileWatcher->ReadDataDelay.isActive(); }, 5000));
                question = s01.string() + "\n\nhas changed on disk and its changes in memory are not saved.\n\nRe-load it? "
                                          "Changes made to database will be discarded";
            } else {
                f.main->SetupBtn->click();
                f.setup->ApplyBtn->click();
                question = "Re-load existing Source files?\n\nChanges made to database will be discarded";
            }
            QCoreApplication::processEvents();
            ASSERT_EQ(f.script.ReloadQuestions.size(), 1u);
            EXPECT_EQ(f.script.ReloadQuestions[0], question);
            const Domain::SPS::TFileData onDisk = MainTest::ReadBack('S', s01);
            const Domain::SPS::TLineData* line = MainTest::LineNamed(onDisk, "5002");
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(stored.lines.size(), onDisk.lines.size() - (reload ? 0 : road == Road::SetupApply));
            EXPECT_EQ(MainTest::LineNamed(stored, "5002")->points.size(), reload ? line->points.size() : shots);
            EXPECT_EQ(f.database->SaveLine->isEnabled(), !reload);
            ASSERT_NE(f.database->Contents->currentItem(), nullptr);
            EXPECT_EQ(f.database->Contents->currentItem()->text(0), QStringLiteral("5002.00"));
            if (!reload) {
                EXPECT_EQ(Cell(*f.database, 2, 6), QStringLiteral("123456.7"));
                f.database->SaveLine->trigger();
                EXPECT_TRUE(f.script.Errors.empty()) << f.script.Errors.front();
                EXPECT_EQ(MainTest::LineNamed(stored, "5002")->points.at(2).easting, 123456.7);
                EXPECT_EQ(Bytes(s01), bytes);
                continue;
            }
            EXPECT_EQ(Cell(*f.database, 2, 6).toDouble(), line->points.at(2).easting);
            SaveATypedNorthing(f, *line);
            if (HasFatalFailure()) return;
            EXPECT_EQ(Bytes(s01), bytes);
        }
}

// The user takes a file off the project's source list in Setup and clicks OK.
void RemoveFromProject(MainTest::WiredFixture& f, const char* name) {
    f.main->SetupBtn->click();
    TSetup::FilePage& sources = f.setup->FilePages[App::KIND_SOURCE];
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < sources.DstList->topLevelItemCount(); ++i)
        if (sources.DstList->topLevelItem(i)->text(0) == QLatin1String(name)) item = sources.DstList->topLevelItem(i);
    ASSERT_NE(item, nullptr) << name;
    sources.DstList->clearSelection();
    sources.DstList->setCurrentItem(item);
    sources.ExcludeBtn->click();
    f.setup->OKBtn->click();
    QCoreApplication::processEvents();
}

// A loaded source file that leaves the project in Setup, or the disk under the watch, while it holds
// edits: a grid edit waiting for Save Line, or a line deleted in the database window. The load asks
// first, naming the file and why the edits would go. Yes drops them with the file: the grid holds
// nothing of it and Save Line stores nothing anywhere. No keeps the file loaded with its edits, and
// a waiting grid edit is still stored by Save Line into the line it was typed on.
TEST(UtilReplace, EditsOfAFileThatLeavesTheProjectOrTheDiskAreAskedAboutBeforeTheyGo) {
    enum class Road { SetupOK, DeletedOnDisk };
    for (const Road road : {Road::SetupOK, Road::DeletedOnDisk})
        for (const bool grid : {true, false})
            for (const bool drop : {false, true}) {
                SCOPED_TRACE(std::string(road == Road::SetupOK ? "Setup's OK, " : "deleted on disk, ") +
                             (grid ? "a grid edit, " : "a deleted line, ") + (drop ? "Yes" : "No"));
                Wired f;
                const fs::path& s01 = f.s01;
                const std::string bytes = Bytes(s01);
                const std::string receivers = Bytes(f.demo / "SPS" / "Demo.r01");
                App::OpenProjectState& state = App::ProjectState();
                const std::size_t lines = state.SFileData[0].lines.size();
                f.main->DatabaseBtn->click();
                f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5002.00"));
                if (grid) {
                    TypeIntoCell(*f.database, 2, 6, QStringLiteral("123456.7"));
                    if (HasFatalFailure()) return;
                    ASSERT_TRUE(f.database->SaveLine->isEnabled());
                    ASSERT_FALSE(state.SFileData[0].HoldsUnsavedEdits()) << "the edit is in the grid only";
                } else {
                    f.database->DeleteLines->trigger();
                    ASSERT_TRUE(state.SFileData[0].HoldsUnsavedEdits());
                }

                f.script.Drop = drop;
                std::string question;
                if (road == Road::SetupOK) {
                    RemoveFromProject(f, "Demo.s01");
                    if (HasFatalFailure()) return;
                    question = s01.string() + "\n\nholds edits that are not saved; removing it from the project discards them.";
                } else {
                    fs::remove(s01);
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.script.DropQuestions.empty(); }, 5000));
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.main->FileWatcher->ReadDataDelay.isActive(); }, 5000));
                    QCoreApplication::processEvents();
                    question = s01.string() + "\n\nis no longer on disk; its edits that are not saved are lost.";
                }
                ASSERT_EQ(f.script.DropQuestions.size(), 1u) << ::testing::PrintToString(f.script.DropQuestions);
                EXPECT_EQ(f.script.DropQuestions[0], question + "\n\nDiscard them? No keeps it loaded with its edits");
                EXPECT_TRUE(f.script.ReloadQuestions.empty()) << f.script.ReloadQuestions.front();
                EXPECT_TRUE(f.script.Errors.empty()) << f.script.Errors.front();

                if (drop) {
                    EXPECT_EQ(state.NumSFiles, 0);
                    EXPECT_FALSE(f.database->SaveLine->isEnabled()) << "the grid edit went with the file";
                    if (const Domain::SPS::TLineData* shown = f.database->DataModel->Table().Source()) {
                        ASSERT_NE(shown->owner, nullptr);
                        EXPECT_NE(shown->owner->name, "Demo.s01");
                    }
                    EXPECT_EQ(MainTest::LineNode(*f.database, "Source", "5002.00"), nullptr);
                    f.database->SaveLine->trigger();
                    f.database->grab();
                    EXPECT_EQ(state.NumSFiles, 0);
                    EXPECT_EQ(fs::exists(s01), road == Road::SetupOK);
                    if (road == Road::SetupOK) {
                        EXPECT_EQ(Bytes(s01), bytes);
                    }
                    EXPECT_EQ(Bytes(f.demo / "SPS" / "Demo.r01"), receivers);
                    continue;
                }
                ASSERT_EQ(state.NumSFiles, 1);
                EXPECT_EQ(state.SFileData[0].fullPath, s01.string());
                EXPECT_EQ(state.SFileData[0].lines.size(), lines - (grid ? 0 : 1));
                EXPECT_EQ(f.database->SaveLine->isEnabled(), grid);
                if (!grid) continue;
                EXPECT_EQ(Cell(*f.database, 2, 6), QStringLiteral("123456.7"));
                f.database->SaveLine->trigger();
                EXPECT_TRUE(f.script.Errors.empty()) << f.script.Errors.front();
                EXPECT_FALSE(f.database->SaveLine->isEnabled());
                EXPECT_EQ(MainTest::LineNamed(state.SFileData[0], "5002")->points.at(2).easting, 123456.7);
                EXPECT_TRUE(state.SFileData[0].HoldsUnsavedEdits()) << "stored, for Save File to write";
            }
}

// The demo with a second source file, Demo.s02, a copy of the first one listed after it.
struct TwoSourceFiles : MainTest::WiredFixture {
    Script script;
    TwoSourceFiles()
        : WiredFixture([](WiredFixture& w) {
              w.DropDemoCRS();
              fs::copy_file(w.demo / "SPS" / "Demo.s01", w.demo / "SPS" / "Demo.s02");
              std::string text = Bytes(w.prj);
              const std::string listed = "S_Files_Count=1\r\n0_S_Files_Filename=Demo.s01\r\n"
                                         "0_S_Files_Colour=0x000000FF\r\n0_S_Files_Visible=1\r\n";
              ASSERT_NE(text.find(listed), std::string::npos);
              text.replace(text.find(listed), listed.size(),
                           "S_Files_Count=2\r\n0_S_Files_Filename=Demo.s01\r\n0_S_Files_Colour=0x000000FF\r\n"
                           "0_S_Files_Visible=1\r\n1_S_Files_Filename=Demo.s02\r\n1_S_Files_Colour=0x000000FF\r\n"
                           "1_S_Files_Visible=1\r\n");
              TestSupport::WriteFileBytes(w.prj, text);
          }) {}
    // The node of a line of one of the source files.
    QTreeWidgetItem* SourceLine(const char* file, const char* line) const {
        for (QTreeWidgetItemIterator it(database->Contents); *it; ++it)
            if ((*it)->text(0) == QLatin1String(line) && (*it)->parent() && (*it)->parent()->text(0) == QLatin1String(file))
                return *it;
        return nullptr;
    }
};

// A grid edit waiting for Save Line in the second source file while the first one leaves the
// project: the second file moves to the first place in the store. The tree follows, the edit kept
// over its line, so that Save Line stores it into that line and no node of the removed file stands
// for the moved one; when the edited file changed on disk too, the load asks about the edit by that
// file and a Yes drops it before the file is read again; when the edited file leaves the project
// after, its edit is asked about and dropped, not left over the file's freed lines.
TEST(UtilReplace, AGridEditFollowsItsFileWhenAnotherFileLeavesTheProject) {
    enum class Then { SaveLine, ChangedOnDisk, Removed };
    for (const Then then : {Then::SaveLine, Then::ChangedOnDisk, Then::Removed}) {
        SCOPED_TRACE(then == Then::SaveLine        ? "Save Line after"
                     : then == Then::ChangedOnDisk ? "the edited file changed on disk"
                                                   : "the edited file removed after");
        TwoSourceFiles f;
        App::OpenProjectState& state = App::ProjectState();
        const fs::path s02 = f.demo / "SPS" / "Demo.s02";
        ASSERT_EQ(state.NumSFiles, 2);
        ASSERT_EQ(state.SFileData[1].name, "Demo.s02");
        f.main->DatabaseBtn->click();
        QTreeWidgetItem* node = f.SourceLine("Demo.s02", "5002.00");
        ASSERT_NE(node, nullptr);
        f.database->Contents->setCurrentItem(node);
        TypeIntoCell(*f.database, 2, 6, QStringLiteral("123456.7"));
        if (HasFatalFailure()) return;
        ASSERT_TRUE(f.database->SaveLine->isEnabled());

        std::string bytes = Bytes(s02);
        if (then == Then::ChangedOnDisk) {
            // Rewritten without the first shot of line 5002, just before the OK.
            const std::size_t first = bytes.find("\nS   5002.00");
            ASSERT_NE(first, std::string::npos);
            bytes.erase(first, bytes.find('\n', first + 1) - first);
            TestSupport::WriteFileBytes(s02, bytes);
            f.script.Reload = true;
        }
        RemoveFromProject(f, "Demo.s01");
        if (HasFatalFailure()) return;
        EXPECT_TRUE(f.script.DropQuestions.empty()) << f.script.DropQuestions.front();
        ASSERT_EQ(state.NumSFiles, 1);
        ASSERT_EQ(state.SFileData[0].name, "Demo.s02");
        EXPECT_EQ(f.SourceLine("Demo.s01", "5002.00"), nullptr);
        if (then == Then::ChangedOnDisk) {
            ASSERT_EQ(f.script.ReloadQuestions.size(), 1u);
            EXPECT_EQ(f.script.ReloadQuestions[0], s02.string() +
                                                       "\n\nhas changed on disk and its changes in memory are not saved.\n\n"
                                                       "Re-load it? Changes made to database will be discarded");
            EXPECT_FALSE(f.database->SaveLine->isEnabled()) << "the edit went with the old lines";
            EXPECT_EQ(MainTest::LineNamed(state.SFileData[0], "5002")->points.size(),
                      MainTest::LineNamed(MainTest::ReadBack('S', s02), "5002")->points.size());
            f.database->SaveLine->trigger();
            f.database->grab();
            EXPECT_EQ(Bytes(s02), bytes);
            continue;
        }
        EXPECT_TRUE(f.script.ReloadQuestions.empty()) << f.script.ReloadQuestions.front();
        ASSERT_TRUE(f.database->SaveLine->isEnabled());
        EXPECT_EQ(Cell(*f.database, 2, 6), QStringLiteral("123456.7"));
        ASSERT_NE(f.database->Contents->currentItem(), nullptr);
        EXPECT_EQ(f.database->Contents->currentItem(), f.SourceLine("Demo.s02", "5002.00"));
        if (then == Then::SaveLine) {
            f.database->SaveLine->trigger();
            EXPECT_TRUE(f.script.Errors.empty()) << f.script.Errors.front();
            EXPECT_FALSE(f.database->SaveLine->isEnabled());
            EXPECT_EQ(MainTest::LineNamed(state.SFileData[0], "5002")->points.at(2).easting, 123456.7);
            EXPECT_EQ(state.SFileData[0].name, "Demo.s02");
            EXPECT_EQ(Bytes(s02), bytes);
            continue;
        }
        f.script.Drop = true;
        RemoveFromProject(f, "Demo.s02");
        if (HasFatalFailure()) return;
        ASSERT_EQ(f.script.DropQuestions.size(), 1u);
        EXPECT_EQ(f.script.DropQuestions[0], s02.string() +
                                                 "\n\nholds edits that are not saved; removing it from the project "
                                                 "discards them.\n\nDiscard them? No keeps it loaded with its edits");
        EXPECT_EQ(state.NumSFiles, 0);
        EXPECT_FALSE(f.database->SaveLine->isEnabled());
        if (const Domain::SPS::TLineData* shown = f.database->DataModel->Table().Source()) {
            ASSERT_NE(shown->owner, nullptr);
            EXPECT_NE(shown->owner->recType, 'S');
        }
        f.database->SaveLine->trigger();
        f.database->grab();
        EXPECT_EQ(Bytes(s02), bytes);
    }
}

// The edited second source file leaves the project while the first one, with a line deleted in the
// database window, changed on disk: the load drops the grid edit with the second file before it
// asks about the first, so that the database window, painting behind that question, shows nothing
// of the freed lines.
TEST(UtilReplace, TheGridPaintsNoLineOfAFileDroppedWhileTheLoadStillAsks) {
    TwoSourceFiles f;
    App::OpenProjectState& state = App::ProjectState();
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    f.main->DatabaseBtn->click();
    f.database->Contents->setCurrentItem(f.SourceLine("Demo.s01", "5001.00"));
    f.database->DeleteLines->trigger();
    const std::size_t lines = state.SFileData[0].lines.size();
    f.database->Contents->setCurrentItem(f.SourceLine("Demo.s02", "5002.00"));
    TypeIntoCell(*f.database, 2, 6, QStringLiteral("123456.7"));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(f.database->SaveLine->isEnabled());
    std::string bytes = Bytes(s01);
    const std::size_t first = bytes.find("\nS   5002.00");
    ASSERT_NE(first, std::string::npos);
    bytes.erase(first, bytes.find('\n', first + 1) - first);
    TestSupport::WriteFileBytes(s01, bytes);

    f.script.Drop = true;
    f.script.WhileAsked = [&] { f.database->DataGrid->grab(); };
    RemoveFromProject(f, "Demo.s02");
    if (HasFatalFailure()) return;
    EXPECT_EQ(f.script.DropQuestions.size(), 1u) << ::testing::PrintToString(f.script.DropQuestions);
    ASSERT_EQ(f.script.ReloadQuestions.size(), 1u) << ::testing::PrintToString(f.script.ReloadQuestions);
    EXPECT_TRUE(f.script.ReloadQuestions[0].starts_with(s01.string() + "\n\nhas changed on disk"));
    ASSERT_EQ(state.NumSFiles, 1);
    EXPECT_EQ(state.SFileData[0].name, "Demo.s01");
    EXPECT_EQ(state.SFileData[0].lines.size(), lines) << "No keeps the first file's edit";
    EXPECT_FALSE(f.database->SaveLine->isEnabled());
}

// Every Utility that writes a file asks before it replaces one, naming it: No keeps it byte for
// byte, Yes replaces it.
TEST(UtilReplace, EveryWritingUtilityAsksBeforeItReplacesAFile) {
    Fixture f;
    const fs::path work = f.dir.Path() / "work";
    fs::create_directories(work / "split_lines");
    const auto copy = [&](const fs::path& from, const std::string& as) {
        fs::copy_file(from, work / as, fs::copy_options::overwrite_existing);
        return (work / as).string();
    };
    f.script.Tide = (work / "tide.csv").string();
    TestSupport::WriteFileBytes(f.script.Tide, "year,day,hh:mm:ss,height\n2014,349,08:00:30,1.26\n");
    Domain::ExprocParms stored;
    stored.TideInterpLimit = 60;
    stored.ColonAsDelimiter = true;
    ASSERT_TRUE(Domain::ExternalProcessParmsFile(Domain::TideCorrectionMode, f.prj).Write(stored));
    struct Case {
        const char* what;
        QAction* action;
        std::string input;
        std::string output;
    };
    const std::vector<Case> cases = {
        {"SPS to P1/90", f.main->MainMenuUtilitiesSPStoP190, copy(Conversion("sps21.s01"), "a.s01"),
         (work / "a.P190").string()},
        {"P1/90 to SPS", f.main->MainMenuUtilitiesP190toSPS, copy(Conversion("g-first.p190"), "g.p190"),
         (work / "g.r01").string()},
        {"SPS 1.0 to SPS 2.1", f.main->SPS10toSPS211, copy(Conversion("sps1.x01"), "r.x01"),
         (work / "r_Rev2..x01").string()},
        {"Export to Shape File", f.main->MainMenuUtilitiesExporttoShapeFile, copy(Conversion("sps21.s01"), "e.s01"),
         (work / "e.s01.shp").string()},
        {"Split by Point Index", f.main->SplitbyPointIndex, copy(UtilTest::Fixture("split.s01"), "split.s01"),
         (work / "split_lines" / "split.1.s01").string()},
        {"Split by Point Code", f.main->SplitbyPointCode, copy(UtilTest::Fixture("split.s01"), "split.s01"),
         (work / "split_lines" / "split.E1.s01").string()},
        {"Extract Point Range", f.main->ExtractPointRange, copy(UtilTest::Fixture("range.s01"), "range.s01"),
         (work / "range_1000.00-1200.00.S01").string()},
        {"Bathymetric Corrections", f.main->BathymetricCorrections, copy(UtilTest::Fixture("bathy.s01"), "bathy.s01"),
         (work / "bathy_corrected.s01").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::WriteFileBytes(c.output, "the user's own file\r\n");
        f.script.Input = c.input;
        for (const bool yes : {false, true}) {
            f.script.Replace = yes;
            f.script.ReplaceQuestions.clear();
            c.action->trigger();
            const std::string question = "File " + c.output + " already exists\n\nReplace it?";
            EXPECT_EQ(std::count(f.script.ReplaceQuestions.begin(), f.script.ReplaceQuestions.end(), question), 1);
            EXPECT_EQ(Bytes(c.output) == "the user's own file\r\n", !yes);
            // The conversion report tells the file that was kept.
            if (c.action == f.main->SPS10toSPS211 && !yes) {
                EXPECT_EQ(f.Report(), "r" + std::string(48, ' ') + "NOT PROCESSED (" + c.output + " kept)");
            }
        }
        EXPECT_TRUE(f.script.Errors.empty()) << f.script.Errors.front();
    }
}

// With the disk full both ways of the P1/90 conversion name the file they could not write and why.
TEST(UtilReplace, AFullDiskIsToldWithTheFileThatCouldNotBeWritten) {
    Fixture f;
    const fs::path disk = f.dir.Path() / "disk";
    fs::create_directories(disk);
    struct Case {
        const char* what;
        QAction* action;
        fs::path fixture;
        std::string input, output;
    };
    const std::vector<Case> cases = {
        {"SPS to P1/90", f.main->MainMenuUtilitiesSPStoP190, Conversion("sps21.s01"), "t.s01", "t.P190"},
        {"P1/90 to SPS", f.main->MainMenuUtilitiesP190toSPS, Conversion("g-first.p190"), "t.p190", "t.r01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto told = TestSupport::InSmallFileSystem(
            disk, TestSupport::SmallFileSystem::Full, [&] { fs::copy_file(c.fixture, disk / c.input); },
            [&] {
                f.script.Input = (disk / c.input).string();
                f.script.Errors.clear();
                c.action->trigger();
                return f.script.Errors.empty() ? std::string() : f.script.Errors.front();
            });
        if (!told) GTEST_SKIP() << "this process may not mount a file system of its own";
        EXPECT_NE(told->find((disk / c.output).string() + ": " + std::strerror(ENOSPC)), std::string::npos) << *told;
    }
}

// SPS 1.0 to 2.1 of a real revision 1.0 file: "OK" only when every line got its number.
TEST(UtilReplace, Sps10To21ReportsLinesWithoutANumberAtThePosition) {
    const fs::path sample = TestSupport::SharedDir() / "data/public/sps/poland_2d_line001_rev1/Line_001.SPS";
    std::error_code error;
    if (!fs::exists(sample, error)) GTEST_SKIP() << "no public sample " << sample;
    Fixture f;
    const fs::path input = f.dir.Path() / "Line_001.SPS";
    fs::copy_file(sample, input);
    const fs::path output = f.dir.Path() / "Line_001_Rev2..SPS";
    f.script.Input = input.string();
    const std::string name = "Line_001" + std::string(40, ' ') + " ";

    // "LINE_001": no digit at characters 1 to 10.
    f.script.Position = "1,10";
    f.main->SPS10toSPS211->trigger();
    EXPECT_EQ(f.Report(), name + "ERROR: " + input.string() +
                              ": no line number at characters 1-10 of any source line name");
    EXPECT_FALSE(fs::exists(output));

    f.script.Position = "6,3";
    f.main->SPS10toSPS211->trigger();
    EXPECT_EQ(f.Report(), name + "OK");
    EXPECT_EQ(FirstRecord(Bytes(output), 'S').substr(0, 11), "S      1.00");

    // A second line whose name holds no digit there is named; the others are converted.
    std::string bytes = Bytes(input);
    const std::size_t last = bytes.rfind("\nSLINE_001");
    ASSERT_NE(last, std::string::npos);
    bytes.replace(last + 1, 9, "SLINE_ABC");
    TestSupport::WriteFileBytes(input, bytes);
    f.script.Replace = true;
    f.main->SPS10toSPS211->trigger();
    EXPECT_EQ(f.Report(), name + "INCOMPLETE: no line number at characters 6-8 of the source line names LINE_ABC "
                                 "(written as 0.00)");
}

}  // namespace

namespace {

// The database window's export of a bare file name writes beside the project, never in the
// working folder, says where, and asks before it replaces what is there.
TEST(UtilReplace, ADatabaseExportOfABareNameGoesBesideTheProject) {
    MainTest::WiredFixture f([](MainTest::WiredFixture& w) { w.DropDemoCRS(); });
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5001.00"));
    const std::string expected = (f.demo / "lineexport.csv").string();
    // The program was started from a folder of its own, which the export must leave alone.
    const fs::path started = f.dir.Path() / "started here";
    fs::create_directories(started);
    struct WorkingFolder {
        fs::path before = fs::current_path();
        explicit WorkingFolder(const fs::path& to) { fs::current_path(to); }
        ~WorkingFolder() { fs::current_path(before); }
    } working(started);
    const fs::path stray = started / "lineexport.csv";
    const auto exportAs = [&](std::vector<int> answers) {
        f.recorder.Queue({1, "lineexport.csv", {1, 1}});
        for (int a : answers) f.recorder.QueueResult(a);
        f.database->ExportData->trigger();
    };
    exportAs({Gui::IDNO});
    EXPECT_FALSE(fs::exists(stray));
    const std::string written = Bytes(expected);
    EXPECT_EQ(written.rfind("Line Name,No.,SP,Code", 0), 0u);
    EXPECT_EQ(f.recorder.Last().Text, "Table written to " + expected + "\n\nOpen file?");

    // No keeps the file; Yes writes it again.
    TestSupport::WriteFileBytes(expected, "mine\r\n");
    exportAs({Gui::IDNO});
    EXPECT_EQ(f.recorder.Last().Text, "File " + expected + " already exists\n\nReplace it?");
    EXPECT_EQ(Bytes(expected), "mine\r\n");
    exportAs({Gui::IDYES, Gui::IDNO});
    EXPECT_EQ(Bytes(expected), written);
    EXPECT_FALSE(fs::exists(stray));

    // Extract Bathymetry asks the same before it writes over the table.
    QAction* extract = nullptr;
    for (QAction* action : f.database->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Extract Bathymetry")) extract = action;
    ASSERT_NE(extract, nullptr);
    f.recorder.QueueResult(Gui::IDOK);
    f.recorder.Queue({1, expected, {}});
    f.recorder.QueueResult(Gui::IDNO);
    extract->trigger();
    EXPECT_EQ(f.recorder.Last().Text, "File " + expected + " already exists\n\nReplace it?");
    EXPECT_EQ(Bytes(expected), written);
}

}  // namespace
