#pragma once
// What the geodetic windows ask of the CRS manager: bringing a CRS chosen in one database into the
// working database, and the log of what it copied. The manager itself lives beside the databases;
// the windows reach it only through this interface, so they can be built and tested without it.
#include <vector>

#include "epsg/EntityTypes.h"

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

struct CRSManagerLogRecord {
    int source_kind = 0;
    int target_kind = 0;
    int source_code = 0;
    int target_code = 0;
    Domain::EPSG::EntityType type = Domain::EPSG::EntityType::CoordRefSys;
    int action = 1;  // 1 imported or created, 2 deleted
};

class CRSManagerService {
public:
    virtual ~CRSManagerService() = default;
    // The entity's code in the working database, 0 on failure: kind 2 answers the code itself when
    // the working database holds it; kinds 0 and 1 import it from the reference or user database.
    virtual int ImportFromKind(int kind, Domain::EPSG::EntityType type, int code, Domain::EPSG::EPSG_DB* reference,
                               Domain::EPSG::EPSG_DB* user, Domain::EPSG::EPSG_DB* working) = 0;
    virtual std::vector<CRSManagerLogRecord> GetLog() const = 0;
};

// The part of the service that needs no import: the working database's own codes. Imports from
// the reference or user database fail (0) until the manager's importer is plugged in through
// SetImporter.
class WorkingDBCRSManagerService : public CRSManagerService {
public:
    using Importer = int (*)(void* context, int kind, Domain::EPSG::EntityType type, int code,
                             Domain::EPSG::EPSG_DB* reference, Domain::EPSG::EPSG_DB* user,
                             Domain::EPSG::EPSG_DB* working);
    int ImportFromKind(int kind, Domain::EPSG::EntityType type, int code, Domain::EPSG::EPSG_DB* reference,
                       Domain::EPSG::EPSG_DB* user, Domain::EPSG::EPSG_DB* working) override;
    std::vector<CRSManagerLogRecord> GetLog() const override { return log; }
    void AddLogRecord(const CRSManagerLogRecord& record) { log.push_back(record); }
    void SetImporter(Importer importer, void* context);

private:
    std::vector<CRSManagerLogRecord> log;
    Importer importer = nullptr;
    void* importer_context = nullptr;
};

}  // namespace Gui
