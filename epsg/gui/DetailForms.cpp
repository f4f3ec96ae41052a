// The detail window of each entity kind, as the form factory opens them.
#include "epsg/gui/DBForm.h"
#include "epsg/gui/DatumDetails.h"
#include "epsg/gui/EllipsoidDetails.h"
#include "epsg/gui/UOMDetails.h"
#include "epsg/gui/PrimeMeridianDetails.h"
#include "epsg/gui/ParmDetails.h"
#include "epsg/gui/ExtentDetails.h"
#include "epsg/gui/CoordSysDetails.h"
#include "epsg/gui/CoordOpMethodDetails.h"
#include "epsg/gui/CoordAxisDetails.h"
#include "epsg/gui/CoordAxisNameDetails.h"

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
    DBFormFactory::Register(EntityType::PrimeMeridian, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TPrimeMeridianDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::CoordOpParm, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TParmDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::Extent, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TExtentDetailsForm(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::CoordSys, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TCoordSysDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::CoordOpMethod, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TCoordOpMethodDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::CoordAxis, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TCoordAxisDetails(owner, db, left, top, code);
    });
    DBFormFactory::Register(EntityType::CoordAxisName, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top,
                                                int code) -> DBForm* {
        return new TCoordAxisNameDetails(owner, db, left, top, code);
    });
}

}  // namespace Gui
