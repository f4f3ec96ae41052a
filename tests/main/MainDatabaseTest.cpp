// The database window as the main window wires it: Undo All Edits reads the files again, every edit
// of the store is drawn by a visible map and counted by the main window, the Setup window's lists
// follow the files the window makes and renames, the bathymetry tool projects latitudes and
// longitudes with the project CRS, a point killed on the map is asked about once at quit, and
// Un-kill after the store was read again has no kill to undo.
#include "database/DatabaseContents.h"
#include "database/ui/DatabaseFormParts.h"
#include "database/ui/RecordTableModel.h"
#include "database/ui/SPSEditForm.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "main/WiredFixture.h"
#include "map/ui/MapImage.h"
#include "project/ModuleData.h"
#include "project/OpenProjectState.h"
#include "project/SPSStoreLoader.h"
#include "project/VelmorProjectFile.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <shapefil.h>

namespace {

namespace fs = std::filesystem;
using MainTest::LineNamed;
using MainTest::LineNode;
using MainTest::ReadBack;
using MainTest::WiredFixture;

QAction* ActionNamed(QWidget& window, const char* text) {
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == QString::fromUtf8(text)) return action;
    return nullptr;
}

QTreeWidgetItem* FileNode(TDatabase& window, int category, const char* name) {
    QTreeWidgetItem* node = window.CategoryNodes[category];
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == QString::fromUtf8(name)) return node->child(i);
    return nullptr;
}

// The value the File page shows beside a caption of its summary.
std::string Summary(const TDatabase& window, const char* caption) {
    for (int row = 0; row < window.Grid->rowCount(); ++row)
        if (window.Grid->item(row, 0) && window.Grid->item(row, 0)->text() == QString::fromUtf8(caption))
            return window.Grid->item(row, 1)->text().toStdString();
    return "(no row " + std::string(caption) + ")";
}

std::vector<std::string> Names(const QTreeWidget* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->topLevelItemCount(); ++i) names.push_back(list->topLevelItem(i)->text(0).toStdString());
    return names;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The source points of the store: what the map draws when no switch leaves any out.
int StoreSourcePoints() {
    const App::OpenProjectState& state = App::ProjectState();
    int points = 0;
    for (int f = 0; f < state.LoadedFileCount[App::KIND_SOURCE]; ++f)
        if (const Domain::SPS::TFileData* file = state.SFileData.Find(static_cast<std::size_t>(f)))
            for (const auto& line : file->lines) points += static_cast<int>(line.points.size());
    return points;
}

