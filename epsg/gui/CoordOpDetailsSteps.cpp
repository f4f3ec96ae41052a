// The steps of a concatenated operation in its detail window: the step shown with its method and
// values, steps added from the transformations that continue the chain, and the last one dropped.
#include "epsg/gui/CoordOpDetails.h"

#include <QListWidget>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

std::vector<int> TCoordOpDetails::GetStepCodes() const {
    std::vector<int> codes;
    for (int row = 0; row < step_mediator->GetCount(); ++row)
        codes.push_back(step_mediator->GetCode(row));
    return codes;
}

void TCoordOpDetails::StepChange() {
    EPSG_DB* db = GetDatabase();
    const int code = step_mediator->GetSelectedCode();
    auto step = db && code != 0 ? db->GetCoordOpDAO()->Get(code) : nullptr;
    if (!step)
        return;
    method_mediator->SelectCode(step->coord_op_method_code);
    if (GetListLock(Method) != LIST_UNLOCKED)
        SetListLock(Method, Method->currentIndex());
    FillParameterGrid(step->coord_op_code, step->coord_op_method_code);
    ShowUnitsPanel();
}

void TCoordOpDetails::AddStepBtnClick() {
    EPSG_DB* db = GetDatabase();
    if (!db || !IsEditable())
        return;
    if (step_mediator->GetCount() >= MAX_OPERATION_STEPS) {
        ShowInformationMessage("Maximum " + std::to_string(MAX_OPERATION_STEPS) + " steps allowed", MB_OK);
        return;
    }
    // A later step starts or ends where the last one ends; without a readable last step every
    // transformation is offered, as for the first.
    int crs_code = 0;
    if (step_mediator->GetCount() > 0)
        if (auto last = db->GetCoordOpDAO()->Get(step_mediator->GetCode(step_mediator->GetCount() - 1)))
            crs_code = last->target_crs_code;
    std::vector<EntitySummary> candidates;
    db->GetCoordOpDAO()->GetTransformationSummaries(crs_code, candidates, true);
    TListDialog dialog(this);
    dialog.setWindowTitle("Add Step");
    dialog.resize(300, dialog.height());
    for (const auto& candidate : candidates)
        dialog.ListBox->addItem(ToQString(candidate.name));
    if (dialog.Execute() != 1 || dialog.SelectedIndex < 0 ||
        static_cast<size_t>(dialog.SelectedIndex) >= candidates.size())
        return;
    const EntitySummary& chosen = candidates[static_cast<size_t>(dialog.SelectedIndex)];
    EntitySummary entry;
    entry.code = chosen.code;
    entry.name = chosen.name;
    step_mediator->AddItem(entry);
    step_mediator->SetItemIndex(step_mediator->GetCount() - 1);
    StepChange();
}

void TCoordOpDetails::DeleteStepBtnClick() {
    if (!IsEditable() || step_mediator->GetCount() == 0)
        return;
    step_mediator->DeleteItem(step_mediator->GetCount() - 1);
    step_mediator->SetItemIndex(step_mediator->GetCount() - 1);
    if (step_mediator->GetCount() == 0) {
        // No step left to show: no method and no values.
        method_mediator->SetItemIndex(-1);
        if (GetListLock(Method) != LIST_UNLOCKED)
            SetListLock(Method, -1);
        FillParameterGrid(0, 0);
        ShowUnitsPanel();
        return;
    }
    StepChange();
}

void TCoordOpDetails::StepBtnClick() {
    const int code = step_mediator->GetSelectedCode();
    if (code != 0)
        DBFormFactory::ShowForm(EntityType::CoordOp, this, code, GetDatabase());
}

}  // namespace Gui
