// The CRS manager's Create CRS wizard: a new compound, geographic, projected, vertical or
// engineering CRS built page by page from entities of the three databases.
#include "epsg/gui/CRSManagerForm.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "epsg/CoordOpEntities.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/gui/CRSManagerParts.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/manager/CRSManager.h"
#include "gui/ComboMediators.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;
using namespace CRSManagerParts;

namespace {

// The CRS types of the wizard by tag, and the CRS kind each makes.
struct CRSTypeItem {
    // Text shown in the CRS type list.
    const char* text;
    // Handed on as coord_ref_sys_kind when the CRS is created. It differs from the tag, which is
    // the position in the table.
    int kind;
};
// The order must match CRSTypeTag, because the tag is used as the index: tag 3 is TYPE_PROJECTED
// and finds "Projected" with kind 6.
const CRSTypeItem kCRSTypes[] = {{"Compound", 0},   {"Geographic 2D", 3}, {"Geographic 3D", 4},
                                 {"Projected", 6},  {"Vertical", 7},      {"Engineering", 1}};

// These are the tags given to the type list and switched on throughout the wizard. Adding a type
// means extending this list, the table above and the two places that use the count 6.
enum CRSTypeTag { TYPE_COMPOUND = 0, TYPE_GEOGRAPHIC_2D, TYPE_GEOGRAPHIC_3D, TYPE_PROJECTED, TYPE_VERTICAL,
                  TYPE_ENGINEERING };

}  // namespace

