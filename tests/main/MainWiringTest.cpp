// The main window with the Setup, map and database windows wired as at start-up: what the Stations
// and Colour Keys pages take from the loaded survey and hand to the map and the replay, and what
// quitting asks of the windows that hold edits.
#include "database/ExternalProcess.h"
#include "database/ui/DatabaseForm.h"
#include "database/ui/RecordTableModel.h"
#include "domain/SPSFileData.h"
#include "gui/ColourKey.h"
#include "gui/LogViewForm.h"
#include "app/ZipArchive.h"
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "main/WiredFixture.h"
#include "main/Replay.h"
#include "main/UtilFileWatch.h"
#include "map/ui/MapForm.h"
#include "map/ui/MapImage.h"
#include "project/OpenProjectState.h"
#include "project/VelmorProjectFile.h"
#include "project/ui/SetupForm.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QStatusBar>
#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using MainTest::LineNamed;
using MainTest::LineNode;
using MainTest::ReadBack;
using MainTest::WiredFixture;

// A depth of source line 5002 edited in the database window's grid and kept with Save Line.
void EditSourceDepth(WiredFixture& f) {
    QTreeWidgetItem* node = LineNode(*f.database, "Source", "5002.00");
    ASSERT_NE(node, nullptr);
    f.database->Contents->setCurrentItem(node);
    TRecordTableModel* model = f.database->DataModel;
    ASSERT_TRUE(model->setData(model->index(2, TRecordTableModel::ViewColumn(12)), QStringLiteral("17.5"), Qt::EditRole));
    f.database->SaveLine->trigger();
}

// A receiver killed on the shown map through its pop-up menu: its line's name and its point number.
void KillReceiverOnMap(WiredFixture& f, std::string& line, double& point) {
    Map::MapController& map = f.map->Controller();
    const auto& r = map.Files().receivers[0]->lines[1].points[10];
    const Map::PointHit target = map.FindPointUnderCursor(map.PixelOf(r).x(), map.PixelOf(r).y());
    ASSERT_TRUE(target.IsSet());
    ASSERT_EQ(target.file->recType, 'R') << "a receiver stands alone on the map";
    line = target.file->lines[static_cast<std::size_t>(target.ref.line)].name;
    point = target.point->pointNumber;
    auto* image = f.map->findChild<TMapImage*>("Image");
    ASSERT_NE(image, nullptr);
    QTest::mouseClick(image, Qt::RightButton, {}, map.PixelOf(r) - QPoint(map.View().ViewWidth, map.View().ViewHeight));
    f.map->findChild<QAction*>("KillPoint")->trigger();
    f.map->findChild<QMenu*>("PopupMenu")->hide();
    ASSERT_EQ(target.point->pointCode, "KL");
}

enum StationList { S_CODES = 0, R_CODES = 1, S_INDEXES = 3 };

TEST(MainWiring, TheStationListsShowTheLoadedSurveyAndTheirSwitchesFilterMapAndReplay) {
    WiredFixture f;
    EXPECT_EQ(WiredFixture::Items(f.setup->StationLists[S_CODES]), (std::vector<std::string>{"E2", "E1"}));
    EXPECT_EQ(WiredFixture::Items(f.setup->StationLists[R_CODES]), std::vector<std::string>{"G1"});
    EXPECT_EQ(WiredFixture::Items(f.setup->StationLists[S_INDEXES]), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(f.setup->StationLists[2]->count(), 0) << "no auxiliary files";

    f.ShowMap();
    ASSERT_TRUE(f.map->isVisible());
    EXPECT_EQ(f.DrawnSources(), 61);
    EXPECT_EQ(f.DrawnReceivers(), 159);

    // Index 2 off: the map draws the other shots and the replay walks past them.
    f.DontPlot(S_INDEXES, 1);
    EXPECT_EQ(f.setup->StationLists[S_INDEXES]->item(1)->text().toStdString().back(), 'N');
    EXPECT_EQ(f.DrawnSources(), 56);
    EXPECT_TRUE(TReplay::IsPlayed(App::ProjectState(), 1));
    EXPECT_FALSE(TReplay::IsPlayed(App::ProjectState(), 2));
    // The receivers' only code off.
    f.DontPlot(R_CODES, 0);
    EXPECT_EQ(f.DrawnReceivers(), 0);

    // The switches stay across a reload, and a map shown later draws by them too.
    f.map->hide();
    ASSERT_TRUE(f.main->LoadDatabase());
    f.ShowMap();
    EXPECT_EQ(f.DrawnSources(), 56);
    EXPECT_EQ(f.DrawnReceivers(), 0);
    EXPECT_TRUE(f.Errors().empty());
}

TEST(MainWiring, AutoRangeFillsTheActiveKeyFromTheLoadedData) {
    WiredFixture f;
    ASSERT_TRUE(f.setup->AutoRangeBtn->isEnabled());
    f.setup->ActiveKey->setCurrentIndex(1);  // Point Depth
    f.setup->ActiveKeyClick();
    auto& keys = f.setup->Keys[1];

    // Nothing ticked: nothing to range over.
    f.setup->AutoRangeBtn->click();
    EXPECT_EQ(f.recorder.Last().Text, "No valid data found");
    EXPECT_EQ(keys[0]->Value, 0.0f);

    // The sources' depths 1.2 to 9.7, rounded out to 1 to 10 over keys 1 to 10.
    f.setup->AutoRangeKinds[0]->setChecked(true);
    f.recorder.Queue({1, {}, {1, 10}});
    f.setup->AutoRangeBtn->click();
    ASSERT_EQ(f.recorder.Last().Kind, Gui::ModalKind::Range);
    EXPECT_EQ(f.recorder.Last().Fields, (std::vector<std::string>{"From", "1", "To", "20"}));
    EXPECT_FLOAT_EQ(keys[0]->Value, 1.0f);
    EXPECT_FLOAT_EQ(keys[1]->Value, 2.0f);
    EXPECT_FLOAT_EQ(keys[9]->Value, 10.0f);
    // Applied, the key is the project's and the map's.
    emit f.setup->applyClicked();
    EXPECT_FLOAT_EQ(static_cast<float>(App::ProjectState().ProjParms.Colour_Key_Values[1][9].Value), 10.0f);

    // Cancel in the range dialog changes no key; a range past the keys says why it changed none.
    keys[9]->ValueEdit->setText(QStringLiteral("3"));
    keys[9]->ValueEditChange();
    f.recorder.QueueResult(2);
    f.setup->AutoRangeBtn->click();
    EXPECT_FLOAT_EQ(keys[9]->Value, 3.0f);
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 10}, {5, 21}}) {
        f.recorder.Queue({1, {}, {from, to}});
        f.setup->AutoRangeBtn->click();
        EXPECT_EQ(f.recorder.Last().Text, "Key range " + std::to_string(from) + " to " + std::to_string(to) +
                                              " is outside the colour keys 1 to 20\n\nNo key was changed.");
        EXPECT_FLOAT_EQ(keys[9]->Value, 3.0f);
    }
}