// The mouse moved over a point the map draws: its info panel describes the point.
void MoveTheMouseOver(TMap& window, const Domain::SPS::point_struct& point) {
    Map::MapController& map = window.Controller();
    auto* image = window.findChild<TMapImage*>("Image");
    ASSERT_NE(image, nullptr);
    const QPoint at = map.PixelOf(point) - QPoint(map.View().ViewWidth, map.View().ViewHeight);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(image->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(image, &move);
}

// With VELMOR_KEEP_GRABS set to a folder, the window as the user sees it is saved there.
void KeepGrab(QWidget& window, const char* name) {
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        window.grab().save(QString::fromStdString((fs::path(keep) / name).string()));
}

// The drop of the tree's selection onto a file node, as a drag within the tree ends (a drag itself
// cannot run without a window system).
void DropOn(TDatabase& window, QTreeWidgetItem* target) { ASSERT_GT(window.CopyLinesToFile(target), 0); }

// Delete Lines, then a grid edit left unsaved, then Database > Undo All Edits: the tree, the grids,
// the map and the counts show the files as they are on disk, and the files are as they were.
TEST(MainDatabase, UndoAllEditsShowsTheFilesAsTheyAreOnDisk) {
    WiredFixture f;
    f.ShowStarted();
    const std::string s01 = TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.s01");
    const std::string r01 = TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.r01");
    f.ShowMap();
    const int drawn = f.map->Controller().Drawer().drawnPoints;
    ASSERT_EQ(drawn, StoreSourcePoints());
    ASSERT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(3, 1));
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());

    // The mouse over a shot of the line: the map's info panel describes it.
    MoveTheMouseOver(*f.map, f.map->Controller().Files().sources[0]->lines[1].points[3]);
    auto* shownLine = f.map->findChild<QLabel*>("SLine");
    ASSERT_NE(shownLine, nullptr);
    ASSERT_EQ(shownLine->text().trimmed().left(4), QStringLiteral("5002"));

    QTreeWidgetItem* line = LineNode(*f.database, "Source", "5002.00");
    ASSERT_NE(line, nullptr);
    f.database->Contents->setCurrentItem(line);
    const int linePoints = static_cast<int>(App::ProjectState().SFileData[0].lines.at(1).points.size());
    f.recorder.QueueResult(Gui::IDOK);
    f.database->DeleteLines->trigger();
    EXPECT_EQ(shownLine->text(), QString()) << "the info panel drops the deleted line";
    EXPECT_EQ(f.map->findChild<QLabel*>("SFile")->text(), QString());
    EXPECT_EQ(Summary(*f.database, "No. Lines"), "2");
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(2, 1));
    EXPECT_EQ(f.map->Controller().Drawer().drawnPoints, drawn - linePoints) << "the map draws the store as it is";

    // A receiver's water depth typed into the grid and not stored yet.
    QTreeWidgetItem* receiver = LineNode(*f.database, "Receiver", "2001.00");
    ASSERT_NE(receiver, nullptr);
    f.database->Contents->setCurrentItem(receiver);
    TRecordTableModel* model = f.database->DataModel;
    const QModelIndex depth = model->index(0, TRecordTableModel::ViewColumn(12));
    const QString shown = model->data(depth, Qt::DisplayRole).toString();
    const double stored = App::ProjectState().RFileData[0].lines[0].points[0].attributes[4];
    ASSERT_NE(shown, QStringLiteral("77.5"));
    ASSERT_TRUE(model->setData(depth, QStringLiteral("77.5"), Qt::EditRole));
    ASSERT_TRUE(f.database->SaveLine->isEnabled());

    // The tree as the user opened it: both files open, the receiver line chosen.
    const auto expandedNodes = [&] {
        std::vector<std::string> open;
        for (QTreeWidgetItemIterator it(f.database->Contents); *it; ++it)
            if ((*it)->isExpanded())
                open.push_back(((*it)->parent() ? (*it)->parent()->text(0).toStdString() + "/" : std::string()) +
                               (*it)->text(0).toStdString());
        return open;
    };
    for (QTreeWidgetItem* node : {FileNode(*f.database, App::KIND_SOURCE, "Demo.s01"), receiver->parent()}) {
        ASSERT_NE(node, nullptr);
        f.database->Contents->expandItem(node);
    }
    const std::vector<std::string> expanded = expandedNodes();
    ASSERT_GE(expanded.size(), 4u);

    const std::size_t asked = f.recorder.Asked().size();
    f.recorder.QueueResult(Gui::IDYES);
    f.database->UndoAllEdits->trigger();
    ASSERT_EQ(f.recorder.Asked().size(), asked + 1);
    EXPECT_EQ(f.recorder.Asked()[asked].Text, "Re-load existing Source files?\n\nChanges made to database will be discarded");
    EXPECT_FALSE(f.database->SaveLine->isEnabled()) << "the grid edit is gone";
    EXPECT_EQ(f.database->focusWidget(), f.database->Contents);
    EXPECT_EQ(expandedNodes(), expanded) << "the tree opens where it was open";
    QTreeWidgetItem* chosen = LineNode(*f.database, "Receiver", "2001.00");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(f.database->Contents->currentItem(), chosen);
    EXPECT_TRUE(chosen->isSelected());
    // The keyboard is still on the tree: Down goes to the next receiver line.
    QTest::keyClick(f.database->Contents, Qt::Key_Down);
    ASSERT_NE(f.database->Contents->currentItem(), nullptr);
    EXPECT_EQ(f.database->Contents->currentItem()->text(0), QStringLiteral("2002.00"));
    QTreeWidgetItem* file = FileNode(*f.database, App::KIND_SOURCE, "Demo.s01");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->childCount(), 3);
    EXPECT_EQ(file->data(0, DatabaseWindow::RoleImage).toInt(), Database::ImageSaved);
    EXPECT_EQ(f.database->CategoryNodes[App::KIND_SOURCE]->data(0, DatabaseWindow::RoleImage).toInt(), Database::ImageSaved);
    f.database->Contents->setCurrentItem(file);
    EXPECT_EQ(Summary(*f.database, "No. Lines"), "3");
    receiver = LineNode(*f.database, "Receiver", "2001.00");
    ASSERT_NE(receiver, nullptr);
    f.database->Contents->setCurrentItem(receiver);
    EXPECT_EQ(model->data(model->index(0, TRecordTableModel::ViewColumn(12)), Qt::DisplayRole).toString(), shown);
    EXPECT_EQ(App::ProjectState().RFileData[0].lines[0].points[0].attributes[4], stored);
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(3, 1));
    EXPECT_EQ(f.map->Controller().Drawer().drawnPoints, drawn);
    EXPECT_FALSE(Database::HoldsUnsavedFiles(App::ProjectState()));
    EXPECT_EQ(TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.s01"), s01);
    EXPECT_EQ(TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.r01"), r01);
    EXPECT_TRUE(f.Errors().empty());
    f.database->Contents->setCurrentItem(file);
    KeepGrab(*f.database, "database-after-undo.png");
    KeepGrab(*f.main, "main-after-undo.png");
    KeepGrab(*f.map, "map-after-undo.png");
}

// Delete Lines of the receiver line that the map's info panel describes: the receiver panel drops it
// too, as the source panel does a source line.
TEST(MainDatabase, DeleteLinesEmptiesTheReceiverPanelOfTheDeletedLine) {
    WiredFixture f;
    f.ShowStarted();
    f.ShowMap();
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    MoveTheMouseOver(*f.map, f.map->Controller().Files().receivers[0]->lines[3].points[5]);
    auto* shownLine = f.map->findChild<QLabel*>("RLine");
    ASSERT_NE(shownLine, nullptr);
    ASSERT_EQ(shownLine->text().trimmed().left(4), QStringLiteral("2004"));

    f.database->Contents->setCurrentItem(LineNode(*f.database, "Receiver", "2004.00"));
    f.recorder.QueueResult(Gui::IDOK);
    f.database->DeleteLines->trigger();
    EXPECT_EQ(shownLine->text(), QString());
    EXPECT_EQ(f.map->findChild<QLabel*>("RFile")->text(), QString());
    EXPECT_EQ(f.map->findChild<QLabel*>("RID")->text(), QString());
}

// A loaded file saved by another program: the watcher's reload brings the tree back open where it
// was, on the same line, with the keyboard still on it.
TEST(MainDatabase, AReloadOfAChangedFileKeepsTheTreeOpenOnTheSameLine) {
    WiredFixture f;
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    QTreeWidgetItem* chosen = LineNode(*f.database, "Receiver", "2002.00");
    ASSERT_NE(chosen, nullptr);
    f.database->Contents->setCurrentItem(chosen);
    f.database->Contents->expandItem(FileNode(*f.database, App::KIND_SOURCE, "Demo.s01"));
    f.database->Contents->expandItem(chosen->parent());
    f.database->Contents->setFocus();
    std::vector<QString> expanded;
    for (QTreeWidgetItemIterator it(f.database->Contents); *it; ++it)
        if ((*it)->isExpanded()) expanded.push_back((*it)->text(0));

    // Another program rewrites the receivers, one depth changed.
    const fs::path r01 = f.demo / "SPS" / "Demo.r01";
    std::string bytes = TestSupport::ReadFileBytes(r01);
    const std::size_t at = bytes.find("R   2002.00");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 30] = bytes[at + 30] == '9' ? '8' : '9';
    TestSupport::WriteFileBytes(r01.string() + ".new", bytes);
    fs::rename(r01.string() + ".new", r01);
    QTest::qWait(2500);
    ASSERT_EQ(TestSupport::ReadFileBytes(r01), bytes);

    std::vector<QString> after;
    for (QTreeWidgetItemIterator it(f.database->Contents); *it; ++it)
        if ((*it)->isExpanded()) after.push_back((*it)->text(0));
    EXPECT_EQ(after, expanded);
    chosen = LineNode(*f.database, "Receiver", "2002.00");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(f.database->Contents->currentItem(), chosen);
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(f.database->focusWidget(), f.database->Contents);
    QTest::keyClick(f.database->Contents, Qt::Key_Down);
    ASSERT_NE(f.database->Contents->currentItem(), nullptr);
    EXPECT_EQ(f.database->Contents->currentItem()->text(0), QStringLiteral("2003.00"));
}

