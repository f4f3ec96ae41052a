#pragma once
// The replay's view of the map window: each played shot marked on the map, the shots played so far
// drawn grey, the marking cleared when the replay ends.
#include "main/Replay.h"

class TMap;

class TMapReplayView : public IReplayView {
public:
    explicit TMapReplayView(TMap& map) : map(map) {}

    void BeginReplay() override;
    void EndReplay() override;
    void DrawReplayStep(const App::replay_position_struct& current,
                        const std::optional<App::replay_position_struct>& previous) override;
    void DrawReplayReceivers() override;
    void UpdateReplayImage() override;

private:
    TMap& map;
};
