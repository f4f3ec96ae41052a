#pragma once
// Reads one shapefile set: the shapes whole into one vector per shape kind, the attribute table on
// demand and the ".prj" text at construction. Problems of the ".prj" are warnings; a set refused
// whole is an error.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "app/ModuleErrorHandler.h"
#include "shapefiles/GeodeticSummary.h"
#include "shapefiles/ShapeRecords.h"

namespace App::Shapefiles {

class ShapeLibWrapper;

class ShapeFileReader : public App::ModuleErrorHandler {
public:
    // Only the vector of the file's shape kind is filled. Polygons holds the polygons inside the
    // area of interest; Polylines and Multipoints keep one entry per shape in the file, the stored
    // shapes first and an empty entry at the end for each null or unreadable shape.
    std::vector<shPoint_struct> Points;
    std::vector<shPolyline_struct> Polylines;
    std::vector<shPolygon_struct> Polygons;
    std::vector<shMultipoint_struct> Multipoints;
    // For each entry of the filled vector, the record index of its shape in the file, which is
    // the record index of its attributes; -1 for the empty entries at the end.
    std::vector<std::int32_t> ShapeRecords;
    Domain::ProjectionSummary Projection;
    double AngularUnitFactor = 1.0;
    // The cause of the first warning about the ".prj" (none about one that is not there); a
    // geographic text's "No projection" included.
    std::string PrjError;
    std::unique_ptr<ShapeLibWrapper> Wrapper;
    bool DBFHeldOpen = false;
    extents_struct Extents;  // no area: no limit
    std::int32_t DBFFieldCount = 0;
    std::int32_t DBFRecordCount = 0;
    // Asked now and then while ReadShapes reads, with the shapes read and their count; false stops
    // the read, which then keeps no shape and answers false (Stopped() tells it from a failure).
    std::function<bool(std::int64_t done, std::int64_t total)> Progress;

    ShapeFileReader(const std::string& fileName, const extents_struct& extents);
    ~ShapeFileReader();
    ShapeFileReader(const ShapeFileReader&) = delete;
    ShapeFileReader& operator=(const ShapeFileReader&) = delete;

    // Once per reader; false when the shape file cannot be opened (no message), or, with an error,
    // when its header claims more than the file holds, the files of the set do not belong
    // together, an interrupted replacement of the set cannot be finished or memory runs out.
    bool ReadShapes();
    bool Stopped() const { return stopped_; }
    bool HasZOrMValues() const;
    // Brings every vertex into another coordinate system with convert (x and y in place), leaving
    // out each vertex it refuses. A line is broken where vertices were left out, and between two
    // kept vertices that joins (when given) will not join, so that nothing is drawn across the gap;
    // a polygon ring that lost vertices or edges keeps its pieces as open parts after the whole
    // rings (shPolygon_struct::openParts); a point refused goes with its record entry. Answers the
    // number of vertices left out.
    std::size_t ConvertVertices(const std::function<bool(double& x, double& y)>& convert,
                                const std::function<bool(const ConvertedEdge& edge)>& joins = {});

    bool ReadDBFCounts();
    std::int32_t FieldCount() const { return DBFFieldCount; }
    std::int32_t RecordCount() const { return DBFRecordCount; }
    void GetFieldNames(std::vector<std::string>& names);
    // Record indexes are those of the shapes in the file (see ShapeRecords).
    bool ReadStringAttribute(std::int32_t record, std::int32_t field, std::string& value);
    bool ReadDoubleAttribute(std::int32_t record, std::int32_t field, double& value);
    bool OpenDBF();
    void CloseDBF();

    // The ".prj" scan. Positions are offsets into the text; npos stands for "not found".
    static size_t FindPrjItem(const std::string& text, size_t position, const char* keyword, std::string& item);
    static size_t GetPrjText(const std::string& text, size_t position, const char* keyword, std::string& target);
    static size_t GetPrjNumber(const std::string& text, size_t position, double& value);
    static size_t GetPrjParameter(const std::string& text, size_t position, std::string& name, double& value);
    static std::int32_t GetProjectionMethodCode(const std::string& methodName);
    static std::int32_t GetProjectionParameterCode(std::int32_t methodCode, const std::string& parameterName);
    static std::int32_t GetParameterUnitCode(std::int32_t parameterCode);

    // Parses a ".prj" text into Projection and AngularUnitFactor, warnings named after fileName.
    void ParsePrjText(const std::string& text, const std::string& fileName);

private:
    void Initialise(const std::string& fileName);
    void ReadPrj();
    void PrjWarning(const std::string& fileName, const std::string& cause);
    // False, with an error naming the files, when the shape file, its index and the table hold
    // different numbers of records: files of different sets.
    bool SetFilesAgree();
    // The shapes of the open shape file, whose real length is given; may throw std::bad_alloc.
    void ReadStoredShapes(std::uint64_t length);

    std::string fileName_;
    bool stopped_ = false;
    std::string swapError_;  // why an interrupted replacement of the set could not be finished
    // Every vertex and part start of the polyline, polygon or multipoint shapes, which view them.
    std::vector<shPoint_struct> vertices_;
    std::vector<std::int32_t> partStarts_;
};

}  // namespace App::Shapefiles
