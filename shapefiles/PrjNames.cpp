#include "shapefiles/PrjNames.h"

#include <algorithm>
#include <vector>

#include "shapefiles/GeodeticSummary.h"
#include "shapefiles/PrjNameTables.h"
#include "shapefiles/ShapeText.h"

namespace App::Shapefiles {

namespace {

std::string PrjNameKey(const std::string& name)
{
    std::string s = name;
    std::replace(s.begin(), s.end(), '_', ' ');
    return LowerText(s);
}

std::int32_t ParameterCodeOfKey(std::int32_t methodCode, const std::string& key)
{
    for (const PrjParameterName& row : PrjParameterNames)
        if (row.method_code == methodCode && row.name == key)
            return row.parameter_code;
    return 0;
}

}  // namespace

std::int32_t PrjMethodCode(const std::string& methodName)
{
    const std::string key = PrjNameKey(methodName);
    for (const PrjMethodName& row : PrjMethodNames)
        if (row.name == key)
            return row.method_code;
    return 0;
}

std::int32_t PrjParameterCode(std::int32_t methodCode, const std::string& parameterName)
{
    return methodCode == 0 ? 0 : ParameterCodeOfKey(methodCode, PrjNameKey(parameterName));
}

std::int32_t PrjParameterUnitCode(std::int32_t parameterCode)
{
    for (const PrjParameterUnit& row : PrjParameterUnits)
        if (row.parameter_code == parameterCode)
            return row.unit_code;
    return 0;
}

void SettleSharedMethodName(Domain::ProjectionSummary& summary)
{
    const std::string key = PrjNameKey(summary.projection_method.name);
    std::vector<std::int32_t> methods;
    for (const PrjMethodName& row : PrjMethodNames)
        if (row.name == key && std::find(methods.begin(), methods.end(), row.method_code) == methods.end())
            methods.push_back(row.method_code);
    if (methods.size() < 2)
        return;
    for (const std::int32_t method : methods) {
        const bool knowsAll = std::all_of(summary.parameters.begin(), summary.parameters.end(), [&](const Domain::ParmSummary& p) {
            return PrjParameterCode(method, p.parameter.name) != 0;
        });
        if (!knowsAll)
            continue;
        summary.projection_method.code = method;
        for (Domain::ParmSummary& p : summary.parameters) {
            p.parameter.code = PrjParameterCode(method, p.parameter.name);
            p.uom_code = PrjParameterUnitCode(p.parameter.code);
        }
        return;
    }
}

}  // namespace App::Shapefiles
