#include "shapefiles/GraphicsFileCoordConverter.h"

#include "shapefiles/ShapeFileReader.h"

namespace App {

GraphicsFileCoordConverter::~GraphicsFileCoordConverter() = default;

void GraphicsFileCoordConverter::Prepare() { ready = true; }

bool GraphicsFileCoordConverter::Convert(double&, double&) { return true; }

bool GraphicsFileCoordConverter::Joins(const Shapefiles::ConvertedEdge&) const { return true; }

std::string GraphicsFileCoordConverter::LastError() const { return {}; }

bool GraphicsFileCoordConverter::PrepareFor(const Shapefiles::ShapeFileReader& reader) {
    static_cast<Domain::ProjectionSummary&>(*this) = reader.Projection;
    angularUnitFactor = reader.AngularUnitFactor;
    prjError = reader.Projection.has_geographic ? std::string() : reader.PrjError;
    leftOut = 0;
    leftOutReason.clear();
    Prepare();
    return ready;
}

bool GraphicsFileCoordConverter::ConvertShapes(Shapefiles::ShapeFileReader& reader, std::string& why) {
    // A vertex the target system cannot take (a pole, the far side of a zone) is left out and the
    // line broken there: one such vertex must not cost the rest of the file.
    std::size_t total = reader.Points.size();
    for (const auto& s : reader.Polylines) total += s.points.size();
    for (const auto& s : reader.Polygons) total += s.points.size();
    for (const auto& s : reader.Multipoints) total += s.points.size();
    leftOutReason.clear();
    stopped = false;
    std::int64_t done = 0;
    leftOut = reader.ConvertVertices(
        [&](double& x, double& y) {
            // Once stopped the rest is passed over unconverted, at no cost.
            if (stopped) return true;
            if (Progress && ++done % 65536 == 0 && !Progress(done, static_cast<std::int64_t>(total))) {
                stopped = true;
                return true;
            }
            if (Convert(x, y)) return true;
            // Each reason once, in the order met.
            const std::string reason = LastError();
            if (leftOutReason.empty()) leftOutReason = reason;
            else if (!reason.empty() && leftOutReason.find(reason) == std::string::npos) leftOutReason += ", or " + reason;
            return false;
        },
        [&](const Shapefiles::ConvertedEdge& edge) { return stopped || Joins(edge); });
    if (stopped) return false;
    if (leftOut == 0 || leftOut < total) return true;
    why = "none of its " + std::to_string(total) + (total == 1 ? " vertex" : " vertices") + " could be converted" +
          (leftOutReason.empty() ? "" : ": " + leftOutReason);
    return false;
}

std::string GraphicsFileCoordConverter::LeftOutText(const std::string& name, std::size_t count, const std::string& reason) {
    if (count == 0) return {};
    return name + ": " + std::to_string(count) + (count == 1 ? " vertex" : " vertices") + " left out" +
           (reason.empty() ? "" : ", " + reason);
}

}  // namespace App
