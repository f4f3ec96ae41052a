#pragma once
// The geodetic summaries are defined with the shapefile units, which sit below domain/ and fill them.
#include "shapefiles/GeodeticSummary.h"