// Each edit is made through the windows' own menus, grid and mouse, left unwritten with "No", and
// the program quit: the quit asks, "Yes" writes the edit and "No" leaves the file as it was.
TEST(MainWiring, QuittingAsksForEditsKeptByHiddenWindowsAndWritesOrLeavesTheFile) {
    enum class Edit { GridAndSaveLine, DeleteLines, RenumberLines, KillOnTheMap };
    struct Case {
        const char* what;
        Edit edit;
        char type;
        const char* file;
    };
    const Case cases[] = {
        {"grid edit and Save Line", Edit::GridAndSaveLine, 'S', "Demo.s01"},
        {"Delete Lines", Edit::DeleteLines, 'R', "Demo.r01"},
        {"Renumber Lines tool", Edit::RenumberLines, 'R', "Demo.r01"},
        {"a point killed on the map", Edit::KillOnTheMap, 'R', "Demo.r01"},
    };
    for (const Case& c : cases)
        for (const bool save : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (save ? ", saved" : ", discarded"));
            WiredFixture f;
            f.ShowStarted();
            const fs::path path = f.demo / "SPS" / c.file;
            const std::string original = TestSupport::ReadFileBytes(path.string());
            f.main->DatabaseBtn->click();
            ASSERT_TRUE(f.database->isVisible());
            double killedPoint = 0.0;
            std::string killedLine;
            switch (c.edit) {
            case Edit::GridAndSaveLine:
                EditSourceDepth(f);
                if (HasFatalFailure()) return;
                break;
            case Edit::DeleteLines: {
                QTreeWidgetItem* node = LineNode(*f.database, "Receiver", "2002.00");
                ASSERT_NE(node, nullptr);
                f.database->Contents->setCurrentItem(node);
                f.recorder.QueueResult(Gui::IDOK);
                f.database->DeleteLines->trigger();
                EXPECT_EQ(f.recorder.Last().Text, "1 line  will be deleted");
                break;
            }
            case Edit::RenumberLines: {
                QAction* renumber = nullptr;
                for (QAction* action : f.database->findChildren<QAction*>())
                    if (action->text() == QStringLiteral("Renumber Lines")) renumber = action;
                ASSERT_NE(renumber, nullptr);
                f.recorder.Queue({1, {}, {2}, {"1000"}});  // all receiver lines, plus 1000
                renumber->trigger();
                break;
            }
            case Edit::KillOnTheMap: {
                // The database window closed without edits; the map makes the edit.
                ASSERT_TRUE(f.database->close());
                f.ShowMap();
                KillReceiverOnMap(f, killedLine, killedPoint);
                if (HasFatalFailure()) return;
                f.recorder.QueueResult(Gui::IDNO);
                ASSERT_TRUE(f.map->close());
                EXPECT_NE(f.recorder.Last().Text.find("One or more points have been edited"), std::string::npos);
                break;
            }
            }
            if (f.database->isVisible()) {
                f.recorder.QueueResult(Gui::IDNO);
                ASSERT_TRUE(f.database->close());
                EXPECT_EQ(f.recorder.Last().Text.rfind("Save changes to files?", 0), 0u);
            }
            ASSERT_TRUE(f.database->isHidden());
            ASSERT_TRUE(f.map->isHidden());
            ASSERT_EQ(TestSupport::ReadFileBytes(path.string()), original) << "nothing written yet";

            // Cancel to the quit's question keeps the program and the data, and asks nothing more.
            const std::size_t asked = f.recorder.Asked().size();
            f.recorder.QueueResult(Gui::IDCANCEL);
            EXPECT_FALSE(f.main->close());
            ASSERT_EQ(f.recorder.Asked().size(), asked + 1);
            EXPECT_TRUE(App::ProjectState().DataLoaded);

            // File > Exit or the window's close button; the map's edit is the database window's too.
            for (int i = 0; i < 2; ++i) f.recorder.QueueResult(save ? Gui::IDYES : Gui::IDNO);
            if (save)
                f.main->MainMenuFileExit->trigger();
            else
                f.main->close();
            EXPECT_TRUE(f.main->isHidden()) << "the program ended";
            ASSERT_GT(f.recorder.Asked().size(), asked + 1);
            const std::string question = f.recorder.Asked()[asked + 1].Text;
            EXPECT_TRUE(question.rfind("Save changes to files?", 0) == 0 ||
                        (c.edit == Edit::KillOnTheMap && question.find("One or more points have been edited") != std::string::npos))
                << question;
            if (!save) {
                EXPECT_EQ(TestSupport::ReadFileBytes(path.string()), original);
                continue;
            }
            const Domain::SPS::TFileData back = ReadBack(c.type, path);
            switch (c.edit) {
            case Edit::GridAndSaveLine: {
                const Domain::SPS::TLineData* line = LineNamed(back, "5002");
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->points[2].attributes[4], 17.5);
                break;
            }
            case Edit::DeleteLines:
                EXPECT_EQ(back.lines.size(), 3u);
                EXPECT_EQ(LineNamed(back, "2002"), nullptr);
                break;
            case Edit::RenumberLines:
                ASSERT_EQ(back.lines.size(), 4u);
                EXPECT_NE(LineNamed(back, "3001"), nullptr);
                EXPECT_EQ(LineNamed(back, "2001"), nullptr);
                break;
            case Edit::KillOnTheMap: {
                const Domain::SPS::TLineData* line = LineNamed(back, killedLine);
                ASSERT_NE(line, nullptr);
                const auto killed = std::find_if(line->points.begin(), line->points.end(),
                                                 [&](const auto& p) { return p.pointNumber == killedPoint; });
                ASSERT_NE(killed, line->points.end());
                EXPECT_EQ(killed->pointCode, "KL");
                break;
            }
            }
        }
}