// Each edit of the store made through the database window's menus, grid and tree: a visible map
// draws the store as it is afterwards, and the main window counts its lines and files.
TEST(MainDatabase, EveryStoreEditIsDrawnByTheMapAndCountedByTheMainWindow) {
    enum class Edit { DeleteRecordsAndSaveLine, InstrumentCodeTool, DropOnAnotherFile };
    const std::pair<const char*, Edit> cases[] = {{"Delete Records and Save Line", Edit::DeleteRecordsAndSaveLine},
                                                  {"Instrument Code Processing deleting E2 records", Edit::InstrumentCodeTool},
                                                  {"a line dropped onto another file", Edit::DropOnAnotherFile}};
    for (const auto& [what, edit] : cases) {
        SCOPED_TRACE(what);
        WiredFixture f;
        f.ShowStarted();
        f.ShowMap();
        const int drawn = f.map->Controller().Drawer().drawnPoints;
        f.main->DatabaseBtn->click();
        ASSERT_TRUE(f.database->isVisible());
        int lines = 3, files = 1;
        switch (edit) {
        case Edit::DeleteRecordsAndSaveLine: {
            f.database->Contents->setCurrentItem(LineNode(*f.database, "Source", "5001.00"));
            f.database->PageControl->setCurrentWidget(f.database->DataPage);
            TRecordTableModel* model = f.database->DataModel;
            f.database->DataGrid->selectionModel()->select(
                QItemSelection(model->index(1, 0), model->index(3, 0)), QItemSelectionModel::ClearAndSelect);
            f.database->DeleteRecords->trigger();
            ASSERT_EQ(f.map->Controller().Drawer().drawnPoints, drawn) << "grid edits are not the store's yet";
            f.database->SaveLine->trigger();
            break;
        }
        case Edit::InstrumentCodeTool: {
            f.database->Contents->setCurrentItem(LineNode(*f.database, "Source", "5001.00"));
            QAction* tool = ActionNamed(*f.database, "Instrument Code Processing");
            ASSERT_NE(tool, nullptr);
            f.recorder.Queue({1, {}, {2}, {"E2", ""}});
            tool->trigger();
            EXPECT_EQ(f.recorder.Last().Text, "1 lines processed");
            break;
        }
        case Edit::DropOnAnotherFile: {
            f.database->NewSourceFile->trigger();
            ++files;
            QTreeWidgetItem* target = FileNode(*f.database, App::KIND_SOURCE, "New File");
            ASSERT_NE(target, nullptr);
            QTreeWidgetItem* line = LineNode(*f.database, "Source", "5002.00");
            ASSERT_NE(line, nullptr);
            f.database->Contents->setCurrentItem(line);
            DropOn(*f.database, target);
            target = FileNode(*f.database, App::KIND_SOURCE, "New File");
            ASSERT_NE(target, nullptr);
            ASSERT_EQ(target->childCount(), 1) << "the line was copied";
            ++lines;
            break;
        }
        }
        EXPECT_NE(StoreSourcePoints(), drawn) << "the edit changed what there is to draw";
        EXPECT_EQ(f.map->Controller().Drawer().drawnPoints, StoreSourcePoints());
        EXPECT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(lines, files));
        EXPECT_TRUE(f.Errors().empty());
    }
}

