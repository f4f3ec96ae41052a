// The two creation wizards of the CRS manager window: Create CRS and Create Transformation.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "epsg/CoordOpEntities.h"
#include "epsg/MethodCatalogue.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/gui/CRSManagerForm.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/gui/DBForm.h"
#include "epsg/manager/CRSManager.h"
#include "gui/BusyCursor.h"
#include "gui/ComboMediators.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// Upper limit for the steps of a concatenated operation. TransformationAddStepBtnClick tests it
// before it adds, so a list of nine can still grow to ten and a list of ten gets the message
// instead.
constexpr int kMaxSteps = 10;
// Counted in QString units, as ScopeBox compares it with QString::size().
constexpr int kScopeLength = 254;

// The CRS types of the wizard by tag, and the CRS kind each makes.
struct CRSTypeItem {
    const char* text;
    int kind;
};
// The position in this table is the tag stored in the CRS type combo, so the rows must stay in the
// order of CRSTypeTag. The second value goes into CRSOptions as the kind. For example the row at
// position 4, "Vertical", belongs to TYPE_VERTICAL and gives kind 7. A new type also needs the
// literal 6 raised in InitCreateCRSTab and GetCRSKindIndex, and a case in both RefreshCRSWizard
// and CollectCRSOptions.
const CRSTypeItem kCRSTypes[] = {{"Compound", 0},   {"Geographic 2D", 3}, {"Geographic 3D", 4},
                                 {"Projected", 6},  {"Vertical", 7},      {"Engineering", 1}};

// Tags of the CRS type combo, used as indexes into kCRSTypes. They are not the kind numbers:
// TYPE_COMPOUND and its kind are both 0, but TYPE_GEOGRAPHIC_2D is 1 while its kind is 3.
enum CRSTypeTag { TYPE_COMPOUND = 0, TYPE_GEOGRAPHIC_2D, TYPE_GEOGRAPHIC_3D, TYPE_PROJECTED, TYPE_VERTICAL,
                  TYPE_ENGINEERING };

// Makes a text box that cuts its own content to kScopeLength whenever the text changes, so typed,
// pasted and programmatic text are all held to the limit. The box is also the context object of
// the connection, which therefore ends with it.
QPlainTextEdit* ScopeBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setFixedHeight(60);
    // Scopes are stored in a field of at most 254 characters.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QString text = box->toPlainText();
        if (text.size() > kScopeLength) {
            // Setting the text emits textChanged again, so this lambda runs a second time inside
            // itself. That run ends at once: 300 characters are cut to 254, and 254 is not greater
            // than the limit. The length test is thus what stops the recursion.
            box->setPlainText(text.left(kScopeLength));
            // setPlainText puts the cursor back at the start; without this move the next typed
            // character would land in front of the text.
            box->moveCursor(QTextCursor::End);
        }
    });
    return box;
}

// Packs widgets into one row that a form layout can take as a single field. The first widget gets
// stretch 1 and so takes the spare width, the others keep their own size, hence callers pass the
// combo first.
QWidget* Line(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget* widget : widgets) {
        // The buttons from Dots and Search are made without a parent. The row takes them over
        // here, and Qt then deletes them with the row. Combos and group boxes move from their
        // panel to the row in the same way.
        widget->setParent(row);
        layout->addWidget(widget, first ? 1 : 0);
        first = false;
    }
    return row;
}

// Makes the small button behind which a details dialog is opened. It has no parent yet, so the
// caller must hand it to Line or to a layout that gives it one.
QPushButton* Dots(const char* hint = nullptr) {
    auto* button = new QPushButton("...");
    button->setFixedWidth(28);
    if (hint)
        button->setToolTip(hint);
    return button;
}

// Makes a search button without parent or image. The caller passes it to Line for ownership and
// wires its click later.
QToolButton* Search() {
    auto* button = new QToolButton;
    button->setFixedSize(23, 23);
    return button;
}

QTableWidget* ParameterGrid(QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    // The mediator shares its width among the columns when it is made: give it the width it will have.
    grid->resize(740, 300);
    return grid;
}

// Makes a metadata frame inside the host widget. The object name is set because a page set holds
// several of these frames, and each gets a name of its own to tell them apart.
TEntityMetaFrame* NewMetaFrame(QWidget* host, const char* name) {
    auto* frame = new TEntityMetaFrame(host, true, nullptr);
    frame->setObjectName(name);
    frame->ShiftRight(26);
    frame->HideChangeId();
    return frame;
}

}  // namespace

// Makes the row of three database buttons that stands beside a component combo and binds it to the
// EPSG, user and working databases. The button id is used throughout as the database position: 0
// for EPSG, 1 for User, 2 for Working. The group is returned by value, but the widgets belong to
// the parent and the mediator to db_mediators, so copying the result duplicates none of them.
DBRadioGroup TCRSManagerForm::MakeComponentDBGroup(QWidget* parent) {
    DBRadioGroup made;
    made.box = new QGroupBox(parent);
    made.box->setFlat(true);
    made.box->setStyleSheet("QGroupBox { border: 0; margin: 0; padding: 0; }");
    made.group = new QButtonGroup(made.box);
    auto* layout = new QHBoxLayout(made.box);
    layout->setContentsMargins(0, 0, 0, 0);
    const char* hints[] = {"EPSG DB", "User DB", "Working DB"};
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(made.box);
        button->setToolTip(hints[i]);
        // Without the images form the buttons have no icon, and the tooltip is then what tells
        // them apart.
        if (images)
            button->setIcon(images->GetIcon(EPSGImageList::DB16, i));
        made.group->addButton(button, i);
        layout->addWidget(button);
    }
    // The mediator is stored under its button group, the key by which a group's selection is tied
    // to a database. A group made without this entry would have no mediator to turn its checked
    // button into an EPSG_DB.
    db_mediators.emplace_back(made.group, std::make_unique<DBSelectionMediator>(made.group, reference, user, working));
    return made;
}

