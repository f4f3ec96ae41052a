#pragma once
// What the geodetic windows ask of the CRS manager: bringing a CRS chosen in one database into the
// working database, and the log of what it copied. The selection frame reaches the manager only
// through this interface, so it can be tested with a stand-in; the manager window takes the
// manager itself.
#include <memory>
#include <vector>

#include "epsg/EntityTypes.h"

namespace Domain::EPSG {
class CRSManager;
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
    // The manager behind the service, null for a stand-in.
    virtual Domain::EPSG::CRSManager* GetManager() { return nullptr; }
};

// The service over a CRS manager of its own: the working database's own codes are answered at
// once, and imports from the reference or user database go through the manager (or through an
// importer plugged in with SetImporter, which takes precedence).
class WorkingDBCRSManagerService : public CRSManagerService {
public:
    WorkingDBCRSManagerService();
    ~WorkingDBCRSManagerService() override;
    using Importer = int (*)(void* context, int kind, Domain::EPSG::EntityType type, int code,
                             Domain::EPSG::EPSG_DB* reference, Domain::EPSG::EPSG_DB* user,
                             Domain::EPSG::EPSG_DB* working);
    int ImportFromKind(int kind, Domain::EPSG::EntityType type, int code, Domain::EPSG::EPSG_DB* reference,
                       Domain::EPSG::EPSG_DB* user, Domain::EPSG::EPSG_DB* working) override;
    std::vector<CRSManagerLogRecord> GetLog() const override { return log; }
    void AddLogRecord(const CRSManagerLogRecord& record) { log.push_back(record); }
    void SetImporter(Importer importer, void* context);
    Domain::EPSG::CRSManager* GetManager() override { return manager.get(); }

private:
    std::unique_ptr<Domain::EPSG::CRSManager> manager;
    std::vector<CRSManagerLogRecord> log;
    Importer importer = nullptr;
    void* importer_context = nullptr;
};

}  // namespace Gui
