// The record flows of the entity windows: a new record shown before it is stored, a copy stored
// under the next free user code, and a delete refused while other entities still use the record.
#include "epsg/gui/DBForm.h"

#include <QApplication>

#include "epsg/CoordOpEntities.h"
#include "epsg/Entity.h"
#include "epsg/EntityFactory.h"
#include "epsg/db/EPSGDao.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// Not owned: whoever installs the check must keep it alive or set null again. While it is null,
// DeleteEntityClick goes straight to the confirmation.
EntityUsersCheck* g_users_check = nullptr;
// The record New hands to the window it opens, for that window's first LoadEntity.
struct PendingNew {
    std::shared_ptr<Entity> entity;
    EPSG_DB* db = nullptr;
} g_pending_new;

}  // namespace

// A kind without a case here, Area among them, gives false, which DeleteEntityClick reports as a
// failed delete.
bool DeleteByCode(EPSG_DB& db, EntityType type, int code) {
    switch (type) {
        case EntityType::UOM: return db.GetUOMDAO()->Delete(code);
        case EntityType::Ellipsoid: return db.GetEllipsoidDAO()->Delete(code);
        case EntityType::CoordAxis: return db.GetCoordAxisDAO()->Delete(code);
        case EntityType::CoordAxisName: return db.GetCoordAxisNameDAO()->Delete(code);
        case EntityType::CoordOpMethod: return db.GetCoordOpMethodDAO()->Delete(code);
        case EntityType::CoordOpParm: return db.GetCoordOpParmDAO()->Delete(code);
        case EntityType::CoordOp: return db.GetCoordOpDAO()->Delete(code);
        case EntityType::CoordRefSys: return db.GetCoordRefSysDAO()->Delete(code);
        case EntityType::CoordSys: return db.GetCoordSysDAO()->Delete(code);
        case EntityType::Datum: return db.GetDatumDAO()->Delete(code);
        case EntityType::Extent: return db.GetExtentDAO()->Delete(code);
        case EntityType::PrimeMeridian: return db.GetPrimeMeridianDAO()->Delete(code);
        default: return false;
    }
}

void SetEntityUsersCheck(EntityUsersCheck* check) { g_users_check = check; }
EntityUsersCheck* GetEntityUsersCheck() { return g_users_check; }

std::shared_ptr<Entity> DBForm::TakeUnsaved(int wanted_code) {
    // Once taken, the record stays with this window, so the reloads caused by change notices find
    // it again although the database has no such row. Save drops it, and later loads read the
    // database.
    if (unsaved && unsaved->GetCode() == wanted_code)
        return unsaved;
    // The database and the code must both match, so that a window opened for something else leaves
    // the record where it is.
    if (g_pending_new.entity && g_pending_new.db == database && database &&
        g_pending_new.entity->GetCode() == wanted_code) {
        // Moving the record out empties the slot, and ShowUnsaved reads the empty slot as the sign
        // that the window took it.
        unsaved = std::move(g_pending_new.entity);
        g_pending_new = {};
        return unsaved;
    }
    return nullptr;
}

std::shared_ptr<Entity> DBForm::CopyAsUserEntity(EntityType type, const Entity& source) {
    EPSG_DAO* dao = database ? database->GetDAO(type) : nullptr;
    if (!dao)
        return nullptr;
    const int new_code = dao->GetNextUserCode();
    // A code of 0 means that no user code could be given, and nothing is created.
    if (new_code == 0)
        return nullptr;
    EntityPtr copy = NewEntity(type);
    if (!copy)
        return nullptr;
    copy->Assign(source);
    // The code, data source and date are set after Assign, so that the source's own values cannot
    // overwrite them.
    copy->SetCode(new_code);
    copy->meta_data.data_source = "USER";
    copy->meta_data.revision_date = TodayDate();
    copy->meta_data.unreadable_revision_date.clear();
    // Unlike a record made by New, the copy is in the database before its window opens, and
    // closing that window does not remove it.
    return database->Add(copy);
}

bool DBForm::CreateEntity(EntityType type, const Entity* source) {
    std::shared_ptr<Entity> created;
    // Without an editable database created stays null and the error below is shown.
    if (database && database->IsEditable()) {
        if (source) {
            created = CopyAsUserEntity(type, *source);
        } else {
            // A new record is only shown: its window stores it when the user saves it.
            created = NewEntity(type);
            EPSG_DAO* dao = database->GetDAO(type);
            if (created && dao)
                created->SetCode(NextUnusedUserCode(*dao, type));
            // Without an access object or a free code the new record is dropped here, which leads
            // to the error message below.
            if (!dao || (created && created->GetCode() == 0))
                created.reset();
            if (created)
                return ShowUnsaved(type, created);
        }
    }
    if (!created) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return false;
    }
    // The copy is opened by its code, so the window loads it from the database.
    return DBFormFactory::ShowForm(type, this, created->GetCode(), database);
}

