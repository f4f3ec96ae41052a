#pragma once
// The EPSG codes of the projection methods and parameters that ".prj" texts name: the reader's own
// names and those of ESRI's texts.
#include <cstdint>
#include <string>
#include <string_view>

namespace Domain {
struct ProjectionSummary;
}

namespace App::Shapefiles {

// Names compare with every "_" as a blank, in lower case; 0 for a name no row holds.
std::int32_t PrjMethodCode(const std::string& methodName);
std::int32_t PrjParameterCode(std::int32_t methodCode, const std::string& parameterName);
std::int32_t PrjParameterUnitCode(std::int32_t parameterCode);

// The name a dialect's texts ("ESRI", "GDAL") give a method, and a parameter of it, with "_" between
// words as the texts write them (letter case as the table holds it: lower); empty when none.
std::string PrjDialectMethodName(std::int32_t methodCode, std::string_view dialect);
std::string PrjDialectParameterName(std::int32_t methodCode, std::int32_t parameterCode, std::string_view dialect);

// A method name that several methods share (ESRI's "Lambert_Conformal_Conic" for both Lambert
// conics, GDAL's "Polar_Stereographic" for variants A and B) is settled by the text's parameter
// names: of the methods that know them all, the one that lacks the fewest of its parameters (the
// first of equals), its parameters coded anew. Otherwise the summary stays as it was read.
void SettleSharedMethodName(Domain::ProjectionSummary& summary);

}  // namespace App::Shapefiles