// New File, its in-place rename, a drop onto it and Save As: the Setup window's source lists show
// each at once, the main window counts the new file as soon as the tree selects it, and a Setup
// Apply afterwards keeps the project's list (and the file in the store) as the database window left
// it; the open tree follows what an Apply loads.
TEST(MainDatabase, SetupShowsTheFilesTheDatabaseWindowMakesAndItsApplyKeepsThem) {
    WiredFixture f;
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    TSetup::FilePage& sources = f.setup->FilePages[App::KIND_SOURCE];
    ASSERT_EQ(Names(sources.DstList), std::vector<std::string>{"Demo.s01"});
    // A value changed on a Setup page and not applied yet.
    proj_parms_struct shown = App::ProjectState().ProjParms;
    shown.Report_File = "Reports/NotApplied.txt";
    f.setup->LoadFromProject(shown);

    // The new file's list goes into the project file alone; Setup keeps its edit.
    f.database->NewSourceFile->trigger();
    EXPECT_EQ(Names(sources.DstList), (std::vector<std::string>{"Demo.s01", "New File"}));
    EXPECT_FALSE(Holds(Names(sources.SrcList), "New File"));
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(3, 2));
    proj_parms_struct stored;
    ASSERT_TRUE(VelmorProjectFile(f.prj).Load(stored));
    ASSERT_EQ(stored.S_Files.size(), 2u);
    EXPECT_EQ(stored.S_Files[1].FileName, "New File");
    EXPECT_EQ(stored.R_Files.size(), 1u);
    EXPECT_EQ(stored.Report_File, "Reports/DemoScan.txt");
    f.setup->StoreToProject(shown);
    EXPECT_EQ(shown.Report_File, "Reports/NotApplied.txt");

    // The user types the name into the editor the new node opened.
    auto* editor = f.database->Contents->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Extra.s01"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(fs::exists(f.demo / "SPS" / "Extra.s01"));
    EXPECT_EQ(Names(sources.DstList), (std::vector<std::string>{"Demo.s01", "Extra.s01"}));
    EXPECT_FALSE(Holds(Names(sources.SrcList), "New File"));

    // A line dropped onto it, and the other file saved under a third name.
    f.database->Contents->setCurrentItem(LineNode(*f.database, "Source", "5003.00"));
    DropOn(*f.database, FileNode(*f.database, App::KIND_SOURCE, "Extra.s01"));
    f.database->Contents->setCurrentItem(FileNode(*f.database, App::KIND_SOURCE, "Demo.s01"));
    f.recorder.Queue({1, (f.demo / "SPS" / "Copy.s01").string(), {}});
    f.database->SaveAs->trigger();
    ASSERT_TRUE(fs::exists(f.demo / "SPS" / "Copy.s01"));
    EXPECT_TRUE(Holds(Names(sources.SrcList), "Copy.s01"));
    EXPECT_EQ(Names(sources.DstList), (std::vector<std::string>{"Demo.s01", "Extra.s01"}));
    f.main->SetupBtn->click();
    f.setup->PageControl->setCurrentIndex(App::KIND_SOURCE);
    KeepGrab(*f.setup, "setup-after-new-file.png");
    KeepGrab(*f.database, "database-after-drop.png");

    // Apply: the project file lists both files, and the dropped line stays in memory (No to reading
    // the edited file again).
    f.recorder.QueueResult(Gui::IDNO);
    f.setup->ApplyBtn->click();
    EXPECT_EQ(f.recorder.Last().Text, "Re-load existing Source files?\n\nChanges made to database will be discarded");
    proj_parms_struct saved;
    ASSERT_TRUE(VelmorProjectFile(f.prj).Load(saved));
    ASSERT_EQ(saved.S_Files.size(), 2u);
    EXPECT_EQ(saved.S_Files[0].FileName, "Demo.s01");
    EXPECT_EQ(saved.S_Files[1].FileName, "Extra.s01");
    ASSERT_EQ(App::ProjectState().LoadedFileCount[App::KIND_SOURCE], 2);
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(4, 2));
    QTreeWidgetItem* extra = FileNode(*f.database, App::KIND_SOURCE, "Extra.s01");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->childCount(), 1);

    // Taken off Setup's list and applied: the load asks about its dropped line, not saved yet, and
    // after the Yes the open tree follows the load.
    sources.DstList->clearSelection();
    sources.DstList->topLevelItem(1)->setSelected(true);
    sources.ExcludeBtn->click();
    // The demo's CRS, missing from the scratch databases, is told first.
    f.recorder.QueueResult(Gui::IDOK);
    f.recorder.QueueResult(Gui::IDYES);
    f.setup->ApplyBtn->click();
    EXPECT_EQ(f.recorder.Last().Text, (f.demo / "SPS" / "Extra.s01").string() +
                                          "\n\nholds edits that are not saved; removing it from the project discards "
                                          "them.\n\nDiscard them? No keeps it loaded with its edits");
    ASSERT_EQ(App::ProjectState().LoadedFileCount[App::KIND_SOURCE], 1);
    EXPECT_EQ(f.database->CategoryNodes[App::KIND_SOURCE]->childCount(), 1);
    EXPECT_EQ(FileNode(*f.database, App::KIND_SOURCE, "Extra.s01"), nullptr);
    EXPECT_TRUE(f.Errors().empty());
}

