#pragma once
// Makes sure a database holds WGS 84 as a geographic CRS with everything it refers to.
#include "epsg/CoordRefSys.h"

namespace Domain::EPSG {

class EPSG_DB;

// Adds the Greenwich prime meridian (8901) when missing; false when it is missing and cannot be saved.
bool EnsureGreenwich(EPSG_DB* db);
// Adds whatever of meridian, ellipsoid, datums, ensemble member and CRS (4326, or 4979 for 3D) is
// missing and returns the CRS, all in one transaction. Existing objects stay as stored. Null when a
// part could not be saved; nothing of the call is kept then.
CoordRefSysPtr EnsureWGS84CRS(EPSG_DB* db, bool three_d);

}  // namespace Domain::EPSG
