#include "map/ProjectCoordConverter.h"

#include "app/StringUtils.h"
#include "epsg/manager/CRSIdentifier.h"

namespace Map {

namespace {

std::string SameName(const std::string& name) { return Utils::LowerAscii(Domain::EPSG::NormaliseCRSName(name)); }

std::string Quoted(const std::string& name, std::int32_t code) {
    std::string text = "\"" + name + "\"";
    if (code) text += " (EPSG " + std::to_string(code) + ")";
    return text;
}

}  // namespace

std::int32_t ProjectCoordConverter::GeographicCode() const {
    if (geographic_crs.code) return geographic_crs.code;
    // ESRI texts prefix their names ("GCS_WGS_1984", "D_WGS_1984"); either name may be the known one.
    const Domain::EPSG::CRSIdentifier identifier;
    auto bare = [](const std::string& name, const char* prefix) {
        return name.rfind(prefix, 0) == 0 ? name.substr(std::string(prefix).size()) : name;
    };
    for (const std::string& name : {geographic_crs.name, datum.name, bare(geographic_crs.name, "GCS_"), bare(datum.name, "D_")}) {
        if (name.empty()) continue;
        if (const int code = identifier.Identify(name, spheroid.semi_major_axis, spheroid.inverse_flattening, true).crs_code)
            return code;
    }
    return 0;
}

void ProjectCoordConverter::Prepare() {
    ready = false;
    projects_ = false;
    error_.clear();
    // Nothing said about the file, or nothing to convert to: the coordinates are taken as read.
    if ((!has_geographic && !has_projection) || project_.code == 0) {
        ready = true;
        return;
    }
    const std::int32_t code = GeographicCode();
    if (has_projection) {
        // Only a ".prj" that plainly names another CRS (by its code, or by a base geographic CRS
        // that is not the project's) is refused; ESRI texts carry no codes and name the project's
        // own CRS in their own words.
        const bool otherCode = projected_crs.code != 0 && projected_crs.code != project_.code &&
                               SameName(projected_crs.name) != SameName(project_.name);
        const bool otherBase = code != 0 && project_.geographicCode != 0 && code != project_.geographicCode;
        // A text without codes that another grid's parameters describe (a zone next door on the
        // same datum) is another CRS as plainly as one that names it.
        std::int32_t described = 0;
        if (!otherCode && !otherBase && projected_crs.code == 0 && project_.identifyProjected)
            described = project_.identifyProjected(*this, angularUnitFactor, code);
        if (otherCode || otherBase || (described != 0 && described != project_.code)) {
            error_ = "its coordinate system " + Quoted(projected_crs.name, projected_crs.code ? projected_crs.code : described) +
                     " is not the project's " + Quoted(project_.name, project_.code) + "; projected coordinates are not converted";
            return;
        }
        ready = true;
        return;
    }
    if (code == 0) {
        error_ = "its geographic CRS " + Quoted(geographic_crs.name, 0) + " (datum \"" + datum.name + "\") is not known";
        return;
    }
    if (code != project_.geographicCode) {
        error_ = "its geographic CRS " + Quoted(geographic_crs.name, code) + " is not the project's " +
                 Quoted(project_.geographicName, project_.geographicCode) + "; no datum transformation is made";
        return;
    }
    if (!project_.toGrid) {
        error_ = "the project's CRS " + Quoted(project_.name, project_.code) + " has no projection";
        return;
    }
    projects_ = true;
    ready = true;
}

bool ProjectCoordConverter::Convert(double& x, double& y) {
    if (!projects_) return true;
    // Longitude is x, latitude y, both in the ".prj"'s angular unit and from its prime meridian.
    const double longitude = (x + prime_meridian.longitude) * angularUnitFactor;
    const double latitude = y * angularUnitFactor;
    double e = 0.0, n = 0.0;
    if (!project_.toGrid(latitude, longitude, e, n)) {
        error_ = "the point at longitude " + std::to_string(x) + ", latitude " + std::to_string(y) +
                 " lies outside the project's projection";
        return false;
    }
    x = e;
    y = n;
    return true;
}

}  // namespace Map
