/*
 * Turns an entity code from one of three databases into its code in the working database. A
 * working code is only checked for existence, while other kinds go to the plugged-in importer if
 * there is one, else to the service's own manager. An import that yields a positive code is added
 * to the log with both codes; an existence check leaves no record.
 */
#include "epsg/gui/CRSManagerService.h"

#include "epsg/db/EPSG_DB.h"
#include "epsg/manager/CRSManager.h"

namespace Gui {

WorkingDBCRSManagerService::WorkingDBCRSManagerService() : manager(std::make_unique<Domain::EPSG::CRSManager>()) {}

WorkingDBCRSManagerService::~WorkingDBCRSManagerService() = default;

int WorkingDBCRSManagerService::ImportFromKind(int kind, Domain::EPSG::EntityType type, int code,
                                               Domain::EPSG::EPSG_DB* reference, Domain::EPSG::EPSG_DB* user,
                                               Domain::EPSG::EPSG_DB* working) {
    if (!working || code <= 0)
        return 0;
    if (kind == Domain::EPSG::EPSG_DB_WORKING) {
        Domain::EPSG::EPSG_DAO* dao = working->GetDAO(type);
        return dao && dao->CodeExists(code) ? code : 0;
    }
    int imported = 0;
    if (importer) {
        imported = importer(importer_context, kind, type, code, reference, user, working);
    } else {
        Domain::EPSG::EPSG_DB* source = kind == Domain::EPSG::EPSG_DB_REFERENCE ? reference
                                        : kind == Domain::EPSG::EPSG_DB_USER    ? user
                                                                                 : nullptr;
        if (source)
            imported = manager->Import(*source, *working, type, code);
    }
    if (imported > 0)
        log.push_back({kind, Domain::EPSG::EPSG_DB_WORKING, code, imported, type, 1});
    return imported;
}

// The context is kept as a bare pointer and must stay valid while the importer is set. A null
// function brings the manager back into use.
void WorkingDBCRSManagerService::SetImporter(Importer function, void* context) {
    importer = function;
    importer_context = context;
}

}  // namespace Gui
