#pragma once
// One background graphics file of the map: a DXF drawing or a shapefile drawn behind the survey
// points. It holds the geometry as read, the selection a click made on the map and the mapping of
// the last draw. CSV and other kinds are held but neither read nor drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "app/ModuleErrorHandler.h"
#include "dxf/DXFFileReader.h"
#include "map/GraphicsFileDefinitions.h"
#include "shapefiles/GraphicsFileCoordConverter.h"

namespace App::Shapefiles {
class ShapeFileReader;
}
namespace Gui {
class Canvas;
}
namespace Utils {
class SeriesStats;
}

namespace App {

class GraphicsFile : public ModuleErrorHandler {
public:
    GraphicsFile(const std::string& fileName, std::uint32_t lineColour, std::uint32_t fillColour, bool visible,
                 const extents_struct& extents, std::unique_ptr<GraphicsFileCoordConverter> converter);
    ~GraphicsFile();
    GraphicsFile(const GraphicsFile&) = delete;
    GraphicsFile& operator=(const GraphicsFile&) = delete;

    // Why a file would not be drawn in the converter's system, told from its ".prj" before any
    // shape is read: the refusal Read would give. Empty for a file that would be drawn (a DXF
    // drawing always: its coordinates are never converted).
    static std::string CoordinateSystemRefusal(const std::string& fileName, GraphicsFileCoordConverter& converter);

    // Once per object: a DXF reader only appends, so a second read would hold every record twice.
    // False, with the errors saying why, when the file cannot be read or its coordinates could
    // not be converted. The progress (bytes or shapes read, of all) is asked now and then; when it
    // says stop, the read holds nothing, answers false without an error and Stopped() holds, and
    // the file may be read again.
    bool Read(const std::function<bool(std::int64_t done, std::int64_t total)>& progress = {});
    bool Stopped() const { return stopped_; }
    // Bounding values of every coordinate held; false (outputs untouched) for a hidden file or
    // one without coordinates.
    bool GetExtents(double& maxX, double& minX, double& maxY, double& minY) const;
    bool CollectCoordinates(Utils::SeriesStats& xs, Utils::SeriesStats& ys) const;

    // px = (x - X0) Sx + Ox, py = (Y0 - y) Sy + Oy + Dy.
    void Draw(Gui::Canvas& canvas, double X0, double Y0, double Sx, double Sy, std::int32_t Ox, std::int32_t Oy,
              double Dy, bool drawMeasures, std::int32_t labelOffset);

    // Records the entity nearest to (x, y) when it is strictly nearer than best, and lowers best.
    void SelectNearest(double x, double y, double& best);
    void ClearSelection();
    // The selection as a vertex list (a chain of lines or parts, or a polygon ring) or a circle.
    void GetSelectionOutline(std::vector<coord_struct>& vertices, dxfcircle_struct& circle) const;
    void MakePolylinePartRecord(std::int32_t polyline, std::int32_t vertex, SelectedShapePolylinePart& record) const;

    DXFFileReader dxfReader;
    std::unique_ptr<Shapefiles::ShapeFileReader> shapeReader;
    GraphicsFileAttributes attributes;
    std::vector<std::uint32_t> selectedLines;
    std::int32_t selectedCircle = -1;
    std::int32_t selectedArc = -1;
    std::vector<SelectedShapePolylinePart> selectedPolylineParts;
    SelectedShapePolygonPart selectedPolygonPart;
    bool loaded = false;
    // Vertices of the last read that the project's CRS could not take, left out of the drawing,
    // and why the first of them was.
    std::size_t LeftOutVertices = 0;
    std::string LeftOutReason;
    // "name: 3 vertices left out, why"; empty when none was.
    std::string LeftOutText(const std::string& name) const;

private:
    bool stopped_ = false;
    // False, with why, when the converter is not ready or no vertex at all could be converted.
    bool ConvertCoordinates(std::string& why);
    void DrawDXF();
    void DrawSHP();
    void MoveToWorld(double x, double y);
    void LineToWorld(double x, double y);
    void WorldToPixel(double x, double y, std::int32_t& px, std::int32_t& py) const;
    double PixelX(double x) const { return (x - originX) * scaleX + offsetX; }
    double PixelY(double y) const { return (originY - y) * scaleY + offsetY + extraOffsetY; }
    void DrawPointMarker(double x, double y);
    void DrawCircle(double x, double y, double r);
    void DrawArc(double x, double y, double r, double a1, double a2);
    void DrawMeasureLabel(double m);
    void DrawDXFText(const dxftext_struct& t);
    void GetDXFSelectionOutline(std::vector<coord_struct>& vertices, dxfcircle_struct& circle) const;
    void GetSHPSelectionOutline(std::vector<coord_struct>& vertices) const;

    Gui::Canvas* canvas_ = nullptr;
    double originX = 0.0, originY = 0.0, scaleX = 1.0, scaleY = 1.0;
    std::int32_t offsetX = 0, offsetY = 0;
    double extraOffsetY = 0.0;
    bool drawMeasures = false;
    std::int32_t labelOffset = 0;
    std::unique_ptr<GraphicsFileCoordConverter> converter_;
    extents_struct extents_;
};

}  // namespace App
