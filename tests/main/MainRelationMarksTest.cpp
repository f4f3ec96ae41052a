// The relation marks as the program leaves them: after a Scan, the marks of the last shot and the
// last receiver of its gathers; after a pick on the relational map, those of the picked point, and
// again after the database window deleted shots and gave a re-shot point another index. Each time
// they are what the walk over every relation record and every point of the lines they name gives.
#include "database/ui/RecordTableModel.h"
#include "gui/MessageBoxes.h"
#include "main/WiredFixture.h"
#include "map/ui/MapImage.h"
#include "project/OpenProjectState.h"
#include "tests/scan/RelationWalk.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace MarksTest {

using Domain::SPS::TFileData;
using MainTest::WiredFixture;

std::vector<TFileData*> Loaded(App::OpenProjectState::FileSlots& files, int kind) {
    std::vector<TFileData*> list;
    for (int i = 0; i < App::ProjectState().LoadedFileCount[kind]; ++i) list.push_back(&files[static_cast<std::size_t>(i)]);
    return list;
}

struct Store {
    std::vector<TFileData*> sources = Loaded(App::ProjectState().SFileData, App::KIND_SOURCE);
    std::vector<TFileData*> receivers = Loaded(App::ProjectState().RFileData, App::KIND_RECEIVER);
    std::vector<TFileData*> relations = Loaded(App::ProjectState().XFileData, App::KIND_RELATION);
};

QAction* ActionNamed(QWidget& window, const char* text) {
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == QString::fromUtf8(text)) return action;
    return nullptr;
}

// A click on the map's image where the point is drawn.
void Click(WiredFixture& f, const Domain::SPS::point_struct& point) {
    Map::MapController& map = f.map->Controller();
    auto* image = f.map->findChild<TMapImage*>("Image");
    ASSERT_NE(image, nullptr);
    QTest::mouseClick(image, Qt::LeftButton, {}, map.PixelOf(point) - QPoint(map.View().ViewWidth, map.View().ViewHeight));
}

// The marks of the sources equal the walk's for the picked receiver, and the map counts them.
void ExpectSourcesOfPickedReceiver(WiredFixture& f, std::size_t count) {
    const Store store;
    const Map::RelationState& relation = f.map->Controller().Relation();
    ASSERT_TRUE(relation.receiverPicked);
    const Domain::SPS::TLineData* line = Map::LineAt(store.receivers, relation.selectedReceiver);
    const Domain::SPS::point_struct* receiver = Map::PointAt(store.receivers, relation.selectedReceiver);
    ASSERT_TRUE(line && receiver);
    const RelationWalk::Places walked = RelationWalk::Sources(*line, *receiver, store.relations, *store.sources[0]);
    EXPECT_EQ(walked.size(), count);
    EXPECT_EQ(RelationWalk::Marked(*store.sources[0]), walked);
    EXPECT_EQ(relation.relatedShotCount, static_cast<int>(walked.size()));
}

// The marks of the receivers equal the walk's for the picked shot, and the map counts them.
void ExpectReceiversOfPickedShot(WiredFixture& f, std::size_t count) {
    const Store store;
    const Map::RelationState& relation = f.map->Controller().Relation();
    ASSERT_TRUE(relation.shotPicked);
    const Domain::SPS::TLineData* line = Map::LineAt(store.sources, relation.selectedShot);
    const Domain::SPS::point_struct* shot = Map::PointAt(store.sources, relation.selectedShot);
    ASSERT_TRUE(line && shot);
    const RelationWalk::Places walked = RelationWalk::Receivers(*line, *shot, store.relations, *store.receivers[0]);
    EXPECT_EQ(walked.size(), count);
    EXPECT_EQ(RelationWalk::Marked(*store.receivers[0]), walked);
    EXPECT_EQ(relation.relatedReceiverCount, static_cast<int>(walked.size()));
}

}  // namespace MarksTest

using MarksTest::Store;
using MarksTest::WiredFixture;

