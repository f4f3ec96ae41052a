/*
 * Turns the replay's calls into calls on the map, giving its controller the count of replayed
 * shots and the window the current shot.
 */
#include "main/MapReplayView.h"

#include "map/ui/MapForm.h"
#include "project/OpenProjectState.h"

void TMapReplayView::BeginReplay() {
    if (map.isHidden()) map.ShowSurvey();
    map.Controller().SetReplayedShots(0);
}

void TMapReplayView::EndReplay() {
    map.Controller().SetReplayedShots(-1);
    map.ClearReplayShot();
}

void TMapReplayView::DrawReplayStep(const App::replay_position_struct& current,
                                    const std::optional<App::replay_position_struct>&) {
    // TReplay::Step raises the count after this call, so it leaves out the current point.
    map.Controller().SetReplayedShots(App::ProjectState().PlayedPointCount);
    map.MarkReplayShot(current.file, current.line, current.point);
}

void TMapReplayView::DrawReplayReceivers() { map.RedrawMap(); }

void TMapReplayView::UpdateReplayImage() { map.update(); }
