// The detail window of each entity kind, as the form factory opens them.
#include "epsg/gui/CRSDetails.h"
#include "epsg/gui/CoordOpDetails.h"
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

namespace {

// Form must derive from DBForm and have a constructor taking owner, db, left, top and code in this
// order, otherwise the instantiation fails to compile.
template <class Form>
void RegisterForm(Domain::EPSG::EntityType type) {
    // The lambda captures nothing: the window class is fixed by the template argument, so each
    // instantiation yields its own creator.
    DBFormFactory::Register(type, [](QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code) -> DBForm* {
        return new Form(owner, db, left, top, code);
    });
}

}  // namespace

// Nothing here registers during static initialisation, so this must run before the factory is
// asked for one of these windows. Another entity type needs its header included above and its own
// line here.
void RegisterDetailForms() {
    using Domain::EPSG::EntityType;
    RegisterForm<TUOMDetails>(EntityType::UOM);
    RegisterForm<TEllipsoidDetails>(EntityType::Ellipsoid);
    RegisterForm<TDatumDetails>(EntityType::Datum);
    RegisterForm<TPrimeMeridianDetails>(EntityType::PrimeMeridian);
    RegisterForm<TParmDetails>(EntityType::CoordOpParm);
    RegisterForm<TExtentDetailsForm>(EntityType::Extent);
    RegisterForm<TCoordSysDetails>(EntityType::CoordSys);
    RegisterForm<TCoordOpMethodDetails>(EntityType::CoordOpMethod);
    RegisterForm<TCoordAxisDetails>(EntityType::CoordAxis);
    RegisterForm<TCoordAxisNameDetails>(EntityType::CoordAxisName);
    RegisterForm<TCRSDetails>(EntityType::CoordRefSys);
    RegisterForm<TCoordOpDetails>(EntityType::CoordOp);
}

}  // namespace Gui
