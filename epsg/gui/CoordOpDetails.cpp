#include "epsg/gui/CoordOpDetails.h"

#include <stdexcept>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "epsg/EPSGPaths.h"
#include "epsg/MethodCatalogue.h"
#include "epsg/OperationFormRules.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailFormLayout.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/OpParmGrid.h"
#include "epsg/gui/UsageScopeSave.h"
#include "gui/BusyCursor.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

constexpr int VERSION_LIMIT = 24;

std::string CaptionPrefix(const CoordOp& op) {
    if (op.IsConversion())
        return "Projection: ";
    if (op.IsTransformation())
        return "Datum Transformation: ";
    if (op.IsConcatenated())
        return "Concatenated Operation: ";
    return "Operation: ";
}

QPushButton* StepButton(const char* text, const char* hint, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setToolTip(hint);
    button->setFixedWidth(30);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TCoordOpDetails::TCoordOpDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("Coord Operation Details");
    resize(523, 787);
    BuildLayout(true, true);
    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(0, 0, 0, 0);

    auto* type_grid = MakePanelGrid(new QWidget(Body));
    body->addWidget(type_grid->parentWidget());
    Type = new QLineEdit(Body);
    Type->setReadOnly(true);
    Type->setEnabled(false);
    AddPanelRow(type_grid, 0, MakeFieldLabel("Type:", Body), Type, nullptr, nullptr);

    CRSPanel = new QWidget(Body);
    CRSPanel->setObjectName("CRSPanel");
    auto* crs_grid = MakePanelGrid(CRSPanel);
    SourceCRS = new ColumnComboBox(CRSPanel);
    SelectSourceCRSButton = MakeSelectButton(CRSPanel, "Select Source Coordinate Reference System");
    SourceCRSBtn = MakeDetailButton(CRSPanel, "Source Coordinate Reference System Details");
    TargetCRS = new ColumnComboBox(CRSPanel);
    SelectTargetCRSButton = MakeSelectButton(CRSPanel, "Select Target Coordinate Reference System");
    TargetCRSBtn = MakeDetailButton(CRSPanel, "Target Coordinate Reference System Details");
    AddPanelRow(crs_grid, 0, MakeFieldLabel("Source CRS:", CRSPanel), SourceCRS, SelectSourceCRSButton, SourceCRSBtn);
    AddPanelRow(crs_grid, 1, MakeFieldLabel("Target CRS:", CRSPanel), TargetCRS, SelectTargetCRSButton, TargetCRSBtn);
    body->addWidget(CRSPanel);

    auto* general_grid = MakePanelGrid(new QWidget(Body));
    body->addWidget(general_grid->parentWidget());
    Version = new QLineEdit(Body);
    Version->setMaxLength(VERSION_LIMIT);
    ExtentLabel = MakeFieldLabel("Extent:", Body);
    Extent = new ColumnComboBox(Body);
    ExtentBtn = MakeDetailButton(Body, "Extent Details");
    Scope = new QPlainTextEdit(Body);
    Scope->setMaximumHeight(54);
    LimitMemoLength(Scope, SCOPE_TEXT_LIMIT);
    AddPanelRow(general_grid, 0, MakeFieldLabel("Version:", Body), Version, nullptr, nullptr);
    AddPanelRow(general_grid, 1, ExtentLabel, Extent, nullptr, ExtentBtn);
    auto* scope_label = MakeFieldLabel("Scope:", Body);
    scope_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    general_grid->addWidget(scope_label, 2, 0, Qt::AlignTop);
    general_grid->addWidget(Scope, 2, 1, 1, 3);

    StepPanel = new QWidget(Body);
    StepPanel->setObjectName("StepPanel");
    auto* step_row = new QHBoxLayout(StepPanel);
    step_row->setContentsMargins(0, 0, 0, 0);
    Step = new ColumnComboBox(StepPanel);
    StepBtn = MakeDetailButton(StepPanel, "Source Coordinate Operation Details");
    AddStepBtn = StepButton("+", "Add New Step", StepPanel);
    DeleteStepBtn = StepButton("-", "Delete Last Step", StepPanel);
    step_row->addWidget(MakeFieldLabel("Step:", StepPanel));
    step_row->addWidget(Step, 1);
    step_row->addWidget(StepBtn);
    step_row->addWidget(AddStepBtn);
    step_row->addWidget(DeleteStepBtn);
    body->addWidget(StepPanel);

    auto* method_grid = MakePanelGrid(new QWidget(Body));
    body->addWidget(method_grid->parentWidget());
    Method = new ColumnComboBox(Body);
    MethodBtn = MakeDetailButton(Body, "Method Details");
    AddPanelRow(method_grid, 0, MakeFieldLabel("Method:", Body), Method, nullptr, MethodBtn);

    UOMPanel = new QWidget(Body);
    UOMPanel->setObjectName("UOMPanel");
    auto* uom_grid = MakePanelGrid(UOMPanel);
    SourceUOM = new ColumnComboBox(UOMPanel);
    SourceUOMBtn = MakeDetailButton(UOMPanel, "Unit of Measure Details");
    TargetUOM = new ColumnComboBox(UOMPanel);
    TargetUOMBtn = MakeDetailButton(UOMPanel, "Unit of Measure Details");
    AddPanelRow(uom_grid, 0, MakeFieldLabel("Source UoM:", UOMPanel), SourceUOM, nullptr, SourceUOMBtn);
    AddPanelRow(uom_grid, 1, MakeFieldLabel("Target UoM:", UOMPanel), TargetUOM, nullptr, TargetUOMBtn);
    body->addWidget(UOMPanel);

    // The grid takes what the panels above leave: a hidden units panel gives it its height.
    ParametersPanel = new QWidget(Body);
    ParametersPanel->setObjectName("ParametersPanel");
    auto* parameters = new QVBoxLayout(ParametersPanel);
    parameters->setContentsMargins(0, 0, 0, 0);
    parameters->addWidget(new QLabel("Parameters:", ParametersPanel));
    Grid = new QTableWidget(ParametersPanel);
    Grid->setMinimumHeight(120);
    parameters->addWidget(Grid, 1);
    ParmUnit = new QComboBox(Grid);
    body->addWidget(ParametersPanel, 1);

    SetPlacement(top, left);
    for (QWidget* button : std::initializer_list<QWidget*>{SourceCRSBtn, TargetCRSBtn, ExtentBtn, StepBtn, MethodBtn,
                                                           SourceUOMBtn, TargetUOMBtn})
        AddDetailButton(button);
    source_mediator = std::make_unique<CRS_ColumnComboMediator>(SourceCRS, SelectSourceCRSButton);
    target_mediator = std::make_unique<CRS_ColumnComboMediator>(TargetCRS, SelectTargetCRSButton);
    extent_mediator = std::make_unique<ColumnComboMediator>(Extent, MediatorLayout::Plain);
    source_uom_mediator = std::make_unique<ColumnComboMediator>(SourceUOM, MediatorLayout::Plain);
    target_uom_mediator = std::make_unique<ColumnComboMediator>(TargetUOM, MediatorLayout::Plain);
    method_mediator = std::make_unique<ColumnComboMediator>(Method, MediatorLayout::Plain);
    step_mediator = std::make_unique<ColumnComboMediator>(Step, MediatorLayout::Steps);
    parm_grid = new TOpParmGrid(Grid, ParmUnit, this);

    for (ColumnComboBox* list : {SourceCRS, TargetCRS, SourceUOM, TargetUOM, Extent})
        connect(list, &QComboBox::activated, this, [list] { RestoreLockedSelection(list); });
    connect(Method, &QComboBox::activated, this, [this] { MethodChange(); });
    connect(Step, &QComboBox::activated, this, [this] { StepChange(); });
    connect(AddStepBtn, &QPushButton::clicked, this, [this] { AddStepBtnClick(); });
    connect(DeleteStepBtn, &QPushButton::clicked, this, [this] { DeleteStepBtnClick(); });
    connect(StepBtn, &QPushButton::clicked, this, [this] { StepBtnClick(); });
    connect(SelectSourceCRSButton, &QToolButton::clicked, this, [this] { SelectSourceCRSButtonClick(); });
    connect(SelectTargetCRSButton, &QToolButton::clicked, this, [this] { SelectTargetCRSButtonClick(); });
    connect(SourceCRSBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::CoordRefSys, source_mediator->GetSelectedCode()); });
    connect(TargetCRSBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::CoordRefSys, target_mediator->GetSelectedCode()); });
    connect(MethodBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::CoordOpMethod, method_mediator->GetSelectedCode()); });
    connect(SourceUOMBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::UOM, source_uom_mediator->GetSelectedCode()); });
    connect(TargetUOMBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::UOM, target_uom_mediator->GetSelectedCode()); });
    connect(ExtentBtn, &QPushButton::clicked, this, [this] {
        ShowDetails(GetDatabase() && GetDatabase()->IsV10Model() ? EntityType::Extent : EntityType::Area,
                    extent_mediator->GetSelectedCode());
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] {
        if (op)
            NewCoordOp(op->coord_op_type);
    });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyBtnClick(); });

    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetCoordOpDAO(), GetCode(), PreviousBtn, NextBtn);
    Type->setText(ToQString(CoordOpTypeName(op->coord_op_type)));
    SetGridColumnWidths();
    RefreshAllLists();
    ShowEntity();
}

