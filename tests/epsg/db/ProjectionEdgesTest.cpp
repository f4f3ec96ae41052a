// Real CRSs built from the reference database against the table of tools/make-projection-edges.py:
// PROJ's cs2cs near the edges of their areas and across the antimeridian, in the CRSs' own axes.
#include "app/Definitions.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/projections/Projection.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct EdgeRow {
    double lat, lon, easting, northing;
};

std::map<int, std::vector<EdgeRow>> ReadEdgeRows(const std::filesystem::path& file) {
    std::map<int, std::vector<EdgeRow>> rows;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == 'c') continue;
        int crs = 0;
        EdgeRow r{};
        char comma = 0;
        std::istringstream row(line);
        row >> crs >> comma >> r.lat >> comma >> r.lon >> comma >> r.easting >> comma >> r.northing;
        rows[crs].push_back(r);
    }
    return rows;
}

class ProjectionEdges : public testing::Test {
protected:
    void SetUp() override {
        const std::string path = TestSupport::ReferenceDatabasePath();
        if (path.empty()) GTEST_SKIP() << "no EPSG reference database";
        db = Domain::EPSG::EPSG_DB::CreateReference(path, "");
        ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
        crss = db->GetCoordRefSysDAO();
    }
    // The stored CRS's projection; null, and the test failed, when it cannot be built.
    std::unique_ptr<Domain::EPSG::Projection> Build(int code) const {
        const auto crs = crss->Get(code);
        if (!crs) {
            ADD_FAILURE() << "no CRS " << code;
            return nullptr;
        }
        std::string message;
        auto p = Domain::EPSG::CreateProjection(crs.get(), message);
        if (!p) ADD_FAILURE() << message;
        return p;
    }
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
    decltype(std::declval<Domain::EPSG::EPSG_DB&>().GetCoordRefSysDAO()) crss = nullptr;
};

TEST_F(ProjectionEdges, StoredCRSsAgreeWithCs2csToTheEdgesOfTheirAreas) {
    const auto table = ReadEdgeRows(TestSupport::FixturesDir() / "projections" / "edges" / "edges.csv");
    ASSERT_FALSE(table.empty());
    std::set<int> methods;
    for (const auto& [code, rows] : table) {
        SCOPED_TRACE(code);
        const auto p = Build(code);
        ASSERT_NE(p, nullptr);
        methods.insert(p->GetMethodCode());
        const double unit = p->GetDefinition().axisUnitToMetres > 0 ? p->GetDefinition().axisUnitToMetres : 1.0;
        const double a = p->GetEllipsoid().a;
        for (const EdgeRow& r : rows) {
            SCOPED_TRACE(testing::Message() << r.lat << ", " << r.lon);
            const double lat = r.lat * DEG_TO_RAD, lon = r.lon * DEG_TO_RAD;
            double e = 0, n = 0;
            ASSERT_TRUE(p->GeographicToGridInCRSUnits(lat, lon, e, n));
            EXPECT_NEAR(e * unit, r.easting * unit, 1.6e-4);
            EXPECT_NEAR(n * unit, r.northing * unit, 1.6e-4);
            // PROJ's grid point comes back to the point within a millimetre on the ground.
            double la = 0, lo = 0;
            ASSERT_TRUE(p->GridInCRSUnitsToGeographic(r.easting, r.northing, la, lo));
            EXPECT_NEAR((la - lat) * a, 0.0, 1e-3);
            EXPECT_NEAR(std::remainder(lo - lon, 2 * PI) * a * std::cos(lat), 0.0, 1e-3);
        }
    }
    EXPECT_EQ(methods, (std::set<int>{9801, 9802, 9804, 9805, 9806, 9807, 9808, 9809, 9810, 9811, 9812, 9815, 9818,
                                      9820, 9822, 9829}));
}

// Every Lambert azimuthal grid of the dataset whose origin is a pole builds and maps its pole to its
// false origin.
TEST_F(ProjectionEdges, PolarLambertAzimuthalCRSsAreAccepted) {
    for (int code : {3571, 3572, 3573, 3574, 3575, 3576, 6931, 6932}) {
        SCOPED_TRACE(code);
        const auto p = Build(code);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetMethodCode(), 9820);
        EXPECT_NEAR(std::fabs(p->GetLatitudeOfOrigin()), PI / 2, 1e-12);
        double e = 1, n = 1;
        ASSERT_TRUE(p->GeographicToGrid(p->GetLatitudeOfOrigin(), 0.3, e, n));
        EXPECT_NEAR(e, 0.0, 1e-6);
        EXPECT_NEAR(n, 0.0, 1e-6);
    }
}

}  // namespace