// A window shown and closed without edits leaves the quit without a question.
TEST(MainWiring, QuittingAfterWindowsClosedWithoutEditsAsksNothing) {
    WiredFixture f;
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    f.ShowMap();
    ASSERT_TRUE(f.database->close());
    ASSERT_TRUE(f.map->close());
    const std::size_t asked = f.recorder.Asked().size();
    EXPECT_TRUE(f.main->close());
    EXPECT_EQ(f.recorder.Asked().size(), asked);
}

// Edits held by two windows: Cancel to the first window's question ends the quit there, with no
// question from the second, the program open and neither file written.
TEST(MainWiring, CancelToTheFirstOfTwoWindowsWithEditsAsksNoMoreAndKeepsBoth) {
    WiredFixture f;
    f.ShowStarted();
    const fs::path sources = f.demo / "SPS" / "Demo.s01";
    const fs::path receivers = f.demo / "SPS" / "Demo.r01";
    const std::string sourceBytes = TestSupport::ReadFileBytes(sources.string());
    const std::string receiverBytes = TestSupport::ReadFileBytes(receivers.string());

    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    EditSourceDepth(f);
    if (HasFatalFailure()) return;
    f.ShowMap();
    std::string line;
    double point = 0.0;
    KillReceiverOnMap(f, line, point);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(f.database->isVisible());
    ASSERT_TRUE(f.map->isVisible());

    const std::size_t asked = f.recorder.Asked().size();
    f.recorder.QueueResult(Gui::IDCANCEL);
    EXPECT_FALSE(f.main->close());
    ASSERT_EQ(f.recorder.Asked().size(), asked + 1) << f.recorder.Last().Text;
    EXPECT_NE(f.recorder.Last().Text.find("One or more points have been edited"), std::string::npos)
        << "the map asks first: " << f.recorder.Last().Text;
    EXPECT_TRUE(f.main->isVisible());
    EXPECT_TRUE(f.map->isVisible());
    EXPECT_TRUE(f.database->isVisible());
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    EXPECT_EQ(TestSupport::ReadFileBytes(sources.string()), sourceBytes);
    EXPECT_EQ(TestSupport::ReadFileBytes(receivers.string()), receiverBytes);
}