// Import Data to Current Table over two selected lines from one data file of shots 101 to 120: each
// line finds its shots from the first record, a shot the line holds twice takes the same record.
TEST(MainDatabase, ImportDataGoesToEverySelectedLine) {
    WiredFixture f;
    std::string records;
    for (int sp = 101; sp <= 120; ++sp) records += std::to_string(sp) + "  " + std::to_string(sp / 10.0).substr(0, 4) + "\n";
    const fs::path data = f.dir.Path() / "statics.txt";
    TestSupport::WriteFileBytes(data, records);
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    for (const char* name : {"5001.00", "5002.00"}) {
        QTreeWidgetItem* line = LineNode(*f.database, "Source", name);
        ASSERT_NE(line, nullptr) << name;
        line->setSelected(true);
    }
    QAction* tool = ActionNamed(*f.database, "Import Data to Current Table");
    ASSERT_NE(tool, nullptr);
    f.recorder.Queue({1, {}, {0, 1, 1, 0, 0}, {data.string(), "pppp xxxx"}});
    tool->trigger();
    const auto& lines = App::ProjectState().SFileData[0].lines;
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t l = 0; l < 2; ++l)
        for (const auto& p : lines[l].points) EXPECT_NEAR(p.attributes[0], p.pointNumber / 10.0, 1e-9) << p.pointNumber;
    EXPECT_EQ(lines[2].points[0].attributes[0], 0) << "a line not selected keeps its values";
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && widget->windowTitle() == "External data error log");
}

// Import Data to Current Table from a shapefile of shot points or a DXF drawing, which hold positions
// and no values by shot or time: the error log names the file and says why, and no point changes.
TEST(MainDatabase, ImportDataFromADrawingSaysItHoldsNoValuesToImport) {
    WiredFixture f;
    const fs::path shp = f.dir.Path() / "shots.shp";
    {
        const std::string base = (f.dir.Path() / "shots").string();
        SHPHandle points = SHPCreate(base.c_str(), SHPT_POINT);
        DBFHandle table = DBFCreate(base.c_str());
        const int field = DBFAddField(table, "SP", FTDouble, 10, 1);
        for (int sp = 101; sp <= 103; ++sp) {
            const double x = 600000.0 + sp, y = 6500000.0;
            SHPObject* object = SHPCreateSimpleObject(SHPT_POINT, 1, &x, &y, nullptr);
            DBFWriteDoubleAttribute(table, SHPWriteObject(points, -1, object), field, sp);
            SHPDestroyObject(object);
        }
        SHPClose(points);
        DBFClose(table);
    }
    const fs::path dxf = f.dir.Path() / "shots.DXF";
    TestSupport::WriteFileBytes(dxf, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n600101\n20\n6500000\n0\nENDSEC\n0\nEOF\n");
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    QTreeWidgetItem* node = LineNode(*f.database, "Source", "5001.00");
    ASSERT_NE(node, nullptr);
    node->setSelected(true);
    QAction* tool = ActionNamed(*f.database, "Import Data to Current Table");
    ASSERT_NE(tool, nullptr);
    const Domain::SPS::TFileData& sources = App::ProjectState().SFileData[0];
    const auto statics = [&sources] {
        std::vector<double> values;
        for (const auto& p : sources.lines.at(0).points) values.push_back(p.attributes[0]);
        return values;
    };
    const std::vector<double> before = statics();
    const std::pair<fs::path, const char*> files[] = {{shp, "a shapefile"}, {dxf, "a DXF drawing"}};
    for (const auto& [file, kind] : files) {
        SCOPED_TRACE(file.string());
        f.recorder.Queue({1, {}, {0, 1, 1, 0, 0}, {file.string(), "pppp xxxx"}});
        tool->trigger();
        std::vector<TLogView*> logs;
        for (TLogView* view : f.database->findChildren<TLogView*>())
            if (view->isVisible() && view->windowTitle() == "External data error log") logs.push_back(view);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0]->MainLog->toPlainText().toStdString(),
                  "Errors found reading external data from " + file.string() + "\n" + file.string() + ": " + kind +
                      " holds lines and points, not time or shot records; use a text file");
        logs[0]->close();
        EXPECT_EQ(statics(), before);
        EXPECT_FALSE(sources.HoldsUnsavedEdits());
    }
}

