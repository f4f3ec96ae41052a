#pragma once
// Brings a shapefile's coordinates into the project's CRS while it is read: geographic coordinates
// (the ".prj" names a geographic CRS) go through the project's projection. Coordinates of a file
// without a ".prj", of a project without a CRS, or already in the project's CRS stay as read. A
// file whose ".prj" names or describes another projected CRS, or a geographic CRS of another datum,
// is refused:
// drawn in the wrong place is worse than not drawn.
#include <cstdint>
#include <functional>
#include <string>

#include "map/GraphicsFileCoordConverter.h"

namespace Map {

// What the converter needs of the project's CRS.
struct ProjectCRS {
    std::int32_t code = 0;  // 0: the project has none
    std::string name;
    std::int32_t geographicCode = 0;  // its base geographic CRS
    std::string geographicName;
    // Latitude and longitude in radians to grid coordinates in the CRS's units.
    std::function<bool(double latitude, double longitude, double& easting, double& northing)> toGrid;
    // The EPSG code of the projected CRS a ".prj" without codes describes by its parameters (the
    // text's angular unit in radians, its base geographic CRS or 0); 0 when not certain. Unset:
    // such texts are taken as the project's.
    std::function<std::int32_t(const Domain::ProjectionSummary& prj, double radiansPerUnit, std::int32_t baseCode)>
        identifyProjected;
    // Tells two projects apart in the background graphics list: another CRS reads every file anew.
    std::string Key() const { return std::to_string(code); }
};

class ProjectCoordConverter : public App::GraphicsFileCoordConverter {
public:
    explicit ProjectCoordConverter(ProjectCRS project) : project_(std::move(project)) {}

    void Prepare() override;
    bool Convert(double& x, double& y) override;
    std::string LastError() const override { return error_; }

    // True after Prepare when the vertices go through the projection.
    bool Projects() const { return projects_; }

private:
    // The EPSG code of the ".prj"'s geographic CRS, identified by its names; 0 when not known.
    std::int32_t GeographicCode() const;

    ProjectCRS project_;
    bool projects_ = false;
    std::string error_;
};

}  // namespace Map
