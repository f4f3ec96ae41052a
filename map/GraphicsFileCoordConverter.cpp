/*
 * A converter that overrides only Convert still becomes ready through this Prepare and joins every
 * edge, since these defaults refuse nothing.
 */
#include "map/GraphicsFileCoordConverter.h"

namespace App {

GraphicsFileCoordConverter::~GraphicsFileCoordConverter() = default;

void GraphicsFileCoordConverter::Prepare() { ready = true; }

bool GraphicsFileCoordConverter::Convert(double&, double&) { return true; }

bool GraphicsFileCoordConverter::Joins(const Shapefiles::ConvertedEdge&) const { return true; }

std::string GraphicsFileCoordConverter::LastError() const { return {}; }

}  // namespace App