TCoordOpDetails::~TCoordOpDetails() = default;

void TCoordOpDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    op = UnsavedEntity<CoordOp>(code);
    if (!op && db)
        op = db->GetCoordOpDAO()->Get(code);
    SetEntity(op);
}

void TCoordOpDetails::RefreshLists(EntityType type) {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    switch (type) {
        case EntityType::Area:
        case EntityType::Extent: extent_mediator->FillAll(db->GetDAO(type)); break;
        case EntityType::CoordOpMethod:
            if (op && op->IsConversion())
                method_mediator->FillByKind(db->GetDAO(type), 19);
            else if (op && op->IsTransformation())
                method_mediator->FillByKind(db->GetDAO(type), 20);
            else
                method_mediator->FillAll(db->GetDAO(type));
            break;
        case EntityType::CoordRefSys:
            source_mediator->FillAll(db->GetDAO(type));
            target_mediator->FillAll(db->GetDAO(type));
            break;
        case EntityType::UOM:
            source_uom_mediator->FillAll(db->GetDAO(type));
            target_uom_mediator->FillAll(db->GetDAO(type));
            parm_grid->RefreshUnits();
            break;
        default: break;
    }
}

void TCoordOpDetails::RefreshAllLists() {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    RefreshLists(db->IsV10Model() ? EntityType::Extent : EntityType::Area);
    for (EntityType type : {EntityType::CoordRefSys, EntityType::CoordOpMethod, EntityType::UOM})
        RefreshLists(type);
}