// A line deleted in the database window while the SPS edit window lists the loaded sources: the edit
// window lists the lines that are left, and its edit list reaches the line that moved up.
TEST(MainDatabase, TheSPSEditWindowFollowsLinesDeletedInTheDatabaseWindow) {
    WiredFixture f;
    f.ShowStarted();
    f.main->MainMenuUtilitiesEditwithQVXExclusionList->trigger();
    TSPSEdit* edit = nullptr;
    for (QObject* child : f.main->children())
        if (auto* window = dynamic_cast<TSPSEdit*>(child)) edit = window;
    ASSERT_NE(edit, nullptr);
    edit->LinesFromCombo->setCurrentIndex(1);
    emit edit->LinesFromCombo->activated(1);
    ASSERT_EQ(edit->SPSList->topLevelItemCount(), 3);
    f.main->DatabaseBtn->click();
    f.database->Contents->setCurrentItem(LineNode(*f.database, "Source", "5002.00"));
    f.recorder.QueueResult(Gui::IDOK);
    f.database->DeleteLines->trigger();
    const auto& lines = App::ProjectState().SFileData[0].lines;
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(edit->SPSList->topLevelItemCount(), 2);
    EXPECT_EQ(edit->SPSList->topLevelItem(1)->text(1), "5003.00");
    const std::string list = f.dir.File("kill.txt");
    char missing[64];
    std::snprintf(missing, sizeof missing, "  - Missing      5003     %.0f\n", lines[1].points.at(0).pointNumber);
    TestSupport::WriteFileBytes(list, std::string("Navigation file Demo.p190\n") + missing);
    f.recorder.Queue({1, list, {}});
    edit->AddScriptBtn->click();
    edit->Action->button(1)->click();
    edit->ProcessBtn->click();
    EXPECT_EQ(lines[1].points[0].pointCode.view(), "KL");
    edit->close();
}

// File > Save As asks before replacing a file, naming a file of the project as such, and for the
// header with the ".txt" a bare name gets; No leaves the file byte for byte. The file's own name is
// its Save and asks nothing.
TEST(MainDatabase, SaveAsAsksBeforeReplacingAFileOfTheProjectOrTheUser) {
    WiredFixture f;
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    const fs::path r01 = f.demo / "SPS" / "Demo.r01";
    const std::string receivers = TestSupport::ReadFileBytes(r01);
    f.database->Contents->setCurrentItem(FileNode(*f.database, App::KIND_SOURCE, "Demo.s01"));
    f.recorder.Queue({1, r01.string(), {}});
    f.recorder.QueueResult(Gui::IDNO);
    f.database->SaveAs->trigger();
    EXPECT_EQ(f.recorder.Last().Text, "File " + r01.string() +
                                          " is a file of the open project Demo\n\nReplacing it changes the project's data; "
                                          "the project reads it again\n\nReplace it?");
    EXPECT_EQ(TestSupport::ReadFileBytes(r01), receivers);

    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    const std::size_t asked = f.recorder.Asked().size();
    f.recorder.Queue({1, s01.string(), {}});
    f.database->SaveAs->trigger();
    EXPECT_EQ(f.recorder.Asked().size(), asked + 1);

    const fs::path notes = f.dir.Path() / "notes.txt";
    TestSupport::WriteFileBytes(notes, "the user's notes");
    f.database->Contents->setCurrentItem(f.database->HeaderNode);
    for (const int answer : {Gui::IDNO, Gui::IDYES}) {
        f.recorder.Queue({1, (f.dir.Path() / "notes").string(), {}});
        f.recorder.QueueResult(answer);
        f.database->SaveAs->trigger();
        EXPECT_EQ(f.recorder.Last().Text, "File " + notes.string() + " already exists\n\nReplace it?");
        if (answer == Gui::IDNO) {
            EXPECT_EQ(TestSupport::ReadFileBytes(notes), "the user's notes");
        }
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(notes).substr(0, 1), "H");
    EXPECT_FALSE(fs::exists(f.dir.Path() / "notes"));
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
}

