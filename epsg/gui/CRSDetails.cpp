/*
 * Shows and edits one coordinate reference system in a window whose visible panels follow the
 * chosen kind. The constructor builds the controls, loads the entity into crs, fills the lists and
 * then shows the entity; the order matters because the coordinate system list is filtered by the
 * loaded kind and entries are selected by code. Mediators stand between the combo boxes and the
 * codes of their rows. IsUnchanged and ValidateFields look at the panels now showing, while
 * SaveEntity writes back only the codes the kind uses and, outside schema state 0, stores extent
 * and scope separately as usage.
 */
#include "epsg/gui/CRSDetails.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "epsg/OperationFormRules.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailFormLayout.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/UsageScopeSave.h"
#include "gui/ComboMediators.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;


// Leaves early when no entity could be loaded, so a window can exist without frames, list contents
// or a shown entity. That is why the other methods test crs, the database and the two frames
// before using them. The virtual calls made here run this class's versions, even when a derived
// class overrides them.
TCRSDetails::TCRSDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("Coordinate Reference System Details");
    resize(480, 560);
    BuildLayout(true, true);
    auto* body = new QVBoxLayout(Body);
    body->setContentsMargins(0, 0, 0, 0);
    // The grid is made on a fresh widget that is not kept in a member; parentWidget() gives it
    // back for the layout.
    auto* top_grid = MakePanelGrid(new QWidget(Body));
    body->addWidget(top_grid->parentWidget());
    Type = new QComboBox(Body);
    // Kept as a member because ShowEntity changes its text to "Area of Use:" for databases before
    // the version-10 model.
    ExtentLabel = MakeFieldLabel("Extent:", Body);
    Extent = new ColumnComboBox(Body);
    ExtentBtn = MakeDetailButton(Body, "Extent Details");
    AddPanelRow(top_grid, 0, MakeFieldLabel("Type:", Body), Type, nullptr, nullptr);
    AddPanelRow(top_grid, 1, ExtentLabel, Extent, nullptr, ExtentBtn);

    // This and the next three panels are separate widgets so that ShowPanelsForKind can hide a
    // label, its list and its buttons in one call. A new kind-dependent field belongs inside one
    // of them, or it will stay visible for every kind.
    CSPanel = new QWidget(Body);
    CSPanel->setObjectName("CSPanel");
    CoordSys = new ColumnComboBox(CSPanel);
    CoordSysBtn = MakeDetailButton(CSPanel, "Coordinate System Details");
    AddPanelRow(MakePanelGrid(CSPanel), 0, MakeFieldLabel("Coordinate System:", CSPanel), CoordSys, nullptr, CoordSysBtn);
    body->addWidget(CSPanel);

    DatumPanel = new QWidget(Body);
    DatumPanel->setObjectName("DatumPanel");
    Datum = new ColumnComboBox(DatumPanel);
    DatumBtn = MakeDetailButton(DatumPanel, "Datum Details");
    AddPanelRow(MakePanelGrid(DatumPanel), 0, MakeFieldLabel("Datum:", DatumPanel), Datum, nullptr, DatumBtn);
    body->addWidget(DatumPanel);

    ProjectionPanel = new QWidget(Body);
    ProjectionPanel->setObjectName("ProjectionPanel");
    auto* projection_grid = MakePanelGrid(ProjectionPanel);
    SourceCRS = new ColumnComboBox(ProjectionPanel);
    SelectSourceCRSButton = MakeSelectButton(ProjectionPanel, "Select Source Coordinate Reference System");
    SourceCRSBtn = MakeDetailButton(ProjectionPanel, "Coordinate Reference System Details");
    Projection = new ColumnComboBox(ProjectionPanel);
    ProjectionBtn = MakeDetailButton(ProjectionPanel, "Projection Details");
    AddPanelRow(projection_grid, 0, MakeFieldLabel("Base geographic CRS:", ProjectionPanel), SourceCRS, SelectSourceCRSButton,
           SourceCRSBtn);
    AddPanelRow(projection_grid, 1, MakeFieldLabel("Projection:", ProjectionPanel), Projection, nullptr, ProjectionBtn);
    body->addWidget(ProjectionPanel);

    CompoundPanel = new QWidget(Body);
    CompoundPanel->setObjectName("CompoundPanel");
    auto* compound_grid = MakePanelGrid(CompoundPanel);
    HCompoundCRS = new ColumnComboBox(CompoundPanel);
    SelectHCompoundCRSButton = MakeSelectButton(CompoundPanel, "Select Horizontal Coordinate Reference System");
    HCompoundCRSBtn = MakeDetailButton(CompoundPanel, "Coordinate Reference System Details");
    VCompoundCRS = new ColumnComboBox(CompoundPanel);
    SelectVCompoundCRSButton = MakeSelectButton(CompoundPanel, "Select Vertical Coordinate Reference System");
    VCompoundCRSBtn = MakeDetailButton(CompoundPanel, "Coordinate Reference System Details");
    AddPanelRow(compound_grid, 0, MakeFieldLabel("H. Compound CRS:", CompoundPanel), HCompoundCRS, SelectHCompoundCRSButton,
           HCompoundCRSBtn);
    AddPanelRow(compound_grid, 1, MakeFieldLabel("V. Compound CRS:", CompoundPanel), VCompoundCRS, SelectVCompoundCRSButton,
           VCompoundCRSBtn);
    body->addWidget(CompoundPanel);

    TransformationsLabel = new QLabel("Transformations:", Body);
    Transformations = new ColumnListBox(Body);
    Transformations->setToolTip("Double click on item to show details");
    // The filter is active from here on, before operations_mediator is created further down, so
    // eventFilter has to test that pointer.
    Transformations->installEventFilter(this);
    body->addWidget(TransformationsLabel);
    // The only item with a stretch factor, so the list takes the spare height when it is visible.
    body->addWidget(Transformations, 1);
    body->addWidget(new QLabel("Scope:", Body));
    Scope = new QPlainTextEdit(Body);
    Scope->setMaximumHeight(54);
    // Limits what can be typed, so SaveEntity can take the text as it stands.
    LimitMemoLength(Scope, SCOPE_TEXT_LIMIT);
    body->addWidget(Scope);
    // When ShowEntity hides the operations list, this spacer takes the spare height and keeps the
    // fields together at the top.
    body->addStretch(0);

    SetPlacement(top, left);
    // The search buttons and the Transformations list are not registered here;
    // TransformationsDblClick asks for the state of the detail buttons itself.
    for (QWidget* button : std::initializer_list<QWidget*>{ExtentBtn, CoordSysBtn, DatumBtn, SourceCRSBtn, ProjectionBtn,
                                                           HCompoundCRSBtn, VCompoundCRSBtn})
        AddDetailButton(button);
    // The mediators need their controls, so they come after all the panels. The three lists of
    // reference systems use a mediator type that also takes the search button beside the list.
    extent_mediator = std::make_unique<ColumnComboMediator>(Extent, MediatorLayout::Plain);
    projection_mediator = std::make_unique<ColumnComboMediator>(Projection, MediatorLayout::Plain);
    datum_mediator = std::make_unique<ColumnComboMediator>(Datum, MediatorLayout::Plain);
    cs_mediator = std::make_unique<ColumnComboMediator>(CoordSys, MediatorLayout::Plain);
    source_mediator = std::make_unique<CRS_ColumnComboMediator>(SourceCRS, SelectSourceCRSButton);
    horizontal_mediator = std::make_unique<CRS_ColumnComboMediator>(HCompoundCRS, SelectHCompoundCRSButton);
    vertical_mediator = std::make_unique<CRS_ColumnComboMediator>(VCompoundCRS, SelectVCompoundCRSButton);
    operations_mediator = std::make_unique<ColumnListBoxMediator>(Transformations, MediatorLayout::Plain);
    type_mediator = std::make_unique<SingleColumnComboMediator>(Type);
    // Without this, turning the wheel over the box would pick another kind and with it another set
    // of panels.
    type_mediator->DisableMouseWheel();

    // The activated signal comes from user choices only, not from SetItemIndex, which is why
    // ShowEntity calls ShowPanelsForKind itself. The selection is restored first so that the
    // panels follow the kind that is left in the box, not one that was just undone.
    connect(Type, &QComboBox::activated, this, [this] {
        RestoreLockedSelection(Type);
        ShowPanelsForKind();
    });
    // The pointer is captured by value: it is a loop variable and is gone by the time the signal
    // arrives.
    for (ColumnComboBox* list : {Extent, CoordSys, Datum, SourceCRS, Projection, HCompoundCRS, VCompoundCRS})
        connect(list, &QComboBox::activated, this, [list] { RestoreLockedSelection(list); });
    // The same box lists extents or areas depending on the database model, so the form to open is
    // decided at the click, by the same test that RefreshAllLists uses to fill it.
    connect(ExtentBtn, &QPushButton::clicked, this, [this] {
        ShowDetails(GetDatabase() && GetDatabase()->IsV10Model() ? EntityType::Extent : EntityType::Area,
                    *extent_mediator);
    });
    connect(CoordSysBtn, &QPushButton::clicked, this, [this] { ShowDetails(EntityType::CoordSys, *cs_mediator); });
    connect(DatumBtn, &QPushButton::clicked, this, [this] { ShowDetails(EntityType::Datum, *datum_mediator); });
    connect(ProjectionBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::CoordOp, *projection_mediator); });
    connect(SourceCRSBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::CoordRefSys, *source_mediator); });
    connect(HCompoundCRSBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::CoordRefSys, *horizontal_mediator); });
    connect(VCompoundCRSBtn, &QPushButton::clicked, this,
            [this] { ShowDetails(EntityType::CoordRefSys, *vertical_mediator); });
    connect(SelectSourceCRSButton, &QToolButton::clicked, this, [this] { SelectSourceCRSButtonClick(); });
    connect(SelectHCompoundCRSButton, &QToolButton::clicked, this, [this] { SelectHCompoundCRSButtonClick(); });
    connect(SelectVCompoundCRSButton, &QToolButton::clicked, this, [this] { SelectVCompoundCRSButtonClick(); });
    connect(Transformations, &QAbstractItemView::doubleClicked, this, [this] { TransformationsDblClick(); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { CreateEntity(EntityType::CoordRefSys, nullptr); });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyBtnClick(); });

    // Comes before the lists are filled, because RefreshLists reads the kind of crs to filter the
    // coordinate systems.
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetCoordRefSysDAO(), GetCode(), PreviousBtn, NextBtn);
    // The kind names must be in place before ShowEntity, which selects the kind by its index in
    // them.
    type_mediator->SetItems(CRSKindNames());
    RefreshAllLists();
    ShowEntity();
}