void TCoordOpDetails::ShowEntity() {
    EPSG_DB* db = GetDatabase();
    if (!op || !db)
        return;
    BusyCursor busy;
    source_mediator->SelectCode(op->source_crs_code);
    target_mediator->SelectCode(op->target_crs_code);
    Version->setText(ToQString(op->coord_tfm_version));
    Scope->setPlainText(ToQString(op->GetScopeText()));
    source_uom_mediator->SelectCode(op->uom_code_source_coord_diff);
    target_uom_mediator->SelectCode(op->uom_code_target_coord_diff);
    if (db->IsV10Model()) {
        ExtentLabel->setText("Extent:");
        if (op->extent)
            extent_mediator->SelectCode(op->extent->GetCode());
    } else {
        ExtentLabel->setText("Area of Use:");
        extent_mediator->SelectCode(op->area_of_use_code);
    }
    step_mediator->Clear();
    const bool concatenated = op->IsConcatenated();
    StepPanel->setVisible(concatenated);
    if (concatenated) {
        CRSPanel->setVisible(true);
        for (const auto& step : op->steps) {
            if (!step)
                continue;
            EntitySummary summary;
            summary.code = step->coord_op_code;
            summary.name = step->coord_op_name;
            step_mediator->AddItem(summary);
        }
        if (step_mediator->GetCount() > 0) {
            step_mediator->SetItemIndex(0);
            StepChange();
        } else {
            method_mediator->SetItemIndex(-1);
            parm_grid->FillParameterGrid(0, 0);
        }
    } else {
        CRSPanel->setVisible(OperationShowsCRSs(*op));
        method_mediator->SelectCode(op->coord_op_method_code);
        FillParameterGrid(op->coord_op_code, op->coord_op_method_code);
    }
    ShowUnitsPanel();
    const bool editable = IsEditable();
    ShowCommon(ToQString(CaptionPrefix(*op) + op->GetName()), {Version, Scope},
               {SourceCRS, TargetCRS, Extent, SourceUOM, TargetUOM, Method});
    if (editable && concatenated)
        SetListLock(Method, Method->currentIndex());
    AddStepBtn->setEnabled(editable && concatenated);
    DeleteStepBtn->setEnabled(editable && concatenated);
    parm_grid->SetEditing(editable && !concatenated);
}

void TCoordOpDetails::ShowUnitsPanel() {
    UOMPanel->setVisible(MethodHasCoordDiffUOMs(method_mediator->GetSelectedCode()));
}

void TCoordOpDetails::FillParameterGrid(int op_code, int method_code) {
    parm_grid->FillParameterGrid(op_code, method_code);
}

void TCoordOpDetails::SetGridColumnWidths() { parm_grid->SetGridColumnWidths(); }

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

