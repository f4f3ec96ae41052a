// The coordinate operation window built and shown: its panels, lists, method grid and CRS searches.
// The steps of a concatenated operation are in CoordOpDetailsSteps.cpp, the checks and the save in
// CoordOpDetailsSaving.cpp.
#include "epsg/gui/CoordOpDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
#include "gui/BusyCursor.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// Applied as the maximum length of the Version field, so longer input cannot be typed there.
constexpr int VERSION_LIMIT = 24;

// The prefix goes before the operation's name in the caption made by ShowEntity: a conversion
// named "UTM zone 31N" is shown as "Projection: UTM zone 31N". A type that fits none of the three
// tests gets the general word.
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
    // In a dialog, an auto-default button can be pressed by Enter; with this off, Enter in a field
    // does not add or delete a step.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Works in a fixed order: panels, mediators and grid, signals, then the operation, its lists and
// its values. The operation has to be loaded before the lists are filled, because the choice of
// methods depends on its type, and the lists have to be filled before ShowEntity selects codes in
// them.
TCoordOpDetails::TCoordOpDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("Coord Operation Details");
    resize(523, 787);
    BuildLayout(true, true);
    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(0, 0, 0, 0);

    // MakePanelGrid returns the layout, so the new widget it sits on is reached through
    // parentWidget to be added to the body.
    auto* type_grid = MakePanelGrid(new QWidget(Body));
    body->addWidget(type_grid->parentWidget());
    Type = new QLineEdit(Body);
    Type->setReadOnly(true);
    Type->setEnabled(false);
    AddPanelRow(type_grid, 0, MakeFieldLabel("Type:", Body), Type, nullptr, nullptr);

    // The two CRS rows share a widget of their own, so ShowEntity can show or hide them together.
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
    // One list serves both data models: it holds extents or areas of use, and ShowEntity sets the
    // label to match.
    ExtentLabel = MakeFieldLabel("Extent:", Body);
    Extent = new ColumnComboBox(Body);
    ExtentBtn = MakeDetailButton(Body, "Extent Details");
    Scope = new QPlainTextEdit(Body);
    Scope->setMaximumHeight(54);
    // QPlainTextEdit has no maximum length of its own, unlike the line edit used for Version, so
    // the limit is attached separately.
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
    // This box is a child of the grid and belongs to no layout; it is handed to TOpParmGrid
    // together with the table.
    ParmUnit = new QComboBox(Grid);
    body->addWidget(ParametersPanel, 1);

    SetPlacement(top, left);
    for (QWidget* button : std::initializer_list<QWidget*>{SourceCRSBtn, TargetCRSBtn, ExtentBtn, StepBtn, MethodBtn,
                                                           SourceUOMBtn, TargetUOMBtn})
        AddDetailButton(button);
    // The CRS mediators are also given the search button of their list, which the plain mediators
    // do not have.
    source_mediator = std::make_unique<CRS_ColumnComboMediator>(SourceCRS, SelectSourceCRSButton);
    target_mediator = std::make_unique<CRS_ColumnComboMediator>(TargetCRS, SelectTargetCRSButton);
    extent_mediator = std::make_unique<ColumnComboMediator>(Extent, MediatorLayout::Plain);
    source_uom_mediator = std::make_unique<ColumnComboMediator>(SourceUOM, MediatorLayout::Plain);
    target_uom_mediator = std::make_unique<ColumnComboMediator>(TargetUOM, MediatorLayout::Plain);
    method_mediator = std::make_unique<ColumnComboMediator>(Method, MediatorLayout::Plain);
    step_mediator = std::make_unique<ColumnComboMediator>(Step, MediatorLayout::Steps);
    // Made only after the layout is built, so resizeEvent has to allow for it being null until
    // then.
    parm_grid = new TOpParmGrid(Grid, ParmUnit, this);

    // Method and Step are left out because they have handlers of their own. MethodChange restores
    // a locked selection itself before it does anything else.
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
    // The entity type is chosen at the click from the data model of the database then in use, so
    // it matches the rows RefreshAllLists put in the list.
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
    // Without an operation the window stays empty. The lines below rely on this test, since they
    // read the type through op without another check.
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetCoordOpDAO(), GetCode(), PreviousBtn, NextBtn);
    // The type is written once here; ShowEntity does not set it again.
    Type->setText(ToQString(CoordOpTypeName(op->coord_op_type)));
    SetGridColumnWidths();
    RefreshAllLists();
    ShowEntity();
}

