/*
 * Decides whether a shapefile's coordinates may be used in the project's CRS, and projects them
 * when they are geographic. ProjectCRSOf wraps the module data in functions, so the converter
 * itself holds no projection code. Prepare has to run once the ".prj" values are in place and
 * before Convert or Joins: it either sets ready or leaves it false with the reason in error_. It
 * sets projects_ for geographic files alone; without that flag Convert and Joins let everything
 * through unchanged.
 */
#include "project/ProjectCoordConverter.h"

#include "app/Definitions.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/manager/CRSIdentifier.h"
#include "epsg/projections/Projection.h"
#include "project/ModuleData.h"

namespace App {

namespace {

// A code of 0 leaves the bracket out: "WGS 84" with 4326 reads "WGS 84" (EPSG 4326), with 0 just
// the quoted name.
std::string Quoted(const std::string& name, std::int32_t code) {
    std::string text = "\"" + name + "\"";
    if (code) text += " (EPSG " + std::to_string(code) + ")";
    return text;
}

// The prefix is written once: 25832 and 3044 give "EPSG 25832, 3044".
std::string Codes(const std::vector<std::int32_t>& codes) {
    std::string text;
    for (const std::int32_t code : codes) text += (text.empty() ? "EPSG " : ", ") + std::to_string(code);
    return text;
}

}  // namespace

ProjectCRS ProjectCRSOf(const Domain::ModuleData& module) {
    ProjectCRS crs;
    crs.code = module.GetProjectCRSCode();
    const Domain::EPSG::EPSG_ModuleData* epsg = module.GetEPSGModuleData();
    // With a code but no EPSG data, the functions and the base CRS stay unset. Prepare then still
    // takes a projected file that names this very code, and refuses other files that have a
    // ".prj".
    if (crs.code == 0 || !epsg) return crs;
    if (const auto& projected = epsg->GetProjectedCRS()) crs.name = projected->coord_ref_sys_name;
    if (const auto& base = epsg->GetBaseGeographicCRS()) {
        crs.geographicCode = base->coord_ref_sys_code;
        crs.geographicName = base->coord_ref_sys_name;
    }
    crs.isProjectGrid = [&module](const Domain::ProjectionSummary& prj, double radiansPerUnit) {
        return module.PrjIsProjectGrid(prj, radiansPerUnit);
    };
    crs.projectedCRSsOf = [&module](const Domain::ProjectionSummary& prj, double radiansPerUnit, std::int32_t baseCode) {
        return module.ProjectedCRSsOfPrj(prj, radiansPerUnit, baseCode);
    };
    // toGrid and joinsOnGrid are set together or not at all; Prepare tests toGrid and puts
    // noProjection into its message.
    if (epsg->GetProjection()) {
        crs.toGrid = [&module](double latitude, double longitude, double& e, double& n, Domain::EPSG::NotPlaced& why) {
            return module.GeographicToGridInDomain(latitude, longitude, e, n, &why);
        };
        crs.joinsOnGrid = [&module](const Domain::EPSG::GridPlace& from, const Domain::EPSG::GridPlace& to) {
            return module.EdgeInDomain(from, to);
        };
    } else {
        crs.noProjection = epsg->GetMethodNotImplementedText();
    }
    return crs;
}

void ProjectCoordConverter::Prepare() {
    // Results of an earlier Prepare are cleared first, so that an early return cannot leave a
    // stale state behind.
    ready = false;
    projects_ = false;
    error_.clear();
    // Nothing to convert to: the coordinates are taken as read.
    if (project_.code == 0) {
        ready = true;
        return;
    }
    // Tested after the project's code, so an unreadable ".prj" does not matter to a project
    // without a CRS, and before the two flags, since with neither set the file would pass as one
    // without a ".prj".
    if (!prjError.empty()) {
        error_ = "its coordinate system could not be identified: its .prj cannot be read: " + prjError;
        return;
    }
    // No ".prj": nothing is said about the file, and it is taken as read.
    if (!has_geographic && !has_projection) {
        ready = true;
        return;
    }
    // The converter itself carries the ".prj" values, so it passes itself to be identified.
    const Domain::EPSG::CRS_Summary base = Domain::EPSG::CRSIdentifier().IdentifyPrj(*this);
    // Projected files leave here even when the base is unknown (code 0), because their own code or
    // projection values may still settle the matter.
    if (has_projection) {
        PrepareProjected(base.crs_code, base.crs_name);
        return;
    }
    if (base.crs_code == 0) {
        error_ = "its coordinate system could not be identified: its geographic CRS " + Quoted(geographic_crs.name, 0) +
                 " (datum \"" + datum.name + "\") is not known";
        return;
    }
    // The codes must be equal: a file on ETRS89 (4258) is refused by a project based on WGS 84
    // (4326), however close the two are.
    if (base.crs_code != project_.geographicCode) {
        error_ = "its geographic CRS " + Quoted(base.crs_name, base.crs_code) + " is not the project's " +
                 Quoted(project_.geographicName, project_.geographicCode) + "; no datum transformation is made";
        return;
    }
    // The base CRS matches, but there is nothing to project with; the reason is added when
    // ProjectCRSOf found one.
    if (!project_.toGrid) {
        error_ = "the project's CRS " + Quoted(project_.name, project_.code) + " has no projection" +
                 (project_.noProjection.empty() ? "" : ": " + project_.noProjection);
        return;
    }
    // The one place that sets projects_, reached only with toGrid present, which is why Convert
    // calls toGrid without testing it.
    projects_ = true;
    ready = true;
}

// The tests run from the plainest evidence to the weakest: the code named, the project's grid by
// value, then a search of known CRSs. Each path that does not set ready leaves a reason in error_.
void ProjectCoordConverter::PrepareProjected(std::int32_t baseCode, const std::string& baseName) {
    // Projected coordinates are never converted: the file is either in the project's CRS or refused.
    const std::int32_t named = projected_crs.code;
    if (named != 0 && named == project_.code) {
        ready = true;
        return;
    }
    // An unknown base on either side is not counted as a conflict; two known, different codes are.
    const bool otherBase = baseCode != 0 && project_.geographicCode != 0 && baseCode != project_.geographicCode;
    // The project's grid in other words, or a grid with the same values under another code (ETRS89 /
    // UTM zone 32N and ETRS89 / ETRS-TM32): the same numbers stand for the same places.
    if (!otherBase && project_.isProjectGrid && project_.isProjectGrid(*this, angularUnitFactor)) {
        ready = true;
        return;
    }
    const std::string notProjects = " is not the project's " + Quoted(project_.name, project_.code) +
                                    "; projected coordinates are not converted";
    // A file that names another code is refused under that name, without searching for CRSs that
    // fit its values.
    if (named != 0) {
        error_ = "its coordinate system " + Quoted(projected_crs.name, named) + notProjects;
        return;
    }
    if (otherBase) {
        error_ = "its coordinate system " + Quoted(projected_crs.name, 0) + " on " + Quoted(baseName, baseCode) + notProjects;
        return;
    }
    // Without a known method the parameter values cannot be matched to a CRS, so the search is not
    // tried.
    if (projection_method.code == 0) {
        error_ = "its coordinate system could not be identified: the projection method \"" + projection_method.name +
                 "\" of " + Quoted(projected_crs.name, 0) + " is not known";
        return;
    }
    const std::vector<std::int32_t> grids =
        project_.projectedCRSsOf ? project_.projectedCRSsOf(*this, angularUnitFactor, baseCode) : std::vector<std::int32_t>();
    // A single match on the project's code is enough, even though the grid test above did not
    // accept the file.
    if (grids.size() == 1 && grids.front() == project_.code) {
        ready = true;
        return;
    }
    // A single match elsewhere identifies the file, so the message can give its code although the
    // ".prj" had none.
    if (grids.size() == 1) {
        error_ = "its coordinate system " + Quoted(projected_crs.name, grids.front()) + notProjects;
        return;
    }
    std::string why = "the values of " + Quoted(projected_crs.name, 0) +
                      (grids.empty() ? std::string(" fit no projected CRS the program knows")
                                     : " fit " + std::to_string(grids.size()) + " projected CRSs (" + Codes(grids) +
                                           "), none of them the project's");
    // With base code 0 the search covered any geographic CRS, so the message adds that the base
    // was not recognised.
    if (baseCode == 0) why += ", and its geographic CRS " + Quoted(geographic_crs.name, 0) + " is not known";
    error_ = "its coordinate system could not be identified: " + why;
}

void ProjectCoordConverter::Geographic(double x, double y, double& latitude, double& longitude) const {
    // Longitude is x, latitude y, both in the ".prj"'s angular unit, the longitude from its prime
    // meridian, which both dialects give in degrees whatever the unit (Paris is 2.33722917).
    longitude = x * angularUnitFactor + prime_meridian.longitude * DEG_TO_RAD;
    // In grads the factor is about 0.015708, so y = 50 gives 0.7854 radians, which is 45 degrees.
    latitude = y * angularUnitFactor;
}

// On failure x and y keep the values read and error_ says why. True is also returned after a
// refused Prepare, so callers must look at ready first.
bool ProjectCoordConverter::Convert(double& x, double& y) {
    if (!projects_) return true;
    double latitude = 0.0, longitude = 0.0, e = 0.0, n = 0.0;
    Geographic(x, y, latitude, longitude);
    // This value stands if toGrid fails without giving a reason, and leads to the "outside the
    // area" text.
    Domain::EPSG::NotPlaced why = Domain::EPSG::NotPlaced::Unfaithful;
    if (!project_.toGrid(latitude, longitude, e, n, why)) {
        const std::string crs = "EPSG:" + std::to_string(project_.code);
        error_ = why == Domain::EPSG::NotPlaced::NotInverted ? "where the inverse of " + crs + " does not lead back to the same place"
                                                             : "outside the area where " + crs + " is faithful";
        return false;
    }
    x = e;
    y = n;
    return true;
}

// Edges of files that are not projected always join, since their vertices were not moved.
bool ProjectCoordConverter::Joins(const Shapefiles::ConvertedEdge& edge) const {
    if (!projects_ || !project_.joinsOnGrid) return true;
    // The grid positions come from the converted edge. The two zeros are replaced below by
    // latitude and longitude worked out again from the vertices as read, so the projection need
    // not be inverted.
    Domain::EPSG::GridPlace from{0.0, 0.0, edge.from.x, edge.from.y}, to{0.0, 0.0, edge.to.x, edge.to.y};
    Geographic(edge.fromRead.x, edge.fromRead.y, from.lat, from.lon);
    Geographic(edge.toRead.x, edge.toRead.y, to.lat, to.lon);
    return project_.joinsOnGrid(from, to);
}

}  // namespace App