TEST(MainWiring, APointKilledOnTheMapRebuildsTheVisibleDatabaseWindow) {
    WiredFixture f;
    f.ShowStarted();
    f.ShowMap();
    const auto& r = f.map->Controller().Files().receivers[0]->lines[0].points[0];
    const auto killOne = [&] { ASSERT_TRUE(f.map->Controller().KillPoint(f.map->Controller().PixelOf(r).x(), f.map->Controller().PixelOf(r).y())); };
    constexpr int StaleRole = Qt::UserRole + 99;
    const auto markTree = [&] { f.database->Contents->topLevelItem(0)->setData(0, StaleRole, true); };
    const auto treeRebuilt = [&] { return !f.database->Contents->topLevelItem(0)->data(0, StaleRole).isValid(); };

    // A hidden database window is left alone.
    f.main->DatabaseBtn->click();
    f.database->hide();
    markTree();
    killOne();
    EXPECT_FALSE(treeRebuilt());

    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    markTree();
    killOne();
    EXPECT_TRUE(treeRebuilt());
    f.map->Controller().ForgetEdits();
}

TEST(MainWiring, SetupAndMapPlacementsFitTheScreenAndAreKeptAcrossSaveAndReopen) {
    // Setup stored right of and below what the screen shows; one map button down besides the plots.
    WiredFixture f([](WiredFixture& w) {
        std::string text = TestSupport::ReadFileBytes(w.prj);
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"Setup_Window_Top=261", "Setup_Window_Top=5000"},
                 {"Setup_Window_Left=982", "Setup_Window_Left=5000"},
                 {"Map_Window_Parms_Window_Left=866", "Map_Window_Parms_Window_Left=4000"},
                 {"Map_Window_Parms_ButtonDown_3=0", "Map_Window_Parms_ButtonDown_3=1"}}) {
            ASSERT_NE(text.find(from), std::string::npos) << from;
            text.replace(text.find(from), from.size(), to);
        }
        TestSupport::WriteFileBytes(w.prj, text);
    });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Inside the screen, as far as the window's least size lets it be.
    auto inside = [&](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        return frame.left() >= screen.left() && frame.top() >= screen.top() &&
               frame.right() <= std::max(screen.right(), screen.left() + frame.width() - 1) &&
               frame.bottom() <= std::max(screen.bottom(), screen.top() + frame.height() - 1);
    };
    f.main->SetupBtn->click();
    ASSERT_TRUE(f.setup->isVisible());
    EXPECT_TRUE(inside(f.setup.get())) << "OK and Apply in view";
    f.ShowMap();
    EXPECT_TRUE(inside(f.map.get()));
    EXPECT_TRUE(f.map->Button("PlotSLabelsBtn")->isChecked());
    const bool hintAtOpen = f.map->Button("HintBtn")->isChecked();

    // Moved by the user: Apply leaves both where they are, and the save stores it.
    const QPoint setupAt = screen.topLeft() + QPoint(0, 20);
    const QPoint mapAt = screen.topLeft() + QPoint(10, 15);
    f.setup->move(setupAt);
    const QSize setupSize = f.setup->size();
    f.map->resize(600, 720);
    f.map->move(mapAt);
    f.map->Button("HintBtn")->click();
    f.setup->ApplyBtn->click();
    EXPECT_EQ(f.setup->pos(), setupAt);
    EXPECT_EQ(f.map->pos(), mapAt);
    proj_parms_struct saved;
    ASSERT_TRUE(VelmorProjectFile(f.prj).Load(saved));
    EXPECT_EQ(saved.Setup_Window.Left, setupAt.x());
    EXPECT_EQ(saved.Setup_Window.Top, setupAt.y());
    EXPECT_EQ(saved.Setup_Window.Width, setupSize.width());
    EXPECT_EQ(saved.Setup_Window.Height, setupSize.height());
    EXPECT_EQ(saved.Map_Window_Parms.Window.Left, mapAt.x());
    EXPECT_EQ(saved.Map_Window_Parms.Window.Top, mapAt.y());
    EXPECT_EQ(saved.Map_Window_Parms.Window.Width, 600);
    EXPECT_TRUE(saved.Map_Window_Parms.ButtonDown[3]);
    EXPECT_EQ(saved.Map_Window_Parms.ButtonDown[8], !hintAtOpen);

    // Reopened with both windows closed: the stored placements and buttons come back.
    f.setup->hide();
    f.map->hide();
    f.setup->move(screen.topLeft() + QPoint(40, 40));
    f.map->move(screen.topLeft() + QPoint(40, 40));
    f.map->Button("HintBtn")->click();
    ASSERT_TRUE(f.main->OpenProjectFile(f.prj));
    EXPECT_EQ(f.setup->pos(), setupAt);
    EXPECT_EQ(f.setup->size(), setupSize);
    EXPECT_EQ(f.map->pos(), mapAt);
    EXPECT_EQ(f.map->size(), QSize(600, 720));
    EXPECT_EQ(f.map->Button("HintBtn")->isChecked(), !hintAtOpen);
}