// Defined here rather than in the header because the unique_ptr members need the complete mediator
// types, which the header only declares.
TCRSDetails::~TCRSDetails() = default;

// Takes away the double-click hint set in the constructor.
void TCRSDetails::OnEmbedded() { Transformations->setToolTip(QString()); }

// An entity not yet saved is looked for first, and the database is asked only if there is none
// under this code. If neither has it, crs becomes null and the base class is told so too.
void TCRSDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    crs = UnsavedEntity<CoordRefSys>(code);
    if (!crs && db)
        crs = db->GetCoordRefSysDAO()->Get(code);
    SetEntity(crs);
}

// Refills the lists that show entities of one type, so a change to that type leaves the other
// lists alone. Types without a list here are ignored.
void TCRSDetails::RefreshLists(EntityType type) {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    switch (type) {
        // Both types fill the same box, so the later of two calls would win; RefreshAllLists
        // therefore asks for just one of them.
        case EntityType::Area:
        case EntityType::Extent: extent_mediator->FillAll(db->GetDAO(type)); break;
        case EntityType::CoordOp: projection_mediator->FillByKind(db->GetDAO(type), 10); break;
        // One type feeds three lists, each with its own kind filter.
        case EntityType::CoordRefSys:
            source_mediator->FillByKind(db->GetDAO(type), 1);
            horizontal_mediator->FillByKind(db->GetDAO(type), 7);
            vertical_mediator->FillByKind(db->GetDAO(type), 8);
            break;
        case EntityType::CoordSys: {
            // The filter follows the kind of the loaded entity, not the current choice in the Type
            // box. Zero means no filter and lists every coordinate system, which is also the
            // result while no entity is loaded.
            const int filter = crs ? CoordSysFilterForKind(crs->coord_ref_sys_kind) : 0;
            if (filter != 0)
                cs_mediator->FillByKind(db->GetDAO(type), filter);
            else
                cs_mediator->FillAll(db->GetDAO(type));
            break;
        }
        case EntityType::Datum: datum_mediator->FillAll(db->GetDAO(type)); break;
        default: break;
    }
}