// Soundings at the receivers in latitude and longitude, depth 42, read by the bathymetry tool of the
// database window's Utilities menu.
TEST(MainDatabase, TheBathymetryToolProjectsLatitudesAndLongitudesWithTheProjectCRS) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    enum class CRS { Projected, NamedButUnavailable, None };
    const std::pair<const char*, CRS> cases[] = {{"the demo's CRS, UTM zone 31N", CRS::Projected},
                                                 {"a CRS the databases do not hold", CRS::NamedButUnavailable},
                                                 {"no CRS", CRS::None}};
    // The soundings, placed by the first case's CRS.
    std::string records;
    for (const auto& [what, crs] : cases) {
        SCOPED_TRACE(what);
        WiredFixture f([&, crs = crs](WiredFixture& w) {
            if (crs == CRS::None) w.DropDemoCRS();
            if (crs != CRS::Projected) return;
            fs::create_directories(fs::path(w.dir.File("Databases")) / "EPSG");
            fs::copy_file(reference, fs::path(w.dir.File("Databases")) / "EPSG" / "epsg.db");
        });
        if (crs == CRS::Projected) {
            const Domain::ModuleData& module = f.main->Session().GetModuleData();
            ASSERT_EQ(module.GetProjectCRSCode(), 32631);
            constexpr double degrees = 180.0 / 3.14159265358979323846;
            for (const auto& line : App::ProjectState().RFileData[0].lines)
                for (const auto& p : line.points) {
                    double lat = 0, lon = 0;
                    ASSERT_TRUE(module.GridToGeographic(p.easting, p.northing, lat, lon));
                    char record[64];
                    std::snprintf(record, sizeof record, "%12.8f %12.8f   42.0\n", lon * degrees, lat * degrees);
                    records += record;
                }
            ASSERT_EQ(records.substr(0, 4), "  2.") << "longitudes of about 2 degrees east: " << records.substr(0, 40);
        }
        const fs::path data = f.dir.Path() / "soundings.txt";
        TestSupport::WriteFileBytes(data, records);
        f.ShowStarted();
        f.main->DatabaseBtn->click();
        QAction* tool = ActionNamed(*f.database, "Interpolate Depths from Bathymetry File");
        ASSERT_NE(tool, nullptr);
        // Fixed width: longitude as X, a blank column as Y, latitude degrees (which make the records
        // geographic), depth.
        const std::string format = std::string(12, 'X') + "Y" + std::string(12, 'D') + "   ZZZZ";
        f.recorder.Queue({1, {}, {0, 1, 30, 0, 1, 0, 0}, {data.string(), format, ""}});
        const std::size_t errors = f.Errors().size();
        tool->trigger();
        const auto& receivers = App::ProjectState().RFileData[0].lines;
        if (crs == CRS::Projected) {
            EXPECT_EQ(f.recorder.Last().Text,
                      "All points interpolated\n\nSelect File | Save All from menu to save all changes to file");
            for (const auto& line : receivers)
                for (const auto& p : line.points) EXPECT_NEAR(p.attributes[4], 42.0, 1e-9);
            EXPECT_EQ(f.Errors().size(), errors);
        } else {
            ASSERT_EQ(f.Errors().size(), errors + 1);
            const std::string refusal = f.Errors().back();
            EXPECT_EQ(refusal.find(data.string()), 0u) << refusal;
            EXPECT_EQ(refusal.find("Set the project CRS first") != std::string::npos, crs == CRS::None) << refusal;
            EXPECT_EQ(refusal.find("EPSG:32631 gives no map projection") != std::string::npos, crs != CRS::None) << refusal;
            EXPECT_NE(receivers[0].points[0].attributes[4], 42.0);
        }
    }
}

// A receiver killed on the map, with the map left open.
struct KilledOnTheMap {
    std::string line;
    double point = 0.0;
};

// A right click on the point, then a command of the map's pop-up menu.
void PopupCommand(WiredFixture& f, const Domain::SPS::point_struct& point, const char* action) {
    Map::MapController& map = f.map->Controller();
    auto* image = f.map->findChild<TMapImage*>("Image");
    QTest::mouseClick(image, Qt::RightButton, {}, map.PixelOf(point) - QPoint(map.View().ViewWidth, map.View().ViewHeight));
    f.map->findChild<QAction*>(action)->trigger();
    f.map->findChild<QMenu*>("PopupMenu")->hide();
}

KilledOnTheMap KillOnTheMap(WiredFixture& f) {
    Map::MapController& map = f.map->Controller();
    const auto& r = map.Files().receivers[0]->lines[1].points[10];
    const Map::PointHit target = map.FindPointUnderCursor(map.PixelOf(r).x(), map.PixelOf(r).y());
    EXPECT_TRUE(target.IsSet());
    if (!target.IsSet()) return {};
    KilledOnTheMap killed{target.file->lines[static_cast<std::size_t>(target.ref.line)].name, target.point->pointNumber};
    PopupCommand(f, r, "KillPoint");
    EXPECT_EQ(target.point->pointCode, "KL");
    return killed;
}

// No to the map's question at quit: the database window does not ask about the same file again.
TEST(MainDatabase, APointKilledOnTheMapAndAnsweredNoAtQuitIsAskedAboutOnce) {
    WiredFixture f;
    f.ShowStarted();
    f.ShowMap();
    const std::string original = TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.r01");
    KillOnTheMap(f);
    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    const std::size_t asked = f.recorder.Asked().size();
    f.recorder.QueueResult(Gui::IDNO);
    f.recorder.QueueResult(Gui::IDCANCEL);
    EXPECT_TRUE(f.main->close());
    ASSERT_EQ(f.recorder.Asked().size(), asked + 1);
    EXPECT_NE(f.recorder.Asked()[asked].Text.find("One or more points have been edited"), std::string::npos);
    EXPECT_EQ(TestSupport::ReadFileBytes(f.demo / "SPS" / "Demo.r01"), original);
}

