#pragma once
// The replay's walk over the loaded source points in file, line and point order. Each call of Step
// plays the next point whose index is switched on for plotting: it becomes the selected source point,
// the point played before it is marked again as played, and at the interval marks of a line (its
// positions 0, N, 2N, ... counted over all its points, N read afresh at each mark) the receivers are
// redrawn. A mark that falls on a point that is not played is missed, and the line has no further
// marks. The walk runs on the window thread, one step at a time, so it never reads the store while
// anything changes it; it checks every position against the store as it stands at each step.
#include "domain/SPSDefinitions.h"
#include "project/OpenProjectState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What the replay asks of the map. The main window hands the calls on to the map window.
class IReplayView {
public:
    // Before the first step: remember the Relational and Hints buttons, press Relational (related
    // receivers highlighted), release Hints. After the last: give both back their states.
    virtual void BeginReplay() = 0;
    virtual void EndReplay() = 0;
    // The current point in the active source colour with its information shown; the point played
    // before it (none for the first) in grey.
    virtual void DrawReplayStep(const App::replay_position_struct& current,
                                const std::optional<App::replay_position_struct>& previous) = 0;
    // At an interval mark: the receivers redrawn, then the changed parts of the map repainted.
    virtual void DrawReplayReceivers() = 0;
    virtual void UpdateReplayImage() = 0;

protected:
    ~IReplayView() = default;
};

// The source point at that place in the store as it stands, null when there is none.
Domain::SPS::point_struct* SourcePointAt(App::OpenProjectState& state, const App::replay_position_struct& at);

class TReplay {
public:
    enum class StepResult { Played, PlayedAtMark, Finished };

    // readInterval gives the SP interval as the replay window shows it at each mark.
    TReplay(App::OpenProjectState& state, IReplayView* view, std::function<long()> readInterval);

    // Plays the next point; Finished when none is left.
    StepResult Step();
    bool IsFinished() const { return finished_; }
    std::int32_t PlayedPointCount() const { return state_.PlayedPointCount; }
    const std::optional<App::replay_position_struct>& Previous() const { return previous_; }

    // A point index plays when its switch is set; an index without a switch (0, or above the
    // switches) plays, as nothing says to hide it.
    static bool IsPlayed(const App::OpenProjectState& state, std::int32_t pointIndex);
    // The SP interval field's text as a number, the way C's atol reads it (0 when it is none).
    static long IntervalFromText(const std::string& text);

private:
    App::OpenProjectState& state_;
    IReplayView* view_;
    std::function<long()> readInterval_;
    // The position the walk looks at next.
    App::replay_position_struct next_{0, 0, 0};
    std::optional<App::replay_position_struct> previous_;
    long nextMark_ = 0;
    bool finished_ = false;
};
