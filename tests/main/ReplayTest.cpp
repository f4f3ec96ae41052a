// The replay: the walk's marks, skipped indexes and previous point, and the replay window driving
// it from the main window (start, step, pause, stop, and the program closing while it plays).
#include "domain/SPSFileData.h"
#include "main/MainTestSupport.h"
#include "main/Replay.h"
#include "main/ReplayControlForm.h"
#include "project/OpenProjectState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using App::replay_position_struct;

// Stands in for the map and keeps what the walk asks to be drawn. The entries of steps and
// previous at one index belong to the same call.
struct RecordingView : IReplayView {
    std::vector<replay_position_struct> steps;
    std::vector<std::optional<replay_position_struct>> previous;
    std::vector<replay_position_struct> marks;
    int begun = 0, ended = 0, updates = 0;
    void BeginReplay() override { ++begun; }
    void EndReplay() override { ++ended; }
    void DrawReplayStep(const replay_position_struct& at, const std::optional<replay_position_struct>& before) override {
        steps.push_back(at);
        previous.push_back(before);
    }
    // The call carries no position, so the mark is taken to be the step drawn last. This needs
    // DrawReplayStep to come first for a mark; with no step recorded, back() would have nothing to
    // return.
    void DrawReplayReceivers() override { marks.push_back(steps.back()); }
    void UpdateReplayImage() override { ++updates; }
};

// One source file whose lines hold points with the given indexes.
struct Store {
    App::OpenProjectState state;
    explicit Store(const std::vector<std::vector<std::int32_t>>& lines) {
        state.AllocateSlots();
        Domain::SPS::TFileData& file = state.SFileData[0];
        file.loaded = true;
        for (const auto& indexes : lines) {
            file.lines.emplace_back();
            for (std::int32_t index : indexes) {
                Domain::SPS::point_struct p;
                p.pointIndex = index;
                file.lines.back().points.push_back(p);
            }
        }
        state.NumSFiles = 1;
    }
};

// Keeps the point numbers alone, which is enough for a store with a single line; walks over
// several lines compare the whole positions.
std::vector<std::int32_t> MarkedPoints(const RecordingView& view) {
    std::vector<std::int32_t> points;
    for (const auto& m : view.marks) points.push_back(m.point);
    return points;
}

TEST(ReplayWalk, MarksSkippedIndexesAndIntervalsAsATable) {
    // In the third case the interval is 5 and the point at position 5 has index 2, which is
    // switched off. The mark at 0 is taken, the one at 5 is missed and position 10 gets none
    // either, so one mark and 11 of the 12 points remain.
    struct Case {
        const char* what;
        std::string interval;
        std::vector<std::int32_t> line;
        std::vector<std::int32_t> offIndexes;  // switched off for plotting
        std::vector<std::int32_t> marks;
        std::int32_t played;
    } cases[] = {
        {"every point a mark", "1", {1, 1, 1, 1}, {}, {0, 1, 2, 3}, 4},
        {"marks at 0, N and 2N", "5", std::vector<std::int32_t>(12, 1), {}, {0, 5, 10}, 12},
        {"an unplayed mark ends the marks", "5", {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1}, {2}, {0}, 11},
        {"an unplayed first point: no marks", "1", {2, 1, 1}, {2}, {}, 2},
        {"interval 0: position 0 only", "0", {1, 1, 1}, {}, {0}, 3},
        {"no number: position 0 only", "abc", {1, 1, 1}, {}, {0}, 3},
        {"negative: position 0 only", "-3", {1, 1, 1}, {}, {0}, 3},
        {"indexes without a switch play", "1", {0, 101, 100000}, {}, {0, 1, 2}, 3},
    };
    for (const Case& c : cases) {
        Store store({c.line});
        // The switch of index i sits at i - 1, so switching off index 2 clears element 1. Index 0
        // has no element of its own.
        for (std::int32_t off : c.offIndexes) store.state.SourceIndexPlotFlags[static_cast<std::size_t>(off - 1)] = 0;
        RecordingView view;
        TReplay walk(store.state, &view, [&] { return TReplay::IntervalFromText(c.interval); });
        int steps = 0;
        while (walk.Step() != TReplay::StepResult::Finished) ++steps;
        // A step that meets an unplayed point goes on to the next playable one within the same
        // call, so the steps before Finished equal the points played. {2, 1, 1} with index 2 off
        // takes two steps.
        EXPECT_EQ(MarkedPoints(view), c.marks) << c.what;
        EXPECT_EQ(steps, c.played) << c.what;
        EXPECT_EQ(store.state.PlayedPointCount, c.played) << c.what;
        // The image is refreshed once for each mark and not for the points between marks.
        EXPECT_EQ(view.updates, static_cast<int>(c.marks.size())) << c.what;
        EXPECT_EQ(walk.Step(), TReplay::StepResult::Finished) << c.what;
    }
}

