// The entity windows' factory: the window of each entity kind, opened by code, shown cascaded or
// embedded in another window.
#include "epsg/gui/DBForm.h"

#include <map>

#include <QVBoxLayout>

namespace Gui {

using namespace Domain::EPSG;

void RegisterDetailForms();

namespace {

// A QPointer turns null when the window is deleted, so LastShown gives null instead of a dangling
// pointer.
QPointer<DBForm> g_last_shown;

std::map<EntityType, DBFormFactory::Creator>& Creators() {
    static std::map<EntityType, DBFormFactory::Creator> creators;
    static bool registered = false;
    if (!registered) {
        // Set before the call: a Register made inside RegisterDetailForms comes back into this
        // function and would otherwise start the registration again without end.
        registered = true;
        RegisterDetailForms();
    }
    return creators;
}

}  // namespace

DBForm* DBFormFactory::CreateForm(EntityType type, QWidget* owner, int code, int top, int left, EPSG_DB* db) {
    // Areas and extents share one window, registered under Extent.
    const auto found = Creators().find(type == EntityType::Area ? EntityType::Extent : type);
    if (found == Creators().end())
        return nullptr;
    // The creator takes left before top, the reverse of this function's own order.
    return found->second(owner, db, left, top, code);
}

bool DBFormFactory::ShowFormAt(EntityType type, QWidget* owner, int code, int top, int left, EPSG_DB* db) {
    if (code == 0)
        return false;
    DBForm* form = CreateForm(type, owner, code, top, left, db);
    // A form without an entity has already released itself in SetEntity, so it is not deleted
    // here.
    if (!form || !form->HasEntity())
        return false;
    form->show();
    form->raise();
    g_last_shown = form;
    return true;
}

bool DBFormFactory::ShowForm(EntityType type, QWidget* owner, int code, EPSG_DB* db) {
    QWidget* window = owner ? owner->window() : nullptr;
    // An owner at x 50, y 100 gives left 70 and top 120. Without an owner both are 0, which
    // SetPlacement takes as no placement.
    const int top = window ? window->y() + 20 : 0;
    const int left = window ? window->x() + 20 : 0;
    return ShowFormAt(type, owner, code, top, left, db);
}

DBForm* DBFormFactory::CreateEmbeddedForm(EntityType type, QWidget* owner, QWidget* host, int code, EPSG_DB* db) {
    if (code == 0)
        return nullptr;
    DBForm* form = CreateForm(type, owner, code, 0, 0, db);
    if (form && form->HasEntity() && form->GetEditPanel() && host) {
        if (!host->layout())
            new QVBoxLayout(host);
        // Adding the panel to the layout makes the host its parent. The form stays hidden and goes
        // on serving the panel's fields.
        host->layout()->addWidget(form->GetEditPanel());
    }
    return form;
}

DBForm* DBFormFactory::LastShown() { return g_last_shown.data(); }

void DBFormFactory::Register(EntityType type, Creator creator) { Creators()[type] = std::move(creator); }

}  // namespace Gui
