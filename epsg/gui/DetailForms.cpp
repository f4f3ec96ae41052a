// The detail window of each entity kind, as the form factory opens them.
#include "epsg/gui/CRSDetails.h"
#include "epsg/gui/CoordOpDetails.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/DatumDetails.h"
#include "epsg/gui/EllipsoidDetails.h"
#include "epsg/gui/UOMDetails.h"

namespace Gui {

void RegisterDetailForms() {
    using Domain::EPSG::EntityType;
    DBFormFactory::Register(EntityType::UOM, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TUOMDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::Ellipsoid, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                      int code) -> DBForm* {
        return new TEllipsoidDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::Datum, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                  int code) -> DBForm* {
        return new TDatumDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::CoordRefSys, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left,
                                                        int top, int code) -> DBForm* {
        return new TCRSDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::CoordOp, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                    int code) -> DBForm* {
        return new TCoordOpDetails(owner, db, left, top, code);
    });
}

}  // namespace Gui