TEST(ReplayWalk, EachLineStartsItsMarksAndThePreviousPointIsNeverInvented) {
    Store store({{1, 1, 1}, {}, {1, 1}});
    // The first point is not played, so the walk starts without a previous point at 0/0/0.
    store.state.SourceIndexPlotFlags[1] = 0;
    store.state.SFileData[0].lines[0].points[0].pointIndex = 2;
    RecordingView view;
    TReplay walk(store.state, &view, [] { return 2L; });
    while (walk.Step() != TReplay::StepResult::Finished) {
    }
    const std::vector<replay_position_struct> steps = {{0, 0, 1}, {0, 0, 2}, {0, 2, 0}, {0, 2, 1}};
    EXPECT_EQ(view.steps, steps);
    ASSERT_EQ(view.previous.size(), 4u);
    EXPECT_FALSE(view.previous[0].has_value());
    EXPECT_EQ(view.previous[1], (replay_position_struct{0, 0, 1}));
    EXPECT_EQ(view.previous[2], (replay_position_struct{0, 0, 2}));
    // Line 0 missed its mark at 0, so it has none; line 2 takes its mark at 0 again.
    EXPECT_EQ(view.marks, (std::vector<replay_position_struct>{{0, 2, 0}}));
    // Only the last played point keeps its replay mark; it stays the selected point.
    EXPECT_TRUE(store.state.SFileData[0].lines[2].points[1].replayMark);
    EXPECT_FALSE(store.state.SFileData[0].lines[2].points[0].replayMark);
    EXPECT_EQ(store.state.ReplayPosition, (replay_position_struct{0, 2, 1}));
}

TEST(ReplayWalk, AStoreThatShrinksUnderTheWalkEndsItWithoutReadingPastIt) {
    Store store({{1, 1, 1, 1}});
    // A walk needs no view: with a null one it still advances and reports its marks. Interval 1
    // makes each point a mark.
    TReplay walk(store.state, nullptr, [] { return 1L; });
    EXPECT_EQ(walk.Step(), TReplay::StepResult::PlayedAtMark);
    EXPECT_EQ(walk.Step(), TReplay::StepResult::PlayedAtMark);
    // Two points are still due when the lines go away, so the next step has to look at the store
    // again instead of relying on sizes it saw earlier. Freeing the slots afterwards takes away
    // even the file that held them.
    store.state.SFileData[0].lines.clear();
    EXPECT_EQ(walk.Step(), TReplay::StepResult::Finished);
    store.state.FreeSlots();
    EXPECT_EQ(walk.Step(), TReplay::StepResult::Finished);
}

// The main window with its replay window, as at start-up.
struct ReplayFixture : MainTest::MainFixture {
    std::unique_ptr<TReplayControl> control = std::make_unique<TReplayControl>();
    RecordingView view;
    // The global pointer is set before the forms are wired, and the view is in place before the
    // demo starts, so the recording misses no call.
    ReplayFixture() {
        ReplayControl = control.get();
        main->WireOtherForms();
        main->SetReplayView(&view);
        StartDemo();
    }
    // The main window goes first because it is wired to the control and holds a pointer to the
    // view. Left to the base class, it would be destroyed after both of them.
    ~ReplayFixture() {
        main.reset();
        control.reset();
        ReplayControl = nullptr;
    }
    std::string Caption(const QPushButton* b) const { return b->text().toStdString(); }
    // Lets the replay's timer run until the condition holds (or five seconds have gone).
    template <class Done>
    void RunUntil(Done done) {
        // The limit turns a replay that never gets there into failed expectations instead of a
        // hanging test. If the condition already holds, no event is processed.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000) QCoreApplication::processEvents();
    }
};

