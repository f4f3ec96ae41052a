/*
 * Gathers pointers to the open project's loaded files into one list per kind, and finds lines and
 * points in those lists by index. FromProject fills the lists; LineAt, PointAt and
 * ForEachPlottedPoint then work on them without going back to the store. The lists own nothing, so
 * they have to be taken again when the store reloads its files.
 */
#include "map/SurveyFiles.h"

#include <cstdio>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"

namespace Map {

std::vector<Domain::SPS::TFileData*>& SurveyFiles::Points(int category) {
    switch (category) {
        case CAT_SOURCE: return sources;
        case CAT_RECEIVER: return receivers;
        case CAT_AUXILIARY: return auxiliaries;
        // Every value other than the three above ends here, not just CAT_INTERSECTION.
        default: return intersections;
    }
}

const std::vector<Domain::SPS::TFileData*>& SurveyFiles::Points(int category) const {
    // The cast is harmless: the other overload only picks a member and changes nothing, and the
    // result is const again.
    return const_cast<SurveyFiles*>(this)->Points(category);
}

bool SurveyFiles::Empty() const {
    // Relation files do not count: a survey holding nothing else is empty here.
    return sources.empty() && receivers.empty() && auxiliaries.empty() && intersections.empty();
}

SurveyFiles SurveyFiles::FromProject(const App::OpenProjectState& state) {
    SurveyFiles s;
    auto take = [](const App::OpenProjectState::FileSlots& fileSlots, std::int32_t count,
                   std::vector<Domain::SPS::TFileData*>& out) {
        for (std::int32_t i = 0; i < count; ++i) {
            Domain::SPS::TFileData* f = fileSlots.Find(static_cast<std::size_t>(i));
            // Skipped slots leave no gap, so a list index can differ from the slot number: with
            // slots 0 and 2 loaded and 1 not, slot 2 becomes index 1.
            if (f && f->loaded) out.push_back(f);
        }
    };
    take(state.SFileData, state.LoadedFileCount[App::KIND_SOURCE], s.sources);
    take(state.RFileData, state.LoadedFileCount[App::KIND_RECEIVER], s.receivers);
    take(state.XFileData, state.LoadedFileCount[App::KIND_RELATION], s.relations);
    take(state.AFileData, state.LoadedFileCount[App::KIND_AUXILIARY], s.auxiliaries);
    // At most one intersection file is taken, the one in slot 0, whatever the count says.
    take(state.IntersectionFileData, state.NumIntersectionFiles > 0 ? 1 : 0, s.intersections);
    return s;
}

Domain::SPS::TLineData* LineAt(const std::vector<Domain::SPS::TFileData*>& list, const PointRef& ref) {
    // The file index is tested for being negative before the cast, which would turn -1 into a huge
    // number.
    if (!ref.IsSet() || static_cast<std::size_t>(ref.file) >= list.size() || !list[static_cast<std::size_t>(ref.file)])
        return nullptr;
    auto& lines = list[static_cast<std::size_t>(ref.file)]->lines;
    if (ref.line < 0 || static_cast<std::size_t>(ref.line) >= lines.size()) return nullptr;
    return &lines[static_cast<std::size_t>(ref.line)];
}

Domain::SPS::point_struct* PointAt(const std::vector<Domain::SPS::TFileData*>& list, const PointRef& ref) {
    Domain::SPS::TLineData* line = LineAt(list, ref);
    // LineAt has already checked the file and line indices, so only the point index is left to
    // test.
    if (!line || ref.point < 0 || static_cast<std::size_t>(ref.point) >= line->points.size()) return nullptr;
    return &line->points[static_cast<std::size_t>(ref.point)];
}

void ForEachPlottedPoint(SurveyFiles& files, const bool (&categories)[4],
                         const std::function<void(Domain::SPS::point_struct&)>& visit) {
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        if (!categories[c]) continue;
        for (Domain::SPS::TFileData* f : files.Points(c)) {
            if (!f || !f->isShown) continue;
            for (auto& line : f->lines)
                for (auto& p : line.points) visit(p);
        }
    }
}

std::string FormatNumber(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace Map
