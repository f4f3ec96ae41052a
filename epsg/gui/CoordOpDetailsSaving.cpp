// The edits of a coordinate operation's detail window checked and stored: whether anything
// changed, whether the fields are complete, the save with its steps, values and usage, and the
// copy under a new user code.
#include "epsg/gui/CoordOpDetails.h"

#include <stdexcept>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "epsg/EPSGPaths.h"
#include "epsg/OperationFormRules.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/OpParmGrid.h"
#include "epsg/gui/UsageScopeSave.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

// Copies the stored operation held in op, not the fields as edited in the window. Each failure,
// from a missing database to a usage that could not be copied, leaves stored false and ends in the
// same message. The new window opens only when the operation and its usage are both stored.
void TCoordOpDetails::CopyBtnClick() {
    EPSG_DB* db = GetDatabase();
    std::shared_ptr<CoordOp> copy;
    if (op && db && IsEditable())
        copy = std::dynamic_pointer_cast<CoordOp>(CopyAsUserEntity(EntityType::CoordOp, *op));
    bool stored = copy != nullptr;
    if (stored) {
        // The row copy leaves the dependent rows behind: the steps and values go with it here.
        copy->steps = op->steps;
        copy->parameter_values.clear();
        for (const auto& value : op->parameter_values) {
            if (!value)
                continue;
            // Values are cloned because each one carries the code of its operation. Sharing the
            // pointers, as is done for the steps, would move the original's values to the new code
            // as well.
            auto clone = std::make_shared<CoordOpParmVal>();
            clone->Assign(*value);
            clone->coord_op_code = copy->coord_op_code;
            clone->uom = value->uom;
            copy->parameter_values.push_back(clone);
        }
        // The usage is copied only once the operation is saved under its new code; a failed Save
        // skips it.
        stored = db->GetCoordOpDAO()->Save(copy) &&
                 CopyObjectUsage(*db, "epsg_coordoperation", op->coord_op_code, copy->coord_op_code);
        // CopyObjectUsage is given only the two codes, so the object in hand gets its scope and
        // extent here.
        if (stored) {
            copy->scope = op->scope;
            copy->extent = op->extent;
        }
    }
    if (!stored) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return;
    }
    DBFormFactory::ShowForm(EntityType::CoordOp, this, copy->GetCode(), db);
}

// Compares the controls with the loaded operation and stops at the first difference. Without an
// operation or database there is nothing to lose, so the answer is true.
bool TCoordOpDetails::IsUnchanged() {
    EPSG_DB* db = GetDatabase();
    if (!op || !db)
        return true;
    if ((id_frame && id_frame->IsModified()) || (meta_frame && meta_frame->IsModified()))
        return false;
    // A reference that is null in the stored operation counts as no difference, whatever its list
    // shows.
    const auto differs = [](const ColumnComboMediator& list, const Entity* entity) {
        return entity && list.DiffersFrom(entity);
    };
    // The type alone decides: a geographic 3D to 2D conversion has its CRSs like a transformation.
    if (op->coord_op_type != 0 &&
        (differs(*source_mediator, op->source_crs.get()) || differs(*target_mediator, op->target_crs.get())))
        return false;
    if (FromQString(Version->text()) != op->coord_tfm_version)
        return false;
    // The V10 model refers to an extent, the older one to an area of use; one list serves both,
    // and the casts give the two branches a common type.
    const Entity* extent = db->IsV10Model() ? static_cast<const Entity*>(op->extent.get())
                                            : static_cast<const Entity*>(op->area.get());
    if (differs(*extent_mediator, extent))
        return false;
    if (FromQString(Scope->toPlainText()) != op->GetScopeText())
        return false;
    // Units count only while their panel is in use. isHidden tells whether the panel itself was
    // hidden, so the answer does not depend on the window being on screen.
    if (!UOMPanel->isHidden() && (differs(*source_uom_mediator, op->uom_source_coord_diff.get()) ||
                                  differs(*target_uom_mediator, op->uom_target_coord_diff.get())))
        return false;
    if (method_mediator->GetItemIndex() < 0)
        return false;
    if (op->IsConcatenated()) {
        // A null step is recorded as 0 so that the later ones keep their positions: a step 1200
        // followed by a null one gives {1200, 0}.
        std::vector<int> stored;
        for (const auto& step : op->steps)
            stored.push_back(step ? step->coord_op_code : 0);
        // The comparison ends here for a concatenated operation, because StepChange puts the
        // selected step's method and values into the controls, not the operation's own.
        return StepsUnchanged(GetStepCodes(), stored);
    }
    if (op->method && method_mediator->GetSelectedName() != op->method->GetName())
        return false;
    return parm_grid->ValuesUnchanged(*op, method_mediator->GetSelectedCode());
}