TCoordOpDetails::~TCoordOpDetails() = default;

// An operation not yet saved is looked for first, and the database is asked only when there is
// none under this code. A new operation can therefore be shown before the database knows it. If
// neither has it, op is null and the window has no entity.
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
        // Both types fill the same list, so a refresh for either one is a refresh of this control.
        case EntityType::Extent: extent_mediator->FillAll(db->GetDAO(type)); break;
        case EntityType::CoordOpMethod:
            // The methods offered follow the type of the operation: conversions use kind 19 and
            // transformations kind 20. Any other operation, or none, gets the whole list, which a
            // concatenated operation needs because its steps may be of either type.
            if (op && op->IsConversion())
                method_mediator->FillByKind(db->GetDAO(type), 19);
            else if (op && op->IsTransformation())
                method_mediator->FillByKind(db->GetDAO(type), 20);
            else
                method_mediator->FillAll(db->GetDAO(type));
            break;
        case EntityType::CoordRefSys:
            // Source and target have the same rows but separate mediators, so each keeps its own
            // selection.
            source_mediator->FillAll(db->GetDAO(type));
            target_mediator->FillAll(db->GetDAO(type));
            break;
        case EntityType::UOM:
            source_uom_mediator->FillAll(db->GetDAO(type));
            target_uom_mediator->FillAll(db->GetDAO(type));
            // The parameter grid offers units as well and has to follow a change in them.
            parm_grid->RefreshUnits();
            break;
        default: break;
    }
}

void TCoordOpDetails::RefreshAllLists() {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    // Only the type that fits the data model is refreshed, since extents and areas of use share
    // one list.
    RefreshLists(db->IsV10Model() ? EntityType::Extent : EntityType::Area);
    for (EntityType type : {EntityType::CoordRefSys, EntityType::CoordOpMethod, EntityType::UOM})
        RefreshLists(type);
}

// Puts the whole operation into the controls. The method is selected first, directly or through
// the first step, because the units panel depends on it; ShowCommon follows, and the locks and
// buttons that differ for concatenated operations are set last.
void TCoordOpDetails::ShowEntity() {
    EPSG_DB* db = GetDatabase();
    if (!op || !db)
        return;
    // The object lives until the method returns, so it covers the whole refill.
    BusyCursor busy;
    source_mediator->SelectCode(op->source_crs_code);
    target_mediator->SelectCode(op->target_crs_code);
    Version->setText(ToQString(op->coord_tfm_version));
    Scope->setPlainText(ToQString(op->GetScopeText()));
    source_uom_mediator->SelectCode(op->uom_code_source_coord_diff);
    target_uom_mediator->SelectCode(op->uom_code_target_coord_diff);
    if (db->IsV10Model()) {
        ExtentLabel->setText("Extent:");
        // In this model the code is taken from the linked extent object, which may be absent; the
        // older branch reads the code stored in the operation.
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
        // A concatenated operation shows its CRS panel without asking OperationShowsCRSs, which
        // decides for the others.
        CRSPanel->setVisible(true);
        for (const auto& step : op->steps) {
            // Null steps are skipped, so a position in the list can differ from that in op->steps:
            // with A, null, B, step B is item 1 in the list but element 2 in the operation.
            if (!step)
                continue;
            EntitySummary summary;
            summary.code = step->coord_op_code;
            summary.name = step->coord_op_name;
            step_mediator->AddItem(summary);
        }
        if (step_mediator->GetCount() > 0) {
            step_mediator->SetItemIndex(0);
            // Called directly because the activated signal, to which StepChange is connected, is
            // sent for choices by the user only.
            StepChange();
        } else {
            // With no steps there is no method to show, so the method is deselected and the grid
            // is filled for codes 0 and 0.
            method_mediator->SetItemIndex(-1);
            parm_grid->FillParameterGrid(0, 0);
        }
    } else {
        CRSPanel->setVisible(OperationShowsCRSs(*op));
        method_mediator->SelectCode(op->coord_op_method_code);
        FillParameterGrid(op->coord_op_code, op->coord_op_method_code);
    }
    // Has to follow both branches, as it reads the method they have just selected.
    ShowUnitsPanel();
    const bool editable = IsEditable();
    ShowCommon(ToQString(CaptionPrefix(*op) + op->GetName()), {Version, Scope},
               {SourceCRS, TargetCRS, Extent, SourceUOM, TargetUOM, Method});
    // Method is in the list given to ShowCommon, so this lock is set afterwards in order to stand.
    // It holds the method of the step shown, and MethodChange then returns early. With no steps
    // the index is -1, which is still a lock because LIST_UNLOCKED is -2.
    if (editable && concatenated)
        SetListLock(Method, Method->currentIndex());
    AddStepBtn->setEnabled(editable && concatenated);
    DeleteStepBtn->setEnabled(editable && concatenated);
    // Editing is split by type: a concatenated operation has its steps added and deleted, while
    // the others have their parameter values edited in the grid.
    parm_grid->SetEditing(editable && !concatenated);
}

