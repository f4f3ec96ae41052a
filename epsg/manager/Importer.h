#pragma once
// Copies one entity of an EPSG database into another with everything it refers to, so that the copy
// is complete in the target. EPSG codes are kept; user codes get the target's next free user code,
// and every code field that names a copied user entity is rewritten to the target's code. One call is
// one update batch of the target: any failure rolls the whole call back.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "epsg/EntityTypes.h"
#include "epsg/db/EPSGEntityDao.h"

namespace Domain::EPSG {

class Area;
class CoordAxis;
class CoordAxisName;
class CoordOp;
class CoordOpMethod;
class CoordRefSys;
class CoordSys;
class Datum;
class Ellipsoid;
class Extent;
class PrimeMeridian;
class Scope;
class UOM;
class Usage;

// One import or deletion of a CRS or coordinate operation.
struct CRSManagerLogEntry {
    std::int32_t fromKind = 1;
    std::int32_t toKind = 2;
    std::int32_t fromCode = 0;
    std::int32_t toCode = 0;
    std::int32_t entityType = 7;
    std::int32_t action = 0;  // 1 imported, 2 deleted

    bool operator==(const CRSManagerLogEntry&) const = default;
};
using CRSManagerLog = std::vector<CRSManagerLogEntry>;

inline constexpr std::int32_t LOG_IMPORTED = 1;
inline constexpr std::int32_t LOG_DELETED = 2;

class Importer {
public:
    // Neither database is owned.
    Importer(EPSG_DB* source, EPSG_DB* target);

    // The entity's code in the target; 0 when it was not imported, and then nothing of the call is
    // left in the target.
    int Import(int code, EntityType type);
    // Import with the caller's earlier entries as history, so that a user CRS imported before (and not
    // deleted since) is written over instead of copied again.
    int ImportWithLog(int code, EntityType type, const CRSManagerLog& history);
    CRSManagerLog GetLog() const { return log; }
    // The target code chosen for a CRS's source code: the code itself for an EPSG code, else the one
    // the history gives, else 0.
    int FindImportedCRS(int code) const;

private:
    using Key = std::pair<EntityType, int>;

    int ImportType(int code, EntityType type);
    // forced_code, when not 0, is the target row to write (an object's existing usage).
    template <class T>
    int ImportEntity(int code, int forced_code = 0);
    int ImportArea(int code);
    // The target's code for a code field: the copied entity's code; an EPSG code not imported stays.
    int ImportReference(EntityType type, int code);
    void ImportUsages(const std::string& table, int object_code);
    void ImportEnsembleMembers(const Datum& from, Datum& to);

    void TransferFields(const CoordAxis& from, CoordAxis& to);
    void TransferFields(const CoordAxisName& from, CoordAxisName& to);
    void TransferFields(const CoordOp& from, CoordOp& to);
    void TransferFields(const CoordOpMethod& from, CoordOpMethod& to);
    void TransferFields(const CoordRefSys& from, CoordRefSys& to);
    void TransferFields(const CoordSys& from, CoordSys& to);
    void TransferFields(const Datum& from, Datum& to);
    void TransferFields(const Ellipsoid& from, Ellipsoid& to);
    void TransferFields(const Extent& from, Extent& to);
    void TransferFields(const PrimeMeridian& from, PrimeMeridian& to);
    void TransferFields(const Scope& from, Scope& to);
    void TransferFields(const UOM& from, UOM& to);
    void TransferFields(const Usage& from, Usage& to);

    std::string ImportedDataSource(const std::string& data_source);
    int TargetCodeFor(EntityType type, int code) const;

    EPSG_DB* source;
    EPSG_DB* target;
    CRSManagerLog log;
    CRSManagerLog history;
    // Source entity -> target code, for every entity copied by this importer: a user entity met twice
    // is copied once, and a reference back to an entity still being copied ends there.
    std::map<Key, int> imported;
    // The object whose usage is being copied, so the usage names the object's target code.
    std::string usage_table;
    int usage_object_code = 0;
    std::string source_version;
    bool have_version = false;
    bool failed = false;
};

}  // namespace Domain::EPSG