// --- Create CRS ----------------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitCreateCRSTab() {
    // Builds the four pages of the CRS wizard and wires them. The order inside matters: widgets
    // first, then the grid mediator, then the reset that uses both, then the signals. The page has
    // no parent here, and the caller receives it to place it.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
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

    // The pages are added in the order 0 to 3, and crs_wizard_page is used directly as the stack
    // index, so the order of the addWidget calls below must match the titles in ShowCRSWizardPage.
    CRSWizardPages = new QStackedWidget(page);
    layout->addWidget(CRSWizardPages, 1);

    // Page 0: CRS details.
    CRSWizardCRSDetailsPanel = new QWidget;
    auto* details = new QVBoxLayout(CRSWizardCRSDetailsPanel);
    auto* basics = new QFormLayout;
    CRSName = new QLineEdit(CRSWizardCRSDetailsPanel);
    CRSType = new QComboBox(CRSWizardCRSDetailsPanel);
    crs_type_mediator = std::make_unique<SingleColumnComboMediator>(CRSType);
    // The tag is the loop index, which is what lets GetCRSType return a CRSTypeTag and
    // GetCRSKindIndex index kCRSTypes with it.
    for (int tag = 0; tag < 6; ++tag) crs_type_mediator->AddItem(kCRSTypes[tag].text, tag);
    basics->addRow("CRS name:", CRSName);
    basics->addRow("CRS type:", CRSType);
    details->addLayout(basics);
    auto* legend = new QLabel("Database of each component: EPSG DB, User DB, Working DB", CRSWizardCRSDetailsPanel);
    details->addWidget(legend);

    // Creates one options panel, stores it through the reference in the member passed in, and
    // returns its form layout for the rows. The five panels sit one below the other in the same
    // layout; RefreshCRSWizard hides them all and shows the one for the chosen type, so it looks
    // as if one area changed its content.
    const auto panel = [&](QWidget*& target) {
        target = new QWidget(CRSWizardCRSDetailsPanel);
        auto* form = new QFormLayout(target);
        form->setContentsMargins(0, 0, 0, 0);
        details->addWidget(target);
        return form;
    };
    auto* compound = panel(CompoundCRSOptionsPanel);
    SelectHCompoundCRSButton = Search();
    HCompoundCRS = MakeCombo(CompoundCRSOptionsPanel, true, SelectHCompoundCRSButton);
    auto* display_h = Dots();
    HCompoundCRSDB = MakeComponentDBGroup(CompoundCRSOptionsPanel);
    compound->addRow("H. Compound CRS:", Line(CompoundCRSOptionsPanel, {HCompoundCRS, SelectHCompoundCRSButton,
                                                                          display_h, HCompoundCRSDB.box}));
    SelectVCompoundCRSButton = Search();
    VCompoundCRS = MakeCombo(CompoundCRSOptionsPanel, true, SelectVCompoundCRSButton);
    auto* display_v = Dots();
    VCompoundCRSDB = MakeComponentDBGroup(CompoundCRSOptionsPanel);
    compound->addRow("V. Compound CRS:", Line(CompoundCRSOptionsPanel, {VCompoundCRS, SelectVCompoundCRSButton,
                                                                          display_v, VCompoundCRSDB.box}));

    auto* geographic = panel(GeographicCRSOptionsPanel);
    GeodeticDatum = MakeCombo(GeographicCRSOptionsPanel, false, nullptr);
    auto* display_gd = Dots();
    GeodeticDatumDB = MakeComponentDBGroup(GeographicCRSOptionsPanel);
    geographic->addRow("Geodetic datum:",
                       Line(GeographicCRSOptionsPanel, {GeodeticDatum, display_gd, GeodeticDatumDB.box}));
    // This list has no database buttons of its own. It is filled from the "Create In:" database,
    // and the same goes for the other coordinate system lists and for the projection method.
    GeographicCS = MakeCombo(GeographicCRSOptionsPanel, false, nullptr);
    auto* display_gcs = Dots();
    geographic->addRow("Coordinate system:", Line(GeographicCRSOptionsPanel, {GeographicCS, display_gcs}));

    auto* projected = panel(ProjectedCRSOptionsPanel);
    SelectBaseGeographicCRSButton = Search();
    BaseGeographicCRS = MakeCombo(ProjectedCRSOptionsPanel, true, SelectBaseGeographicCRSButton);
    auto* display_base = Dots();
    BaseGeographicCRSDB = MakeComponentDBGroup(ProjectedCRSOptionsPanel);
    projected->addRow("Base geographic CRS:",
                      Line(ProjectedCRSOptionsPanel,
                           {BaseGeographicCRS, SelectBaseGeographicCRSButton, display_base, BaseGeographicCRSDB.box}));
    SelectProjectionButton = Search();
    // Unlike the other three search buttons of this wizard, this one is not passed to MakeCombo,
    // so its image is set here.
    TEPSG_ImagesForm::SetButtonImage(SelectProjectionButton, 0);
    Projection = MakeCombo(ProjectedCRSOptionsPanel, false, nullptr);
    DisplayProjectionButton = Dots();
    ProjectionDB = MakeComponentDBGroup(ProjectedCRSOptionsPanel);
    // Ticked, it sends the wizard through pages 1 and 2 to describe a projection; unticked, the
    // projection chosen in this row is used and those pages are left out.
    NewProjection = new QCheckBox("New");
    projected->addRow("Projection:", Line(ProjectedCRSOptionsPanel, {Projection, SelectProjectionButton,
                                                                       DisplayProjectionButton, ProjectionDB.box,
                                                                       NewProjection}));
    ProjectedCS = MakeCombo(ProjectedCRSOptionsPanel, false, nullptr);
    auto* display_pcs = Dots();
    projected->addRow("Coordinate system:", Line(ProjectedCRSOptionsPanel, {ProjectedCS, display_pcs}));

    auto* vertical = panel(VerticalCRSOptionsPanel);
    VerticalDatum = MakeCombo(VerticalCRSOptionsPanel, false, nullptr);
    auto* display_vd = Dots();
    VerticalDatumDB = MakeComponentDBGroup(VerticalCRSOptionsPanel);
    vertical->addRow("Vertical datum:", Line(VerticalCRSOptionsPanel, {VerticalDatum, display_vd, VerticalDatumDB.box}));
    VerticalCS = MakeCombo(VerticalCRSOptionsPanel, false, nullptr);
    auto* display_vcs = Dots();
    vertical->addRow("Coordinate system:", Line(VerticalCRSOptionsPanel, {VerticalCS, display_vcs}));

    auto* engineering = panel(EngineeringCRSOptionsPanel);
    EngineeringDatum = MakeCombo(EngineeringCRSOptionsPanel, false, nullptr);
    auto* display_ed = Dots();
    EngineeringDatumDB = MakeComponentDBGroup(EngineeringCRSOptionsPanel);
    engineering->addRow("Engineering datum:",
                        Line(EngineeringCRSOptionsPanel, {EngineeringDatum, display_ed, EngineeringDatumDB.box}));
    EngineeringCS = MakeCombo(EngineeringCRSOptionsPanel, false, nullptr);
    auto* display_ecs = Dots();
    engineering->addRow("Coordinate system:", Line(EngineeringCRSOptionsPanel, {EngineeringCS, display_ecs}));
    details->addStretch(1);
    CRSWizardPages->addWidget(CRSWizardCRSDetailsPanel);

    // Page 1: projection details.
    CRSWizardProjectionDetailsPanel = new QWidget;
    auto* projection = new QFormLayout(CRSWizardProjectionDetailsPanel);
    CRSProjectionName = new QLineEdit(CRSWizardProjectionDetailsPanel);
    projection->addRow("Projection name:", CRSProjectionName);
    CRSProjectionMethod = MakeCombo(CRSWizardProjectionDetailsPanel, false, nullptr);
    auto* display_method = Dots();
    projection->addRow("Projection method:", Line(CRSWizardProjectionDetailsPanel, {CRSProjectionMethod, display_method}));
    // The grid gets its size in ParameterGrid, before the form layout places it, because the
    // ParmGridMediator made further down measures it.
    CRSProjectionMethodParameters = ParameterGrid(CRSWizardProjectionDetailsPanel);
    CRSProjectionMethodParameters->setObjectName("CRSProjectionMethodParameters");
    projection->addRow("Projection parameters:", CRSProjectionMethodParameters);
    CRSWizardPages->addWidget(CRSWizardProjectionDetailsPanel);

    // Page 2: projection general information.
    CRSWizardProjectionInfoPanel = new QWidget;
    auto* projection_info = new QFormLayout(CRSWizardProjectionInfoPanel);
    CRSProjectionExtent = MakeCombo(CRSWizardProjectionInfoPanel, false, nullptr);
    auto* display_pe = Dots("Extent Details");
    CRSProjectionExtentDB = MakeComponentDBGroup(CRSWizardProjectionInfoPanel);
    projection_info->addRow("Extent:", Line(CRSWizardProjectionInfoPanel,
                                            {CRSProjectionExtent, display_pe, CRSProjectionExtentDB.box}));
    CRSProjectionScope = ScopeBox(CRSWizardProjectionInfoPanel);
    projection_info->addRow("Scope:", CRSProjectionScope);
    // The metadata frame needs a host widget of its own, which then fills a whole form row without
    // a label.
    auto* projection_meta = new QWidget(CRSWizardProjectionInfoPanel);
    projection_meta->setObjectName("CRSProjectionEntityMetaPanel");
    projection_meta_frame = NewMetaFrame(projection_meta, "CRSProjectionEntityMetaFrame");
    projection_info->addRow(projection_meta);
    CRSWizardPages->addWidget(CRSWizardProjectionInfoPanel);

    // Page 3: CRS general information.
    CRSWizardCRSInfoPanel = new QWidget;
    auto* crs_info = new QFormLayout(CRSWizardCRSInfoPanel);
    CRSExtent = MakeCombo(CRSWizardCRSInfoPanel, false, nullptr);
    auto* display_ce = Dots("Extent Details");
    CRSExtentDB = MakeComponentDBGroup(CRSWizardCRSInfoPanel);
    crs_info->addRow("Extent:", Line(CRSWizardCRSInfoPanel, {CRSExtent, display_ce, CRSExtentDB.box}));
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

    // Must come after the table widget exists and before ResetCRSWizard, which calls ShowEmpty on
    // this mediator and would otherwise go through a null pointer.
    crs_parm_grid = std::make_unique<ParmGridMediator>(CRSProjectionMethodParameters, default_db);
    ResetCRSWizard();

    // The signals used here, activated, idClicked and clicked, are sent for user actions and not
    // when code sets an index or a check mark. Resetting or refilling a combo therefore does not
    // call back into RefreshCRSWizard, and code that changes the controls has to call it
    // explicitly, as the Cancel handler does.
    connect(CRSType, &QComboBox::activated, this, [this] { RefreshCRSWizard(); });
    connect(CRSCreationDBSelection.group, &QButtonGroup::idClicked, this, [this] { RefreshCRSWizard(); });
    // A new database for one component means a new list for its combo. The handler refreshes the
    // whole wizard instead of the one list, so a group added to the form needs an entry here as
    // well as in ResetCRSWizard.
    for (const DBRadioGroup* group : {&HCompoundCRSDB, &VCompoundCRSDB, &GeodeticDatumDB, &BaseGeographicCRSDB,
                                      &ProjectionDB, &VerticalDatumDB, &EngineeringDatumDB, &CRSExtentDB,
                                      &CRSProjectionExtentDB})
        connect(group->group, &QButtonGroup::idClicked, this, [this] { RefreshCRSWizard(); });
    connect(CRSProjectionMethod, &QComboBox::activated, this, [this] { CRSProjectionMethodChange(); });
    connect(NewProjection, &QCheckBox::clicked, this, [this] { UpdateNewProjectionControls(); });
    connect(CRSWizardNextButton, &QPushButton::clicked, this, [this] { CRSWizardNextButtonClick(); });
    connect(CRSWizardBackButton, &QPushButton::clicked, this, [this] { CRSWizardBackButtonClick(); });
    connect(CRSWizardCancelButton, &QPushButton::clicked, this, [this] { CRSWizardCancelButtonClick(); });

    // Wires a search button to its combo: the chosen code is selected in the list beside it. The
    // flag crs decides between the CRS dialog and the coordinate operation dialog, which is needed
    // for projections. The caption is kept as a plain pointer, so it must be a string literal or
    // something else that outlives the form.
    const auto search = [this](QToolButton* button, ColumnComboBox* combo, const DBRadioGroup* group, bool crs,
                               int kind, const char* caption) {
        connect(button, &QToolButton::clicked, this, [this, combo, group, crs, kind, caption] {
            // Read at the click and not when the button is wired, so that the dialog searches the
            // database whose button is checked at that moment.
            EPSG_DB* db = Selection(*group).GetSelectedDB();
            const int code =
                crs ? SelectCRS(caption, kind, db, ShowDeprecated()) : SelectCoordOp(caption, kind, db, ShowDeprecated());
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

    // Wires a details button to its combo. A null group marks a list without database buttons; its
    // entries come from the "Create In:" database, so the details are looked up there. The same
    // code looked up in a different database could be another entity or none.
    const auto details_in = [this](QPushButton* button, ColumnComboBox* combo, EntityType type,
                                   const DBRadioGroup* group) {
        // The group is captured as a pointer to a member of the form. Since the form is also the
        // context of the connection, the pointer is not used after the form is gone.
        connect(button, &QPushButton::clicked, this, [this, combo, type, group] {
            ShowEntityDetails(combo, type, group ? Selection(*group).GetSelectedDB() : GetCRSCreationDB());
        });
    };
    details_in(display_h, HCompoundCRS, EntityType::CoordRefSys, &HCompoundCRSDB);
    details_in(display_v, VCompoundCRS, EntityType::CoordRefSys, &VCompoundCRSDB);
    details_in(display_gd, GeodeticDatum, EntityType::Datum, &GeodeticDatumDB);
    details_in(display_gcs, GeographicCS, EntityType::CoordSys, nullptr);
    details_in(display_base, BaseGeographicCRS, EntityType::CoordRefSys, &BaseGeographicCRSDB);
    details_in(DisplayProjectionButton, Projection, EntityType::CoordOp, &ProjectionDB);
    details_in(display_pcs, ProjectedCS, EntityType::CoordSys, nullptr);
    details_in(display_vd, VerticalDatum, EntityType::Datum, &VerticalDatumDB);
    details_in(display_vcs, VerticalCS, EntityType::CoordSys, nullptr);
    details_in(display_ed, EngineeringDatum, EntityType::Datum, &EngineeringDatumDB);
    details_in(display_ecs, EngineeringCS, EntityType::CoordSys, nullptr);
    details_in(display_ce, CRSExtent, EntityType::Extent, &CRSExtentDB);
    details_in(display_method, CRSProjectionMethod, EntityType::CoordOpMethod, nullptr);
    details_in(display_pe, CRSProjectionExtent, EntityType::Extent, &CRSProjectionExtentDB);
    return page;
}

// Gives the CRSTypeTag of the chosen type, or -1 before the combo has its mediator.
// RefreshCRSWizard and CollectCRSOptions pass the result to a switch whose default case does
// nothing, so no selection leaves every type panel hidden.
int TCRSManagerForm::GetCRSType() const { return crs_type_mediator ? crs_type_mediator->GetSelectedTag() : -1; }

// Translates the tag into the kind for CRSOptions, for example tag 2 (Geographic 3D) into 4. A tag
// outside the table, such as -1, gives 6, which is also the kind of the Projected row.
int TCRSManagerForm::GetCRSKindIndex() const {
    const int tag = GetCRSType();
    return tag >= 0 && tag < 6 ? kCRSTypes[tag].kind : 6;
}

// Any index other than 1 means the user database. The result can be null, so callers test it
// before they use it.
EPSG_DB* TCRSManagerForm::GetCRSCreationDB() const {
    return CRSCreationDBSelection.GetIndex() == 1 ? working : user;
}

// Puts the inputs back to their starting state but neither refills lists nor changes the visible
// page. A caller that wants the window to show the new state runs RefreshCRSWizard afterwards, as
// FinishCRSWizard and CRSWizardCancelButtonClick do.
void TCRSManagerForm::ResetCRSWizard() {
    crs_wizard_page = 0;
    crs_type_mediator->SetItemIndex(-1);
    for (ColumnComboBox* combo : {HCompoundCRS, VCompoundCRS, GeodeticDatum, GeographicCS, BaseGeographicCRS,
                                  ProjectedCS, Projection, VerticalDatum, VerticalCS, EngineeringDatum, EngineeringCS,
                                  CRSExtent, CRSProjectionExtent, CRSProjectionMethod})
        GetMediator(combo).SetItemIndex(-1);
    crs_parm_grid->ShowEmpty();
    // Goes together with ShowEmpty: the field records which method the grid shows, and 0 stands
    // for none. If it kept the old code, choosing the same method again would be taken for no
    // change and the grid would stay empty.
    crs_grid_method = 0;
    // The working database is preferred when there is one. Otherwise its button is disabled, so
    // that GetCRSCreationDB cannot be made to return a null working pointer by a click.
    if (working) {
        CRSCreationDBSelection.SetIndex(1);
    } else {
        CRSCreationDBSelection.SetIndex(0);
        CRSCreationDBSelection.SetEnabled(1, false);
    }
    // The component groups follow the same preference, so at the start each component is looked
    // for in the database in which the CRS will be made.
    for (const DBRadioGroup* group : {&HCompoundCRSDB, &VCompoundCRSDB, &GeodeticDatumDB, &BaseGeographicCRSDB,
                                      &ProjectionDB, &VerticalDatumDB, &EngineeringDatumDB, &CRSExtentDB,
                                      &CRSProjectionExtentDB})
        Selection(*group).SelectKind(working ? EPSG_DB_WORKING : EPSG_DB_USER);
    CRSName->setText("new CRS");
    NewProjection->setChecked(true);
    CRSProjectionName->clear();
    CRSScope->clear();
    CRSProjectionScope->clear();
    crs_meta_frame->Clear();
    projection_meta_frame->Clear();
}

// Brings the parameter grid in line with the selected projection method. Loading a method's
// parameters replaces what the user typed, so the method shown last is kept in crs_grid_method and
// an unchanged one returns early. Example: with method 9807 in the grid, a refresh caused by
// another extent database finds 9807 again and leaves the values alone; choosing 9802 loads new
// rows.
void TCRSManagerForm::ShowCRSMethodGrid(bool force) {
    EPSG_DB* target = GetCRSCreationDB();
    // Done before the early return, because "Create In:" may have changed while the method code
    // stayed the same.
    crs_parm_grid->SetDatabase(target);
    const int method = GetMediator(CRSProjectionMethod).GetSelectedCode();
    if (!force && method == crs_grid_method)
        return;
    crs_grid_method = method;
    if (method == 0)
        crs_parm_grid->ShowEmpty();
    else
        crs_parm_grid->ShowMethodParameters(method);
}

void TCRSManagerForm::CRSProjectionMethodChange() { ShowCRSMethodGrid(false); }

// Brings lists, panels and grid in line with the current choices, and is the common reaction to a
// change of type or database. Lists of components come from the database checked beside them, the
// others from the creation database. Only the lists of the chosen type are filled, which spares
// the queries for panels that are hidden.
void TCRSManagerForm::RefreshCRSWizard() {
    // The mediator is made while the tab is built; before that there are no controls to refresh.
    if (!crs_type_mediator)
        return;
    ShowCRSWizardPage();
    EPSG_DB* target = GetCRSCreationDB();
    const auto db_of = [this](const DBRadioGroup& group) { return Selection(group).GetSelectedDB(); };
    // The extent belongs to every CRS type, so it is filled outside the switch.
    FillEntityList(GetMediator(CRSExtent), db_of(CRSExtentDB), EntityType::Extent, 0);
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
            // Both geographic types share one panel and one datum list; they differ in the list of
            // coordinate systems, 22 for the 2D type and 23 for the 3D type.
            FillEntityList(GetMediator(GeographicCS), target, EntityType::CoordSys,
                           GetCRSType() == TYPE_GEOGRAPHIC_2D ? 22 : 23);
            GeographicCRSOptionsPanel->show();
            break;
        case TYPE_PROJECTED:
            FillEntityList(GetMediator(BaseGeographicCRS), db_of(BaseGeographicCRSDB), EntityType::CoordRefSys, 1);
            FillEntityList(GetMediator(Projection), db_of(ProjectionDB), EntityType::CoordOp, 10);
            FillEntityList(GetMediator(ProjectedCS), target, EntityType::CoordSys, 21);
            FillEntityList(GetMediator(CRSProjectionExtent), db_of(CRSProjectionExtentDB), EntityType::Extent, 0);
            // Must be filled before ShowCRSMethodGrid runs, since that call reads the selected
            // method from this list.
            FillEntityList(GetMediator(CRSProjectionMethod), target, EntityType::CoordOpMethod, 17);
            // Typed values stay unless the method itself changed with the refill.
            ShowCRSMethodGrid(false);
            ProjectedCRSOptionsPanel->show();
            break;
        case TYPE_VERTICAL:
            FillEntityList(GetMediator(VerticalDatum), db_of(VerticalDatumDB), EntityType::Datum, 26);
            FillEntityList(GetMediator(VerticalCS), target, EntityType::CoordSys, 24);
            VerticalCRSOptionsPanel->show();
            break;
        case TYPE_ENGINEERING:
            FillEntityList(GetMediator(EngineeringDatum), db_of(EngineeringDatumDB), EntityType::Datum, 27);
            FillEntityList(GetMediator(EngineeringCS), target, EntityType::CoordSys, 21);
            EngineeringCRSOptionsPanel->show();
            break;
        default: break;
    }
    // The image number is one higher than the button index, because the "Create In:" row has no
    // EPSG button: index 0 (User) gives image 1 and index 1 (Working) gives image 2.
    SetDBImage(CRSCreationDBSelectionImage, CRSCreationDBSelection.GetIndex() == 1 ? 2 : 1, false);
}

// Shows the page named by crs_wizard_page and sets the title and buttons to suit. The handlers
// only change the number and then call this, so title, button text and visible page cannot drift
// apart.
void TCRSManagerForm::ShowCRSWizardPage() {
    static const char* titles[] = {"New CRS - CRS Details", "New CRS - Projection Details",
                                   "New CRS - Projection General Information", "New CRS - CRS General Information"};
    // The number indexes titles just below, so it is forced into 0 to 3 first; a 4 would become 3.
    crs_wizard_page = std::clamp(crs_wizard_page, 0, 3);
    CRSWizardLabel->setText(titles[crs_wizard_page]);
    CRSWizardBackButton->setEnabled(crs_wizard_page != 0);
    CRSWizardNextButton->setText(crs_wizard_page == 3 ? "Create CRS" : "Next >>");
    CRSWizardPages->setCurrentIndex(crs_wizard_page);
    // The type decides which pages the wizard passes through, so it can be changed on the first
    // page only.
    CRSType->setEnabled(crs_wizard_page == 0);
    UpdateNewProjectionControls();
}

// The controls for picking an existing projection are usable only while "New" is unticked. It runs
// on each click on the box and also from ShowCRSWizardPage, because ResetCRSWizard ticks the box
// in code, which sends no clicked signal.
void TCRSManagerForm::UpdateNewProjectionControls() {
    const bool chosen = !NewProjection->isChecked();
    Projection->setEnabled(chosen);
    SelectProjectionButton->setEnabled(chosen);
    DisplayProjectionButton->setEnabled(chosen);
    ProjectionDB.box->setEnabled(chosen);
}

// Reads the controls into a CRSOptions without changing them. Only the fields of the chosen type
// are filled: combos on hidden panels may still hold a selection from a type tried earlier, and
// this switch keeps those out of the new CRS.
CRSOptions TCRSManagerForm::CollectCRSOptions() const {
    CRSOptions options;
    EPSG_DB* target = GetCRSCreationDB();
    options.coord_ref_sys_kind = GetCRSKindIndex();
    options.name = CRSName->text().toStdString();
    options.extent = GetEntitySource(CRSExtent, CRSExtentDB);
    options.scope = CRSScope->toPlainText().toStdString();
    crs_meta_frame->StoreMetaData(options.meta_data);
    // Lists filled from the "Create In:" database pass their entries with that database.
    switch (GetCRSType()) {
        case TYPE_COMPOUND:
            options.horizontal_crs = GetEntitySource(HCompoundCRS, HCompoundCRSDB);
            options.vertical_crs = GetEntitySource(VCompoundCRS, VCompoundCRSDB);
            break;
        case TYPE_GEOGRAPHIC_2D:
        case TYPE_GEOGRAPHIC_3D:
            options.geodetic_datum = GetEntitySource(GeodeticDatum, GeodeticDatumDB);
            options.coord_sys = GetEntitySourceInDB(GeographicCS, target);
            break;
        case TYPE_PROJECTED:
            options.base_crs = GetEntitySource(BaseGeographicCRS, BaseGeographicCRSDB);
            options.coord_sys = GetEntitySourceInDB(ProjectedCS, target);
            // Either the description of a new projection or a reference to an existing one is
            // passed, not both. This is the same test on the box that decides in
            // CRSWizardNextButtonClick whether pages 1 and 2 are visited.
            if (NewProjection->isChecked()) {
                options.create_projection = true;
                ProjectionOptions& projection = options.projection_options;
                projection.name = CRSProjectionName->text().toStdString();
                // The method comes from the creation database, as its list does, while the extent
                // of the projection has its own database buttons.
                projection.method = GetEntitySourceInDB(CRSProjectionMethod, target);
                projection.extent = GetEntitySource(CRSProjectionExtent, CRSProjectionExtentDB);
                projection.scope = CRSProjectionScope->toPlainText().toStdString();
                projection_meta_frame->StoreMetaData(projection.meta_data);
                projection.parameters = crs_parm_grid->GetParameterValues();
            } else {
                options.projection = GetEntitySource(Projection, ProjectionDB);
            }
            break;
        case TYPE_VERTICAL:
            options.vertical_datum = GetEntitySource(VerticalDatum, VerticalDatumDB);
            options.coord_sys = GetEntitySourceInDB(VerticalCS, target);
            break;
        case TYPE_ENGINEERING:
            options.engineering_datum = GetEntitySource(EngineeringDatum, EngineeringDatumDB);
            options.coord_sys = GetEntitySourceInDB(EngineeringCS, target);
            break;
        default: break;
    }
    return options;
}

// Collects the options, creates the CRS inside a batch on the target database and reports the
// outcome. After success the wizard is reset; after a failure the inputs are left as they are, so
// the user can correct them and try again from the first page.
bool TCRSManagerForm::FinishCRSWizard() {
    EPSG_DB* target = GetCRSCreationDB();
    const std::string label = CRSCreationDBSelection.GetIndex() == 1 ? "Working DB" : "User DB";
    CRSOptions options = CollectCRSOptions();
    // Preset for the case that target is null: the && below then skips RunInBatch, and this text
    // is what the error message shows.
    std::string cause = "no database";
    const bool created = target && RunInBatch(*target, [&] { return manager->CreateCRS(*target, options); }, cause);
    crs_wizard_page = 0;
    if (created) {
        // The name is taken from the collected options; the reset that follows puts "new CRS" back
        // into the edit field.
        ShowInformationMessage("New CRS \"" + options.name + "\" successfully created in " + label, MB_OK);
        ResetCRSWizard();
        RefreshCRSWizard();
    } else {
        // A cause that is not empty takes precedence; if it is empty, the message falls back to
        // the last error of the manager.
        ShowErrorMessage("Unable to create new CRS in " + label + ", error message was:\n\n" +
                             (cause.empty() ? manager->GetLastError() : cause),
                         MB_OK);
    }
    return created;
}

// Checks the name on the first page, then moves on or creates. A projected CRS with a new
// projection goes through pages 0, 1, 2 and 3, and the click on 3 creates it. All other cases jump
// from 0 to 3, since pages 1 and 2 describe only a projection to be made.
void TCRSManagerForm::CRSWizardNextButtonClick() {
    if (crs_wizard_page == 0) {
        const std::string name = CRSName->text().toStdString();
        if (name.empty()) {
            ShowWarningMessage("Please enter a name for the new CRS", MB_OK);
            return;
        }
        // The name is looked for where the CRS will be made.
        EPSG_DB* target = GetCRSCreationDB();
        std::vector<EntitySummary> same;
        // With no database or no DAO the list stays empty and the check is passed over. A missing
        // database is then reported by FinishCRSWizard as "no database".
        if (EPSG_DAO* dao = target ? target->GetDAO(EntityType::CoordRefSys) : nullptr)
            dao->GetSummaries(same, FilterByExactCRSName(name));
        // A name already in use is allowed, but only after a Yes; any other answer keeps the user
        // on the first page with the input unchanged.
        if (!same.empty() &&
            ShowWarningMessage("There is already a CRS with the name \"" + name + "\".\n\nDo you wish to continue?",
                               MB_YESNO) != IDYES)
            return;
    }
    const bool with_projection = GetCRSType() == TYPE_PROJECTED && NewProjection->isChecked();
    if (crs_wizard_page == 3) {
        FinishCRSWizard();
        // After success and failure alike the wizard goes back to the first page, which the call
        // at the end then shows.
        crs_wizard_page = 0;
    } else if (with_projection) {
        ++crs_wizard_page;
    } else {
        crs_wizard_page = 3;
    }
    ShowCRSWizardPage();
}

// Undoes the path of CRSWizardNextButtonClick: with a new projection it goes from 3 to 2, 1 and 0
// one page at a time, otherwise straight from 3 to 0. Both handlers must use the same condition,
// or Back would lead to projection pages that Next had left out.
void TCRSManagerForm::CRSWizardBackButtonClick() {
    const bool with_projection = GetCRSType() == TYPE_PROJECTED && NewProjection->isChecked();
    crs_wizard_page = with_projection ? std::max(0, crs_wizard_page - 1) : 0;
    ShowCRSWizardPage();
}

// Discards the input. The refresh is needed because the reset changes the type and databases in
// code, which sends none of the signals that would refresh the lists and panels.
void TCRSManagerForm::CRSWizardCancelButtonClick() {
    crs_wizard_page = 0;
    ResetCRSWizard();
    RefreshCRSWizard();
}

// --- Create Transformation -----------------------------------------------------------------------

QWidget* TCRSManagerForm::InitCreateTransformationTab() {
    // Builds the two pages of the transformation wizard in the same order as the CRS tab: widgets,
    // grid mediator, reset, signals. One details page serves both types;
    // RefreshTransformationWizard shows or hides the step row and switches the grid between input
    // and display.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    TransformationCreationDBSelection = MakeDBRadioGroup(page, "Create In:", {"User DB", "Working DB"});
    TransformationCreationDBSelectionImage = new QLabel(page);
    TransformationWizardLabel = new QLabel(page);
    QFont title = TransformationWizardLabel->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 3);
    TransformationWizardLabel->setFont(title);
    top->addWidget(TransformationCreationDBSelection.box);
    top->addWidget(TransformationCreationDBSelectionImage);
    top->addSpacing(20);
    top->addWidget(TransformationWizardLabel, 1);
    layout->addLayout(top);
    auto* type_row = new QHBoxLayout;
    type_row->addWidget(new QLabel("Type:", page));
    // The two buttons have no button group. They exclude each other because Qt makes radio buttons
    // with the same parent exclusive by default, so both must remain children of the page.
    TransformationTypeTrans = new QRadioButton("Transformation", page);
    TransformationTypeConcat = new QRadioButton("Concatenated Operation", page);
    type_row->addWidget(TransformationTypeTrans);
    type_row->addWidget(TransformationTypeConcat);
    type_row->addStretch(1);
    layout->addLayout(type_row);

    TransformationWizardPages = new QStackedWidget(page);
    layout->addWidget(TransformationWizardPages, 1);
    TransformationWizardDetailsPanel = new QWidget;
    auto* details = new QFormLayout(TransformationWizardDetailsPanel);
    TransformationName = new QLineEdit(TransformationWizardDetailsPanel);
    details->addRow("Transformation name:", TransformationName);
    TransformationSelectSourceCRSButton = Search();
    TransformationSourceCRS = MakeCombo(TransformationWizardDetailsPanel, true, TransformationSelectSourceCRSButton);
    auto* display_source = Dots();
    details->addRow("Source CRS:", Line(TransformationWizardDetailsPanel,
                                        {TransformationSourceCRS, TransformationSelectSourceCRSButton, display_source}));
    TransformationSelectTargetCRSButton = Search();
    TransformationTargetCRS = MakeCombo(TransformationWizardDetailsPanel, true, TransformationSelectTargetCRSButton);
    auto* display_target = Dots();
    details->addRow("Target CRS:", Line(TransformationWizardDetailsPanel,
                                        {TransformationTargetCRS, TransformationSelectTargetCRSButton, display_target}));
    TransformationStepPanel = new QWidget(TransformationWizardDetailsPanel);
    auto* step_row = new QHBoxLayout(TransformationStepPanel);
    step_row->setContentsMargins(0, 0, 0, 0);
    step_row->addWidget(new QLabel("Step:", TransformationStepPanel));
    // This combo is set up by hand because it needs the Steps layout. Its mediator is stored in
    // combo_mediators under the combo, so that GetMediator(TransformationStep) has an entry to
    // work with. Its items are the user's own list of steps and are not filled from a query.
    TransformationStep = new ColumnComboBox(TransformationStepPanel);
    combo_mediators.emplace_back(TransformationStep,
                                 std::make_unique<ColumnComboMediator>(TransformationStep, MediatorLayout::Steps));
    step_row->addWidget(TransformationStep, 1);
    TransformationAddStepBtn = new QPushButton("+", TransformationStepPanel);
    TransformationAddStepBtn->setToolTip("Add New Step");
    TransformationDeleteStepBtn = new QPushButton("-", TransformationStepPanel);
    TransformationDeleteStepBtn->setToolTip("Delete Last Step");
    // Has no parent until it is added to step_row, whose widget then owns it.
    auto* step_details = Dots();
    for (QPushButton* button : {TransformationAddStepBtn, TransformationDeleteStepBtn, step_details}) {
        button->setFixedWidth(28);
        step_row->addWidget(button);
    }
    details->addRow(TransformationStepPanel);
    TransformationMethod = MakeCombo(TransformationWizardDetailsPanel, false, nullptr);
    auto* display_method = Dots();
    details->addRow("Method:", Line(TransformationWizardDetailsPanel, {TransformationMethod, display_method}));
    TransformationMethodParameters = ParameterGrid(TransformationWizardDetailsPanel);
    TransformationMethodParameters->setObjectName("TransformationMethodParameters");
    details->addRow("Transformation parameters:", TransformationMethodParameters);
    TransformationWizardPages->addWidget(TransformationWizardDetailsPanel);

    TransformationWizardInfoPanel = new QWidget;
    auto* info = new QFormLayout(TransformationWizardInfoPanel);
    TransformationExtent = MakeCombo(TransformationWizardInfoPanel, false, nullptr);
    auto* display_extent = Dots("Extent Details");
    TransformationExtentDB = MakeComponentDBGroup(TransformationWizardInfoPanel);
    info->addRow("Extent:", Line(TransformationWizardInfoPanel,
                                 {TransformationExtent, display_extent, TransformationExtentDB.box}));
    TransformationScope = ScopeBox(TransformationWizardInfoPanel);
    info->addRow("Scope:", TransformationScope);
    auto* meta = new QWidget(TransformationWizardInfoPanel);
    meta->setObjectName("TransformationEntityMetaPanel");
    transformation_meta_frame = NewMetaFrame(meta, "TransformationEntityMetaFrame");
    info->addRow(meta);
    TransformationWizardPages->addWidget(TransformationWizardInfoPanel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    TransformationWizardBackButton = new QPushButton("<< Back", page);
    TransformationWizardNextButton = new QPushButton("Next >>", page);
    TransformationWizardCancelButton = new QPushButton("Cancel", page);
    for (QPushButton* button :
         {TransformationWizardBackButton, TransformationWizardNextButton, TransformationWizardCancelButton}) {
        button->setMinimumWidth(150);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    // Needed before ResetTransformationWizard, which empties the grid through it.
    // RefreshTransformationWizard also takes this pointer as the sign that the tab has been built.
    transformation_parm_grid = std::make_unique<ParmGridMediator>(TransformationMethodParameters, default_db);
    ResetTransformationWizard();

    connect(TransformationCreationDBSelection.group, &QButtonGroup::idClicked, this,
            [this] { RefreshTransformationWizard(); });
    connect(TransformationTypeTrans, &QRadioButton::clicked, this, [this] { RefreshTransformationWizard(); });
    connect(TransformationTypeConcat, &QRadioButton::clicked, this, [this] { RefreshTransformationWizard(); });
    connect(TransformationMethod, &QComboBox::activated, this, [this] { TransformationMethodChange(); });
    // Choosing another step changes what the method combo and the grid have to show, and both are
    // set in the refresh.
    connect(TransformationStep, &QComboBox::activated, this, [this] { RefreshTransformationWizard(); });
    connect(TransformationExtentDB.group, &QButtonGroup::idClicked, this, [this] { RefreshTransformationWizard(); });
    connect(TransformationAddStepBtn, &QPushButton::clicked, this, [this] { TransformationAddStepBtnClick(); });
    connect(TransformationDeleteStepBtn, &QPushButton::clicked, this, [this] { TransformationDeleteStepBtnClick(); });
    connect(TransformationWizardNextButton, &QPushButton::clicked, this,
            [this] { TransformationWizardNextButtonClick(); });
    connect(TransformationWizardBackButton, &QPushButton::clicked, this,
            [this] { TransformationWizardBackButtonClick(); });
    connect(TransformationWizardCancelButton, &QPushButton::clicked, this,
            [this] { TransformationWizardCancelButtonClick(); });
    // Source and target CRS have no database buttons, so the search and the details below both use
    // the creation database, the one from which their lists are filled.
    connect(TransformationSelectSourceCRSButton, &QToolButton::clicked, this, [this] {
        GetMediator(TransformationSourceCRS)
            .SelectCode(SelectCRS("Select Source Coordinate Reference System", 1, GetTransformationCreationDB(), true));
    });
    connect(TransformationSelectTargetCRSButton, &QToolButton::clicked, this, [this] {
        GetMediator(TransformationTargetCRS)
            .SelectCode(SelectCRS("Select Target Coordinate Reference System", 1, GetTransformationCreationDB(), true));
    });
    connect(display_source, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(TransformationSourceCRS, EntityType::CoordRefSys, GetTransformationCreationDB());
    });
    connect(display_target, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(TransformationTargetCRS, EntityType::CoordRefSys, GetTransformationCreationDB());
    });
    connect(display_method, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(TransformationMethod, EntityType::CoordOpMethod, GetTransformationCreationDB());
    });
    connect(step_details, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(TransformationStep, EntityType::CoordOp, GetTransformationCreationDB());
    });
    // The extent is the one list on these pages with its own database buttons, so its details come
    // from the database checked there.
    connect(display_extent, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(TransformationExtent, EntityType::Extent, Selection(TransformationExtentDB).GetSelectedDB());
    });
    return page;
}