// Reads the method selected in the list, not the one stored in the operation, so the panel follows
// a choice that is not yet saved.
void TCoordOpDetails::ShowUnitsPanel() {
    UOMPanel->setVisible(MethodHasCoordDiffUOMs(method_mediator->GetSelectedCode()));
}

void TCoordOpDetails::FillParameterGrid(int op_code, int method_code) {
    parm_grid->FillParameterGrid(op_code, method_code);
}

void TCoordOpDetails::SetGridColumnWidths() { parm_grid->SetGridColumnWidths(); }

// Puts a locked list back to its item first and then stops, so the grid is refilled only when the
// method was free to change. An unlocked choice updates the units panel and the parameters
// together.
void TCoordOpDetails::MethodChange() {
    RestoreLockedSelection(Method);
    if (GetListLock(Method) != LIST_UNLOCKED || !op)
        return;
    ShowUnitsPanel();
    // The values of a concatenated operation belong to its selected step: with step 1000 selected
    // in operation 8000, the grid is filled for 1000.
    const int values_of = op->IsConcatenated() ? step_mediator->GetSelectedCode() : op->coord_op_code;
    FillParameterGrid(values_of, method_mediator->GetSelectedCode());
}

// The selected method decides the search: a bin grid method passes 2 and the others pass 1. The
// target search differs only in passing 7 for bin grids.
void TCoordOpDetails::SelectSourceCRSButtonClick() {
    const bool bin_grid = IsBinGridMethod(method_mediator->GetSelectedCode());
    const int code = SelectCRS("Select Source Coordinate Reference System", bin_grid ? 2 : 1, GetDatabase(), true);
    // The search also opens in a window that cannot be edited, where its result is dropped and the
    // selection stays as it was.
    if (IsEditable())
        ApplySearchChoice(*source_mediator, code);
}

void TCoordOpDetails::SelectTargetCRSButtonClick() {
    const bool bin_grid = IsBinGridMethod(method_mediator->GetSelectedCode());
    const int code = SelectCRS("Select Target Coordinate Reference System", bin_grid ? 7 : 1, GetDatabase(), true);
    // The same rule as for the source: the choice reaches the list only when the window is
    // editable.
    if (IsEditable())
        ApplySearchChoice(*target_mediator, code);
}

void TCoordOpDetails::ShowDetails(EntityType type, int code) {
    // Code 0 stands for no entity, so a details button pressed with that code opens nothing.
    if (code != 0)
        DBFormFactory::ShowForm(type, this, code, GetDatabase());
}

void TCoordOpDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // A resize can come while the constructor is still at work; the grid and the mediators are
    // each tested because they may not exist yet.
    if (parm_grid)
        SetGridColumnWidths();
    // The casts bring the two CRS mediators to the base type, since a braced list in a range loop
    // needs elements of one type.
    for (ColumnComboMediator* mediator :
         {static_cast<ColumnComboMediator*>(source_mediator.get()), static_cast<ColumnComboMediator*>(target_mediator.get()),
          extent_mediator.get(), source_uom_mediator.get(), target_uom_mediator.get(), method_mediator.get(),
          step_mediator.get()})
        if (mediator)
            mediator->ResizeColumns();
}

}  // namespace Gui