// Saved with the database window's Save All: the kill is in the file, and quitting asks nothing.
TEST(MainDatabase, APointKilledOnTheMapIsWrittenBySaveAllAndNotAskedAboutAgain) {
    WiredFixture f;
    f.ShowStarted();
    f.ShowMap();
    const KilledOnTheMap killed = KillOnTheMap(f);
    f.main->DatabaseBtn->click();
    f.recorder.QueueResult(Gui::IDOK);
    f.database->SaveAll->trigger();
    EXPECT_EQ(f.recorder.Last().Text, "All unsaved files will be overwritten with the latest database changes");
    const Domain::SPS::TFileData back = ReadBack('R', f.demo / "SPS" / "Demo.r01");
    const Domain::SPS::TLineData* line = LineNamed(back, killed.line);
    ASSERT_NE(line, nullptr);
    const auto point =
        std::find_if(line->points.begin(), line->points.end(), [&](const auto& p) { return p.pointNumber == killed.point; });
    ASSERT_NE(point, line->points.end());
    EXPECT_EQ(point->pointCode, "KL");
    const std::size_t asked = f.recorder.Asked().size();
    EXPECT_TRUE(f.main->close());
    EXPECT_EQ(f.recorder.Asked().size(), asked) << f.recorder.Last().Text;
}

// A point killed on the map, then the store read again from the files: by Undo All Edits, and by
// Setup's Apply after another program rewrote the file without the first receiver line, so that
// every point after it is another record. Un-kill, there or anywhere, has no kill left to undo:
// the codes stay as the file gives them, no file is edited and the file is as it was written.
TEST(MainDatabase, AReloadedStoreLeavesTheMapNoKillToUndo) {
    enum class Reload { UndoAllEdits, SetupApplyAfterTheFileChanged };
    for (const Reload road : {Reload::UndoAllEdits, Reload::SetupApplyAfterTheFileChanged}) {
        SCOPED_TRACE(road == Reload::UndoAllEdits ? "Undo All Edits" : "Setup Apply after the file changed");
        WiredFixture f([](WiredFixture& w) { w.DropDemoCRS(); });
        f.ShowStarted();
        f.ShowMap();
        const fs::path r01 = f.demo / "SPS" / "Demo.r01";
        std::string onDisk = TestSupport::ReadFileBytes(r01);
        const KilledOnTheMap killed = KillOnTheMap(f);
        if (road == Reload::UndoAllEdits) {
            f.main->DatabaseBtn->click();
            f.recorder.QueueResult(Gui::IDYES);  // "Re-load existing Receiver files?"
            f.database->UndoAllEdits->trigger();
        } else {
            const std::size_t first = onDisk.find("\nR");
            ASSERT_NE(first, std::string::npos);
            const std::string line = onDisk.substr(first + 1, 11);
            std::size_t end = first;
            while (onDisk.compare(end + 1, 11, line) == 0) end = onDisk.find('\n', end + 1);
            onDisk.erase(first, end - first);
            TestSupport::WriteFileBytes(r01.string(), onDisk);
            f.main->SetupBtn->click();
            f.recorder.QueueResult(Gui::IDYES);  // "… has changed on disk … Re-load it?"
            f.setup->ApplyBtn->click();
        }
        const Domain::SPS::TFileData& store = App::ProjectState().RFileData[0];
        ASSERT_EQ(store.fullPath, r01.string());
        const Domain::SPS::TFileData back = ReadBack('R', r01);
        ASSERT_EQ(store.lines.size(), back.lines.size());
        const Domain::SPS::TLineData* line = LineNamed(store, killed.line);
        ASSERT_NE(line, nullptr);
        const auto point =
            std::find_if(line->points.begin(), line->points.end(), [&](const auto& p) { return p.pointNumber == killed.point; });
        ASSERT_NE(point, line->points.end());
        ASSERT_NE(point->pointCode, "KL");
        PopupCommand(f, *point, "UnkillPoint");
        Map::MapController& map = f.map->Controller();
        for (const auto& l : store.lines)
            for (const auto& p : l.points) map.UnkillPoint(map.PixelOf(p).x(), map.PixelOf(p).y());
        for (std::size_t l = 0; l < back.lines.size(); ++l)
            for (std::size_t p = 0; p < back.lines[l].points.size(); ++p)
                EXPECT_EQ(store.lines[l].points[p].pointCode, back.lines[l].points[p].pointCode) << back.lines[l].name;
        EXPECT_FALSE(store.HoldsUnsavedEdits());
        EXPECT_FALSE(map.HasUnsavedEdits());
        EXPECT_FALSE(Database::HoldsUnsavedFiles(App::ProjectState()));
        const std::size_t asked = f.recorder.Asked().size();
        EXPECT_TRUE(f.main->close());
        EXPECT_EQ(f.recorder.Asked().size(), asked) << f.recorder.Last().Text;
        EXPECT_EQ(TestSupport::ReadFileBytes(r01), onDisk);
    }
}

}  // namespace
