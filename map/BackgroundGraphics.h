#pragma once
// The background graphics list of the map: up to 100 DXF drawings and shapefiles drawn under the
// survey, in list order. A file is shown when it is visible and its kind's map button is down;
// CSV lists and other kinds are held but never drawn, measured or selected.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "map/GraphicsFile.h"

namespace Gui {
class Canvas;
}

namespace Domain::SPS {
class IReadProgress;
}

namespace Map {

inline constexpr std::size_t MAX_GRAPHICS_FILES = 100;

// The shape a click picked in a background graphic: a vertex ring or a circle.
struct GraphicsOutline {
    std::vector<coord_struct> vertices;
    App::dxfcircle_struct circle;
    bool Empty() const { return vertices.empty() && !(circle.radius > 0.0); }
    // Inside the ring (its edge and vertices are not), or strictly inside the circle.
    bool Contains(double x, double y) const;
};

class BackgroundGraphics {
public:
    // Makes the converter that brings a file into the project's CRS; none takes coordinates as read.
    using ConverterFactory = std::function<std::unique_ptr<App::GraphicsFileCoordConverter>()>;

    // Keeps a file whose path is still listed (taking the entry's colour and tick), drops the rest,
    // and makes the new ones. Every visible file not read yet is read, once: the messages of those
    // that failed are returned, each naming its file. Another crsKey (the project's CRS changed)
    // reads every file anew. The progress is started only when there is a file to read; when it
    // says stop, the reading ends there: the files read whole are kept, the one in hand and those
    // after it are read by the next call, and StopText says how far it got (empty when nothing
    // stopped it).
    using ProgressFactory = std::function<std::unique_ptr<Domain::SPS::IReadProgress>()>;
    std::vector<std::string> Reconcile(const std::vector<file_data_struct>& listed, const ConverterFactory& converter = {},
                                       const std::string& crsKey = std::string(), const ProgressFactory& startProgress = {});
    const std::string& StopText() const { return stopText_; }
    // False when the list is full.
    bool Add(std::unique_ptr<App::GraphicsFile> file);
    void Clear();

    std::size_t Count() const { return files_.size(); }
    App::GraphicsFile& File(std::size_t i) { return *files_[i]; }
    const App::GraphicsFile& File(std::size_t i) const { return *files_[i]; }

    bool IsShown(const App::GraphicsFile& f) const;
    // Which visible files lost vertices the project's CRS could not take, and how many; empty
    // when none did.
    std::string LeftOutText() const;
    // Union of the extents of every shown file; false when none has any.
    bool Extents(extents_struct& e) const;
    void Draw(Gui::Canvas& canvas, double minX, double minY, double scaleX, double scaleY, std::int32_t originX,
              std::int32_t originY, double drawHeight);

    // The shown file with the part nearest to (x, y) keeps its selection, the others are cleared;
    // of equal distances the earlier file wins. -1 when nothing was near.
    int SelectNearest(double x, double y);
    // The outline of the part nearest to (x, y); the selection is cleared afterwards.
    bool NearestOutline(double x, double y, GraphicsOutline& outline);

    bool showDXF = true;
    bool showSHP = true;

private:
    std::vector<std::unique_ptr<App::GraphicsFile>> files_;
    std::vector<const App::GraphicsFile*> read_;  // the files read already, whatever the outcome
    std::string crsKey_;
    std::string stopText_;
    int selectedFile_ = -1;
};

}  // namespace Map