// Index 1 is the working database, anything else the user database. As with the CRS wizard the
// result may be null and has to be tested.
EPSG_DB* TCRSManagerForm::GetTransformationCreationDB() const {
    return TransformationCreationDBSelection.GetIndex() == 1 ? working : user;
}

// Resets the inputs but not transformation_wizard_page, which the callers set themselves. The step
// list is cleared and not just deselected, because its items are user input that would otherwise
// carry over into the next operation.
void TCRSManagerForm::ResetTransformationWizard() {
    for (ColumnComboBox* combo :
         {TransformationSourceCRS, TransformationTargetCRS, TransformationMethod, TransformationExtent})
        GetMediator(combo).SetItemIndex(-1);
    GetMediator(TransformationStep).Clear();
    transformation_parm_grid->ShowEmpty();
    transformation_grid_method = 0;
    // Sends no clicked signal, so the step row stays visible until the next
    // RefreshTransformationWizard hides it.
    TransformationTypeTrans->setChecked(true);
    TransformationName->setText("new Transformation");
    TransformationScope->clear();
    transformation_meta_frame->Clear();
    if (working) {
        TransformationCreationDBSelection.SetIndex(1);
        Selection(TransformationExtentDB).SelectKind(EPSG_DB_WORKING);
    } else {
        TransformationCreationDBSelection.SetIndex(0);
        TransformationCreationDBSelection.SetEnabled(1, false);
        Selection(TransformationExtentDB).SelectKind(EPSG_DB_USER);
    }
}

