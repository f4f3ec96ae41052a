#pragma once
// What the geodetic windows need of an open project: its working database and the CRS it holds.
// The project implements it, so the windows below the project's folder reach it without naming it.
#include <cstdint>

namespace Domain::EPSG {

class EPSG_DB;

class ProjectCRS {
public:
    virtual ~ProjectCRS() = default;
    virtual EPSG_DB* GetWorkingDB() const = 0;
    // 0 when the project has no CRS.
    virtual std::int32_t GetProjectCRSCode() const = 0;
    // The user's choice becomes the project's CRS; false, with nothing changed, when it cannot.
    virtual bool SetProjectCRSCode(std::int32_t code) = 0;

protected:
    ProjectCRS() = default;
    ProjectCRS(const ProjectCRS&) = default;
    ProjectCRS& operator=(const ProjectCRS&) = default;
};

}  // namespace Domain::EPSG
