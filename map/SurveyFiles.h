#pragma once
// The loaded SPS files the map draws, by category: observers of the files held by the open
// project's store (or by a test), in store order.
#include <functional>
#include <string>
#include <vector>

namespace Domain::SPS {
class TFileData;
class TLineData;
struct point_struct;
}
namespace App {
class OpenProjectState;
}

namespace Map {

enum Category : int { CAT_SOURCE = 0, CAT_RECEIVER = 1, CAT_AUXILIARY = 2, CAT_INTERSECTION = 3 };
inline constexpr int CATEGORY_COUNT = 4;

struct SurveyFiles {
    std::vector<Domain::SPS::TFileData*> sources;
    std::vector<Domain::SPS::TFileData*> receivers;
    std::vector<Domain::SPS::TFileData*> relations;
    std::vector<Domain::SPS::TFileData*> auxiliaries;
    std::vector<Domain::SPS::TFileData*> intersections;

    // Point files by category (relations are not a point category).
    std::vector<Domain::SPS::TFileData*>& Points(int category);
    const std::vector<Domain::SPS::TFileData*>& Points(int category) const;
    bool Empty() const;

    // The loaded files of the open project.
    static SurveyFiles FromProject(const App::OpenProjectState& state);
};

// A point of a category by file, line and point index; file -1 is none.
struct PointRef {
    int file = -1;
    int line = 0;
    int point = 0;
    bool IsSet() const { return file >= 0; }
};

// The line and point a reference names in a file list; null when it names none.
Domain::SPS::TLineData* LineAt(const std::vector<Domain::SPS::TFileData*>& list, const PointRef& ref);
Domain::SPS::point_struct* PointAt(const std::vector<Domain::SPS::TFileData*>& list, const PointRef& ref);

// Calls visit(point) for every point of the plotted files of the categories whose flag is set.
void ForEachPlottedPoint(SurveyFiles& files, const bool (&categories)[4],
                         const std::function<void(Domain::SPS::point_struct&)>& visit);

// printf of one number, with "." whatever the locale.
std::string FormatNumber(const char* format, double value);

}  // namespace Map