void TCRSDetails::RefreshAllLists() {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    RefreshLists(db->IsV10Model() ? EntityType::Extent : EntityType::Area);
    for (EntityType type : {EntityType::CoordOp, EntityType::CoordRefSys, EntityType::CoordSys, EntityType::Datum})
        RefreshLists(type);
}

// Writes the state of crs into the controls. The lists must be filled already, as the selections
// are made by code. It runs again after a save, so it must not rely on the controls being fresh.
void TCRSDetails::ShowEntity() {
    EPSG_DB* db = GetDatabase();
    if (!crs || !db)
        return;
    // In the version-10 model the extent is an object of its own, which may be absent; older
    // databases keep an area code in the entity itself.
    if (db->IsV10Model()) {
        ExtentLabel->setText("Extent:");
        if (crs->extent)
            extent_mediator->SelectCode(crs->extent->GetCode());
    } else {
        ExtentLabel->setText("Area of Use:");
        extent_mediator->SelectCode(crs->area_of_use_code);
    }
    // The kind doubles as the index into CRSKindNames, so the order of that list and the stored
    // numbers must stay in step.
    type_mediator->SetItemIndex(crs->coord_ref_sys_kind);
    cs_mediator->SelectCode(crs->coord_sys_code);
    datum_mediator->SelectCode(crs->datum_code);
    source_mediator->SelectCode(crs->base_crs_code);
    projection_mediator->SelectCode(crs->projection_conv_code);
    horizontal_mediator->SelectCode(crs->cmpd_horizcrs_code);
    vertical_mediator->SelectCode(crs->cmpd_vertcrs_code);
    // Other kinds skip the query altogether and hide both the label and the list.
    const bool lists_operations = CRSKindListsOperations(crs->coord_ref_sys_kind);
    TransformationsLabel->setVisible(lists_operations);
    Transformations->setVisible(lists_operations);
    if (lists_operations) {
        std::vector<EntitySummary> operations;
        db->GetCoordOpDAO()->GetSummariesForCRS(crs->coord_ref_sys_code, operations, true);
        operations_mediator->SetItems(operations);
        // Leaves no operation selected until the user picks one.
        operations_mediator->SetItemIndex(-1);
    }
    Scope->setPlainText(ToQString(crs->GetScopeText()));
    ShowCommon(ToQString("Coordinate Ref Sys: " + crs->GetName()), {Scope},
               {Type, Extent, CoordSys, Datum, SourceCRS, Projection, HCompoundCRS, VCompoundCRS});
    // Comes last because it reads the kind from the Type box, which was set above.
    ShowPanelsForKind();
}

