#pragma once
// Writes a new shapefile set (".shp", ".shx", ".dbf" with its UTF-8 ".cpg", and ".prj") of point
// shapes with one of the fixed attribute layouts. Texts are UTF-8. The set is built in a private
// folder beside the target and swapped in by Close only when every write succeeded, so a failure
// never leaves a partial set or spoils an older one, and a kill leaves the old set or the new one
// (ShapeSetSwap).
#include <cstdint>
#include <memory>
#include <string>

#include "app/ModuleErrorHandler.h"
#include "shapefiles/GeodeticSummary.h"
#include "shapefiles/ShapeRecords.h"

namespace App::Shapefiles {

class ShapeLibWrapper;

class ShapeFileWriter : public App::ModuleErrorHandler {
public:
    enum Layout : std::int32_t { LayoutPosition = 1, LayoutSPSPoint = 2, LayoutLine = 3, LayoutArea = 4, LayoutNode = 5 };

    // Shape kind 1 point, 2 polyline, 3 polygon, 4 multipoint; dimension 0 plain, 1 with measures,
    // 2 or 3 with Z.
    ShapeFileWriter(const std::string& fileName, std::int32_t shapeKind, std::int32_t dimension);
    // Closes the set when Close has not been called.
    ~ShapeFileWriter();
    ShapeFileWriter(const ShapeFileWriter&) = delete;
    ShapeFileWriter& operator=(const ShapeFileWriter&) = delete;

    bool CreateDBF(std::int32_t layout, bool withLatLon, bool withGridFields, std::int32_t nodeDecimals);
    bool WritePoint(std::int32_t shapeId, const shPoint_struct& point);
    bool WriteSPSPointRecord(std::int32_t record, const DBRecordSPSPoint& values);
    // Whether every value fits its field of the SPS point layout; else `problem` says which does
    // not. A value that does not fit fails the whole set when written: callers that can leave a
    // record out ask first.
    static bool SPSPointRecordFits(const DBRecordSPSPoint& values, std::string& problem);

    // The set's ".prj". A summary with a geographic part and no projection is written as a GEOGCS
    // alone; one that names no system at all gives no ".prj" (and true).
    bool WritePrj(const Domain::ProjectionSummary& summary, bool multiLine);
    // Writes the text to the path with its extension made "prj"; false when the file cannot be
    // written completely, and then no file is left.
    static bool WritePrjFile(const std::string& path, const Domain::ProjectionSummary& summary, bool multiLine);
    // The systems' EPSG codes, when the summary has them, go in as AUTHORITY items, and a shift of
    // zeros is then left out. A parameter named in GDAL's words for its method keeps that name.
    static std::string BuildPrjText(const Domain::ProjectionSummary& summary, bool multiLine);
    static std::string GetPrjParameterName(const std::string& name, std::int32_t parameterCode);

    // Completes the files and moves them to their names. False, with the reasons in the error
    // list and no file of the set left behind, when anything failed.
    bool Close();
    // Drops what was written, for a write that was stopped: the set under the name stays as it was,
    // and Close does nothing more.
    void Abandon();

private:
    void AddDBFFields();
    bool CheckFits(std::int32_t record, std::int32_t field, const std::string& text, const char* name);
    void Discard();

    std::unique_ptr<ShapeLibWrapper> wrapper_;
    std::int32_t shapeKind_ = 0;
    std::int32_t layout_ = 0;
    bool withLatLon_ = false;
    bool withGridFields_ = false;
    std::int32_t nodeDecimals_ = 0;
    bool tableCreated_ = false;

    std::string fileName_;  // the set's final name
    std::string stagingDir_;  // the private folder the set is built in; empty when there is none
    int stagingLock_ = -1;    // held while this writer lives, so others know the folder is in use
    bool prjWritten_ = false;
    bool closed_ = false;
    bool closeResult_ = false;
    int attributeProblems_ = 0;
};

}  // namespace App::Shapefiles
