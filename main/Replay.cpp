/*
 * Walks the loaded source points one played point at a time, keeping its place between calls in
 * next_. Each Step skips missing files, exhausted lines and points switched off, moves the replay
 * mark on from the previous point, tells the view and updates the shared project state. Positions
 * are kept rather than pointers, so they can be looked up again in the store at the next step.
 */
#include "main/Replay.h"

#include "domain/SPSFileData.h"

#include <cctype>
#include <climits>
#include <cstdlib>

TReplay::TReplay(App::OpenProjectState& state, IReplayView* view, std::function<long()> readInterval)
    : state_(state), view_(view), readInterval_(std::move(readInterval)) {}

bool TReplay::IsPlayed(const App::OpenProjectState& state, std::int32_t pointIndex) {
    // Point indexes count from 1 and the flags from 0, so index 1 reads flag 0 and index
    // NUM_PLOT_INDEX_FLAGS reads the last one.
    if (pointIndex < 1 || pointIndex > App::NUM_PLOT_INDEX_FLAGS) return true;
    return state.SourceIndexPlotFlags[static_cast<std::size_t>(pointIndex - 1)] != 0;
}

long TReplay::IntervalFromText(const std::string& text) {
    // strtol reads what atol reads, and clamps instead of overflowing.
    return std::strtol(text.c_str(), nullptr, 10);
}

Domain::SPS::point_struct* SourcePointAt(App::OpenProjectState& state, const App::replay_position_struct& at) {
    if (at.file < 0 || at.file >= state.NumSFiles) return nullptr;
    Domain::SPS::TFileData* file = state.SFileData.Find(static_cast<std::size_t>(at.file));
    if (!file || at.line < 0 || static_cast<std::size_t>(at.line) >= file->lines.size()) return nullptr;
    auto& points = file->lines[static_cast<std::size_t>(at.line)].points;
    if (at.point < 0 || static_cast<std::size_t>(at.point) >= points.size()) return nullptr;
    return &points[static_cast<std::size_t>(at.point)];
}

TReplay::StepResult TReplay::Step() {
    while (!finished_) {
        // Move on to the next position that exists, starting a line's marks anew at its first point.
        if (next_.file >= state_.NumSFiles || !state_.SFileData.IsAllocated()) {
            // This stays set, so later calls return Finished even if more files are loaded.
            finished_ = true;
            break;
        }
        const Domain::SPS::TFileData* file = state_.SFileData.Find(static_cast<std::size_t>(next_.file));
        if (!file || static_cast<std::size_t>(next_.line) >= file->lines.size()) {
            next_ = {next_.file + 1, 0, 0};
            nextMark_ = 0;
            continue;
        }
        if (static_cast<std::size_t>(next_.point) >= file->lines[static_cast<std::size_t>(next_.line)].points.size()) {
            next_ = {next_.file, next_.line + 1, 0};
            nextMark_ = 0;
            continue;
        }
        const App::replay_position_struct here = next_;
        ++next_.point;
        Domain::SPS::point_struct* point = SourcePointAt(state_, here);
        if (!IsPlayed(state_, point->pointIndex)) continue;

        // The earlier position may no longer exist in the store, so its mark is cleared only if
        // the lookup still finds a point.
        if (previous_)
            if (Domain::SPS::point_struct* before = SourcePointAt(state_, *previous_)) before->replayMark = false;
        point->replayMark = true;
        if (view_) view_->DrawReplayStep(here, previous_);
        ++state_.PlayedPointCount;
        previous_ = here;
        state_.ReplayPosition = here;
        if (here.point != nextMark_) return StepResult::Played;
        const long interval = readInterval_ ? readInterval_() : 1;
        // With an interval of 5 the mark goes from 0 to 5, then 10. An interval of zero or less,
        // or a sum past LONG_MAX, gives LONG_MIN, which no position equals, so the line gets no
        // more marks.
        nextMark_ = interval > 0 && nextMark_ <= LONG_MAX - interval ? nextMark_ + interval : LONG_MIN;
        if (view_) {
            view_->DrawReplayReceivers();
            view_->UpdateReplayImage();
        }
        return StepResult::PlayedAtMark;
    }
    return StepResult::Finished;
}