// Goes by the box rather than by crs, so the panels change as soon as another kind is picked,
// before anything is saved.
void TCRSDetails::ShowPanelsForKind() {
    const int panels = CRSPanelsForKind(type_mediator->GetItemIndex());
    CSPanel->setVisible(panels & CRS_PANEL_CS);
    DatumPanel->setVisible(panels & CRS_PANEL_DATUM);
    ProjectionPanel->setVisible(panels & CRS_PANEL_PROJECTION);
    CompoundPanel->setVisible(panels & CRS_PANEL_COMPOUND);
}

// Compares the controls with crs and stops at the first difference. With no entity or database
// there is nothing to lose, so the answer is true.
bool TCRSDetails::IsUnchanged() {
    EPSG_DB* db = GetDatabase();
    if (!crs || !db)
        return true;
    if ((id_frame && id_frame->IsModified()) || (meta_frame && meta_frame->IsModified()))
        return false;
    // The casts give both branches one type; pointers to the two unrelated classes could not meet
    // in a conditional expression.
    const Entity* extent = db->IsV10Model() ? static_cast<const Entity*>(crs->extent.get())
                                            : static_cast<const Entity*>(crs->area.get());
    if (extent && extent_mediator->DiffersFrom(extent))
        return false;
    // Tested before the panels: once the kinds agree, the panels showing are those of the stored
    // kind, and their lists can be compared with the stored parts.
    if (type_mediator->GetItemIndex() != crs->coord_ref_sys_kind)
        return false;
    const auto differs = [](const ColumnComboMediator& list, const Entity* entity) {
        return entity && list.DiffersFrom(entity);
    };
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the window is not on screen, and edits would then be missed.
    if (!CSPanel->isHidden() && differs(*cs_mediator, crs->coord_sys.get()))
        return false;
    if (!DatumPanel->isHidden() && differs(*datum_mediator, crs->datum.get()))
        return false;
    if (!ProjectionPanel->isHidden() &&
        (differs(*source_mediator, crs->base_crs.get()) || differs(*projection_mediator, crs->projection_conv.get())))
        return false;
    if (!CompoundPanel->isHidden() && (differs(*horizontal_mediator, crs->cmpd_horizcrs.get()) ||
                                       differs(*vertical_mediator, crs->cmpd_vertcrs.get())))
        return false;
    return FromQString(Scope->toPlainText()) == crs->GetScopeText();
}

