#pragma once
// Compares the CRSs and coordinate operations of one EPSG database (the examined one: the user or a
// working database) with the reference database, entity by entity and field by field, and leaves
// on each entity object its integrity status and findings. Each entity it examined points back to it
// for a reload from the reference database. The checker remembers those entities by type and code
// with weak handles only, so a cleared cache or a deleted entity never leaves anything dangling, and
// it detaches them when it goes.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGEntityDao.h"

namespace Domain::EPSG {

class EPSG_DB;

class EPSG_IntegrityChecker : public EntityObserver {
public:
    // Neither database is owned; either may be null (the checker then does nothing).
    EPSG_IntegrityChecker(EPSG_DB* reference, EPSG_DB* examined) : reference(reference), examined(examined) {}
    ~EPSG_IntegrityChecker() override;
    EPSG_IntegrityChecker(const EPSG_IntegrityChecker&) = delete;
    EPSG_IntegrityChecker& operator=(const EPSG_IntegrityChecker&) = delete;

    bool IsReady() const;
    void CheckAll();
    void CheckCRS(const CoordRefSysPtr& crs);
    void CheckTransformation(const CoordOpPtr& op);
    // Copies the entity from the reference database into the examined one again, then checks all.
    void ReloadEntity(Entity* entity) override;

    static std::string NormaliseText(const std::string& text);
    static std::string FormatMismatch(const std::string& label, const std::string& expected,
                                      const std::string& found);
    static std::string CodeText(int code);

private:
    template <class T>
    int CheckEntity(const std::shared_ptr<T>& entity);

    bool CompareFields(const CoordRefSys& ref, CoordRefSys& e);
    bool CompareFields(const Datum& ref, Datum& e);
    bool CompareFields(Ellipsoid& ref, Ellipsoid& e);
    bool CompareFields(const UOM& ref, UOM& e);
    bool CompareFields(const PrimeMeridian& ref, PrimeMeridian& e);
    bool CompareFields(const Extent& ref, Extent& e);
    bool CompareFields(const CoordSys& ref, CoordSys& e);
    bool CompareFields(const CoordAxis& ref, CoordAxis& e);
    bool CompareFields(const CoordAxisName& ref, CoordAxisName& e);
    bool CompareFields(const CoordOp& ref, CoordOp& e);
    bool CompareFields(const CoordOpMethod& ref, CoordOpMethod& e);
    bool CompareParameters(const CoordOp& ref, CoordOp& e);

    static bool CompareText(Entity& e, const std::string& label, const std::string& expected,
                            const std::string& found);
    static bool CompareReal(Entity& e, const std::string& label, double expected, double found);
    static bool CompareInt(Entity& e, const std::string& label, long long expected, long long found);
    static bool CompareCode(Entity& e, const std::string& label, int expected, int found);
    static bool CompareFlag(Entity& e, const std::string& label, bool expected, bool found);
    static bool CompareReference(Entity& e, const std::string& label, const Entity* expected, const Entity* found);

    EPSG_DB* reference;
    EPSG_DB* examined;
    // Every object ever attached under a key: after a cache clear a window may still hold the old one.
    std::map<std::pair<EntityType, int>, std::vector<std::weak_ptr<Entity>>> attached;
};

}  // namespace Domain::EPSG
