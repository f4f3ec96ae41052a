#pragma once
// Reads entities from stored rows and resolves their references depth first, sharing one entity per
// code. The rows come through EntityRowSource, which a database implements; table and column names
// are this loader's own constants, never data. A reference cycle in the stored data (two units naming
// each other as base, a CRS that is its own base) is reported and the closing reference stays null.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/CoordSysEntities.h"
#include "epsg/DatumEntities.h"
#include "epsg/UOM.h"

namespace Domain::EPSG {

// One stored row by column name; a NULL column is simply absent.
class EntityRow {
public:
    void Set(const std::string& column, const std::string& value) { values[column] = value; }
    bool Has(const std::string& column) const { return values.count(column) != 0; }
    std::string Text(const std::string& column) const;
    int Int(const std::string& column) const;
    double Real(const std::string& column) const;
    // Stored booleans are integers, true when above 0.
    bool Bool(const std::string& column) const { return Int(column) > 0; }

private:
    std::map<std::string, std::string> values;
};

class EntityRowSource {
public:
    virtual ~EntityRowSource() = default;
    // The rows of table whose integer column key_column equals key, ordered by order_column when it is
    // not empty.
    virtual std::vector<EntityRow> ReadRows(const std::string& table, const std::string& key_column, int key,
                                            const std::string& order_column) = 0;
};

class EntityLoader {
public:
    explicit EntityLoader(EntityRowSource& source) : source(source) {}

    // Null for code 0 or a code without a row.
    UOMPtr LoadUOM(int code);
    EllipsoidPtr LoadEllipsoid(int code);
    PrimeMeridianPtr LoadPrimeMeridian(int code);
    DatumPtr LoadDatum(int code);
    ExtentPtr LoadExtent(int code);
    ScopePtr LoadScope(int code);
    CoordAxisNamePtr LoadCoordAxisName(int code);
    CoordSysPtr LoadCoordSys(int code);
    CoordRefSysPtr LoadCoordRefSys(int code);
    CoordOpMethodPtr LoadCoordOpMethod(int code);
    CoordOpParmPtr LoadCoordOpParm(int code);
    CoordOpPtr LoadCoordOp(int code);

    // Problems found while reading (bad revision dates, reference cycles), each naming its row.
    const std::vector<std::string>& GetErrors() const { return errors; }
    // Forgets the shared entities; those still held elsewhere stay valid with their references.
    void ClearCache() { cache.clear(); }

private:
    using Key = std::pair<int, int>;

    template <typename T, typename Fill, typename Resolve>
    std::shared_ptr<T> Load(EntityType type, int code, const char* table, const char* key_column, Fill fill,
                            Resolve resolve);
    void ReadMetaData(Entity& entity, const EntityRow& row, const char* table);
    void ResolveUsage(const char* table, int code, ExtentPtr& extent, ScopePtr& scope);
    void CopyFromFirstMember(Datum& datum);
    void ResolveAxes(CoordSys& cs);
    void ResolveParameterValues(CoordOp& op);
    void ResolveSteps(CoordOp& op);

    EntityRowSource& source;
    std::map<Key, EntityPtr> cache;
    std::set<Key> resolving;  // entities whose references are being resolved, for cycle detection
    Entity* referrer = nullptr;  // the entity whose reference is being loaded
    std::vector<std::string> errors;
};

}  // namespace Domain::EPSG