// Requires a kind and a selection in each list of the panels showing; extent and scope may stay
// empty. The first gap gets the focus and ends the check.
bool TCRSDetails::ValidateFields() {
    // True means a missing selection. The focus is set as a side effect, and since || stops at the
    // first true, it stays on the first empty list.
    const auto empty = [](ListControlMediator& list, QWidget* control) {
        if (list.GetItemIndex() >= 0)
            return false;
        control->setFocus();
        return true;
    };
    if (type_mediator->GetItemIndex() < 0) {
        Type->setFocus();
        return false;
    }
    if (!CSPanel->isHidden() && empty(*cs_mediator, CoordSys))
        return false;
    if (!DatumPanel->isHidden() && empty(*datum_mediator, Datum))
        return false;
    if (!ProjectionPanel->isHidden() && (empty(*source_mediator, SourceCRS) || empty(*projection_mediator, Projection)))
        return false;
    if (!CompoundPanel->isHidden() &&
        (empty(*horizontal_mediator, HCompoundCRS) || empty(*vertical_mediator, VCompoundCRS)))
        return false;
    return true;
}

// Stores the entity from the controls in two steps, the row and then its usage. It does not check
// for missing selections itself; that is the task of ValidateFields.
bool TCRSDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!crs || !db)
        return false;
    // Everything is read first: the change notice of the save below shows the stored row again.
    auto keep = crs;
    // The frames write their fields into the entity, so this too must come before the save.
    if (id_frame)
        id_frame->StoreEntity();
    if (meta_frame)
        meta_frame->StoreEntity();
    const int kind = type_mediator->GetItemIndex();
    const int extent_code = extent_mediator->GetSelectedCode();
    const std::string scope_text = FromQString(Scope->toPlainText());
    // All six references are cleared first, then those of the new kind are set. If a projected
    // system is turned into a compound one, its coordinate system, base and projection codes end
    // as 0 and only the horizontal and vertical codes are filled.
    keep->coord_sys_code = 0;
    keep->datum_code = 0;
    keep->base_crs_code = 0;
    keep->projection_conv_code = 0;
    keep->cmpd_horizcrs_code = 0;
    keep->cmpd_vertcrs_code = 0;
    keep->coord_ref_sys_kind = kind;
    // In schema state 0 area and scope are columns of the entity's own row and must be set before
    // Save. In later states they are kept as usage and written after it.
    const bool old_model = db->GetSchemaState() == 0;
    if (old_model) {
        keep->area_of_use_code = extent_code;
        keep->crs_scope = scope_text;
    }
    const int panels = CRSPanelsForKind(kind);
    // The branches exclude one another, with projection tested first, so a kind that has a
    // projection never stores a datum code of its own.
    if (panels & CRS_PANEL_PROJECTION) {
        keep->coord_sys_code = cs_mediator->GetSelectedCode();
        keep->base_crs_code = source_mediator->GetSelectedCode();
        keep->projection_conv_code = projection_mediator->GetSelectedCode();
    } else if (panels & CRS_PANEL_COMPOUND) {
        keep->cmpd_horizcrs_code = horizontal_mediator->GetSelectedCode();
        keep->cmpd_vertcrs_code = vertical_mediator->GetSelectedCode();
    } else {
        keep->coord_sys_code = cs_mediator->GetSelectedCode();
        keep->datum_code = datum_mediator->GetSelectedCode();
    }
    if (!db->GetCoordRefSysDAO()->Save(keep))
        return false;
    if (old_model)
        return true;
    if (!SaveUsageOf(*db, "epsg_coordinatereferencesystem", *keep, extent_code, scope_text))
        return false;
    // The save may have made the window load another object into crs. If it still holds the same
    // one, the controls are filled again now that the usage is stored as well.
    if (crs == keep)
        ShowEntity();
    return true;
}