// Loads the parameters of the selected method unless the grid shows that method already, which
// keeps typed values through a refresh. Unlike ShowCRSMethodGrid it does not set the database;
// RefreshTransformationWizard does that before it calls this.
void TCRSManagerForm::ShowTransformationMethodGrid(bool force) {
    const int method = GetMediator(TransformationMethod).GetSelectedCode();
    if (!force && method == transformation_grid_method)
        return;
    transformation_grid_method = method;
    if (method == 0)
        transformation_parm_grid->ShowEmpty();
    else
        transformation_parm_grid->ShowMethodParameters(method);
}

// A full refresh and not just a new grid, because the method also decides which CRSs are offered.
// For a concatenated operation the refresh sets the combo back to the method of the selected step,
// so a choice made by hand does not last.
void TCRSManagerForm::TransformationMethodChange() { RefreshTransformationWizard(); }

// Brings the details page in line with type, database, method and step. For a transformation the
// method combo is input and the grid can be edited. For a concatenated operation both only display
// the selected step, and transformation_grid_method is set to -2 to remember that.
void TCRSManagerForm::RefreshTransformationWizard() {
    if (!transformation_parm_grid)
        return;
    ShowTransformationWizardPage();
    EPSG_DB* target = GetTransformationCreationDB();
    ListControlMediator& methods = GetMediator(TransformationMethod);
    // Comes first because both branches work on this list: one reads its selection, the other
    // selects the step's method in it.
    methods.FillByKind(target ? target->GetDAO(EntityType::CoordOpMethod) : nullptr, 18);
    transformation_parm_grid->SetDatabase(target);
    EPSG_DAO* crss = target ? target->GetDAO(EntityType::CoordRefSys) : nullptr;
    if (TransformationTypeTrans->isChecked()) {
        TransformationStepPanel->hide();
        // Example: a step with method 9603 was on display and the user goes back to
        // "Transformation". The field changes from -2 to -1, which differs from 9603, so
        // ShowTransformationMethodGrid loads the parameters of the method afresh in place of the
        // step's values.
        if (transformation_grid_method == -2) {
            // Back from a concatenated operation: its step's values are no input.
            transformation_grid_method = -1;
        }
        transformation_parm_grid->SetReadOnly(false);
        ShowTransformationMethodGrid(false);
        // Evaluated after the method list is refilled, so the CRS lists fit the method that is
        // selected now. For a bin grid method source and target are filled with different kinds, 4
        // and 6, otherwise both with kind 1.
        const bool bin_grid = IsBinGridMethod(methods.GetSelectedCode());
        GetMediator(TransformationSourceCRS).FillByKind(crss, bin_grid ? 4 : 1);
        GetMediator(TransformationTargetCRS).FillByKind(crss, bin_grid ? 6 : 1);
    } else {
        TransformationStepPanel->show();
        transformation_parm_grid->SetReadOnly(true);
        ListControlMediator& steps = GetMediator(TransformationStep);
        const int step = steps.GetSelectedCode();
        // The DAO is asked only when a step is selected and a database exists; otherwise op is
        // null. A step that the database cannot supply also gives null, and in both cases the
        // branch below empties method and grid.
        const CoordOpPtr op = step != 0 && target ? target->GetCoordOpDAO()->Get(step) : nullptr;
        if (steps.GetCount() > 0 && op) {
            methods.SelectCode(op->coord_op_method_code);
            transformation_parm_grid->ShowOperationParameters(step);
        } else {
            methods.SetItemIndex(-1);
            transformation_parm_grid->ShowEmpty();
        }
        // What the grid shows is the step's, never typed values.
        transformation_grid_method = -2;
        GetMediator(TransformationSourceCRS).FillByKind(crss, 1);
        GetMediator(TransformationTargetCRS).FillByKind(crss, 1);
    }
    EPSG_DB* extents = Selection(TransformationExtentDB).GetSelectedDB();
    GetMediator(TransformationExtent).FillAll(extents ? extents->GetDAO(EntityType::Extent) : nullptr);
    SetDBImage(TransformationCreationDBSelectionImage, TransformationCreationDBSelection.GetIndex() == 1 ? 2 : 1,
               false);
}

