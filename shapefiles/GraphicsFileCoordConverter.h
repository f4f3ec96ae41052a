#pragma once
// The hook through which a shapefile's coordinates are brought into the project's coordinate
// system while it is read, for the map's background graphics and for imported data alike. The
// owner copies the file's coordinate system (from the ".prj" beside a shapefile) into the summary
// base, calls Prepare once, and then Convert per vertex (PrepareFor and ConvertShapes do both).
// This class itself converts nothing: it is ready at once and leaves every vertex as it is; a
// concrete converter overrides Prepare and Convert.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "shapefiles/GeodeticSummary.h"
#include "shapefiles/ShapeRecords.h"

namespace App {

namespace Shapefiles {
class ShapeFileReader;
}

class GraphicsFileCoordConverter : public Domain::ProjectionSummary {
public:
    GraphicsFileCoordConverter() = default;
    virtual ~GraphicsFileCoordConverter();

    // Sets ready when conversions can be made.
    virtual void Prepare();
    // In place; false when this vertex could not be converted.
    virtual bool Convert(double& x, double& y);
    // Whether the straight edge between two converted vertices may be drawn.
    virtual bool Joins(const Shapefiles::ConvertedEdge& edge) const;
    // Why Prepare left ready false or the last Convert failed; empty when there is nothing to say.
    virtual std::string LastError() const;

    // Takes the coordinate system of the shapefile the reader opened (its ".prj") and prepares:
    // the one check of whether a file can be brought into the target system, which every reader
    // of a shapefile makes. False, with LastError saying why, when it cannot.
    bool PrepareFor(const Shapefiles::ShapeFileReader& reader);
    // After PrepareFor, with the shapes read: brings every vertex into the target system (see
    // ShapeFileReader::ConvertVertices), counting in leftOut those left out and keeping in
    // leftOutReason why, each reason once. False, with why, when none could be. The progress, when
    // set, is asked now and then with the vertices done and their count; when it says stop, the
    // vertices not reached are left as read, stopped holds, and the answer is false without why:
    // the shapes are not to be drawn.
    bool ConvertShapes(Shapefiles::ShapeFileReader& reader, std::string& why);
    std::function<bool(std::int64_t done, std::int64_t total)> Progress;
    bool stopped = false;
    // "name: 3 vertices left out, why"; empty when none was.
    static std::string LeftOutText(const std::string& name, std::size_t count, const std::string& reason);

    std::size_t leftOut = 0;
    std::string leftOutReason;
    double angularUnitFactor = 1.0;
    // Why the source's ".prj" could not be read, when there is one; empty otherwise.
    std::string prjError;
    bool ready = false;
};

}  // namespace App
