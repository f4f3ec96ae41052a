#pragma once
// The EPSG codes of the projection methods and parameters that ".prj" texts name: the reader's own
// names and those of ESRI's texts.
#include <cstdint>
#include <string>

namespace Domain {
struct ProjectionSummary;
}

namespace App::Shapefiles {

// Names compare with every "_" as a blank, in lower case; 0 for a name no row holds.
std::int32_t PrjMethodCode(const std::string& methodName);
std::int32_t PrjParameterCode(std::int32_t methodCode, const std::string& parameterName);
std::int32_t PrjParameterUnitCode(std::int32_t parameterCode);

// A method name that several methods share (ESRI's "Lambert_Conformal_Conic" for both Lambert
// conics) is settled by the text's parameter names: the first of those methods that knows them all,
// its parameters coded anew. Otherwise the summary stays as it was read.
void SettleSharedMethodName(Domain::ProjectionSummary& summary);

}  // namespace App::Shapefiles