// Shows page 0 or 1 and sets title and button texts to match, after forcing the number into that
// range. The type buttons stand above the stacked pages and remain visible on page 1, so they are
// disabled there; a click would otherwise change the type after the details have been entered.
void TCRSManagerForm::ShowTransformationWizardPage() {
    transformation_wizard_page = std::clamp(transformation_wizard_page, 0, 1);
    TransformationWizardLabel->setText(transformation_wizard_page == 0 ? "New Transformation - Details"
                                                                       : "New Transformation - General Information");
    TransformationWizardBackButton->setEnabled(transformation_wizard_page != 0);
    TransformationWizardNextButton->setText(transformation_wizard_page == 1 ? "Create Transformation" : "Next >>");
    TransformationWizardPages->setCurrentIndex(transformation_wizard_page);
    TransformationName->setEnabled(transformation_wizard_page == 0);
    TransformationTypeTrans->setEnabled(transformation_wizard_page == 0);
    TransformationTypeConcat->setEnabled(transformation_wizard_page == 0);
}

// Lets the user append one step to a concatenated operation. Steps can only be added at the end,
// and each new one is looked for by the target CRS of the step before it, so that the steps form a
// chain.
void TCRSManagerForm::TransformationAddStepBtnClick() {
    ListControlMediator& steps = GetMediator(TransformationStep);
    if (steps.GetCount() >= kMaxSteps) {
        ShowInformationMessage("Maximum " + std::to_string(kMaxSteps) + " steps allowed", MB_OK);
        return;
    }
    EPSG_DB* target = GetTransformationCreationDB();
    if (!target)
        return;
    // 0 means that there is no step yet and the first one is not tied to a CRS. If the last step
    // leads to CRS 4326, for example, the code becomes 4326 and the candidates are those for that
    // CRS.
    int crs_code = 0;
    if (steps.GetCount() > 0) {
        const CoordOpPtr last = target->GetCoordOpDAO()->Get(steps.GetCode(steps.GetCount() - 1));
        // A last step no longer in the database offers no candidates rather than all of them.
        if (!last)
            return;
        crs_code = last->target_crs_code;
    }
    std::vector<EntitySummary> candidates;
    target->GetCoordOpDAO()->GetTransformationSummaries(crs_code, candidates, true);
    TListDialog dialog(this);
    dialog.resize(300, dialog.height());
    // The names are added in the order of candidates, since the selected row is used below as an
    // index into that vector.
    for (const EntitySummary& candidate : candidates) dialog.ListBox->addItem(ToQString(candidate.name));
    // Ends without a change when the dialog was not confirmed or no row was selected; the upper
    // bound also covers an empty candidate list.
    if (dialog.Execute() != 1 || dialog.SelectedIndex < 0 ||
        dialog.SelectedIndex >= static_cast<int>(candidates.size()))
        return;
    steps.AddItem(candidates[static_cast<size_t>(dialog.SelectedIndex)]);
    // The new step is selected before the refresh, which reads the selection to decide whose
    // method and parameters to show.
    steps.SetItemIndex(steps.GetCount() - 1);
    RefreshTransformationWizard();
}