void TCoordOpDetails::MethodChange() {
    RestoreLockedSelection(Method);
    if (GetListLock(Method) != LIST_UNLOCKED || !op)
        return;
    ShowUnitsPanel();
    const int values_of = op->IsConcatenated() ? step_mediator->GetSelectedCode() : op->coord_op_code;
    FillParameterGrid(values_of, method_mediator->GetSelectedCode());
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
            auto clone = std::make_shared<CoordOpParmVal>();
            clone->Assign(*value);
            clone->coord_op_code = copy->coord_op_code;
            clone->uom = value->uom;
            copy->parameter_values.push_back(clone);
        }
        stored = db->GetCoordOpDAO()->Save(copy) &&
                 CopyObjectUsage(*db, "epsg_coordoperation", op->coord_op_code, copy->coord_op_code);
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

void TCoordOpDetails::StepBtnClick() {
    const int code = step_mediator->GetSelectedCode();
    if (code != 0)
        DBFormFactory::ShowForm(EntityType::CoordOp, this, code, GetDatabase());
}

void TCoordOpDetails::SelectSourceCRSButtonClick() {
    const bool bin_grid = IsBinGridMethod(method_mediator->GetSelectedCode());
    const int code = SelectCRS("Select Source Coordinate Reference System", bin_grid ? 2 : 1, GetDatabase(), true);
    if (IsEditable())
        ApplySearchChoice(*source_mediator, code);
}

void TCoordOpDetails::SelectTargetCRSButtonClick() {
    const bool bin_grid = IsBinGridMethod(method_mediator->GetSelectedCode());
    const int code = SelectCRS("Select Target Coordinate Reference System", bin_grid ? 7 : 1, GetDatabase(), true);
    if (IsEditable())
        ApplySearchChoice(*target_mediator, code);
}

bool TCoordOpDetails::IsUnchanged() {
    EPSG_DB* db = GetDatabase();
    if (!op || !db)
        return true;
    if ((id_frame && id_frame->IsModified()) || (meta_frame && meta_frame->IsModified()))
        return false;
    const auto differs = [](const ColumnComboMediator& list, const Entity* entity) {
        return entity && list.DiffersFrom(entity);
    };
    // The type alone decides: a geographic 3D to 2D conversion has its CRSs like a transformation.
    if (op->coord_op_type != 0 &&
        (differs(*source_mediator, op->source_crs.get()) || differs(*target_mediator, op->target_crs.get())))
        return false;
    if (FromQString(Version->text()) != op->coord_tfm_version)
        return false;
    const Entity* extent = db->IsV10Model() ? static_cast<const Entity*>(op->extent.get())
                                            : static_cast<const Entity*>(op->area.get());
    if (differs(*extent_mediator, extent))
        return false;
    if (FromQString(Scope->toPlainText()) != op->GetScopeText())
        return false;
    if (!UOMPanel->isHidden() && (differs(*source_uom_mediator, op->uom_source_coord_diff.get()) ||
                                  differs(*target_uom_mediator, op->uom_target_coord_diff.get())))
        return false;
    if (method_mediator->GetItemIndex() < 0)
        return false;
    if (op->IsConcatenated()) {
        std::vector<int> stored;
        for (const auto& step : op->steps)
            stored.push_back(step ? step->coord_op_code : 0);
        return StepsUnchanged(GetStepCodes(), stored);
    }
    if (op->method && method_mediator->GetSelectedName() != op->method->GetName())
        return false;
    return parm_grid->ValuesUnchanged(*op, method_mediator->GetSelectedCode());
}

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
            auto step = db->GetCoordOpDAO()->Get(code);
            if (!step)
                throw std::runtime_error("Step operation " + std::to_string(code) + " no longer exists.");
            steps.push_back(step);
        }
    }
    auto values = keep->IsConcatenated() ? keep->parameter_values : parm_grid->BuildValues(keep->coord_op_code, method_code);
    if (id_frame)
        id_frame->StoreEntity();
    if (meta_frame)
        meta_frame->StoreEntity();
    keep->source_crs_code = 0;
    keep->target_crs_code = 0;
    keep->uom_code_source_coord_diff = 0;
    keep->uom_code_target_coord_diff = 0;
    keep->coord_op_method_code = method_code;
    keep->coord_tfm_version = FromQString(Version->text());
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
    if (op == keep)
        ShowEntity();
    return true;
}

void TCoordOpDetails::ShowDetails(EntityType type, int code) {
    if (code != 0)
        DBFormFactory::ShowForm(type, this, code, GetDatabase());
}

void TCoordOpDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    if (parm_grid)
        SetGridColumnWidths();
    for (ColumnComboMediator* mediator :
         {static_cast<ColumnComboMediator*>(source_mediator.get()), static_cast<ColumnComboMediator*>(target_mediator.get()),
          extent_mediator.get(), source_uom_mediator.get(), target_uom_mediator.get(), method_mediator.get(),
          step_mediator.get()})
        if (mediator)
            mediator->ResizeColumns();
}

}  // namespace Gui
