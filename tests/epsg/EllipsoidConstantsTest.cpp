// The ellipsoid entity and the projections derive their constants through one computation, with one
// set of rules for what makes an ellipsoid.
#include "app/Definitions.h"
#include "epsg/DatumEntities.h"
#include "epsg/EntityFactory.h"
#include "epsg/projections/Projection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Domain::EPSG::CreateProjection;
using Domain::EPSG::ProjectionDefinition;

// The British National Grid's transverse Mercator on the ellipsoid under test.
ProjectionDefinition BritishGrid() {
    // Leaves the ellipsoid fields for the caller to fill, so that the ellipsoid alone decides
    // whether CreateProjection succeeds.
    ProjectionDefinition d;
    d.crsCode = 27700;
    d.crsName = "Test CRS";
    d.conversionName = "Test conversion";
    d.methodCode = 9807;
    d.methodName = "Transverse Mercator";
    // The angles are handed over in radians, the false easting and northing in metres.
    d.parameters = {{8801, 49 * DEG_TO_RAD}, {8802, -2 * DEG_TO_RAD}, {8805, 0.9996012717}, {8806, 400000},
                    {8807, -100000}};
    return d;
}

// Runs the same three numbers through the entity, the bare constants and a whole projection, and
// expects one verdict from all three.
TEST(ProjectionEllipsoid, OneComputationForTheEntityAndTheProjections) {
    using Domain::EPSG::Ellipsoid;
    using Domain::EPSG::ProjectionEllipsoid;
    // The factor 1/1 keeps the entity's values as they are, so its metre results can be compared
    // directly with those of ProjectionEllipsoid.
    const auto metre = Domain::EPSG::EPSG_EntityFactory::MakeUOM(9001, "metre", 0, 9001, 1, 1, Domain::EPSG::EntityMetaData());
    // 0 means that a value is not given; any two of the three are enough. An inverse flattening of
    // 1 is refused because b = a * (1 - 1/1) would be 0, and b may equal a, as in the sphere, but
    // not exceed it.
    const struct {
        const char* what;
        double a, b, invf;
        bool ok;
    } cases[] = {
        {"a and 1/f", 6378137, 0, 298.257223563, true},
        {"a and b", 6377563.396, 6356256.909, 0, true},
        {"b and 1/f", 0, 6356752.314245, 298.257223563, true},
        {"sphere", 6371000, 6371000, 0, true},
        {"only a", 6371000, 0, 0, false},
        {"only 1/f", 0, 0, 298.257223563, false},
        {"negative axis", -6378137, 0, 298.257223563, false},
        {"b above a", 6356752.314245, 6378137, 0, false},
        {"negative 1/f", 6378137, 0, -298.257223563, false},
        {"flattening of 1", 6378137, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ellipsoid entity;
        entity.uom = metre;
        entity.semi_major_axis = c.a;
        entity.semi_minor_axis = c.b;
        entity.inv_flattening = c.invf;
        ProjectionEllipsoid constants;
        EXPECT_EQ(entity.ComputeConstants(), c.ok);
        EXPECT_EQ(constants.Compute(c.a, c.b, c.invf), c.ok);
        ProjectionDefinition d = BritishGrid();
        d.semiMajorAxis = c.a;
        d.semiMinorAxis = c.b;
        d.inverseFlattening = c.invf;
        std::string message;
        EXPECT_EQ(CreateProjection(&d, message) != nullptr, c.ok) << message;
        // The constants are compared only for accepted ellipsoids.
        if (!c.ok) continue;
        // Compared exactly, without a tolerance: both sides come from one computation, so even a
        // difference in the last bit would mean that the two have drifted apart.
        EXPECT_EQ(entity.a_metres, constants.a);
        EXPECT_EQ(entity.b_metres, constants.b);
        EXPECT_EQ(entity.flattening, constants.f);
        EXPECT_EQ(entity.inverse_flattening, constants.invf);
        EXPECT_EQ(entity.eccentricity, constants.e);
        EXPECT_EQ(entity.eccentricity_squared, constants.e2);
        EXPECT_EQ(entity.second_eccentricity_squared, constants.ep2);
        EXPECT_EQ(entity.e1, constants.e1);
    }
}

}  // namespace
