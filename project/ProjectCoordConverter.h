#pragma once
// Brings a shapefile's coordinates into the project's CRS while it is read: geographic coordinates
// (the ".prj" names a geographic CRS) go through the project's projection. Coordinates of a file
// without a ".prj", or of a project without a CRS, stay as read; so do projected coordinates whose
// ".prj" is the project's CRS, by the code it gives or by its projection's values. Every other
// file is refused, also one whose CRS cannot be settled: drawn in the wrong place is worse than not
// drawn.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shapefiles/GraphicsFileCoordConverter.h"

namespace Domain {
class ModuleData;
namespace EPSG {
struct GridPlace;
enum class NotPlaced;
}
}  // namespace Domain

namespace App {

// What the converter needs of the project's CRS.
struct ProjectCRS {
    std::int32_t code = 0;  // 0: the project has none
    std::string name;
    std::int32_t geographicCode = 0;  // its base geographic CRS
    std::string geographicName;
    // Latitude and longitude in radians to grid coordinates in the CRS's units; false, with why,
    // for a point the projection cannot place faithfully.
    std::function<bool(double latitude, double longitude, double& easting, double& northing, Domain::EPSG::NotPlaced& why)>
        toGrid;
    // Whether the straight edge between two points toGrid placed stands for the ground between them.
    std::function<bool(const Domain::EPSG::GridPlace& from, const Domain::EPSG::GridPlace& to)> joinsOnGrid;
    // Why there is no toGrid, when the program does not implement the CRS's method.
    std::string noProjection;
    // Whether a ".prj"'s projection (its angular unit in radians) is the project's own grid, within
    // what the text's digits carry. Unset: only a text naming the project's code is taken.
    std::function<bool(const Domain::ProjectionSummary& prj, double radiansPerUnit)> isProjectGrid;
    // The EPSG projected CRSs whose values a ".prj" gives, on its base geographic CRS (0: on any).
    std::function<std::vector<std::int32_t>(const Domain::ProjectionSummary& prj, double radiansPerUnit, std::int32_t baseCode)>
        projectedCRSsOf;
    // Tells two projects apart in the background graphics list: another CRS reads every file anew.
    std::string Key() const { return std::to_string(code); }
};

// The open project's CRS as the converter needs it; the functions refer to the module data, which
// must outlive them.
ProjectCRS ProjectCRSOf(const Domain::ModuleData& module);

class ProjectCoordConverter : public GraphicsFileCoordConverter {
public:
    explicit ProjectCoordConverter(ProjectCRS project) : project_(std::move(project)) {}

    void Prepare() override;
    bool Convert(double& x, double& y) override;
    bool Joins(const Shapefiles::ConvertedEdge& edge) const override;
    std::string LastError() const override { return error_; }

    // True after Prepare when the vertices go through the projection.
    bool Projects() const { return projects_; }

private:
    // Prepare for a ".prj" with a projection, its base geographic CRS identified as baseCode (0: not).
    void PrepareProjected(std::int32_t baseCode, const std::string& baseName);
    // Latitude and Greenwich longitude in radians of a vertex as read.
    void Geographic(double x, double y, double& latitude, double& longitude) const;

    ProjectCRS project_;
    bool projects_ = false;
    std::string error_;
};

}  // namespace App
