#pragma once
// Turns the datum and projection records of a geodetic parameter file into EPSG entities of one
// database: unit, prime meridian, ellipsoid, datum, coordinate system, projection conversion,
// geographic and projected CRS, and the datum shift to or from WGS 84. A datum the CRS identifier
// recognises uses the dataset's entities (reused as they are when present, else written under their
// EPSG codes); anything else gets user codes. The whole mapping is one update batch: when a step
// fails nothing is kept.
#include <string>
#include <vector>

#include "domain/UkooaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/manager/CRSIdentifier.h"

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Domain {

class UkooaToEPSGMapper {
public:
    explicit UkooaToEPSGMapper(EPSG::EPSG_DB& db) : db(db) {}

    void SetNames(const std::string& geographic_crs, const std::string& projected_crs,
                  const std::string& transformation, const std::string& ellipsoid);
    // False, with the reason in GetLastError, when a record cannot be mapped or a step failed; the
    // database then holds nothing of the mapping.
    bool Map(const datum_struct& datum, const projection_struct& projection, bool include3D);
    std::string GetLastError() const { return last_error; }

    // Codes of what the last mapping wrote or used; 0 for none.
    int GetGeographicCRSCode() const { return crs_code; }
    int GetProjectedCRSCode() const { return projected_crs_code; }
    int GetConversionCode() const { return conversion_code; }
    int GetTransformationCode() const { return transformation_code; }
    int GetLinearUnitCode() const { return linear_unit_code; }

    static int ProjectionMethodCode(const projection_struct& projection);
    static int TransformationMethodCode(int kind);
    // The values of the conversion and of the datum shift in EPSG terms, in parameter order.
    std::vector<EPSG::CoordOpParmValPtr> ProjectionParameters(const projection_struct& projection) const;
    static std::vector<EPSG::CoordOpParmValPtr> TransformationParameters(const datum_struct& datum);

private:
    bool MapRecords(const datum_struct& datum, const projection_struct& projection, bool include3D);
    bool Fail(const std::string& text);

    EPSG::EPSG_DB& db;
    std::string geographic_crs_name, projected_crs_name, transformation_name, ellipsoid_name;
    std::string last_error;
    int linear_unit_code = 0;
    int ellipsoid_code = 0;
    int datum_code = 0;
    int projected_cs_code = 0;
    int conversion_code = 0;
    int crs_code = 0;
    int wgs84_crs_code = 0;
    int wgs84_crs3d_code = 0;
    int projected_crs_code = 0;
    int transformation_code = 0;
};

}  // namespace Domain