TEST(MainWiring, TheFormatPageAndTheHeaderUtilitiesTakeTheListsSetupShows) {
    WiredFixture f;
    // The source file taken off its Setup list, not applied.
    TSetup::FilePage& sources = f.setup->FilePages[App::KIND_SOURCE];
    sources.DstList->topLevelItem(0)->setSelected(true);
    sources.ExcludeBtn->click();
    ASSERT_EQ(sources.DstList->topLevelItemCount(), 0);
    f.setup->PageControl->setCurrentWidget(f.setup->Page(QStringLiteral("Format")));
    EXPECT_EQ(f.setup->SRecord1->text().toStdString(), "");
    EXPECT_EQ(f.setup->RRecord1->text().left(8).toStdString(), "R   2001");

    // Remove Headers: the receiver and relation files lose theirs, the source file keeps them.
    f.recorder.QueueResult(Gui::IDOK);
    f.main->MainMenuUtilitiesRemoveHeaders->trigger();
    EXPECT_EQ(TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.s01").substr(0, 3), "H00");
    EXPECT_EQ(TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.r01").substr(0, 1), "R");
    EXPECT_TRUE(f.Errors().empty());
}

TEST(MainWiring, ASaveInSetupsViewerRefreshesTheFolderLists) {
    WiredFixture f;
    TSetup::FilePage& sources = f.setup->FilePages[App::KIND_SOURCE];
    auto listed = [&](const char* name) {
        for (int i = 0; i < sources.SrcList->topLevelItemCount(); ++i)
            if (sources.SrcList->topLevelItem(i)->text(0) == QLatin1String(name)) return true;
        return false;
    };
    sources.DstList->setCurrentItem(sources.DstList->topLevelItem(0));
    f.setup->FileListPopupMenuEditClick(sources.DstList);
    TLogView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<TLogView*>(w); v && v->isVisible()) view = v;
    ASSERT_NE(view, nullptr);
    const std::string copy = (f.demo / "SPS" / "Copy.txt").string();
    f.recorder.Queue({1, copy, {}});
    const bool savedAs = view->SaveAs();
    ASSERT_TRUE(savedAs);
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_FALSE(listed("Copy.txt"));
    // The save asks for the refresh itself, before the folder watch could have seen the file.
    EXPECT_TRUE(f.main->FileWatcher->UpdateSetupDelay.isActive());
    // A second later the folder list shows it; the project list is as it was.
    QElapsedTimer clock;
    clock.start();
    while (!listed("Copy.txt") && clock.elapsed() < 5000) QTest::qWait(50);
    EXPECT_TRUE(listed("Copy.txt"));
    EXPECT_EQ(sources.DstList->topLevelItemCount(), 1);
    view->close();
    // The folder list's names are there to be read in full.
    f.main->SetupBtn->click();
    f.setup->PageControl->setCurrentIndex(App::KIND_SOURCE);
    QCoreApplication::processEvents();
    const int nameWidth = sources.SrcList->fontMetrics().horizontalAdvance(QStringLiteral("Demo.s01"));
    EXPECT_GT(sources.SrcList->header()->sectionSize(0), nameWidth);
}

// Setup's Edit of a ZIP archive listed in a folder list, from the list's pop-up menu: the viewer shows
// its file read-only, saying it cannot be saved into the archive, and Save As writes it beside the
// archive; the archive stays as it was. An archive that cannot be read is told and opens nothing.
TEST(MainWiring, SetupsEditOfAnArchiveShowsItsFileReadOnly) {
    const std::string member = "S   5001.00    101.00  1E1   0 5.0   012       450262.5 6199825.0  11.5349080000\r\n";
    WiredFixture f([&](WiredFixture& w) {
        const fs::path sps = w.demo / "SPS";
        TestSupport::WriteFileBytes(w.dir.File("line.s01"), member);
        ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, (sps / "pack.zip").string(), w.dir.File("line.s01"), "line.s01", 0));
        TestSupport::WriteFileBytes(sps / "bad.zip", "not an archive");
    });
    const fs::path sps = f.demo / "SPS";
    const std::string archive = TestSupport::ReadFileBytes(sps / "pack.zip");
    QTreeWidget* folder = f.setup->FilePages[App::KIND_SOURCE].SrcList;
    const auto edit = [&](const char* name) {
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < folder->topLevelItemCount(); ++i)
            if (folder->topLevelItem(i)->text(0) == QLatin1String(name)) item = folder->topLevelItem(i);
        ASSERT_NE(item, nullptr) << name;
        folder->setCurrentItem(item);
        const std::size_t before = f.recorder.Asked().size();
        f.recorder.Queue({1, {}, {0}});
        emit folder->customContextMenuRequested(QPoint(5, 5));
        ASSERT_GT(f.recorder.Asked().size(), before);
        ASSERT_EQ(f.recorder.Asked()[before].Buttons.at(0), "Edit");
    };
    const auto views = [] {
        std::vector<TLogView*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = dynamic_cast<TLogView*>(w); v && v->isVisible()) shown.push_back(v);
        return shown;
    };

    edit("pack.zip");
    ASSERT_EQ(views().size(), 1u);
    TLogView* view = views().front();
    EXPECT_EQ(view->windowTitle().toStdString(), (sps / "pack.zip").string() + " > line.s01 (read-only)");
    EXPECT_TRUE(view->HeaderLog->isVisible());
    EXPECT_EQ(view->HeaderLog->text().toStdString(),
              "A file in an archive cannot be saved into it: it is shown read-only. Save As writes it to a file of its own.");
    const QString shown = QString::fromStdString(member).remove(QLatin1Char('\r'));
    EXPECT_EQ(view->MainLog->toPlainText(), shown);
    EXPECT_TRUE(view->MainLog->isReadOnly());
    QTest::keyClicks(view->MainLog, "typed");
    EXPECT_EQ(view->MainLog->toPlainText(), shown);
    f.recorder.Queue({1, (sps / "line.s01").string(), {}});
    ASSERT_TRUE(view->SaveAs());
    EXPECT_EQ(f.recorder.Last().Folder, sps.string());
    EXPECT_EQ(TestSupport::ReadFileBytes(sps / "line.s01"), member);
    const std::size_t asked = f.recorder.Asked().size();
    EXPECT_TRUE(view->close());
    EXPECT_EQ(f.recorder.Asked().size(), asked);
    EXPECT_EQ(TestSupport::ReadFileBytes(sps / "pack.zip"), archive);

    edit("bad.zip");
    EXPECT_EQ(f.recorder.Last().Icon, "Error");
    EXPECT_EQ(f.recorder.Last().Text.rfind("Unable to open the archive's file\n\n", 0), 0u) << f.recorder.Last().Text;
    EXPECT_NE(f.recorder.Last().Text.find((sps / "bad.zip").string()), std::string::npos) << f.recorder.Last().Text;
    EXPECT_TRUE(views().empty());
    EXPECT_EQ(TestSupport::ReadFileBytes(sps / "bad.zip"), "not an archive");
}

