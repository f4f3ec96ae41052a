#include "epsg/gui/CRSManagerService.h"

#include "epsg/db/EPSG_DB.h"

namespace Gui {

int WorkingDBCRSManagerService::ImportFromKind(int kind, Domain::EPSG::EntityType type, int code,
                                               Domain::EPSG::EPSG_DB* reference, Domain::EPSG::EPSG_DB* user,
                                               Domain::EPSG::EPSG_DB* working) {
    if (!working || code <= 0)
        return 0;
    if (kind == Domain::EPSG::EPSG_DB_WORKING) {
        Domain::EPSG::EPSG_DAO* dao = working->GetDAO(type);
        return dao && dao->CodeExists(code) ? code : 0;
    }
    if (!importer)
        return 0;
    const int imported = importer(importer_context, kind, type, code, reference, user, working);
    if (imported > 0)
        log.push_back({kind, Domain::EPSG::EPSG_DB_WORKING, code, imported, type, 1});
    return imported;
}

void WorkingDBCRSManagerService::SetImporter(Importer function, void* context) {
    importer = function;
    importer_context = context;
}

}  // namespace Gui
