#pragma once
// Exports the source or receiver points of one SPS file, read record by record, as a point
// shapefile (x easting, y northing, z point depth, m point number) with the SPS point attributes.
#include <string>

#include "app/ModuleErrorHandler.h"
#include "domain/SPSReadHooks.h"
#include "shapefiles/GeodeticSummary.h"

namespace App::Shapefiles {
struct DBRecordSPSPoint;
}

namespace Domain::SPS {

class SPSConverter : public App::ModuleErrorHandler {
public:
    // interval 0 writes every point; otherwise only point numbers that are multiples of it, and the
    // first and last point of each line. recordType 'S', 'R', or 0 for the type of the first point
    // record. False when the input cannot be opened, the shapefile cannot be written, or points
    // had values the table cannot hold: those points are left out of the set, each named by line
    // and point number in the error list, and the others are exported.
    bool ExportShapefile(int fileRevision, const std::string& input, const std::string& output, int interval,
                         char recordType);

    // Fields of an 80-column point record in the columns of `revision`.
    bool ReadLineName(const std::string& record, std::string& name) const;
    bool ReadPointNumber(const std::string& record, double& pointNumber) const;
    // The point number's columns as they stand.
    std::string PointNumberText(const std::string& record) const;
    bool ReadPointPosition(const std::string& record, double& pointNumber, double& easting, double& northing,
                           double& depth) const;
    bool ReadPointAttributes(const std::string& record, double& pointNumber,
                             App::Shapefiles::DBRecordSPSPoint& values) const;

    // 1 SPS 1.0, 2 SPS 2.1.
    int revision = 2;
    // The run's stop, looked at every few thousand points and before the set is put in place: a
    // stop ends the export (false, with no error and Stop saying Stopped) with the set under the
    // name as it was. None: never stopped.
    StopLook* Stop = nullptr;
    // The CRS of the points, written as the set's ".prj"; a summary that names no system writes none.
    Domain::ProjectionSummary Projection;
};

}  // namespace Domain::SPS