// A file saved from the database window's Edit viewer is read again, as one saved from Setup's.
TEST(MainWiring, ASaveInTheDatabaseEditViewerReloadsTheStore) {
    WiredFixture f;
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    f.database->Contents->setCurrentItem(f.database->CategoryNodes[App::KIND_SOURCE]->child(0));
    f.database->EditFile->trigger();
    TLogView* view = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<TLogView*>(w); v && v->isVisible()) view = v;
    ASSERT_NE(view, nullptr);
    // The first shot's record goes.
    const std::size_t shots = App::ProjectState().SFileData[0].lines[0].points.size();
    QString text = view->MainLog->toPlainText();
    const qsizetype first = text.indexOf(QStringLiteral("\nS   5001.00"));
    ASSERT_GE(first, 0);
    text.remove(first, text.indexOf(QLatin1Char('\n'), first + 1) - first);
    view->MainLog->setPlainText(text);
    ASSERT_TRUE(view->Save());
    // The save asks for the reload itself, before the file watch could have seen the change.
    EXPECT_TRUE(f.main->FileWatcher->ReadDataDelay.isActive());
    QElapsedTimer clock;
    clock.start();
    while (App::ProjectState().SFileData[0].lines[0].points.size() == shots && clock.elapsed() < 5000) QTest::qWait(50);
    EXPECT_EQ(App::ProjectState().SFileData[0].lines[0].points.size(), shots - 1);
    view->close();
}

TEST(MainWiring, SmallBindingsOfSetupAndTheProjectDialog) {
    WiredFixture f;
    f.main->SetupBtn->click();
    f.setup->PageControl->setCurrentWidget(f.setup->Page(QStringLiteral("Stations")));
    // An index colour opens on a right click too, and Apply makes it the project's.
    QTreeWidget* colours = f.setup->IndexColourList;
    f.recorder.Queue({1, {}, {0x00112233}});
    QTest::mouseClick(colours->viewport(), Qt::RightButton, {}, colours->visualItemRect(colours->topLevelItem(2)).center());
    ASSERT_EQ(f.recorder.Last().Kind, Gui::ModalKind::Colour);
    f.setup->ApplyBtn->click();
    EXPECT_EQ(App::ProjectState().ProjParms.Index_Colour[2], 0x00112233u);

    // A folder list offers "Visible" but not "Set Colour"; a project list both.
    f.setup->PageControl->setCurrentIndex(App::KIND_SOURCE);
    auto offered = [&](QTreeWidget* list) {
        f.recorder.QueueResult(2);
        emit list->customContextMenuRequested(QPoint(5, 5));
        return f.recorder.Last().Buttons;
    };
    const std::vector<std::string> folder = offered(f.setup->FilePages[App::KIND_SOURCE].SrcList);
    EXPECT_NE(std::find(folder.begin(), folder.end(), "Visible"), folder.end());
    EXPECT_EQ(std::find(folder.begin(), folder.end(), "Set Colour"), folder.end());
    const std::vector<std::string> project = offered(f.setup->FilePages[App::KIND_SOURCE].DstList);
    EXPECT_NE(std::find(project.begin(), project.end(), "Set Colour"), project.end());

    // The project dialog offers its fields in the order the answer fills them: name, folder, date.
    f.recorder.QueueResult(2);
    f.main->MainMenuFileEditProject->trigger();
    ASSERT_EQ(f.recorder.Last().Fields.size(), 3u);
    EXPECT_EQ(f.recorder.Last().Fields[0], "Demo");
    EXPECT_EQ(f.recorder.Last().Fields[1], App::ProjectState().ProjParms.DIR);
    EXPECT_EQ(f.recorder.Last().Fields[2], "15/12/2026");
}