// Stops at the first list without a selection and moves the focus there. Type 0 needs no source or
// target CRS, matching SaveEntity, which stores 0 for both.
bool TCoordOpDetails::ValidateFields() {
    if (!op)
        return false;
    if (op->coord_op_type != 0) {
        if (source_mediator->GetItemIndex() < 0) {
            SourceCRS->setFocus();
            return false;
        }
        if (target_mediator->GetItemIndex() < 0) {
            TargetCRS->setFocus();
            return false;
        }
    }
    // Deleting the last remaining step sets the index to -1, so this also refuses an operation
    // with an empty step list.
    if (op->IsConcatenated() && step_mediator->GetItemIndex() < 0) {
        Step->setFocus();
        return false;
    }
    if (method_mediator->GetItemIndex() < 0) {
        Method->setFocus();
        return false;
    }
    return true;
}

// Reads the controls, fills the operation, saves it and then its usage. The local pointer keeps
// the object alive and reachable even if op is replaced during the save.
bool TCoordOpDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!op || !db)
        return false;
    // Everything is read first: the change notice of the save below shows the stored row again.
    auto keep = op;
    const int method_code = MethodCodeToStore(*keep, method_mediator->GetSelectedCode());
    const int extent_code = extent_mediator->GetSelectedCode();
    const std::string scope_text = FromQString(Scope->toPlainText());
    std::vector<std::shared_ptr<CoordOp>> steps;
    if (keep->IsConcatenated()) {
        // Every step is read by code; a step whose operation is gone cannot be stored.
        for (int code : GetStepCodes()) {
            // The steps are looked up before any field of the operation is changed, so the
            // exception leaves it as loaded.
            auto step = db->GetCoordOpDAO()->Get(code);
            if (!step)
                throw std::runtime_error("Step operation " + std::to_string(code) + " no longer exists.");
            steps.push_back(step);
        }
    }
    // For a concatenated operation the grid shows the selected step's values. Building from it
    // would store them under the concatenated operation, so its own list is kept.
    auto values = keep->IsConcatenated() ? keep->parameter_values : parm_grid->BuildValues(keep->coord_op_code, method_code);
    if (id_frame)
        id_frame->StoreEntity();
    if (meta_frame)
        meta_frame->StoreEntity();
    // Cleared first and set again below only where the type or method uses them, so no reference
    // from an earlier state is stored.
    keep->source_crs_code = 0;
    keep->target_crs_code = 0;
    keep->uom_code_source_coord_diff = 0;
    keep->uom_code_target_coord_diff = 0;
    keep->coord_op_method_code = method_code;
    keep->coord_tfm_version = FromQString(Version->text());
    // With schema state 0 the area and scope are fields of the operation itself; otherwise they go
    // into a separate usage after the save.
    const bool old_model = db->GetSchemaState() == 0;
    if (old_model) {
        keep->area_of_use_code = extent_code;
        keep->coord_op_scope = scope_text;
    }
    if (keep->coord_op_type != 0) {
        keep->source_crs_code = source_mediator->GetSelectedCode();
        keep->target_crs_code = target_mediator->GetSelectedCode();
    }
    if (MethodHasCoordDiffUOMs(method_code)) {
        keep->uom_code_source_coord_diff = source_uom_mediator->GetSelectedCode();
        keep->uom_code_target_coord_diff = target_uom_mediator->GetSelectedCode();
    }
    // The window's base puts the fields back after a failed save; the lists are put back here.
    const auto stored_steps = keep->steps;
    const auto stored_values = keep->parameter_values;
    if (keep->IsConcatenated())
        keep->steps = steps;
    else
        keep->parameter_values = values;
    if (!db->GetCoordOpDAO()->Save(keep)) {
        keep->steps = stored_steps;
        keep->parameter_values = stored_values;
        return false;
    }
    if (old_model)
        return true;
    if (!SaveUsageOf(*db, "epsg_coordoperation", *keep, extent_code, scope_text))
        return false;
    // The usage was stored after the operation, so a display refreshed during Save came before it.
    // The fields are shown again only if op is still the object that was saved.
    if (op == keep)
        ShowEntity();
    return true;
}

}  // namespace Gui
