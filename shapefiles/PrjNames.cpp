/*
 * Translates the projection method and parameter names of ".prj" texts into codes, and codes back
 * into the names a dialect uses. Every lookup is a linear search of the generated tables in which
 * the first fitting row wins, so the order of the rows matters. Names are brought to the form of
 * the tables before they are compared. A method name alone can be ambiguous, so
 * SettleSharedMethodName has to run after all parameters of a text are in the summary, and it then
 * replaces the codes given while reading.
 */
#include "shapefiles/PrjNames.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shapefiles/GeodeticSummary.h"
#include "shapefiles/PrjNameTables.h"
#include "shapefiles/ShapeText.h"

namespace App::Shapefiles {

namespace {

// The tables hold their names in this form already, so only the name asked for is changed:
// "Polar_Stereographic" becomes "polar stereographic".
std::string PrjNameKey(const std::string& name)
{
    std::string s = name;
    std::replace(s.begin(), s.end(), '_', ' ');
    return LowerText(s);
}

// Expects a key made by PrjNameKey; a raw name with capitals or "_" would match no row.
std::int32_t ParameterCodeOfKey(std::int32_t methodCode, const std::string& key)
{
    for (const PrjParameterName& row : PrjParameterNames)
        if (row.method_code == methodCode && row.name == key)
            return row.parameter_code;
    return 0;
}

std::string Underscored(std::string_view name)
{
    std::string s(name);
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

}  // namespace

// For a name that several methods share this gives the method of the first row, which is
// provisional until SettleSharedMethodName has run.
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
    // An unknown method has no parameters to search, so its 0 is passed on.
    return methodCode == 0 ? 0 : ParameterCodeOfKey(methodCode, PrjNameKey(parameterName));
}

std::int32_t PrjParameterUnitCode(std::int32_t parameterCode)
{
    for (const PrjParameterUnit& row : PrjParameterUnits)
        if (row.parameter_code == parameterCode)
            return row.unit_code;
    return 0;
}

// The dialect must match the table's spelling exactly, letter case included.
std::string PrjDialectMethodName(std::int32_t methodCode, std::string_view dialect)
{
    for (const PrjMethodName& row : PrjMethodNames)
        if (row.method_code == methodCode && row.source == dialect)
            return Underscored(row.name);
    return std::string();
}

std::string PrjDialectParameterName(std::int32_t methodCode, std::int32_t parameterCode, std::string_view dialect)
{
    for (const PrjParameterName& row : PrjParameterNames)
        if (row.method_code == methodCode && row.parameter_code == parameterCode && row.source == dialect)
            return Underscored(row.name);
    return std::string();
}

void SettleSharedMethodName(Domain::ProjectionSummary& summary)
{
    // Starts from the name, as the code already set stands for just one of the methods sharing it.
    const std::string key = PrjNameKey(summary.projection_method.name);
    std::vector<std::int32_t> methods;
    // A method may have several rows with this name, one per dialect for instance; it is listed
    // once, so that it does not look shared.
    for (const PrjMethodName& row : PrjMethodNames)
        if (row.name == key && std::find(methods.begin(), methods.end(), row.method_code) == methods.end())
            methods.push_back(row.method_code);
    if (methods.size() < 2)
        return;
    // GDAL's "Polar_Stereographic" is both variant A and B, with the same names but for the scale
    // factor: of the methods that know every name, the one whose parameters the text gives most
    // fully, the first of equals.
    std::int32_t best = 0;
    std::size_t bestMissing = SIZE_MAX;
    for (const std::int32_t method : methods) {
        // True for a text without parameters too: every method then stays in the running, and the
        // one with the fewest parameters wins.
        const bool knowsAll = std::all_of(summary.parameters.begin(), summary.parameters.end(), [&](const Domain::ParmSummary& p) {
            return PrjParameterCode(method, p.parameter.name) != 0;
        });
        if (!knowsAll)
            continue;
        std::vector<std::int32_t> given, missing;
        for (const Domain::ParmSummary& p : summary.parameters)
            given.push_back(PrjParameterCode(method, p.parameter.name));
        // Counts codes, not rows, so a parameter with several names is missing at most once, and
        // not at all when the text gives it under one of them.
        for (const PrjParameterName& row : PrjParameterNames)
            if (row.method_code == method && std::find(given.begin(), given.end(), row.parameter_code) == given.end() &&
                std::find(missing.begin(), missing.end(), row.parameter_code) == missing.end())
                missing.push_back(row.parameter_code);
        // Strictly less keeps the first of equals. If the text gives four parameters, a method
        // with five lacks one and loses to a method with just those four, which lacks none.
        if (missing.size() < bestMissing) {
            best = method;
            bestMissing = missing.size();
        }
    }
    // No method knows every name, so the codes from the reading stay.
    if (best == 0)
        return;
    summary.projection_method.code = best;
    // One name can have another code under another method, and the unit follows from the code, so
    // the code is set first.
    for (Domain::ParmSummary& p : summary.parameters) {
        p.parameter.code = PrjParameterCode(best, p.parameter.name);
        p.uom_code = PrjParameterUnitCode(p.parameter.code);
    }
}

}  // namespace App::Shapefiles