TEST(MainRelationMarks, TheScanLeavesTheMarksOfItsLastShotAndLastReceiver) {
    WiredFixture f;
    for (int i = 0; i < 3; ++i) f.recorder.QueueResult(Gui::IDNO);  // the side files are not opened
    f.main->ScanBtn->click();
    ASSERT_TRUE(f.Errors().empty()) << f.Errors().front();
    const Store store;
    const Domain::SPS::TLineData& shotLine = store.sources.back()->lines.back();
    const RelationWalk::Places receivers =
        RelationWalk::Receivers(shotLine, shotLine.points.back(), store.relations, *store.receivers[0]);
    EXPECT_EQ(receivers.size(), 159u) << "the demo's last shot reaches every receiver";
    EXPECT_EQ(RelationWalk::Marked(*store.receivers[0]), receivers);
    const Domain::SPS::TLineData& receiverLine = store.receivers.back()->lines.back();
    const RelationWalk::Places sources =
        RelationWalk::Sources(receiverLine, receiverLine.points.back(), store.relations, *store.sources[0]);
    // Every shot but the five of index 2, which no record names.
    EXPECT_EQ(sources.size(), 61u - 5u);
    EXPECT_EQ(RelationWalk::Marked(*store.sources[0]), sources);
}

// A receiver picked on the relational map, then shots deleted in the database window (Delete
// Records and Save Line), a re-shot point given index 2 by its Auto-index tool, and the store read
// again (Undo All Edits) after a shot took another index in its file: the map draws the marks anew
// after each, as the walk finds them in the store as it is then.
TEST(MainRelationMarks, APickMarksWhatTheStoreHoldsAfterEachEditOfTheDatabaseWindow) {
    WiredFixture f;
    f.ShowStarted();
    f.ShowMap();
    f.map->Button("RelationalBtn")->click();
    // The first station of receiver line 2001 lies west of every shot.
    MarksTest::Click(f, Store().receivers[0]->lines[0].points[0]);
    MarksTest::ExpectSourcesOfPickedReceiver(f, 56);
    // A shot as well, then the receiver again: both indexes are made.
    MarksTest::Click(f, Store().sources[0]->lines[1].points[3]);
    MarksTest::ExpectReceiversOfPickedShot(f, 159);
    MarksTest::Click(f, Store().receivers[0]->lines[0].points[0]);
    MarksTest::ExpectSourcesOfPickedReceiver(f, 56);

    f.main->DatabaseBtn->click();
    ASSERT_TRUE(f.database->isVisible());
    f.database->Contents->setCurrentItem(MainTest::LineNode(*f.database, "Source", "5002.00"));
    f.database->PageControl->setCurrentWidget(f.database->DataPage);
    TRecordTableModel* model = f.database->DataModel;
    f.database->DataGrid->selectionModel()->select(QItemSelection(model->index(1, 0), model->index(3, 0)),
                                                   QItemSelectionModel::ClearAndSelect);
    f.database->DeleteRecords->trigger();
    f.database->SaveLine->trigger();
    ASSERT_EQ(Store().sources[0]->lines[1].points.size(), 18u);
    {
        SCOPED_TRACE("after Delete Records and Save Line");
        MarksTest::ExpectSourcesOfPickedReceiver(f, 53);
    }

    QAction* autoIndex = MarksTest::ActionNamed(*f.database, "Auto-index Source Points");
    ASSERT_NE(autoIndex, nullptr);
    autoIndex->trigger();
    {
        SCOPED_TRACE("after Auto-index Source Points");
        // The re-shot 110 of line 5002 has index 2 now, which no record names.
        MarksTest::ExpectSourcesOfPickedReceiver(f, 52);
    }

    // Shot 110 of line 5003 takes index 2 in the file, and the store is read again: every list as
    // long as before, the lines' first and last shots as they were.
    const std::filesystem::path sourceFile = f.demo / "SPS" / "Demo.s01";
    std::string text = TestSupport::ReadFileBytes(sourceFile);
    const std::size_t shot = text.find("S   5003.00    110.00  1E1");
    ASSERT_NE(shot, std::string::npos);
    text[shot + 23] = '2';
    TestSupport::WriteFileBytes(sourceFile, text);
    for (int i = 0; i < 3; ++i) f.recorder.QueueResult(Gui::IDYES);
    f.database->UndoAllEdits->trigger();
    {
        SCOPED_TRACE("after Undo All Edits");
        ASSERT_EQ(Store().sources[0]->lines[1].points.size(), 21u);
        MarksTest::ExpectSourcesOfPickedReceiver(f, 55);
    }
    EXPECT_TRUE(f.Errors().empty());
}