bool DBForm::NewCoordOp(int type_index) {
    EPSG_DAO* dao = database && database->IsEditable() ? database->GetDAO(EntityType::CoordOp) : nullptr;
    auto op = std::make_shared<CoordOp>();
    // The operation type is set before the window opens, so its first load already finds it. This
    // is why the record is built here and not by CreateEntity.
    op->coord_op_type = type_index;
    op->SetCode(dao ? NextUnusedUserCode(*dao, EntityType::CoordOp) : 0);
    if (op->GetCode() == 0) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return false;
    }
    return ShowUnsaved(EntityType::CoordOp, op);
}

int DBForm::NextUnusedUserCode(EPSG_DAO& dao, EntityType type) const {
    // Another window may hold an unsaved record under the next code: its save must not be
    // overwritten by this one's.
    auto held = [&](int wanted) {
        // Goes through all widgets of the application and not just the visible ones, so the hidden
        // form behind an embedded panel counts too.
        for (QWidget* widget : QApplication::allWidgets()) {
            const auto* form = qobject_cast<const DBForm*>(widget);
            if (form && form != this && form->IsNew() && form->GetDatabase() == database && form->GetCode() == wanted &&
                form->GetEntity() && form->GetEntity()->GetEntityType() == type)
                return true;
        }
        return false;
    };
    int code = dao.GetNextUserCode();
    // Steps past codes that are held by a window or already stored: starting from 40001, with
    // 40001 held and 40002 stored, the result is 40003. A start of 0 is returned as it is and
    // means there is no code.
    while (code != 0 && (held(code) || dao.CodeExists(code)))
        ++code;
    return code;
}

bool DBForm::ShowUnsaved(EntityType type, std::shared_ptr<Entity> created) {
    // The slot must be filled before the window is created, because a detail window such as
    // TDatumDetails loads its entity in its constructor.
    g_pending_new = {created, database};
    const bool shown = DBFormFactory::ShowForm(type, this, created->GetCode(), database);
    const bool taken = !g_pending_new.entity;
    // Cleared in both cases, so that a window opened later under the same code does not pick up a
    // stale record. The local pointer still holds it for the fallback below.
    g_pending_new = {};
    if (taken)
        return shown;
    // A window that cannot show an unsaved record gets it stored first, as before.
    created = database->Add(created);
    if (!created) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return false;
    }
    return DBFormFactory::ShowForm(type, this, created->GetCode(), database);
}

void DBForm::DeleteEntityClick() {
    if (!entity || !database || !database->IsEditable())
        return;
    // Nothing of an unsaved new record is stored: deleting it only drops the window.
    if (IsNew()) {
        if (ShowWarningMessage(TEXT_CONFIRM_DELETE, MB_YESNO) == IDYES)
            Release();
        return;
    }
    if (g_users_check) {
        // The users are looked up before the confirmation, so the user is not asked to confirm a
        // delete that will be refused.
        const auto users = g_users_check->FindUsers(database, entity->GetEntityType(), code);
        if (!users.empty()) {
            std::string text = entity->GetEntityTypeName() + " code " + std::to_string(code) +
                               " cannot be deleted because it is still used by the following:\n\n";
            for (const auto& line : users)
                text += line + "\n";
            ShowErrorMessage(text, MB_OK);
            return;
        }
    }
    if (ShowWarningMessage(TEXT_CONFIRM_DELETE, MB_YESNO) != IDYES)
        return;
    EPSG_DAO* dao = database->GetDAO(entity->GetEntityType());
    bool deleted = false;
    try {
        // A missing access object counts as not deleted. An exception is reported with its own
        // text and leaves the window open.
        deleted = dao && DeleteByCode(*database, entity->GetEntityType(), code);
    } catch (const std::exception& error) {
        ShowErrorMessage(std::string(TEXT_UNABLE_TO_DELETE) + "\n\n" + error.what(), MB_OK);
        return;
    }
    if (!deleted) {
        ShowErrorMessage(TEXT_UNABLE_TO_DELETE, MB_OK);
        return;
    }
    // Releases directly instead of closing, since a save question makes no sense for a deleted
    // row. If a change notice has released the window already, this does nothing.
    Release();
}

}  // namespace Gui