TEST(MainWiring, ClosingDuringARealIntersectionRunAsksAndStopsIt) {
    WiredFixture f;
    f.ShowStarted();
    for (int answer : {Gui::IDNO, Gui::IDYES}) {
        // The user closes the program while the computation reports its progress.
        QTimer::singleShot(0, f.main.get(), [&] { f.main->close(); });
        f.recorder.QueueResult(answer);
        f.main->IntersectBtn->click();
        const auto& asked = f.recorder.Asked();
        const bool questionAsked = std::any_of(asked.begin(), asked.end(), [](const Gui::ModalQuestion& q) {
            return q.Text == "Intersection computation is running.\n\nStop it and exit?";
        });
        EXPECT_TRUE(questionAsked);
        // Yes stops the run without a second question.
        EXPECT_TRUE(std::none_of(asked.begin(), asked.end(),
                                 [](const Gui::ModalQuestion& q) { return q.Text == "Abort intersection computation?"; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(f.main->isVisible(), answer == Gui::IDNO);
        EXPECT_EQ(App::ProjectState().SFileData.IsAllocated(), answer == Gui::IDNO);
    }
}

TEST(MainWiring, TheMapsIntersectionPointsCarryTheSeventhDifference) {
    WiredFixture f;
    f.main->IntersectBtn->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(App::ProjectState().NumIntersectionFiles, 1);
    // The map draws the store the run filled.
    f.ShowMap();
    ASSERT_EQ(f.map->Controller().Files().intersections.size(), 1u);
    const auto& points = f.map->Controller().Files().intersections[0]->lines.at(0).points;
    ASSERT_FALSE(points.empty());
    int nonZero = 0;
    for (const auto& p : points) {
        ASSERT_TRUE(p.crossing().IsSet());
        ASSERT_EQ(p.attributes.size(), 6u);
        // Reduced water depth is water depth less surface elevation, on each line.
        EXPECT_NEAR(p.crossing()->reducedWaterDepth, p.attributes[4] - p.attributes[5], 1e-6);
        nonZero += p.crossing()->reducedWaterDepth != 0.0 ? 1 : 0;
    }
    EXPECT_GT(nonZero, 0);
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS")) {
        f.map->grab().save(QString::fromStdString((fs::path(keep) / "map-intersections.png").string()));
        f.main->SetupBtn->click();
        for (int page = 0; page < f.setup->PageControl->count(); ++page) {
            f.setup->PageControl->setCurrentIndex(page);
            f.setup->grab().save(QString::fromStdString((fs::path(keep) / ("setup-" + std::to_string(page) + ".png")).string()));
        }
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<TLogView*>(w)) v->close();
}


TEST(MainWiring, MissingProjectAndSPSFilesAreNamedOnce) {
    {
        // Two of the three SPS files gone: one warning names both, each once.
        WiredFixture f([](WiredFixture& w) {
            w.DropDemoCRS();
            fs::remove(w.demo / "SPS" / "Demo.r01");
            fs::remove(w.demo / "SPS" / "Demo.x01");
        });
        const std::string r01 = (f.demo / "SPS" / "Demo.r01").string(), x01 = (f.demo / "SPS" / "Demo.x01").string();
        auto count = [](const std::string& text, const std::string& part) {
            int n = 0;
            for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
            return n;
        };
        std::vector<std::string> naming;
        for (const auto& q : f.recorder.Asked())
            if (q.Text.find("Demo.r01") != std::string::npos || q.Text.find("Demo.x01") != std::string::npos)
                naming.push_back(q.Text);
        ASSERT_EQ(naming.size(), 1u);
        EXPECT_EQ(count(naming[0], r01 + "\n"), 1);
        EXPECT_EQ(count(naming[0], x01), 1);
        EXPECT_EQ(App::ProjectState().LoadedFileCount[App::KIND_SOURCE], 1);
    }
    {
        // Three projects opened in turn; the middle one is then deleted and chosen from the recent list.
        WiredFixture f([](WiredFixture& w) { w.DropDemoCRS(); });
        auto open = [&](const std::string& path) {
            f.recorder.Queue({1, path, {}});
            f.main->MainMenuFileOpenProject->trigger();
        };
        const std::string other = (f.demo / "Other.prj").string(), third = (f.demo / "Third.prj").string();
        fs::copy_file(f.prj, other);
        fs::copy_file(f.prj, third);
        open(other);
        open(third);
        ASSERT_EQ(Settings().GetCurrentProject(), third);
        fs::remove(other);
        QAction* entry = nullptr;
        for (QAction* a : f.main->MainMenuFileRecentProjects->actions())
            if (a->text().endsWith(QStringLiteral("Other.prj"))) entry = a;
        ASSERT_NE(entry, nullptr);
        f.recorder.QueueResult(Gui::IDYES);
        f.recorder.Queue({1, {}, {0}});
        const std::size_t before = f.recorder.Asked().size();
        entry->trigger();
        const auto& asked = f.recorder.Asked();
        ASSERT_EQ(asked.size(), before + 2);
        EXPECT_EQ(asked[before].Text,
                  "Unable to find project file:\n\n    " + other + "\n\nOpen one of the recent projects instead?");
        // The current project is not offered again, nor the missing one.
        EXPECT_EQ(asked[before + 1].Kind, Gui::ModalKind::List);
        EXPECT_EQ(asked[before + 1].Buttons, std::vector<std::string>{f.prj});
        EXPECT_EQ(Settings().GetCurrentProject(), f.prj);
    }
}


TEST(MainWiring, TheSurveyLoadsWithItsProgressShownAndTheWindowAnswering) {
    // A source line of 3,000 shots, so the read reports its progress.
    struct Seen {
        QString status;
        bool toolsHeld = false;
    } seen;
    WiredFixture f([&seen](WiredFixture& w) {
        w.DropDemoCRS();
        std::string text = TestSupport::ReadFileBytes(w.demo / "SPS" / "Demo.s01");
        char record[128];
        for (int point = 1; point <= 3000; ++point) {
            std::snprintf(record, sizeof record, "S   9001.00%10.2f  1E1   0 5.0   012       %8.1f 6199825.0  11.5349080000\n",
                          static_cast<double>(point), 450000.0 + point);
            text += record;
        }
        TestSupport::WriteFileBytes((w.demo / "SPS" / "Demo.s01").string(), text);
        // Met while the survey loads: the user closes the window and says No to stopping.
        w.recorder.QueueResult(Gui::IDNO);
        QTimer::singleShot(0, w.main.get(), [&seen, &w] {
            seen.status = w.main->statusBar()->currentMessage();
            seen.toolsHeld = !w.main->ToolBar->isEnabled();
            w.main->close();
        });
    });
    EXPECT_TRUE(seen.toolsHeld);
    EXPECT_TRUE(seen.status.startsWith(QStringLiteral("Reading Demo."))) << seen.status.toStdString();
    EXPECT_TRUE(seen.status.endsWith(QStringLiteral(" %"))) << seen.status.toStdString();
    const auto& asked = f.recorder.Asked();
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const Gui::ModalQuestion& q) {
        return q.Text == "Loading the survey is running.\n\nStop it and exit?";
    }));
    // No: the load went on to its end, and the window is back to the user.
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    EXPECT_EQ(f.main->NoSLines->text().toStdString(), "4 lines in 1 file ");
    EXPECT_TRUE(f.main->ToolBar->isEnabled());
    // The status line is back to what it said before the load.
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(), "No project CRS is set");
}


