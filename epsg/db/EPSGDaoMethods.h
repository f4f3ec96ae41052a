#pragma once
// Access objects of areas, axes, axis names, operation methods, parameters and parameter values.
#include <array>
#include <map>
#include <tuple>
#include <vector>

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordSysEntities.h"
#include "epsg/db/EPSGEntityDao.h"

namespace Domain::EPSG {

class UOM_EPSG_DAO;

// Areas exist in version-9 databases only and are never written.
class Area_EPSG_DAO : public EPSG_Entity_DAO<Area> {
public:
    Area_EPSG_DAO(DB::SQLite* connection, int schema_state);

protected:
    void ResolveReferences(Area*) override {}
    bool Update(Area*) override { return false; }
    bool Insert(Area*) override { return false; }
};

class CoordAxisName_EPSG_DAO : public EPSG_Entity_DAO<CoordAxisName> {
public:
    CoordAxisName_EPSG_DAO(DB::SQLite* connection, int schema_state);

protected:
    void ResolveReferences(CoordAxisName*) override {}
    bool Update(CoordAxisName* entity) override { return GetMapper().Update(entity); }
    bool Insert(CoordAxisName* entity) override { return GetMapper().Insert(entity); }
};

class CoordAxis_EPSG_DAO : public EPSG_Entity_DAO<CoordAxis> {
public:
    CoordAxis_EPSG_DAO(DB::SQLite* connection, int schema_state, CoordAxisName_EPSG_DAO* name_dao,
                       UOM_EPSG_DAO* uom_dao);

    // Null for an order outside 1..3 (no query) and where the system has no axis of that order.
    CoordAxisPtr GetAxisByOrder(int coord_sys_code, int order);
    std::string GetSummarySQL(const std::string& where) const override;

protected:
    void ResolveReferences(CoordAxis* entity) override;
    // Any axis write forgets the order memos: the axis at an order may have moved or gone.
    bool Update(CoordAxis* entity) override;
    bool Insert(CoordAxis* entity) override;
    bool DeleteDependents(int code) override;
    std::int64_t GetCacheKey(const CoordAxis* entity) const override { return entity->coord_axis_code; }

private:
    void ForgetOrders();

    CoordAxisName_EPSG_DAO* name_dao;
    UOM_EPSG_DAO* uom_dao;
    std::array<std::map<int, int>, 3> order_memo;
};

class CoordOpParm_EPSG_DAO : public EPSG_Entity_DAO<CoordOpParm> {
public:
    CoordOpParm_EPSG_DAO(DB::SQLite* connection, int schema_state);

    // The parameters of a method in sort order. Each carries the sign reversal of this method's
    // usage row: a parameter shared by two methods has one object per method.
    void GetMethodParameters(int method_code, std::vector<CoordOpParmPtr>& parameters);
    // Parameter rows missing from the table, then the method's usage rows, as one unit of work.
    bool SaveMethodParameters(int method_code, std::vector<CoordOpParmPtr>& parameters);
    bool DeleteMethodUsages(int method_code);
    void ClearCache() override;

protected:
    void ResolveReferences(CoordOpParm*) override {}
    bool Update(CoordOpParm*) override { return false; }
    bool Insert(CoordOpParm*) override { return false; }

private:
    bool WriteMethodParameters(int method_code, std::vector<CoordOpParmPtr>& parameters);
    std::map<std::pair<int, int>, CoordOpParmPtr> usage_cache;  // (method, parameter)
};

class CoordOpMethod_EPSG_DAO : public EPSG_Entity_DAO<CoordOpMethod> {
public:
    CoordOpMethod_EPSG_DAO(DB::SQLite* connection, int schema_state, CoordOpParm_EPSG_DAO* parm_dao);

protected:
    void ResolveReferences(CoordOpMethod* entity) override;
    bool Update(CoordOpMethod* entity) override { return GetMapper().Update(entity); }
    bool Insert(CoordOpMethod* entity) override { return GetMapper().Insert(entity); }

private:
    CoordOpParm_EPSG_DAO* parm_dao;
};

class CoordOpParmVal_EPSG_DAO : public EPSG_Entity_DAO<CoordOpParmVal> {
public:
    CoordOpParmVal_EPSG_DAO(DB::SQLite* connection, int schema_state, CoordOpParm_EPSG_DAO* parm_dao,
                            UOM_EPSG_DAO* uom_dao);

    bool HasValues(int op_code);
    // Values are cached per operation, method and parameter.
    void GetValues(int op_code, int method_code, std::vector<CoordOpParmValPtr>& values);
    // Replaces every value row of the operation; all or nothing.
    bool SaveValues(int op_code, int method_code, std::vector<CoordOpParmValPtr>& values);
    bool DeleteValues(int op_code);
    // Drops the cached values of an operation (its save was undone).
    void ForgetOperation(int op_code);
    void ClearCache() override;

protected:
    void ResolveReferences(CoordOpParmVal* entity) override;
    bool Update(CoordOpParmVal*) override { return false; }
    bool Insert(CoordOpParmVal*) override { return false; }
    std::int64_t GetCacheKey(const CoordOpParmVal* entity) const override {
        return static_cast<std::int64_t>(entity->coord_op_code) * 1000000 + entity->parameter_code;
    }

private:
    using ValueKey = std::tuple<int, int, int>;  // operation, method, parameter
    static ValueKey KeyFor(const CoordOpParmVal& value) {
        return {value.coord_op_code, value.coord_op_method_code, value.parameter_code};
    }
    bool WriteValues(int op_code, int method_code, std::vector<CoordOpParmValPtr>& values);

    CoordOpParm_EPSG_DAO* parm_dao;
    UOM_EPSG_DAO* uom_dao;
    std::map<ValueKey, CoordOpParmValPtr> value_cache;
};

}  // namespace Domain::EPSG