// --- Create CRS ----------------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitCreateCRSTab() {
    // Builds the four pages and their buttons, then the parameter grid mediator, then resets the
    // controls, and connects the signals last. The reset touches controls of all pages, so it
    // cannot move up.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The order of the buttons matters: GetCRSCreationDB takes index 1 as the working database and
    // anything else as the user database.
    CRSCreationDBSelection = MakeDBRadioGroup(page, "Create In:", {"User DB", "Working DB"});
    CRSCreationDBSelectionImage = new QLabel(page);
    CRSWizardLabel = new QLabel(page);
    QFont title = CRSWizardLabel->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 3);
    CRSWizardLabel->setFont(title);
    top->addWidget(CRSCreationDBSelection.box);
    top->addWidget(CRSCreationDBSelectionImage);
    top->addSpacing(20);
    top->addWidget(CRSWizardLabel, 1);
    layout->addLayout(top);

    // Pages are addressed by the order in which they are added, and crs_wizard_page is used as
    // that index. A new page in between would shift the titles and the page steps too.
    CRSWizardPages = new QStackedWidget(page);
    layout->addWidget(CRSWizardPages, 1);

    // Page 0: CRS details.
    CRSWizardCRSDetailsPanel = new QWidget;
    auto* details = new QVBoxLayout(CRSWizardCRSDetailsPanel);
    auto* basics = new QFormLayout;
    CRSName = new QLineEdit(CRSWizardCRSDetailsPanel);
    CRSType = new QComboBox(CRSWizardCRSDetailsPanel);
    // GetCRSType gives -1 and RefreshCRSWizard does nothing until this mediator exists.
    crs_type_mediator = std::make_unique<SingleColumnComboMediator>(CRSType);
    for (int tag = 0; tag < 6; ++tag) crs_type_mediator->AddItem(kCRSTypes[tag].text, tag);
    basics->addRow("CRS name:", CRSName);
    basics->addRow("CRS type:", CRSType);
    details->addLayout(basics);
    auto* legend = new QLabel("Database of each component: EPSG DB, User DB, Working DB", CRSWizardCRSDetailsPanel);
    details->addWidget(legend);

    // Makes one options panel per CRS type, all stacked on the first page; RefreshCRSWizard shows
    // the one that fits. The member pointer is set through the reference, so the rows that follow
    // can already use it as their parent.
    const auto panel = [&](QWidget*& target) {
        target = new QWidget(CRSWizardCRSDetailsPanel);
        auto* form = new QFormLayout(target);
        form->setContentsMargins(0, 0, 0, 0);
        details->addWidget(target);
        return form;
    };
    auto* compound = panel(CompoundCRSOptionsPanel);
    // The button is created before the combo because MakeCombo takes it as an argument.
    SelectHCompoundCRSButton = SearchButton();
    HCompoundCRS = MakeCombo(CompoundCRSOptionsPanel, true, SelectHCompoundCRSButton);
    // The details buttons are locals. They are connected at the end of this method, once their
    // combo and database group exist.
    auto* display_h = DotsButton();
    HCompoundCRSDB = MakeComponentDBGroup(CompoundCRSOptionsPanel);
    compound->addRow("H. Compound CRS:", Row(CompoundCRSOptionsPanel, {HCompoundCRS, SelectHCompoundCRSButton,
                                                                          display_h, HCompoundCRSDB.box}));
    SelectVCompoundCRSButton = SearchButton();
    VCompoundCRS = MakeCombo(CompoundCRSOptionsPanel, true, SelectVCompoundCRSButton);
    auto* display_v = DotsButton();
    VCompoundCRSDB = MakeComponentDBGroup(CompoundCRSOptionsPanel);
    compound->addRow("V. Compound CRS:", Row(CompoundCRSOptionsPanel, {VCompoundCRS, SelectVCompoundCRSButton,
                                                                          display_v, VCompoundCRSDB.box}));

    auto* geographic = panel(GeographicCRSOptionsPanel);
    // Datum and coordinate system rows have no search button, so their entity is picked from the
    // list itself.
    GeodeticDatum = MakeCombo(GeographicCRSOptionsPanel, false, nullptr);
    auto* display_gd = DotsButton();
    GeodeticDatumDB = MakeComponentDBGroup(GeographicCRSOptionsPanel);
    geographic->addRow("Geodetic datum:",
                       Row(GeographicCRSOptionsPanel, {GeodeticDatum, display_gd, GeodeticDatumDB.box}));
    GeographicCS = MakeCombo(GeographicCRSOptionsPanel, false, nullptr);
    auto* display_gcs = DotsButton();
    GeographicCSDB = MakeComponentDBGroup(GeographicCRSOptionsPanel);
    geographic->addRow("Coordinate system:",
                       Row(GeographicCRSOptionsPanel, {GeographicCS, display_gcs, GeographicCSDB.box}));

    auto* projected = panel(ProjectedCRSOptionsPanel);
    SelectBaseGeographicCRSButton = SearchButton();
    BaseGeographicCRS = MakeCombo(ProjectedCRSOptionsPanel, true, SelectBaseGeographicCRSButton);
    auto* display_base = DotsButton();
    BaseGeographicCRSDB = MakeComponentDBGroup(ProjectedCRSOptionsPanel);
    projected->addRow("Base geographic CRS:",
                      Row(ProjectedCRSOptionsPanel,
                           {BaseGeographicCRS, SelectBaseGeographicCRSButton, display_base, BaseGeographicCRSDB.box}));
    SelectProjectionButton = SearchButton();
    // Unlike the other search buttons this one is not handed to MakeCombo below, and it gets its
    // image here.
    TEPSG_ImagesForm::SetButtonImage(SelectProjectionButton, 0);
    Projection = MakeCombo(ProjectedCRSOptionsPanel, false, nullptr);
    DisplayProjectionButton = DotsButton();
    ProjectionDB = MakeComponentDBGroup(ProjectedCRSOptionsPanel);
    // Checked means the projection is defined on pages 1 and 2. Unchecked means an existing one is
    // taken from the combo in this row, and those two pages are skipped.
    NewProjection = new QCheckBox("New");
    projected->addRow("Projection:", Row(ProjectedCRSOptionsPanel, {Projection, SelectProjectionButton,
                                                                       DisplayProjectionButton, ProjectionDB.box,
                                                                       NewProjection}));
    ProjectedCS = MakeCombo(ProjectedCRSOptionsPanel, false, nullptr);
    auto* display_pcs = DotsButton();
    ProjectedCSDB = MakeComponentDBGroup(ProjectedCRSOptionsPanel);
    projected->addRow("Coordinate system:",
                      Row(ProjectedCRSOptionsPanel, {ProjectedCS, display_pcs, ProjectedCSDB.box}));

    auto* vertical = panel(VerticalCRSOptionsPanel);
    VerticalDatum = MakeCombo(VerticalCRSOptionsPanel, false, nullptr);
    auto* display_vd = DotsButton();
    VerticalDatumDB = MakeComponentDBGroup(VerticalCRSOptionsPanel);
    vertical->addRow("Vertical datum:", Row(VerticalCRSOptionsPanel, {VerticalDatum, display_vd, VerticalDatumDB.box}));
    VerticalCS = MakeCombo(VerticalCRSOptionsPanel, false, nullptr);
    auto* display_vcs = DotsButton();
    VerticalCSDB = MakeComponentDBGroup(VerticalCRSOptionsPanel);
    vertical->addRow("Coordinate system:", Row(VerticalCRSOptionsPanel, {VerticalCS, display_vcs, VerticalCSDB.box}));

    auto* engineering = panel(EngineeringCRSOptionsPanel);
    EngineeringDatum = MakeCombo(EngineeringCRSOptionsPanel, false, nullptr);
    auto* display_ed = DotsButton();
    EngineeringDatumDB = MakeComponentDBGroup(EngineeringCRSOptionsPanel);
    engineering->addRow("Engineering datum:",
                        Row(EngineeringCRSOptionsPanel, {EngineeringDatum, display_ed, EngineeringDatumDB.box}));
    EngineeringCS = MakeCombo(EngineeringCRSOptionsPanel, false, nullptr);
    auto* display_ecs = DotsButton();
    EngineeringCSDB = MakeComponentDBGroup(EngineeringCRSOptionsPanel);
    engineering->addRow("Coordinate system:",
                        Row(EngineeringCRSOptionsPanel, {EngineeringCS, display_ecs, EngineeringCSDB.box}));
    details->addStretch(1);
    CRSWizardPages->addWidget(CRSWizardCRSDetailsPanel);

    // Page 1: projection details.
    CRSWizardProjectionDetailsPanel = new QWidget;
    auto* projection = new QFormLayout(CRSWizardProjectionDetailsPanel);
    CRSProjectionName = new QLineEdit(CRSWizardProjectionDetailsPanel);
    projection->addRow("Projection name:", CRSProjectionName);
    CRSProjectionMethod = MakeCombo(CRSWizardProjectionDetailsPanel, false, nullptr);
    auto* display_method = DotsButton();
    CRSProjectionMethodDB = MakeComponentDBGroup(CRSWizardProjectionDetailsPanel);
    projection->addRow("Projection method:", Row(CRSWizardProjectionDetailsPanel,
                                                  {CRSProjectionMethod, display_method, CRSProjectionMethodDB.box}));
    // The rows of this grid depend on the chosen method and are filled through crs_parm_grid.
    CRSProjectionMethodParameters = ParameterGrid(CRSWizardProjectionDetailsPanel);
    CRSProjectionMethodParameters->setObjectName("CRSProjectionMethodParameters");
    projection->addRow("Projection parameters:", CRSProjectionMethodParameters);
    CRSWizardPages->addWidget(CRSWizardProjectionDetailsPanel);

    // Page 2: projection general information.
    CRSWizardProjectionInfoPanel = new QWidget;
    // This page describes the new projection. It has its own extent, scope and metadata, separate
    // from those of the CRS on the last page.
    auto* projection_info = new QFormLayout(CRSWizardProjectionInfoPanel);
    CRSProjectionExtent = MakeCombo(CRSWizardProjectionInfoPanel, false, nullptr);
    auto* display_pe = DotsButton("Extent Details");
    CRSProjectionExtentDB = MakeComponentDBGroup(CRSWizardProjectionInfoPanel);
    projection_info->addRow("Extent:", Row(CRSWizardProjectionInfoPanel,
                                            {CRSProjectionExtent, display_pe, CRSProjectionExtentDB.box}));
    CRSProjectionScope = ScopeBox(CRSWizardProjectionInfoPanel);
    projection_info->addRow("Scope:", CRSProjectionScope);
    auto* projection_meta = new QWidget(CRSWizardProjectionInfoPanel);
    projection_meta->setObjectName("CRSProjectionEntityMetaPanel");
    projection_meta_frame = NewMetaFrame(projection_meta, "CRSProjectionEntityMetaFrame");
    projection_info->addRow(projection_meta);
    CRSWizardPages->addWidget(CRSWizardProjectionInfoPanel);

    // Page 3: CRS general information.
    CRSWizardCRSInfoPanel = new QWidget;
    // The one page besides the first that is passed for each CRS type, and the one where Next
    // turns into "Create CRS".
    auto* crs_info = new QFormLayout(CRSWizardCRSInfoPanel);
    CRSExtent = MakeCombo(CRSWizardCRSInfoPanel, false, nullptr);
    auto* display_ce = DotsButton("Extent Details");
    CRSExtentDB = MakeComponentDBGroup(CRSWizardCRSInfoPanel);
    crs_info->addRow("Extent:", Row(CRSWizardCRSInfoPanel, {CRSExtent, display_ce, CRSExtentDB.box}));
    CRSScope = ScopeBox(CRSWizardCRSInfoPanel);
    crs_info->addRow("Scope:", CRSScope);
    auto* crs_meta = new QWidget(CRSWizardCRSInfoPanel);
    crs_meta->setObjectName("CRSEntityMetaPanel");
    crs_meta_frame = NewMetaFrame(crs_meta, "CRSEntityMetaFrame");
    crs_info->addRow(crs_meta);
    CRSWizardPages->addWidget(CRSWizardCRSInfoPanel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CRSWizardBackButton = new QPushButton("<< Back", page);
    CRSWizardNextButton = new QPushButton("Next >>", page);
    CRSWizardCancelButton = new QPushButton("Cancel", page);
    for (QPushButton* button : {CRSWizardBackButton, CRSWizardNextButton, CRSWizardCancelButton}) {
        button->setMinimumWidth(100);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Must exist before ResetCRSWizard, which empties the grid through it. The database given here
    // is replaced as soon as ShowCRSMethodGrid runs.
    crs_parm_grid = std::make_unique<ParmGridMediator>(CRSProjectionMethodParameters, default_db);
    ResetCRSWizard();

    // Qt emits activated and clicked signals for user actions, not when code sets an index or a
    // check mark. Resetting and refilling the lists therefore does not start another refresh from
    // here.
    connect(CRSType, &QComboBox::activated, this, [this] { RefreshCRSWizard(); });
    connect(CRSCreationDBSelection.group, &QButtonGroup::idClicked, this, [this] { RefreshCRSWizard(); });
    // A change in any component's database refreshes all lists of the chosen type, not just its
    // own.
    for (const DBRadioGroup* group : {&HCompoundCRSDB, &VCompoundCRSDB, &GeodeticDatumDB, &BaseGeographicCRSDB,
                                      &ProjectionDB, &VerticalDatumDB, &EngineeringDatumDB, &CRSExtentDB,
                                      &CRSProjectionExtentDB, &GeographicCSDB, &ProjectedCSDB, &VerticalCSDB,
                                      &EngineeringCSDB, &CRSProjectionMethodDB})
        connect(group->group, &QButtonGroup::idClicked, this, [this] { RefreshCRSWizard(); });
    connect(CRSProjectionMethod, &QComboBox::activated, this, [this] { CRSProjectionMethodChange(); });
    connect(NewProjection, &QCheckBox::clicked, this, [this] { UpdateNewProjectionControls(); });
    connect(CRSWizardNextButton, &QPushButton::clicked, this, [this] { CRSWizardNextButtonClick(); });
    connect(CRSWizardBackButton, &QPushButton::clicked, this, [this] { CRSWizardBackButtonClick(); });
    connect(CRSWizardCancelButton, &QPushButton::clicked, this, [this] { CRSWizardCancelButtonClick(); });

    // Connects a search button to the dialog that fits its combo: a CRS search if crs is true,
    // else a coordinate operation search. The inner lambda copies the pointers, since these
    // parameters are gone by the time of a click, so group has to point to a member.
    const auto search = [this](QToolButton* button, ColumnComboBox* combo, const DBRadioGroup* group, bool crs,
                               int kind, const char* caption) {
        connect(button, &QToolButton::clicked, this, [this, combo, group, crs, kind, caption] {
            // Read at the click, so the search follows the database chosen at that moment.
            EPSG_DB* db = Selection(*group).GetSelectedDB();
            const int code =
                crs ? SelectCRS(caption, kind, db, ShowDeprecated()) : SelectCoordOp(caption, kind, db, ShowDeprecated());
            // The combo is told to select the code that came back from the dialog, so the choice
            // ends up in the same list the user could have picked from.
            GetMediator(combo).SelectCode(code);
        });
    };
    search(SelectHCompoundCRSButton, HCompoundCRS, &HCompoundCRSDB, true, 1,
           "Select Horizontal Coordinate Reference System");
    search(SelectVCompoundCRSButton, VCompoundCRS, &VCompoundCRSDB, true, 6,
           "Select Vertical Coordinate Reference System");
    search(SelectBaseGeographicCRSButton, BaseGeographicCRS, &BaseGeographicCRSDB, true, 1,
           "Select Base Geographic Coordinate Reference System");
    search(SelectProjectionButton, Projection, &ProjectionDB, false, 1, "Select Projection");

    // Connects a details button to the entity selected in its combo. The entity is looked up in
    // the group's current database, or in the one the CRS will be created in if no group is given.
    const auto details_in = [this](QPushButton* button, ColumnComboBox* combo, EntityType type,
                                   const DBRadioGroup* group) {
        connect(button, &QPushButton::clicked, this, [this, combo, type, group] {
            ShowEntityDetails(combo, type, group ? Selection(*group).GetSelectedDB() : GetCRSCreationDB());
        });
    };
    details_in(display_h, HCompoundCRS, EntityType::CoordRefSys, &HCompoundCRSDB);
    details_in(display_v, VCompoundCRS, EntityType::CoordRefSys, &VCompoundCRSDB);
    details_in(display_gd, GeodeticDatum, EntityType::Datum, &GeodeticDatumDB);
    details_in(display_gcs, GeographicCS, EntityType::CoordSys, &GeographicCSDB);
    details_in(display_base, BaseGeographicCRS, EntityType::CoordRefSys, &BaseGeographicCRSDB);
    details_in(DisplayProjectionButton, Projection, EntityType::CoordOp, &ProjectionDB);
    details_in(display_pcs, ProjectedCS, EntityType::CoordSys, &ProjectedCSDB);
    details_in(display_vd, VerticalDatum, EntityType::Datum, &VerticalDatumDB);
    details_in(display_vcs, VerticalCS, EntityType::CoordSys, &VerticalCSDB);
    details_in(display_ed, EngineeringDatum, EntityType::Datum, &EngineeringDatumDB);
    details_in(display_ecs, EngineeringCS, EntityType::CoordSys, &EngineeringCSDB);
    details_in(display_ce, CRSExtent, EntityType::Extent, &CRSExtentDB);
    details_in(display_method, CRSProjectionMethod, EntityType::CoordOpMethod, &CRSProjectionMethodDB);
    details_in(display_pe, CRSProjectionExtent, EntityType::Extent, &CRSProjectionExtentDB);
    return page;
}

// Gives the tag of the chosen type, or -1 before the type list has been set up.
int TCRSManagerForm::GetCRSType() const { return crs_type_mediator ? crs_type_mediator->GetSelectedTag() : -1; }

// Translates the tag into the CRS kind, for example tag 2, Geographic 3D, into 4. A tag outside
// the table gives 6, the same kind as Projected, so a caller cannot tell the two apart by this
// value.
int TCRSManagerForm::GetCRSKindIndex() const {
    const int tag = GetCRSType();
    return tag >= 0 && tag < 6 ? kCRSTypes[tag].kind : 6;
}

// The result can be null, and FinishCRSWizard and the name check both test for that.
EPSG_DB* TCRSManagerForm::GetCRSCreationDB() const {
    return CRSCreationDBSelection.GetIndex() == 1 ? working : user;
}

// Puts the controls back to their starting values. It neither refills the lists nor switches the
// page, so Cancel and a successful creation call RefreshCRSWizard right after it.
void TCRSManagerForm::ResetCRSWizard() {
    crs_wizard_page = 0;
    // With no type selected, a refresh shows no options panel and the first page reports "CRS
    // type" as missing.
    crs_type_mediator->SetItemIndex(-1);
    for (ColumnComboBox* combo : {HCompoundCRS, VCompoundCRS, GeodeticDatum, GeographicCS, BaseGeographicCRS,
                                  ProjectedCS, Projection, VerticalDatum, VerticalCS, EngineeringDatum, EngineeringCS,
                                  CRSExtent, CRSProjectionExtent, CRSProjectionMethod})
        GetMediator(combo).SetItemIndex(-1);
    crs_parm_grid->ShowEmpty();
    // Has to go with ShowEmpty. If the old method stayed remembered, choosing it again would count
    // as unchanged and leave the grid empty.
    crs_grid_method = 0;
    // The working database is preferred when there is one. Without it the choice falls to the user
    // database and the second button is disabled.
    if (working) {
        CRSCreationDBSelection.SetIndex(1);
    } else {
        CRSCreationDBSelection.SetIndex(0);
        CRSCreationDBSelection.SetEnabled(1, false);
    }
    // The components start out in the same database as the new CRS; the user can then change each
    // one by itself.
    for (const DBRadioGroup* group : {&HCompoundCRSDB, &VCompoundCRSDB, &GeodeticDatumDB, &BaseGeographicCRSDB,
                                      &ProjectionDB, &VerticalDatumDB, &EngineeringDatumDB, &CRSExtentDB,
                                      &CRSProjectionExtentDB})
        Selection(*group).SelectKind(working ? EPSG_DB_WORKING : EPSG_DB_USER);
    // The vocabularies come from a database that holds them: the working one, which the project
    // seeded, else the reference one; a user database may hold none.
    for (const DBRadioGroup* group : {&GeographicCSDB, &ProjectedCSDB, &VerticalCSDB, &EngineeringCSDB,
                                      &CRSProjectionMethodDB})
        Selection(*group).SelectKind(working ? EPSG_DB_WORKING : reference ? EPSG_DB_REFERENCE : EPSG_DB_USER);
    // A name is filled in from the start, so the check for an empty name in the Next step applies
    // once the user has cleared the field.
    CRSName->setText("new CRS");
    // A projected CRS thus starts on the long way through all four pages.
    NewProjection->setChecked(true);
    CRSProjectionName->clear();
    CRSScope->clear();
    CRSProjectionScope->clear();
    crs_meta_frame->Clear();
    projection_meta_frame->Clear();
}

// Brings the parameter grid in line with the chosen method. With force the grid is built again
// even for an unchanged method, which loses the values typed so far.
void TCRSManagerForm::ShowCRSMethodGrid(bool force) {
    // Set before the early return, so the grid uses the selected database even when its rows stay
    // as they are.
    crs_parm_grid->SetDatabase(Selection(CRSProjectionMethodDB).GetSelectedDB());
    const int method = GetMediator(CRSProjectionMethod).GetSelectedCode();
    // An unchanged method leaves the grid alone, and with it the values already typed.
    if (!force && method == crs_grid_method)
        return;
    crs_grid_method = method;
    // Code 0 means that no method is selected.
    if (method == 0)
        crs_parm_grid->ShowEmpty();
    else
        crs_parm_grid->ShowMethodParameters(method);
}

void TCRSManagerForm::CRSProjectionMethodChange() { ShowCRSMethodGrid(false); }

// Refills the lists for the chosen type from the databases chosen for each component, and shows
// the panel that belongs to it. It is run after each change of type or database.
void TCRSManagerForm::RefreshCRSWizard() {
    if (!crs_type_mediator)
        return;
    // Only page state is set here, so it does not depend on the lists filled below.
    ShowCRSWizardPage();
    const auto db_of = [this](const DBRadioGroup& group) { return Selection(group).GetSelectedDB(); };
    // The extent of the CRS is needed for each type, so its list is filled outside the switch.
    FillEntityList(GetMediator(CRSExtent), db_of(CRSExtentDB), EntityType::Extent, 0);
    // All panels are hidden first, so at most one is visible afterwards, and none while no type is
    // chosen.
    for (QWidget* panel : {CompoundCRSOptionsPanel, GeographicCRSOptionsPanel, ProjectedCRSOptionsPanel,
                           VerticalCRSOptionsPanel, EngineeringCRSOptionsPanel})
        panel->hide();
    switch (GetCRSType()) {
        case TYPE_COMPOUND:
            FillEntityList(GetMediator(HCompoundCRS), db_of(HCompoundCRSDB), EntityType::CoordRefSys, 7);
            FillEntityList(GetMediator(VCompoundCRS), db_of(VCompoundCRSDB), EntityType::CoordRefSys, 8);
            CompoundCRSOptionsPanel->show();
            break;
        case TYPE_GEOGRAPHIC_2D:
        case TYPE_GEOGRAPHIC_3D:
            FillEntityList(GetMediator(GeodeticDatum), db_of(GeodeticDatumDB), EntityType::Datum, 25);
            // The filter number is what separates the two geographic types here: 22 for 2D and 23
            // for 3D. Their datum list and panel are the same.
            FillEntityList(GetMediator(GeographicCS), db_of(GeographicCSDB), EntityType::CoordSys,
                           GetCRSType() == TYPE_GEOGRAPHIC_2D ? 22 : 23);
            GeographicCRSOptionsPanel->show();
            break;
        // Fills the lists of pages 1 and 2 as well, so they are ready when the user gets there.
        // This happens even while an existing projection is to be used.
        case TYPE_PROJECTED:
            FillEntityList(GetMediator(BaseGeographicCRS), db_of(BaseGeographicCRSDB), EntityType::CoordRefSys, 1);
            FillEntityList(GetMediator(Projection), db_of(ProjectionDB), EntityType::CoordOp, 10);
            FillEntityList(GetMediator(ProjectedCS), db_of(ProjectedCSDB), EntityType::CoordSys, 21);
            FillEntityList(GetMediator(CRSProjectionExtent), db_of(CRSProjectionExtentDB), EntityType::Extent, 0);
            FillEntityList(GetMediator(CRSProjectionMethod), db_of(CRSProjectionMethodDB), EntityType::CoordOpMethod,
                           17);
            // Typed values stay unless the method itself changed with the refill.
            ShowCRSMethodGrid(false);
            ProjectedCRSOptionsPanel->show();
            break;
        case TYPE_VERTICAL:
            FillEntityList(GetMediator(VerticalDatum), db_of(VerticalDatumDB), EntityType::Datum, 26);
            FillEntityList(GetMediator(VerticalCS), db_of(VerticalCSDB), EntityType::CoordSys, 24);
            VerticalCRSOptionsPanel->show();
            break;
        case TYPE_ENGINEERING:
            FillEntityList(GetMediator(EngineeringDatum), db_of(EngineeringDatumDB), EntityType::Datum, 27);
            FillEntityList(GetMediator(EngineeringCS), db_of(EngineeringCSDB), EntityType::CoordSys, 21);
            EngineeringCRSOptionsPanel->show();
            break;
        default: break;
    }
    // The picture follows the creation database: 2 for the working one, 1 for the user one.
    SetDBImage(CRSCreationDBSelectionImage, CRSCreationDBSelection.GetIndex() == 1 ? 2 : 1, false);
}

// Makes the title, buttons and visible page agree with crs_wizard_page. Code that changes the page
// number calls this afterwards, directly or through RefreshCRSWizard.
void TCRSManagerForm::ShowCRSWizardPage() {
    static const char* titles[] = {"New CRS - CRS Details", "New CRS - Projection Details",
                                   "New CRS - Projection General Information", "New CRS - CRS General Information"};
    // Keeps the number within the four titles and pages, as it is used as an index on the next
    // line.
    crs_wizard_page = std::clamp(crs_wizard_page, 0, 3);
    CRSWizardLabel->setText(titles[crs_wizard_page]);
    CRSWizardBackButton->setEnabled(crs_wizard_page != 0);
    CRSWizardNextButton->setText(crs_wizard_page == 3 ? "Create CRS" : "Next >>");
    CRSWizardPages->setCurrentIndex(crs_wizard_page);
    // The type decides which pages follow and which fields are read at the end, so it can be
    // changed on the first page and nowhere else.
    CRSType->setEnabled(crs_wizard_page == 0);
    UpdateNewProjectionControls();
}

// The controls for picking an existing projection are usable just while "New" is unchecked. Their
// selection is kept when they are disabled.
void TCRSManagerForm::UpdateNewProjectionControls() {
    const bool chosen = !NewProjection->isChecked();
    Projection->setEnabled(chosen);
    SelectProjectionButton->setEnabled(chosen);
    DisplayProjectionButton->setEnabled(chosen);
    ProjectionDB.box->setEnabled(chosen);
}

// Gathers the input of all pages into one options object without changing any control. Component
// fields are read for the chosen type alone, so a selection left behind in the hidden panel of
// another type does not get into the result.
CRSOptions TCRSManagerForm::CollectCRSOptions() const {
    CRSOptions options;
    options.coord_ref_sys_kind = GetCRSKindIndex();
    options.name = CRSName->text().toStdString();
    // The combo and its database group are read together, because a code has a meaning only within
    // the database it was chosen from.
    options.extent = GetEntitySource(CRSExtent, CRSExtentDB);
    options.scope = CRSScope->toPlainText().toStdString();
    crs_meta_frame->StoreMetaData(options.meta_data);
    switch (GetCRSType()) {
        case TYPE_COMPOUND:
            options.horizontal_crs = GetEntitySource(HCompoundCRS, HCompoundCRSDB);
            options.vertical_crs = GetEntitySource(VCompoundCRS, VCompoundCRSDB);
            break;
        case TYPE_GEOGRAPHIC_2D:
        case TYPE_GEOGRAPHIC_3D:
            options.geodetic_datum = GetEntitySource(GeodeticDatum, GeodeticDatumDB);
            options.coord_sys = GetEntitySource(GeographicCS, GeographicCSDB);
            break;
        case TYPE_PROJECTED:
            options.base_crs = GetEntitySource(BaseGeographicCRS, BaseGeographicCRSDB);
            options.coord_sys = GetEntitySource(ProjectedCS, ProjectedCSDB);
            // Either a new projection is described in projection_options, or an existing one is
            // named in projection. The other of the two keeps its default.
            if (NewProjection->isChecked()) {
                options.create_projection = true;
                ProjectionOptions& projection = options.projection_options;
                projection.name = CRSProjectionName->text().toStdString();
                projection.method = GetEntitySource(CRSProjectionMethod, CRSProjectionMethodDB);
                projection.extent = GetEntitySource(CRSProjectionExtent, CRSProjectionExtentDB);
                projection.scope = CRSProjectionScope->toPlainText().toStdString();
                projection_meta_frame->StoreMetaData(projection.meta_data);
                // Taken from the grid as it stands, so the grid must still show the method read
                // above. ShowCRSMethodGrid takes care of that after each change of method or
                // database.
                projection.parameters = crs_parm_grid->GetParameterValues();
            } else {
                options.projection = GetEntitySource(Projection, ProjectionDB);
            }
            break;
        case TYPE_VERTICAL:
            options.vertical_datum = GetEntitySource(VerticalDatum, VerticalDatumDB);
            options.coord_sys = GetEntitySource(VerticalCS, VerticalCSDB);
            break;
        case TYPE_ENGINEERING:
            options.engineering_datum = GetEntitySource(EngineeringDatum, EngineeringDatumDB);
            options.coord_sys = GetEntitySource(EngineeringCS, EngineeringCSDB);
            break;
        default: break;
    }
    return options;
}

// Creates the CRS in the chosen database and reports the outcome in a message. The return value
// tells whether it was created.
bool TCRSManagerForm::FinishCRSWizard() {
    EPSG_DB* target = GetCRSCreationDB();
    const std::string label = CRSCreationDBSelection.GetIndex() == 1 ? "Working DB" : "User DB";
    CRSOptions options = CollectCRSOptions();
    // This text is what the user sees if there is no target database, since the creation step is
    // then skipped.
    std::string cause = "no database";
    // The test of target comes first, so a null pointer is not dereferenced. The creation runs
    // inside RunInBatch, which also gets cause to report through.
    const bool created = target && RunInBatch(*target, [&] { return manager->CreateCRS(*target, options); }, cause);
    crs_wizard_page = 0;
    if (created) {
        ShowInformationMessage("New CRS \"" + options.name + "\" successfully created in " + label, MB_OK);
        // Just a success clears the input. After a failure everything typed stays, so the user can
        // correct it and try again.
        ResetCRSWizard();
        RefreshCRSWizard();
    } else {
        // If cause is empty, the text comes from the manager's last error instead.
        ShowErrorMessage("Unable to create new CRS in " + label + ", error message was:\n\n" +
                             (cause.empty() ? manager->GetLastError() : cause),
                         MB_OK);
    }
    return created;
}

// Lists the labels of required fields that are still empty on the current page, in their order on
// the page. Pages 2 and 3 have no required fields here, so they give an empty list.
std::vector<std::string> TCRSManagerForm::MissingCRSWizardFields() const {
    std::vector<std::string> missing;
    const auto need = [&](ColumnComboBox* combo, const char* label) {
        // A selected code of 0 stands for no selection.
        if (GetMediator(combo).GetSelectedCode() == 0)
            missing.emplace_back(label);
    };
    if (crs_wizard_page == 0) {
        switch (GetCRSType()) {
            case TYPE_COMPOUND:
                need(HCompoundCRS, "H. Compound CRS");
                need(VCompoundCRS, "V. Compound CRS");
                break;
            case TYPE_GEOGRAPHIC_2D:
            case TYPE_GEOGRAPHIC_3D:
                need(GeodeticDatum, "Geodetic datum");
                need(GeographicCS, "Coordinate system");
                break;
            case TYPE_PROJECTED:
                need(BaseGeographicCRS, "Base geographic CRS");
                // An existing projection is required just when no new one is to be made; the
                // fields of a new one are checked on page 1.
                if (!NewProjection->isChecked())
                    need(Projection, "Projection");
                need(ProjectedCS, "Coordinate system");
                break;
            case TYPE_VERTICAL:
                need(VerticalDatum, "Vertical datum");
                need(VerticalCS, "Coordinate system");
                break;
            case TYPE_ENGINEERING:
                need(EngineeringDatum, "Engineering datum");
                need(EngineeringCS, "Coordinate system");
                break;
            default: missing.emplace_back("CRS type"); break;
        }
    } else if (crs_wizard_page == 1) {
        // Blanks are trimmed, so a name of three spaces counts as missing.
        if (CRSProjectionName->text().trimmed().isEmpty())
            missing.emplace_back("Projection name");
        need(CRSProjectionMethod, "Projection method");
        // Parameters are asked for once a method is chosen. Until then the missing method is
        // reported alone.
        if (GetMediator(CRSProjectionMethod).GetSelectedCode() != 0)
            for (const std::string& parameter : crs_parm_grid->GetEmptyParameterNames())
                missing.push_back("Projection parameter \"" + parameter + "\"");
    }
    return missing;
}

// Checks the current page and then moves on, or creates the CRS from the last page. Each failed
// check returns before the page number changes, so the user stays where the input is needed.
void TCRSManagerForm::CRSWizardNextButtonClick() {
    if (crs_wizard_page == 0) {
        const std::string name = CRSName->text().toStdString();
        if (name.empty()) {
            ShowWarningMessage("Please enter a name for the new CRS", MB_OK);
            return;
        }
    }
    // What this page must hold is asked for here, not found missing at the end.
    if (const std::vector<std::string> missing = MissingCRSWizardFields(); !missing.empty()) {
        std::string text = "Please fill in on this page:\n";
        for (const std::string& field : missing) text += "\n" + field;
        ShowWarningMessage(text, MB_OK);
        return;
    }
    // The database is searched for the name after the checks that need no query have passed.
    if (crs_wizard_page == 0) {
        const std::string name = CRSName->text().toStdString();
        // The name is looked for where the CRS will be made.
        EPSG_DB* target = GetCRSCreationDB();
        std::vector<EntitySummary> same;
        // Without a target database there is nothing to search, and the list of equal names stays
        // empty.
        if (EPSG_DAO* dao = target ? target->GetDAO(EntityType::CoordRefSys) : nullptr)
            dao->GetSummaries(same, FilterByExactCRSName(name));
        // An equal name is allowed, but the user has to confirm it. Any answer other than Yes
        // keeps the wizard on the first page.
        if (!same.empty() &&
            ShowWarningMessage("There is already a CRS with the name \"" + name + "\".\n\nDo you wish to continue?",
                               MB_YESNO) != IDYES)
            return;
    }
    // Decides the way through the pages: a projected CRS with a new projection goes 0, 1, 2, 3,
    // and all others go from 0 straight to 3.
    const bool with_projection = GetCRSType() == TYPE_PROJECTED && NewProjection->isChecked();
    if (crs_wizard_page == 3) {
        FinishCRSWizard();
        // The wizard returns to the first page whether or not the creation worked; after a failure
        // the entries are still there.
        crs_wizard_page = 0;
    } else if (with_projection) {
        ++crs_wizard_page;
    } else {
        crs_wizard_page = 3;
    }
    ShowCRSWizardPage();
}

// Goes the same way back as Next came: from page 3 to 2 with a new projection, but from page 3 to
// 0 otherwise. Nothing is checked and no input is lost.
void TCRSManagerForm::CRSWizardBackButtonClick() {
    const bool with_projection = GetCRSType() == TYPE_PROJECTED && NewProjection->isChecked();
    crs_wizard_page = with_projection ? std::max(0, crs_wizard_page - 1) : 0;
    ShowCRSWizardPage();
}

// Discards all input without asking and starts over on the first page. The refresh must follow the
// reset, since it hides the panel of the type that was just cleared.
void TCRSManagerForm::CRSWizardCancelButtonClick() {
    crs_wizard_page = 0;
    ResetCRSWizard();
    RefreshCRSWizard();
}

}  // namespace Gui
