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

std::unique_ptr<Projection> MakeByMethod(std::int32_t method, const ProjectionDefinition& d) {
    switch (method) {
        case 9801:
        case 9802: return std::make_unique<Lambert_Projection>(d);
        case 9804:
        case 9805: return std::make_unique<Mercator_Projection>(d);
        case 9806: return std::make_unique<CS_Projection>(d);
        case 9807: return std::make_unique<TM_Projection>(d);
        case 9808: return std::make_unique<TM_SO_Projection>(d);
        case 9809: return std::make_unique<OS_Projection>(d);
        case 9810:
        case 9829:
        case 9830: return std::make_unique<PS_Projection>(d);
        case 9811: return std::make_unique<NZMG_Projection>(d);
        case 9812:
        case 9815: return std::make_unique<OM_Projection>(d);
        case 9818: return std::make_unique<AmPoly_Projection>(d);
        case 9820: return std::make_unique<Lambert_Az_EA_Projection>(d);
        case 9822: return std::make_unique<Albers_EA_Projection>(d);
        default: return nullptr;
    }
}

}  // namespace

std::unique_ptr<Projection> CreateProjection(const ProjectionDefinition* definition, std::string& message) {
    if (definition == nullptr) {
        message = "Invalid CRS";
        return nullptr;
    }
    const ProjectionDefinition& d = *definition;
    const std::string codeAndName = std::to_string(d.crsCode) + " " + d.crsName;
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
    std::unique_ptr<Projection> projection = MakeByMethod(d.methodCode, d);
    if (!projection) {
        message = d.methodName + "\n\nMethod not supported - please contact Nolt";
        return nullptr;
    }
    try {
        if (!projection->IsInError()) projection->Initialise();
    } catch (const std::exception& ex) {
        projection->SetError(d.crsName + "\n\n" + ex.what());
    }
    if (projection->IsInError()) {
        message = projection->GetErrorMessage();
        return nullptr;
    }
    return projection;
}

}  // namespace Domain::EPSG