// Removes the last step, whichever one is selected. Taking one from the middle would break the
// chain, because each step was chosen to follow the target CRS of the one before it.
void TCRSManagerForm::TransformationDeleteStepBtnClick() {
    ListControlMediator& steps = GetMediator(TransformationStep);
    if (steps.GetCount() == 0)
        return;
    steps.DeleteItem(steps.GetCount() - 1);
    // With three steps this selects index 1, the new last one. When the only step is deleted the
    // index is -1, nothing is selected, and the refresh empties method and grid.
    steps.SetItemIndex(steps.GetCount() - 1);
    RefreshTransformationWizard();
}

// Reads the controls into a TransformationOptions. Except for the extent, which has its own
// database choice, the references all point to the creation database, because the lists were
// filled from it.
TransformationOptions TCRSManagerForm::CollectTransformationOptions() const {
    TransformationOptions options;
    EPSG_DB* target = GetTransformationCreationDB();
    // Type 2 is a concatenated operation and type 1 a single transformation. The value decides
    // below whether a method or a list of steps is passed.
    options.coord_op_type = TransformationTypeConcat->isChecked() ? 2 : 1;
    options.name = TransformationName->text().toStdString();
    options.source_crs.code = GetMediator(TransformationSourceCRS).GetSelectedCode();
    options.source_crs.database = target;
    options.target_crs.code = GetMediator(TransformationTargetCRS).GetSelectedCode();
    options.target_crs.database = target;
    if (options.coord_op_type == 1) {
        options.method.code = GetMediator(TransformationMethod).GetSelectedCode();
        options.method.database = target;
    } else {
        // The steps are passed in list order, which is the order in which they were added and in
        // which each follows on from the one before.
        for (const EntitySummary& step : GetMediator(TransformationStep).GetItems())
            options.steps.emplace_back(step.code, target);
    }
    options.extent = GetEntitySource(TransformationExtent, TransformationExtentDB);
    options.scope = TransformationScope->toPlainText().toStdString();
    transformation_meta_frame->StoreMetaData(options.meta_data);
    options.parameters = transformation_parm_grid->GetParameterValues();
    return options;
}