TEST(ReplayWindow, StepStartsInStepModeAndAdvancesMarkByMarkStopEndsWhilePaused) {
    ReplayFixture f;
    App::OpenProjectState& state = App::ProjectState();
    // Step on a stopped replay both starts it and asks for a pause at the next mark, which is why
    // the captions already read Stop and Resume before any point is played.
    f.control->StepBtn->click();
    EXPECT_EQ(f.Caption(f.control->StartBtn), "Stop");
    EXPECT_EQ(f.Caption(f.control->PauseBtn), "Resume");
    EXPECT_TRUE(f.control->PauseBtn->isEnabled());
    EXPECT_TRUE(state.SourceSelected);
    EXPECT_EQ(f.view.begun, 1);
    f.RunUntil([&] { return f.main->ReplayPaused(); });
    EXPECT_EQ(state.PlayedPointCount, 1);
    // The click itself must leave the paused state. Otherwise the wait below would end at once and
    // the count would still be 1.
    f.control->StepBtn->click();
    f.RunUntil([&] { return f.main->ReplayPaused(); });
    EXPECT_EQ(state.PlayedPointCount, 2);
    EXPECT_EQ(state.ReplayPosition, (replay_position_struct{0, 0, 1}));

    // Stop while paused: ends at once, no other point played, the last one stays selected.
    f.control->StartBtn->click();
    EXPECT_FALSE(f.main->ReplayRunning());
    EXPECT_EQ(f.view.steps.size(), 2u);
    // Stopping clears the count of played points but leaves the position at the second point,
    // 0/0/1.
    EXPECT_EQ(state.PlayedPointCount, 0);
    EXPECT_EQ(f.Caption(f.control->StartBtn), "Start");
    EXPECT_EQ(f.Caption(f.control->PauseBtn), "Pause");
    EXPECT_FALSE(f.control->PauseBtn->isEnabled());
    EXPECT_EQ(f.view.ended, 1);
    EXPECT_EQ(state.ReplayPosition, (replay_position_struct{0, 0, 1}));
}

TEST(ReplayWindow, PauseWaitsForTheNextMarkAndAFinishedReplayRestoresTheMap) {
    ReplayFixture f;
    f.control->SPInterval->setText(QStringLiteral("4"));
    f.control->StartBtn->click();
    // No event has run since the start, so the pause is asked for before the first point. The
    // caption changes at once, while the replay itself pauses only on reaching the mark at
    // position 0, after one step.
    f.control->PauseBtn->click();
    EXPECT_EQ(f.Caption(f.control->PauseBtn), "Resume");
    f.RunUntil([&] { return f.main->ReplayPaused(); });
    EXPECT_EQ(f.view.marks.size(), 1u);
    EXPECT_EQ(f.view.steps.size(), 1u);
    f.control->PauseBtn->click();
    EXPECT_EQ(f.Caption(f.control->PauseBtn), "Pause");
    f.RunUntil([&] { return !f.main->ReplayRunning(); });
    EXPECT_FALSE(f.main->ReplayRunning());
    // The steps recorded before and after the pause must add up to the points of the whole file,
    // so resuming neither repeats a point nor drops one.
    std::size_t points = 0;
    for (const auto& line : App::ProjectState().SFileData[0].lines) points += line.points.size();
    EXPECT_EQ(f.view.steps.size(), points);
    EXPECT_EQ(f.view.ended, 1);
    EXPECT_EQ(f.Caption(f.control->StartBtn), "Start");
}

TEST(ReplayWindow, ClosingTheProgramWhilePlayingStopsTheReplayBeforeTheStoreIsFreed) {
    ReplayFixture f;
    f.control->StepBtn->click();
    // The replay is held at a mark but still counts as running, so closing has to end it: the view
    // gets its one EndReplay, and the slots are freed.
    f.RunUntil([&] { return f.main->ReplayPaused(); });
    f.main->show();
    ASSERT_TRUE(f.main->close());
    EXPECT_FALSE(f.main->ReplayRunning());
    EXPECT_FALSE(App::ProjectState().SFileData.IsAllocated());
    EXPECT_EQ(f.view.ended, 1);
}

}  // namespace