// A code of 0 means that nothing is selected, and no form opens.
void TCRSDetails::ShowDetails(EntityType type, const ColumnComboMediator& list) {
    const int code = list.GetSelectedCode();
    if (code != 0)
        DBFormFactory::ShowForm(type, this, code, GetDatabase());
}

void TCRSDetails::CopyBtnClick() {
    EPSG_DB* db = GetDatabase();
    std::shared_ptr<CoordRefSys> copy;
    if (crs && db && IsEditable())
        copy = std::dynamic_pointer_cast<CoordRefSys>(CopyAsUserEntity(EntityType::CoordRefSys, *crs));
    // The test of copy comes first: it is set only if crs and db exist and the form is editable,
    // so neither is dereferenced otherwise. All failures end in the one message below.
    const bool stored = copy && CopyObjectUsage(*db, "epsg_coordinatereferencesystem", crs->coord_ref_sys_code,
                                                copy->coord_ref_sys_code);
    if (!stored) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return;
    }
    // CopyObjectUsage receives only codes, so the object in memory gets its scope and extent here,
    // before its window opens.
    copy->scope = crs->scope;
    copy->extent = crs->extent;
    DBFormFactory::ShowForm(EntityType::CoordRefSys, this, copy->GetCode(), db);
}

// The search opens for read-only entities too, but its result is applied only if the form is
// editable. The true passed last corresponds to a checked Show Deprecated box in the inspector
// window.
void TCRSDetails::SelectSourceCRSButtonClick() {
    const int code = SelectCRS("Select Source Coordinate Reference System", 1, GetDatabase(), true);
    if (IsEditable())
        ApplySearchChoice(*source_mediator, code);
}

void TCRSDetails::SelectHCompoundCRSButtonClick() {
    const int code = SelectCRS("Select Horizontal Coordinate Reference System", 1, GetDatabase(), true);
    if (IsEditable())
        ApplySearchChoice(*horizontal_mediator, code);
}

void TCRSDetails::SelectVCompoundCRSButtonClick() {
    const int code = SelectCRS("Select Vertical Coordinate Reference System", 6, GetDatabase(), true);
    if (IsEditable())
        ApplySearchChoice(*vertical_mediator, code);
}

void TCRSDetails::TransformationsDblClick() {
    // A double click does the work of a detail button, so it has no effect where those buttons are
    // not shown.
    if (!AreDetailButtonsShown())
        return;
    const int code = operations_mediator->GetSelectedCode();
    if (code != 0)
        DBFormFactory::ShowForm(EntityType::CoordOp, this, code, GetDatabase());
}

bool TCRSDetails::eventFilter(QObject* watched, QEvent* event) {
    // The list gets its size from the layout after the window's own resize.
    if (watched == Transformations && event->type() == QEvent::Resize && operations_mediator)
        operations_mediator->ResizeColumns();
    // The event is passed on in every case, so the list still handles its own resize.
    return DBForm::eventFilter(watched, event);
}

void TCRSDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // Includes the operations list, although eventFilter resizes its columns again once the layout
    // is done. The null test covers events that arrive before the constructor has created the
    // mediators.
    for (ListControlMediator* mediator :
         std::initializer_list<ListControlMediator*>{extent_mediator.get(), projection_mediator.get(),
                                                     datum_mediator.get(), cs_mediator.get(), source_mediator.get(),
                                                     horizontal_mediator.get(), vertical_mediator.get(),
                                                     operations_mediator.get()})
        if (mediator)
            mediator->ResizeColumns();
}

}  // namespace Gui
