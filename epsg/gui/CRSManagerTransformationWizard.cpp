// The CRS manager's Create Transformation wizard: a transformation (or a concatenation of up to
// ten steps) between two CRSs, with its method's parameters.
#include "epsg/gui/CRSManagerForm.h"

#include <QButtonGroup>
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
#include "epsg/gui/CRSManagerParts.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/manager/CRSManager.h"
#include "gui/ComboMediators.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;
using namespace CRSManagerParts;

namespace {

// Tested before a step is added, so the tenth is accepted and the eleventh refused.
constexpr int kMaxSteps = 10;

}  // namespace

// --- Create Transformation -----------------------------------------------------------------------

QWidget* TCRSManagerForm::InitCreateTransformationTab() {
    // The tab is built in three stages: first the controls and their list mediators, then the grid
    // mediator and the reset that relies on all of them, and last the signal connections.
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
    TransformationSelectSourceCRSButton = SearchButton();
    // The combo starts under the details panel and is moved into the row by Row, which also gives
    // the search and dots buttons their first parent.
    TransformationSourceCRS = MakeCombo(TransformationWizardDetailsPanel, true, TransformationSelectSourceCRSButton);
    auto* display_source = DotsButton();
    details->addRow("Source CRS:", Row(TransformationWizardDetailsPanel,
                                        {TransformationSourceCRS, TransformationSelectSourceCRSButton, display_source}));
    TransformationSelectTargetCRSButton = SearchButton();
    TransformationTargetCRS = MakeCombo(TransformationWizardDetailsPanel, true, TransformationSelectTargetCRSButton);
    auto* display_target = DotsButton();
    details->addRow("Target CRS:", Row(TransformationWizardDetailsPanel,
                                        {TransformationTargetCRS, TransformationSelectTargetCRSButton, display_target}));
    TransformationStepPanel = new QWidget(TransformationWizardDetailsPanel);
    auto* step_row = new QHBoxLayout(TransformationStepPanel);
    step_row->setContentsMargins(0, 0, 0, 0);
    step_row->addWidget(new QLabel("Step:", TransformationStepPanel));
    TransformationStep = new ColumnComboBox(TransformationStepPanel);
    // This mediator is registered by hand because MakeCombo offers only the CRS and plain layouts,
    // not the one for steps. It must be in combo_mediators before the reset below asks for it.
    combo_mediators.emplace_back(TransformationStep,
                                 std::make_unique<ColumnComboMediator>(TransformationStep, MediatorLayout::Steps));
    step_row->addWidget(TransformationStep, 1);
    TransformationAddStepBtn = new QPushButton("+", TransformationStepPanel);
    TransformationAddStepBtn->setToolTip("Add New Step");
    TransformationDeleteStepBtn = new QPushButton("-", TransformationStepPanel);
    TransformationDeleteStepBtn->setToolTip("Delete Last Step");
    auto* step_details = DotsButton();
    for (QPushButton* button : {TransformationAddStepBtn, TransformationDeleteStepBtn, step_details}) {
        button->setFixedWidth(28);
        step_row->addWidget(button);
    }
    details->addRow(TransformationStepPanel);
    TransformationMethod = MakeCombo(TransformationWizardDetailsPanel, false, nullptr);
    auto* display_method = DotsButton();
    details->addRow("Method:", Row(TransformationWizardDetailsPanel, {TransformationMethod, display_method}));
    TransformationMethodParameters = ParameterGrid(TransformationWizardDetailsPanel);
    TransformationMethodParameters->setObjectName("TransformationMethodParameters");
    details->addRow("Transformation parameters:", TransformationMethodParameters);
    // The order of the two addWidget calls on the stack matters: the details become index 0 and
    // the general information index 1, and ShowTransformationWizardPage uses the page number
    // directly as that index.
    TransformationWizardPages->addWidget(TransformationWizardDetailsPanel);

    TransformationWizardInfoPanel = new QWidget;
    auto* info = new QFormLayout(TransformationWizardInfoPanel);
    TransformationExtent = MakeCombo(TransformationWizardInfoPanel, false, nullptr);
    auto* display_extent = DotsButton("Extent Details");
    TransformationExtentDB = MakeComponentDBGroup(TransformationWizardInfoPanel);
    info->addRow("Extent:", Row(TransformationWizardInfoPanel,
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

    // This has to come before the reset, which calls ShowEmpty through this pointer. Until it is
    // set, RefreshTransformationWizard returns at once.
    transformation_parm_grid = std::make_unique<ParmGridMediator>(TransformationMethodParameters, default_db);
    // The reset clears selections and sets defaults but fills no list; the lists get their entries
    // from RefreshTransformationWizard.
    ResetTransformationWizard();

    // The handlers hang on clicked, idClicked and activated, which Qt sends for the user's actions
    // and not for setChecked or a changed current index. The refresh can therefore change
    // selections itself without being called again from within.
    connect(TransformationCreationDBSelection.group, &QButtonGroup::idClicked, this,
            [this] { RefreshTransformationWizard(); });
    connect(TransformationTypeTrans, &QRadioButton::clicked, this, [this] { RefreshTransformationWizard(); });
    connect(TransformationTypeConcat, &QRadioButton::clicked, this, [this] { RefreshTransformationWizard(); });
    connect(TransformationMethod, &QComboBox::activated, this, [this] { TransformationMethodChange(); });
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
    // Both CRS searches look in the database where the transformation will be created, because
    // CollectTransformationOptions pairs the selected codes with that database.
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
    // The extent has a database choice of its own, so its details come from there and not from the
    // creation database.
    connect(display_extent, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(TransformationExtent, EntityType::Extent, Selection(TransformationExtentDB).GetSelectedDB());
    });
    return page;
}

// Index 1 is the working database and any other index means the user database. Either pointer can
// be null, so the refresh, the step dialog, the name check and the final creation test the result
// before they use it.
EPSG_DB* TCRSManagerForm::GetTransformationCreationDB() const {
    return TransformationCreationDBSelection.GetIndex() == 1 ? working : user;
}

void TCRSManagerForm::ResetTransformationWizard() {
    // The page number is left alone here; the cancel and finish handlers set it to 0 themselves.
    // The combos only lose their selection and keep their entries, while the step list, which the
    // user built, is emptied.
    for (ColumnComboBox* combo :
         {TransformationSourceCRS, TransformationTargetCRS, TransformationMethod, TransformationExtent})
        GetMediator(combo).SetItemIndex(-1);
    GetMediator(TransformationStep).Clear();
    transformation_parm_grid->ShowEmpty();
    // The value 0 records that the grid shows no method, in step with the ShowEmpty call just
    // before. If the old method code stayed, choosing that method again would look like no change
    // and leave the grid empty.
    transformation_grid_method = 0;
    TransformationTypeTrans->setChecked(true);
    TransformationName->setText("new Transformation");
    TransformationScope->clear();
    transformation_meta_frame->Clear();
    // Creation and extent both start on the working database when there is one. Without it they
    // fall back to the user database, and the working choice is disabled so that
    // GetTransformationCreationDB cannot return the missing one.
    if (working) {
        TransformationCreationDBSelection.SetIndex(1);
        Selection(TransformationExtentDB).SelectKind(EPSG_DB_WORKING);
    } else {
        TransformationCreationDBSelection.SetIndex(0);
        TransformationCreationDBSelection.SetEnabled(1, false);
        Selection(TransformationExtentDB).SelectKind(EPSG_DB_USER);
    }
}

// Rebuilds the grid only when the selected method differs from the one recorded, so a refresh
// caused by another control, such as the extent's database, does not load the parameters afresh
// over typed values. The record holds a method code, 0 for an empty grid, -1 to make the next call
// reload, or -2 while a step's values are shown.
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

void TCRSManagerForm::TransformationMethodChange() { RefreshTransformationWizard(); }

// Brings the tab in line after a change of type, database, method or step. The order counts: the
// method list and the grid's database are set for the target first, because the grid and the CRS
// lists are then chosen from the selected method. With no target, the lists are given a null DAO.
void TCRSManagerForm::RefreshTransformationWizard() {
    if (!transformation_parm_grid)
        return;
    ShowTransformationWizardPage();
    EPSG_DB* target = GetTransformationCreationDB();
    ListControlMediator& methods = GetMediator(TransformationMethod);
    methods.FillByKind(target ? target->GetDAO(EntityType::CoordOpMethod) : nullptr, 18);
    transformation_parm_grid->SetDatabase(target);
    EPSG_DAO* crss = target ? target->GetDAO(EntityType::CoordRefSys) : nullptr;
    if (TransformationTypeTrans->isChecked()) {
        TransformationStepPanel->hide();
        // The record goes from -2 to -1 and not to 0, since 0 would equal an empty method
        // selection and ShowTransformationMethodGrid would then leave the step's values on
        // display.
        if (transformation_grid_method == -2) {
            // Back from a concatenated operation: its step's values are no input.
            transformation_grid_method = -1;
        }
        transformation_parm_grid->SetReadOnly(false);
        ShowTransformationMethodGrid(false);
        // Read only after the methods are filled, so that it reflects the selection that remains.
        // For methods accepted by IsBinGridMethod the source and target lists differ, kind 4
        // against kind 6; for the others both use kind 1.
        const bool bin_grid = IsBinGridMethod(methods.GetSelectedCode());
        GetMediator(TransformationSourceCRS).FillByKind(crss, bin_grid ? 4 : 1);
        GetMediator(TransformationTargetCRS).FillByKind(crss, bin_grid ? 6 : 1);
    } else {
        TransformationStepPanel->show();
        // In a concatenation the parameters belong to existing operations, so the grid only
        // displays them and takes no input.
        transformation_parm_grid->SetReadOnly(true);
        ListControlMediator& steps = GetMediator(TransformationStep);
        const int step = steps.GetSelectedCode();
        // The condition groups as (step != 0 && target), so the lookup runs only with a selected
        // step and a database. The result can still be null when that code is not found, and the
        // branch below then empties the method and the grid.
        const CoordOpPtr op = step != 0 && target ? target->GetCoordOpDAO()->Get(step) : nullptr;
        if (steps.GetCount() > 0 && op) {
            // The method combo follows the selected step here. It is a display of the step's
            // method, and CollectTransformationOptions does not read it for a concatenation.
            methods.SelectCode(op->coord_op_method_code);
            transformation_parm_grid->ShowOperationParameters(step);
        } else {
            methods.SetItemIndex(-1);
            transformation_parm_grid->ShowEmpty();
        }
        // What the grid shows is the step's, never typed values.
        transformation_grid_method = -2;
        // Unlike a single transformation, a concatenation keeps kind 1 for both lists whatever
        // method the selected step uses.
        GetMediator(TransformationSourceCRS).FillByKind(crss, 1);
        GetMediator(TransformationTargetCRS).FillByKind(crss, 1);
    }
    // Extents are listed from the extent's own database choice, which may differ from the target,
    // so both are refreshed independently.
    EPSG_DB* extents = Selection(TransformationExtentDB).GetSelectedDB();
    GetMediator(TransformationExtent).FillAll(extents ? extents->GetDAO(EntityType::Extent) : nullptr);
    // The creation group has two buttons but the images follow the three-database order, so the
    // index is shifted by one: button 0, the user database, takes image 1, and button 1, the
    // working database, takes image 2.
    SetDBImage(TransformationCreationDBSelectionImage, TransformationCreationDBSelection.GetIndex() == 1 ? 2 : 1,
               false);
}

void TCRSManagerForm::ShowTransformationWizardPage() {
    // The page number is also the stack index, so it is held to 0 or 1 before anything uses it.
    transformation_wizard_page = std::clamp(transformation_wizard_page, 0, 1);
    TransformationWizardLabel->setText(transformation_wizard_page == 0 ? "New Transformation - Details"
                                                                       : "New Transformation - General Information");
    TransformationWizardBackButton->setEnabled(transformation_wizard_page != 0);
    TransformationWizardNextButton->setText(transformation_wizard_page == 1 ? "Create Transformation" : "Next >>");
    TransformationWizardPages->setCurrentIndex(transformation_wizard_page);
    TransformationName->setEnabled(transformation_wizard_page == 0);
    // The type buttons sit above the stacked pages and remain visible on the second one. Disabling
    // them there keeps the type fixed once the details have been left; Back makes it editable
    // again.
    TransformationTypeTrans->setEnabled(transformation_wizard_page == 0);
    TransformationTypeConcat->setEnabled(transformation_wizard_page == 0);
}

void TCRSManagerForm::TransformationAddStepBtnClick() {
    ListControlMediator& steps = GetMediator(TransformationStep);
    if (steps.GetCount() >= kMaxSteps) {
        ShowInformationMessage("Maximum " + std::to_string(kMaxSteps) + " steps allowed", MB_OK);
        return;
    }
    EPSG_DB* target = GetTransformationCreationDB();
    if (!target)
        return;
    // With no steps yet, 0 asks for candidates without tying them to a CRS. Otherwise the target
    // CRS of the last step is passed, so that the next step continues from where the chain ends.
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
    // The rows are added in the order of candidates and the chosen row is used as an index into
    // that vector, so the list box must not be sorted or filtered.
    for (const EntitySummary& candidate : candidates) dialog.ListBox->addItem(ToQString(candidate.name));
    // A cancelled dialog, a confirmed one without a selection, and an empty candidate list all end
    // here without changing the steps.
    if (dialog.Execute() != 1 || dialog.SelectedIndex < 0 ||
        dialog.SelectedIndex >= static_cast<int>(candidates.size()))
        return;
    steps.AddItem(candidates[static_cast<size_t>(dialog.SelectedIndex)]);
    // The new step is selected before the refresh, which shows the method and parameters of the
    // selected step.
    steps.SetItemIndex(steps.GetCount() - 1);
    RefreshTransformationWizard();
}

void TCRSManagerForm::TransformationDeleteStepBtnClick() {
    ListControlMediator& steps = GetMediator(TransformationStep);
    if (steps.GetCount() == 0)
        return;
    // Only the last step can be removed. Each step was offered on the strength of the target CRS
    // before it, so taking one from the middle would break the chain.
    steps.DeleteItem(steps.GetCount() - 1);
    // The count has already dropped by one. Deleting the third of three steps selects index 1, the
    // second; deleting the only step gives -1, no selection, and the refresh then empties the
    // method and the grid.
    steps.SetItemIndex(steps.GetCount() - 1);
    RefreshTransformationWizard();
}

// Gathers the state of both pages into one value for the manager without checking it; a combo with
// nothing selected simply passes on the code its mediator reports. CRS, method and step codes are
// each paired with the creation database, because a code has meaning only within its database.
TransformationOptions TCRSManagerForm::CollectTransformationOptions() const {
    TransformationOptions options;
    EPSG_DB* target = GetTransformationCreationDB();
    options.coord_op_type = TransformationTypeConcat->isChecked() ? 2 : 1;
    options.name = TransformationName->text().toStdString();
    options.source_crs.code = GetMediator(TransformationSourceCRS).GetSelectedCode();
    options.source_crs.database = target;
    options.target_crs.code = GetMediator(TransformationTargetCRS).GetSelectedCode();
    options.target_crs.database = target;
    // Type 1 carries a method and leaves the steps empty; type 2 carries the steps and leaves the
    // method unset.
    if (options.coord_op_type == 1) {
        options.method.code = GetMediator(TransformationMethod).GetSelectedCode();
        options.method.database = target;
    } else {
        // The steps are taken in the order of the list, which is the order in which they were
        // added and so the order of the chain.
        for (const EntitySummary& step : GetMediator(TransformationStep).GetItems())
            options.steps.emplace_back(step.code, target);
    }
    // The extent goes with its own database choice, so it may come from a different database than
    // the one being written to.
    options.extent = GetEntitySource(TransformationExtent, TransformationExtentDB);
    options.scope = TransformationScope->toPlainText().toStdString();
    transformation_meta_frame->StoreMetaData(options.meta_data);
    options.parameters = transformation_parm_grid->GetParameterValues();
    return options;
}

bool TCRSManagerForm::FinishTransformationWizard() {
    EPSG_DB* target = GetTransformationCreationDB();
    const std::string label = TransformationCreationDBSelection.GetIndex() == 1 ? "Working DB" : "User DB";
    TransformationOptions options = CollectTransformationOptions();
    // This text is what the user reads when there is no target, because the && below then skips
    // the batch altogether. If the cause is empty after a failure, the manager's last error is
    // shown instead.
    std::string cause = "no database";
    const bool created = target && RunInBatch(*target, [&] { return manager->CreateTransformation(*target, options); }, cause);
    // Both outcomes lead back to the first page. Only success resets the input; after a failure
    // the entries stay, so the user can correct them and try again.
    transformation_wizard_page = 0;
    if (created) {
        ShowInformationMessage(
            "New transformation \"" + options.name + "\" successfully created in " + label, MB_OK);
        ResetTransformationWizard();
        RefreshTransformationWizard();
    } else {
        ShowErrorMessage("Unable to create new transformation in " + label + ", error message was:\n\n" +
                             (cause.empty() ? manager->GetLastError() : cause),
                         MB_OK);
    }
    return created;
}

void TCRSManagerForm::TransformationWizardNextButtonClick() {
    // The same button serves both pages: on the first it checks the name and moves on, on the
    // second it creates the transformation.
    if (transformation_wizard_page == 0) {
        const std::string name = TransformationName->text().toStdString();
        if (name.empty()) {
            ShowWarningMessage("Please enter a name for the new Transformation", MB_OK);
            return;
        }
        EPSG_DB* target = GetTransformationCreationDB();
        std::vector<EntitySummary> same;
        // The name is looked up in the creation database only. Without a target the check is
        // skipped, and the lack of a database is reported when creation is attempted.
        if (EPSG_DAO* dao = target ? target->GetDAO(EntityType::CoordOp) : nullptr)
            dao->GetSummaries(same, FilterByExactCoordOpName(name));
        // A duplicate name is a question and not an error: only an explicit Yes goes on, and any
        // other answer leaves the wizard on the first page.
        if (!same.empty() && ShowWarningMessage("There is already a transformation with the name \"" + name +
                                                    "\".\n\nDo you wish to continue?",
                                                MB_YESNO) != IDYES)
            return;
        transformation_wizard_page = 1;
    } else {
        FinishTransformationWizard();
        transformation_wizard_page = 0;
    }
    // Only the page is redrawn, without a full refresh, so moving between the pages does not
    // refill the lists.
    ShowTransformationWizardPage();
}

void TCRSManagerForm::TransformationWizardBackButtonClick() {
    // Nothing is cleared on the way back, so entries on both pages are kept for the next move
    // forward.
    transformation_wizard_page = 0;
    ShowTransformationWizardPage();
}

void TCRSManagerForm::TransformationWizardCancelButtonClick() {
    // The page number is set first because the refresh at the end displays it. The refresh is also
    // needed after the reset to bring the lists in line with the restored default databases. The
    // window itself stays open.
    transformation_wizard_page = 0;
    ResetTransformationWizard();
    RefreshTransformationWizard();
}

}  // namespace Gui