// Counterpart of FinishCRSWizard: creates the operation in a batch on the target database, resets
// the wizard after success and keeps the input after a failure. The preset cause is shown when
// there is no target database, because RunInBatch is then not reached.
bool TCRSManagerForm::FinishTransformationWizard() {
    EPSG_DB* target = GetTransformationCreationDB();
    const std::string label = TransformationCreationDBSelection.GetIndex() == 1 ? "Working DB" : "User DB";
    TransformationOptions options = CollectTransformationOptions();
    std::string cause = "no database";
    const bool created = target && RunInBatch(*target, [&] { return manager->CreateTransformation(*target, options); }, cause);
    transformation_wizard_page = 0;
    if (created) {
        ShowInformationMessage(
            "New transformation \"" + options.name + "\" successfully created in " + label, MB_OK);
        // The page number was set to 0 above; the reset leaves it alone and the refresh then shows
        // the first page.
        ResetTransformationWizard();
        RefreshTransformationWizard();
    } else {
        ShowErrorMessage("Unable to create new transformation in " + label + ", error message was:\n\n" +
                             (cause.empty() ? manager->GetLastError() : cause),
                         MB_OK);
    }
    return created;
}

// On the first page it checks the name and moves to page 1; on page 1 it creates the operation.
// The name field is on the first page, so the check is not repeated at the end.
void TCRSManagerForm::TransformationWizardNextButtonClick() {
    if (transformation_wizard_page == 0) {
        const std::string name = TransformationName->text().toStdString();
        if (name.empty()) {
            ShowWarningMessage("Please enter a name for the new Transformation", MB_OK);
            return;
        }
        EPSG_DB* target = GetTransformationCreationDB();
        std::vector<EntitySummary> same;
        if (EPSG_DAO* dao = target ? target->GetDAO(EntityType::CoordOp) : nullptr)
            dao->GetSummaries(same, FilterByExactCoordOpName(name));
        // The name is compared with all coordinate operations that the DAO finds under it, and a
        // match can be accepted with Yes. Any other answer stays on the first page.
        if (!same.empty() && ShowWarningMessage("There is already a transformation with the name \"" + name +
                                                    "\".\n\nDo you wish to continue?",
                                                MB_YESNO) != IDYES)
            return;
        transformation_wizard_page = 1;
    } else {
        FinishTransformationWizard();
        transformation_wizard_page = 0;
    }
    ShowTransformationWizardPage();
}

// With only two pages, going back always means page 0. The input is kept, as neither the reset nor
// the refresh is called.
void TCRSManagerForm::TransformationWizardBackButtonClick() {
    transformation_wizard_page = 0;
    ShowTransformationWizardPage();
}

// The page number is set here because ResetTransformationWizard does not touch it. The refresh
// then fills the lists for the default type and database and shows the first page.
void TCRSManagerForm::TransformationWizardCancelButtonClick() {
    transformation_wizard_page = 0;
    ResetTransformationWizard();
    RefreshTransformationWizard();
}

}  // namespace Gui
