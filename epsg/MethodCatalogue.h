#pragma once
// The built-in catalogue of the operation methods and parameters the program knows by EPSG code.
// Each list is built anew per call, in its fixed order.
#include <string>
#include <vector>

namespace Domain::EPSG {

// Empty for a code the catalogue lacks.
std::string GetParameterName(int parameter_code);
std::vector<int> GetSupportedTransformationMethodCodes();
std::vector<int> GetSupportedProjectionMethodCodes();
// The supported transformation methods, then the supported projection methods.
std::vector<int> GetSupportedMethodCodes();
std::vector<int> GetTransformationMethodCodes();
std::vector<int> GetConversionMethodCodes();
// The two seismic bin grid methods.
bool IsBinGridMethod(int method_code);

}  // namespace Domain::EPSG
