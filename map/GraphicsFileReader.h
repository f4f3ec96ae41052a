#pragma once
// Base of the readers that turn one graphics file (shapefile, ASCII DXF, CSV coordinate list)
// into graphics entities, one list per kind, converting every coordinate through an optional
// converter. Failures are collected in the error list; nothing is thrown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "app/ModuleErrorHandler.h"
#include "map/GraphicsFileCoordConverter.h"
#include "map/GraphicsFileReaderDefinitions.h"

namespace App {

// The level-1 shoreline files of the GSHHS coastline set, one per resolution.
inline constexpr const char* GSHHSIntermediateFile = "GSHHS_i_L1.shp";
inline constexpr const char* GSHHSHighFile = "GSHHS_h_L1.shp";
inline constexpr const char* GSHHSFullFile = "GSHHS_f_L1.shp";

class GraphicsFileReader : public ModuleErrorHandler {
public:
    explicit GraphicsFileReader(const std::string& fileName);
    virtual ~GraphicsFileReader();
    GraphicsFileReader(const GraphicsFileReader&) = delete;
    GraphicsFileReader& operator=(const GraphicsFileReader&) = delete;

    // Deletes an owned converter held before.
    void SetCoordConverter(GraphicsFileCoordConverter* newConverter, bool owns);
    // False when the file could not be read, or its coordinates could not all be converted (the
    // entities are then kept, partly converted, and the errors name the first failure of each list).
    bool Read();
    // Each polyline becomes one line of all its parts' points, appended after the lines held.
    void PolylinesToLines();
    // The polygon vertices are appended to the single points.
    void PolygonsToPoints();

    virtual bool ReadAttributeCounts() { return false; }
    virtual std::int32_t GetFieldCount() { return 0; }
    virtual std::int32_t GetRecordCount() { return 0; }
    void GetFieldNames(std::vector<std::string>& names) { GetFieldNamesImpl(names); }
    bool ReadStringAttribute(std::int32_t record, std::int32_t field, std::string& value) {
        return ReadStringAttributeImpl(record, field, value);
    }
    bool ReadNumberAttribute(std::int32_t record, std::int32_t field, double& value) {
        return ReadNumberAttributeImpl(record, field, value);
    }

    std::vector<GR_Point> points;
    std::vector<GR_Line> lines;
    std::vector<GR_PolyLine> polylines;
    std::vector<GR_Polygon> polygons;
    std::vector<GR_Circle> circles;
    std::vector<GR_Arc> arcs;
    std::vector<GR_Text> texts;
    std::string fileName;
    GraphicsFileCoordConverter* converter = nullptr;
    bool ownsConverter = false;

protected:
    virtual bool ReadImpl() = 0;
    virtual void GetFieldNamesImpl(std::vector<std::string>&) {}
    virtual bool ReadStringAttributeImpl(std::int32_t, std::int32_t, std::string&) { return false; }
    virtual bool ReadNumberAttributeImpl(std::int32_t, std::int32_t, double&) { return false; }

private:
    bool ConvertCoordinates();
};

// The reader for the file's extension (SHP, DXF, CSV in any case), or null for another one.
std::unique_ptr<GraphicsFileReader> MakeGraphicsFileReader(const std::string& fileName, const extents_struct& extents);
// Without an extents limit.
std::unique_ptr<GraphicsFileReader> CreateGraphicsFileReader(const std::string& fileName);

}  // namespace App
