#pragma once
// The hook through which a background graphics file's coordinates are brought into the project's
// coordinate system while it is read. The owner copies the file's coordinate system (from the
// ".prj" beside a shapefile) into the summary base, calls Prepare once, and then Convert per
// vertex. This class itself converts nothing: it is ready at once and leaves every vertex as it
// is; a concrete converter overrides Prepare and Convert.
#include <string>

#include "shapefiles/GeodeticSummary.h"
#include "shapefiles/ShapeRecords.h"

namespace App {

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

    double angularUnitFactor = 1.0;
    // Why the source's ".prj" could not be read, when there is one; empty otherwise.
    std::string prjError;
    bool ready = false;
};

}  // namespace App