TEST(MainWiring, BathymetricCorrectionsTakeATideFileInTheExternalDataFormats) {
    WiredFixture f([](WiredFixture& w) { w.DropDemoCRS(); });
    const fs::path fixtures = TestSupport::FixturesDir() / "utils";
    const fs::path input = f.demo / "bathy.s01";
    fs::copy_file(fixtures / "bathy.s01", input);
    // The tide file gives year and day of year, comma-delimited: a layout only the external-data
    // reader takes.
    const std::string tide = (f.demo / "tide.csv").string();
    TestSupport::WriteFileBytes(tide, "year,day,hh:mm:ss,height\n2014,349,08:00:30,1.26\n2014,349,08:03:00,2.5\n");
    // The window's stored settings hold the time limit and split the time at its colons.
    Domain::ExprocParms stored;
    stored.TideInterpLimit = 60;
    stored.ColonAsDelimiter = true;
    ASSERT_TRUE(Domain::ExternalProcessParmsFile(Domain::TideCorrectionMode, f.prj).Write(stored));

    f.recorder.Queue({1, input.string(), {}});
    f.recorder.Queue({1, {}, {1, 2, 1, 1, 1}, {tide, "ydhmsx", ",", "1500", "1530", "2", "0"}});
    f.main->BathymetricCorrections->trigger();
    const auto& asked = f.recorder.Asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 2].Title, "Tide Bathymetric Corrections");
    EXPECT_EQ(TestSupport::ReadFileBytes(f.demo / "bathy_corrected.s01"),
              TestSupport::ReadFileBytes(fixtures / "bathy_corrected.s01"));
    EXPECT_TRUE(f.Errors().empty());
}

}  // namespace
