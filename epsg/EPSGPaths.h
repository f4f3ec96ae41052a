#pragma once
// Where the geodetic databases and grid files lie under the databases folder, which codes belong to
// the EPSG dataset, and per-parameter and per-method facts shared by the geodetic side.
// The databases folder is used as given: no separator is added or removed.
#include <string>

namespace Domain::EPSG {

// folder/EPSG/epsg_v10.db when it exists, else folder/EPSG/epsg.db.
std::string GetReferenceDBPath(const std::string& databases_folder);
// folder/EPSG/epsg_user_v10.db; an older folder/EPSG/epsg_user.db is first copied there when only it
// exists. A refused copy (a read-only folder) gives the empty text and the reason in error.
std::string GetUserDBPath(const std::string& databases_folder, std::string& error);
std::string GetNadconFolder(const std::string& databases_folder);
// Absolute path of a grid file in the NADCON folder. The name must be a bare file name: folder parts,
// "." and ".." throw std::invalid_argument, so a name taken from data cannot leave the folder. When
// the working folder cannot be found, a relative path is given back as it is.
std::string GetNadconGridPath(const std::string& databases_folder, const std::string& grid_file_name);

// Dataset codes: non-zero codes up to 32999, and those between 60000000 and 70000000 (exclusive).
bool IsEPSGCode(int code);
// 0 for a parameter without a default unit.
int GetDefaultParameterUOMCode(int parameter_code);
bool IsLatitudeParameter(int parameter_code);
bool IsLongitudeParameter(int parameter_code);
bool MethodHasCoordDiffUOMs(int method_code);

}  // namespace Domain::EPSG
