/*
 * Writes the extent and scope of an object through its usage row, which is found from the object's
 * table name and code. Saving first settles the scope row (keep it, change it or create one),
 * asking the user where the rules call for it, and then stores the usage that refers to it.
 * Copying leaves the scope row alone and lets a second usage refer to it.
 */
#include "epsg/gui/UsageScopeSave.h"

#include "db/SQLiteWrapper.h"
#include "epsg/OperationFormRules.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSG_DB.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// Maps a table name to the matching usage query; a table other than these three gives null, which
// callers have to handle.
UsagePtr UsageOf(EPSG_DB& db, const std::string& table, int code) {
    if (table == "epsg_coordinatereferencesystem")
        return db.GetUsageDAO()->GetCRSUsage(code);
    if (table == "epsg_coordoperation")
        return db.GetUsageDAO()->GetCoordOpUsage(code);
    if (table == "epsg_datum")
        return db.GetUsageDAO()->GetDatumUsage(code);
    return nullptr;
}

// Leaves out the object's own usage: if usages 10, 11 and 12 name the scope and 10 is being saved,
// the count is 2.
int OtherUsersOfScope(EPSG_DB& db, int scope_code, int usage_code) {
    DB::SQLiteFilter bound;
    bound.AddValue(scope_code);
    bound.AddValue(usage_code);
    auto result = db.GetConnection()->QueryFiltered(
        "select count(*) from epsg_usage where scope_code = ? and usage_code <> ?", bound);
    return result ? result->ColumnInt(0) : 0;
}

std::string Format(const std::string& scope, int users) {
    std::string text = TEXT_SCOPE_SHARED_QUESTION;
    text.replace(text.find("%s"), 2, scope);
    text.replace(text.find("%d"), 2, std::to_string(users));
    return text;
}

}  // namespace

bool CopyObjectUsage(EPSG_DB& db, const std::string& object_table, int source_code, int copy_code) {
    if (!db.IsV10Model())
        return true;
    UsagePtr source = UsageOf(db, object_table, source_code);
    if (!source || source->scope_code == 0)
        return true;
    UsagePtr copy = UsageOf(db, object_table, copy_code);
    if (!copy)
        return false;
    // Only the two references are taken over; the copy keeps its own usage code, and no scope row
    // is duplicated.
    copy->extent_code = source->extent_code;
    copy->scope_code = source->scope_code;
    return db.GetUsageDAO()->Save(copy);
}

UsageSaveResult SaveObjectUsage(EPSG_DB& db, const std::string& object_table, int object_code, int extent_code,
                                const std::string& scope_text) {
    UsageSaveResult result;
    UsagePtr usage = UsageOf(db, object_table, object_code);
    if (!usage || !db.GetScopeDAO())
        return result;
    Scope_EPSG_DAO& scopes = *db.GetScopeDAO();
    ScopePtr scope = usage->scope_code != 0 ? scopes.Get(usage->scope_code) : nullptr;
    const bool has_scope = scope != nullptr;
    // A usage without a scope counts as changed text, whatever was typed.
    const bool text_changed = !scope || scope->scope != scope_text;
    const int others = has_scope ? OtherUsersOfScope(db, scope->scope_code, usage->usage_code) : 0;
    bool change_for_all = false;
    if (ScopeNeedsQuestion(has_scope, text_changed, others))
        change_for_all = ShowWarningMessage(Format(scope->scope, others), MB_YESNO) == IDYES;
    // The code after the switch reads scope->scope_code, so every branch that reaches it must
    // leave scope non-null; Keep therefore requires an existing scope.
    switch (GetScopeWrite(has_scope, text_changed, others, change_for_all)) {
        case ScopeWrite::Keep: break;
        case ScopeWrite::UpdateOwn:
        case ScopeWrite::UpdateShared:
            scope->scope = scope_text;
            if (!scopes.Save(scope))
                return result;
            break;
        case ScopeWrite::CreateNew: {
            auto fresh = std::make_shared<Scope>();
            fresh->scope_code = scopes.GetNextUserCode();
            fresh->scope = scope_text;
            fresh->meta_data.data_source = "USER";
            fresh->meta_data.revision_date = TodayDate();
            // A code of 0 means no number could be assigned, and nothing is stored under it.
            if (fresh->scope_code == 0 || !scopes.Save(fresh))
                return result;
            scope = fresh;
            break;
        }
    }
    // The scope row is written before this point, so a new scope's code exists by the time the
    // usage refers to it.
    usage->scope_code = scope->scope_code;
    usage->extent_code = extent_code;
    if (!db.GetUsageDAO()->Save(usage))
        return result;
    result.saved = true;
    result.scope = scope;
    // An extent code of 0 means no extent, and the result then carries null.
    result.extent = extent_code != 0 && db.GetExtentDAO() ? db.GetExtentDAO()->Get(extent_code) : nullptr;
    return result;
}

}  // namespace Gui
