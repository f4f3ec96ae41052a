/*
 * Turns a CRS description into an initialised projection, or into a null pointer and a message.
 * CreateProjection checks the description, looks the method code up in kMethodClasses, builds the
 * class found there and initialises it. IsMethodImplemented asks the same table, so its answer
 * agrees with what CreateProjection can build.
 */
#include "epsg/projections/Projection.h"
#include "epsg/projections/ProjectionAlbers.h"
#include "epsg/projections/ProjectionCassini.h"
#include "epsg/projections/ProjectionHotine.h"
#include "epsg/projections/ProjectionLambert.h"
#include "epsg/projections/ProjectionLambertAzimuthal.h"
#include "epsg/projections/ProjectionMercator.h"
#include "epsg/projections/ProjectionNZMG.h"
#include "epsg/projections/ProjectionObliqueStereographic.h"
#include "epsg/projections/ProjectionPolarStereographic.h"
#include "epsg/projections/ProjectionPolyconic.h"
#include "epsg/projections/ProjectionTransverseMercator.h"

#include <exception>

namespace Domain::EPSG {

namespace {

// Gives each constructor the same plain function signature, so that its address can stand in the
// table.
template <class T>
std::unique_ptr<Projection> Make(const ProjectionDefinition& d) {
    return std::make_unique<T>(d);
}

// The class that serves each EPSG conversion method.
struct MethodClass {
    std::int32_t method;
    std::unique_ptr<Projection> (*make)(const ProjectionDefinition&);
};

// A new method needs one row here. Codes may share a class, which then tells them apart by the
// code: 9801 and 9802 both make a Lambert_Projection, with different variants and parameter
// counts.
constexpr MethodClass kMethodClasses[] = {
    {9801, &Make<Lambert_Projection>},
    {9802, &Make<Lambert_Projection>},
    {9804, &Make<Mercator_Projection>},
    {9805, &Make<Mercator_Projection>},
    {9806, &Make<CS_Projection>},
    {9807, &Make<TM_Projection>},
    {9808, &Make<TM_SO_Projection>},
    {9809, &Make<OS_Projection>},
    {9810, &Make<PS_Projection>},
    {9811, &Make<NZMG_Projection>},
    {9812, &Make<OM_Projection>},
    {9815, &Make<OM_Projection>},
    {9818, &Make<AmPoly_Projection>},
    {9820, &Make<Lambert_Az_EA_Projection>},
    {9822, &Make<Albers_EA_Projection>},
    {9829, &Make<PS_Projection>},
    {9830, &Make<PS_Projection>},
};

// Returns a pointer into the static table, valid for the whole run, or null for an unknown code.
const MethodClass* ClassOf(std::int32_t method) {
    for (const MethodClass& entry : kMethodClasses)
        if (entry.method == method) return &entry;
    return nullptr;
}

}  // namespace

bool IsMethodImplemented(std::int32_t methodCode) { return ClassOf(methodCode) != nullptr; }

std::string MethodNotImplementedText(std::int32_t crsCode, const std::string& methodName, std::int32_t methodCode) {
    return "EPSG:" + std::to_string(crsCode) + " uses the method " + methodName + " (" + std::to_string(methodCode) +
           "), which Velmor does not implement";
}

// The caller owns the result. The message is written only on failure; after success it still holds
// whatever it held before.
std::unique_ptr<Projection> CreateProjection(const ProjectionDefinition* definition, std::string& message) {
    if (definition == nullptr) {
        message = "Invalid CRS";
        return nullptr;
    }
    const ProjectionDefinition& d = *definition;
    const std::string codeAndName = std::to_string(d.crsCode) + " " + d.crsName;
    // The checks run from the CRS down to its method, so the message names the first link that is
    // missing.
    if (!d.isProjected) {
        message = "CRS " + codeAndName + " is not a projected CRS";
        return nullptr;
    }
    if (!d.hasConversion) {
        message = "CRS " + codeAndName + " does not have a projection operation";
        return nullptr;
    }
    if (!d.hasMethod) {
        message = "Unable to find projection method for CRS " + codeAndName;
        return nullptr;
    }
    const MethodClass* chosen = ClassOf(d.methodCode);
    if (!chosen) {
        message = MethodNotImplementedText(d.crsCode, d.methodName, d.methodCode);
        return nullptr;
    }
    std::unique_ptr<Projection> projection = chosen->make(d);
    try {
        // A constructor can already have set an error. Initialise is then skipped, which keeps
        // that first error as the one reported.
        if (!projection->IsInError()) projection->Initialise();
    } catch (const std::exception& ex) {
        // An exception becomes an ordinary error state, so both kinds of failure leave through the
        // test below.
        projection->SetError(d.crsName + "\n\n" + ex.what());
    }
    if (projection->IsInError()) {
        // The text is copied out first, because returning null destroys the projection that holds
        // it.
        message = projection->GetErrorMessage();
        return nullptr;
    }
    return projection;
}

}  // namespace Domain::EPSG
