// The CRS manager's Copy Data and Delete Data tabs: entities (and a CRS's transformations) copied
// from one database into another, and entities deleted with their users.
#include "epsg/gui/CRSManagerForm.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/CRSInspectorForm.h"
#include "epsg/gui/CRSManagerParts.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/manager/CRSManager.h"
#include "gui/BusyCursor.h"
#include "gui/ComboMediators.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;
using namespace CRSManagerParts;

namespace {

// Pairs the text of a type combo entry with its entity type. The type's integer value becomes the
// entry's tag, which GetCopyType and GetDeleteType read back, so a caller gets the type itself and
// not a position in the list.
struct TypeItem {
    const char* text;
    EntityType type;
};
// The order matters, because both tabs choose their first entry by position. Copy uses all seven,
// so position 2 is Coordinate Reference System. Delete leaves out Coordinate Operation Method, so
// there the same entry is at position 1. An entry added above it, or a new sort order, has to be
// matched by the SetItemIndex calls in InitCopyTab and InitDeleteTab.
const TypeItem kCopyTypes[] = {{"Coordinate Operation", EntityType::CoordOp},
                               {"Coordinate Operation Method", EntityType::CoordOpMethod},
                               {"Coordinate Reference System", EntityType::CoordRefSys},
                               {"Datum", EntityType::Datum},
                               {"Ellipsoid", EntityType::Ellipsoid},
                               {"Extent", EntityType::Extent},
                               {"Prime Meridian", EntityType::PrimeMeridian}};

std::string TypeName(EntityType type) { return EntityTypeLongName(static_cast<int>(type)); }

// The name goes in quotes after the type name. With an empty name the label ends at the colon and
// a space, so CopyEntity can still append the code after it.
std::string EntityLabel(EntityType type, const std::string& name) {
    return name.empty() ? TypeName(type) + ": " : TypeName(type) + ": \"" + name + "\"";
}

// The copy rows that only a CRS has.
bool HasSearch(int type) {
    // These are the two types the search button handlers can serve: they open SelectCRS for a CRS
    // and SelectCoordOp for whatever else comes. Letting another type through here needs its own
    // branch in CopySelectEntityButtonClick and DeleteEntitySearchButtonClick, or it would get the
    // operation search.
    return type == static_cast<int>(EntityType::CoordRefSys) || type == static_cast<int>(EntityType::CoordOp);
}

}  // namespace

// --- Copy Data -----------------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitCopyTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* direction = new QHBoxLayout;
    CopyFromRadioGroup = MakeDBRadioGroup(page, "Copy From:", {"EPSG DB", "User DB", "Working DB"});
    // The target group has no EPSG DB button, so its indexes run one lower than those of the
    // source group: User DB is 1 as a source but 0 as a target. The handlers and the image calls
    // below allow for this shift.
    CopyToRadioGroup = MakeDBRadioGroup(page, "Copy To:", {"User DB", "Working DB"});
    CopyFromImage = new QLabel(page);
    CopyArrowImage = new QLabel(page);
    CopyToImage = new QLabel(page);
    direction->addWidget(CopyFromRadioGroup.box);
    direction->addWidget(CopyFromImage);
    direction->addWidget(CopyArrowImage);
    direction->addWidget(CopyToImage);
    direction->addWidget(CopyToRadioGroup.box);
    direction->addStretch(1);
    layout->addLayout(direction);
    // Images 0 to 2 stand for the databases in the order of the source buttons, and 3 is the
    // arrow. The arrow doesn't depend on the selection, so it is set once here and RefreshCopyTab
    // leaves it alone.
    SetDBImage(CopyArrowImage, 3, true);

    auto* form = new QFormLayout;
    CopyEntityTypeList = new QComboBox(page);
    copy_type_mediator = std::make_unique<SingleColumnComboMediator>(CopyEntityTypeList);
    for (const TypeItem& item : kCopyTypes) copy_type_mediator->AddItem(item.text, static_cast<int>(item.type));
    // Position 2 in kCopyTypes is the CRS entry, the one type that also uses the transformations
    // row.
    copy_type_mediator->SetItemIndex(2);
    form->addRow("Entity type:", CopyEntityTypeList);
    CopySelectEntityButton = SearchButton();
    CopyEntityList = MakeCombo(page, true, CopySelectEntityButton);
    CopyDisplayEntityButton = DotsButton();
    CopyEntityButton = new QPushButton("Copy");
    form->addRow("Entity:", Row(page, {CopyEntityList, CopySelectEntityButton, CopyDisplayEntityButton, CopyEntityButton}));
    CopyTransformationsLabel = new QLabel("Transformations for geographic CRS:", page);
    CopyTransformations = new ColumnComboBox(page);
    combo_mediators.emplace_back(CopyTransformations,
                                 std::make_unique<ColumnComboMediator>(CopyTransformations, MediatorLayout::Plain));
    CopySelectTransformationButton = SearchButton();
    TEPSG_ImagesForm::SetButtonImage(CopySelectTransformationButton, 0);
    CopyDisplayTransformationsButton = DotsButton();
    CopyTransformationButton = new QPushButton("Copy");
    form->addRow(CopyTransformationsLabel, Row(page, {CopyTransformations, CopySelectTransformationButton,
                                                      CopyDisplayTransformationsButton, CopyTransformationButton}));
    layout->addLayout(form);
    layout->addStretch(1);

    // The databases are given in the order of the radio buttons, reference, user and working, so a
    // button and its database must be moved together. The target group has just two buttons and
    // passes nullptr for the third place.
    db_mediators.emplace_back(CopyFromRadioGroup.group, std::make_unique<DBSelectionMediator>(
                                                            CopyFromRadioGroup.group, reference, user, working));
    db_mediators.emplace_back(CopyToRadioGroup.group,
                              std::make_unique<DBSelectionMediator>(CopyToRadioGroup.group, user, working, nullptr));
    CopyFromRadioGroup.SetIndex(0);
    // With a working database the tab starts as reference to working. Without one, the sole route
    // left is reference to user: a user source needs the working database as its target, and a
    // working source doesn't exist, so both source buttons and the working target are disabled.
    if (working) {
        CopyToRadioGroup.SetIndex(1);
    } else {
        CopyFromRadioGroup.SetEnabled(1, false);
        CopyFromRadioGroup.SetEnabled(2, false);
        CopyToRadioGroup.SetEnabled(1, false);
        CopyToRadioGroup.SetIndex(0);
    }

    connect(CopyFromRadioGroup.group, &QButtonGroup::idClicked, this, [this] { CopyFromRadioGroupClick(); });
    connect(CopyToRadioGroup.group, &QButtonGroup::idClicked, this, [this] { CopyToRadioGroupClick(); });
    connect(CopyEntityTypeList, &QComboBox::activated, this, [this] { RefreshCopyTab(); });
    // QComboBox sends activated for a choice made by the user, not when code changes the current
    // index. Code that selects an entity must therefore refresh the transformations itself, as
    // RefreshCopyEntityList and CopySelectEntityButtonClick do.
    connect(CopyEntityList, &QComboBox::activated, this, [this] {
        if (GetCopyType() == static_cast<int>(EntityType::CoordRefSys))
            RefreshCopyTransformations();
        CopyEntityButton->setFocus();
    });
    connect(CopyTransformations, &QComboBox::activated, this, [this] { CopyTransformationButton->setFocus(); });
    connect(CopySelectEntityButton, &QToolButton::clicked, this, [this] { CopySelectEntityButtonClick(); });
    connect(CopySelectTransformationButton, &QToolButton::clicked, this,
            [this] { CopySelectTransformationButtonClick(); });
    // The type and the source database are read when the button is clicked, not when it is
    // connected, so the details follow the current state of the tab.
    connect(CopyDisplayEntityButton, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(CopyEntityList, static_cast<EntityType>(GetCopyType()), GetCopySourceDB());
    });
    connect(CopyDisplayTransformationsButton, &QPushButton::clicked, this,
            [this] { ShowEntityDetails(CopyTransformations, EntityType::CoordOp, GetCopySourceDB()); });
    connect(CopyEntityButton, &QPushButton::clicked, this, [this] { CopyEntityButtonClick(); });
    connect(CopyTransformationButton, &QPushButton::clicked, this, [this] { CopyTransformationButtonClick(); });
    return page;
}

// Gives -1 as long as InitCopyTab hasn't created the mediator. RefreshCopyEntityList tests for a
// negative type before it uses the number as an EntityType.
int TCRSManagerForm::GetCopyType() const { return copy_type_mediator ? copy_type_mediator->GetSelectedTag() : -1; }
EPSG_DB* TCRSManagerForm::GetCopySourceDB() const { return Selection(CopyFromRadioGroup).GetSelectedDB(); }
EPSG_DB* TCRSManagerForm::GetCopyTargetDB() const { return Selection(CopyToRadioGroup).GetSelectedDB(); }

void TCRSManagerForm::CopyFromRadioGroupClick() {
    // Copies go reference -> user or working, user -> working, working -> user.
    const int from = CopyFromRadioGroup.GetIndex();
    // A user source forces the working target and a working source forces the user target, so
    // source and target are never the same database. A reference source fits both targets, so the
    // target stays as the user left it.
    if (from == 1)
        CopyToRadioGroup.SetIndex(1);
    else if (from == 2)
        CopyToRadioGroup.SetIndex(0);
    RefreshCopyTab();
}

// The mirror of CopyFromRadioGroupClick: here the target was chosen and the source gives way. A
// reference source stays. Otherwise target 0, user, sets source 2, working, and target 1, working,
// sets source 1, user.
void TCRSManagerForm::CopyToRadioGroupClick() {
    const int to = CopyToRadioGroup.GetIndex();
    if (CopyFromRadioGroup.GetIndex() != 0)
        CopyFromRadioGroup.SetIndex(to == 0 ? 2 : 1);
    SetDBImage(CopyFromImage, CopyFromRadioGroup.GetIndex(), true);
    // The target index is raised by one to reach the image numbering: target 0 shows image 1, the
    // user database, and target 1 shows image 2, the working database.
    SetDBImage(CopyToImage, CopyToRadioGroup.GetIndex() + 1, true);
    // The source may have changed with the target.
    RefreshCopyEntityList();
}

// Brings the whole tab in line with the radio groups and the type combo. The entity list comes
// last and in turn decides on the transformations row, so callers need no further refresh.
void TCRSManagerForm::RefreshCopyTab() {
    SetDBImage(CopyFromImage, CopyFromRadioGroup.GetIndex(), true);
    SetDBImage(CopyToImage, CopyToRadioGroup.GetIndex() + 1, true);
    CopySelectEntityButton->setVisible(HasSearch(GetCopyType()));
    RefreshCopyEntityList();
}

void TCRSManagerForm::RefreshCopyEntityList() {
    EPSG_DB* source = GetCopySourceDB();
    // With no source database the lists keep what they held before.
    if (!source)
        return;
    const int type = GetCopyType();
    ListControlMediator& list = GetCopyEntityMediator();
    // Methods are filled with a fixed second argument, so the show deprecated setting has no
    // effect on their list. For the other types that setting picks the argument. A negative type
    // fills nothing.
    if (type == static_cast<int>(EntityType::CoordOpMethod))
        list.FillByKind(source->GetDAO(EntityType::CoordOpMethod), 16);
    else if (type >= 0)
        list.FillByKind(source->GetDAO(static_cast<EntityType>(type)), ShowDeprecated() ? 0 : 30);
    // The first entry has to be selected before RefreshCopyTransformations runs below, since that
    // method starts from the selected code.
    list.SetItemIndex(0);
    const bool crs = type == static_cast<int>(EntityType::CoordRefSys);
    // The controls of the transformations row are shown or hidden one by one, its label included,
    // so that nothing of the row stays visible for the other types.
    for (QWidget* control : std::initializer_list<QWidget*>{CopyTransformationsLabel, CopyTransformations,
                                                            CopySelectTransformationButton,
                                                            CopyDisplayTransformationsButton, CopyTransformationButton})
        control->setVisible(crs);
    if (crs)
        RefreshCopyTransformations();
}

void TCRSManagerForm::RefreshCopyTransformations() {
    ListControlMediator& list = GetCopyTransformationsMediator();
    // Cleared before anything can return or fail to match, so the transformations of the
    // previously selected CRS can't remain under a new one.
    list.Clear();
    EPSG_DB* source = GetCopySourceDB();
    if (!source)
        return;
    const CoordRefSysPtr crs = source->GetCoordRefSysDAO()->Get(GetCopyEntityMediator().GetSelectedCode());
    if (crs) {
        // Finds the CRS whose operations are to be listed. A geographic or engineering CRS stands
        // for itself, while a projected one is replaced by its base: for 32631, based on 4326, the
        // operations of 4326 are listed. Any other kind, or a projected CRS without a loaded base,
        // leaves 0, which disables the label and the combo and keeps the list empty.
        int geographic = 0;
        if (crs->IsGeographic() || crs->IsEngineering())
            geographic = crs->coord_ref_sys_code;
        else if (crs->IsProjected() && crs->base_crs)
            geographic = crs->base_crs_code;
        CopyTransformationsLabel->setEnabled(geographic != 0);
        CopyTransformations->setEnabled(geographic != 0);
        if (geographic != 0) {
            std::vector<EntitySummary> operations;
            source->GetCoordOpDAO()->GetSummariesForCRS(geographic, operations, ShowDeprecated());
            list.SetItems(operations);
        }
    }
    list.SetItemIndex(0);
}

void TCRSManagerForm::CopySelectEntityButtonClick() {
    const int type = GetCopyType();
    // The second branch counts on HasSearch, which shows this button just for a CRS or a
    // coordinate operation.
    const int code = type == static_cast<int>(EntityType::CoordRefSys)
                         ? SelectCRS("Select Coordinate Reference System to Copy", 0, GetCopySourceDB(),
                                     ShowDeprecated())
                         : SelectCoordOp("Select Coordinate Operation to Copy", 0, GetCopySourceDB(), ShowDeprecated());
    // A code of 0 means that nothing was chosen, so the current selection stays.
    if (code == 0)
        return;
    GetCopyEntityMediator().SelectCode(code);
    if (type == static_cast<int>(EntityType::CoordRefSys))
        RefreshCopyTransformations();
}

void TCRSManagerForm::CopySelectTransformationButtonClick() {
    // The dialog is handed the items the combo already holds, not a new query, so the choice is
    // limited to the transformations of the selected CRS and SelectCode can find it in the combo.
    const int code = SelectCoordOpFromList("Select Transformation to Copy", 2,
                                           GetCopyTransformationsMediator().GetItems(), GetCopySourceDB());
    if (code != 0)
        GetCopyTransformationsMediator().SelectCode(code);
}

void TCRSManagerForm::CopyEntityButtonClick() {
    CopyEntity(static_cast<EntityType>(GetCopyType()), GetCopyEntityMediator().GetSelectedCode(),
               GetCopyEntityMediator().GetSelectedName());
}

void TCRSManagerForm::CopyTransformationButtonClick() {
    CopyEntity(EntityType::CoordOp, GetCopyTransformationsMediator().GetSelectedCode(),
               GetCopyTransformationsMediator().GetSelectedName());
}

// Runs for both Copy buttons and reports the outcome to the user itself. It returns the code that
// Import gave back, or 0 if the copy failed. That returned code, not the one passed in, appears in
// the success message.
int TCRSManagerForm::CopyEntity(EntityType type, int code, const std::string& name) {
    BusyCursor busy;
    EPSG_DB* source = GetCopySourceDB();
    EPSG_DB* target = GetCopyTargetDB();
    if (!source || !target) {
        ShowErrorMessage("Error accessing EPSG databases", MB_OK);
        return 0;
    }
    // One batch: the notices arrive once, and a copy that fails leaves nothing of itself behind.
    int copied = 0;
    std::string cause;
    // The flag is raised just for the length of the batch and is lowered again before a message
    // box opens.
    CopyInProgress = true;
    // Import reports failure with 0, which the lambda turns into false to make the batch fail. The
    // batch can also fail after Import has returned a code. Then copied must go back to 0, or the
    // user would be told of a success that was not kept.
    if (!RunInBatch(*target, [&] { return (copied = manager->Import(*source, *target, type, code)) != 0; }, cause))
        copied = 0;
    CopyInProgress = false;
    const std::string label = EntityLabel(type, name);
    if (copied != 0) {
        ShowInformationMessage("Successfully imported:\n\n" + label + " ( code " + std::to_string(copied) + " )",
                               MB_OK);
    } else {
        std::string text = "Unable to import:\n\n" + label + " ( code " + std::to_string(code) + " )";
        // The cause reported by the batch comes before the manager's own last error. If both are
        // empty, the message ends with the label and the code.
        const std::string reason = cause.empty() ? manager->GetLastError() : cause;
        if (!reason.empty())
            text += "\n\n" + reason;
        ShowErrorMessage(text, MB_OK);
    }
    return copied;
}

// --- Delete Data ---------------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitDeleteTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The EPSG DB isn't offered here, so entities can be deleted from the user and working
    // databases alone. As with the copy targets, the index is one lower than the image number.
    DeleteFromRadioGroup = MakeDBRadioGroup(page, "Delete From:", {"User DB", "Working DB"});
    DeleteFromImage = new QLabel(page);
    top->addWidget(DeleteFromRadioGroup.box);
    top->addWidget(DeleteFromImage);
    top->addStretch(1);
    layout->addLayout(top);
    auto* form = new QFormLayout;
    DeleteEntityTypeList = new QComboBox(page);
    delete_type_mediator = std::make_unique<SingleColumnComboMediator>(DeleteEntityTypeList);
    // Methods can be copied but not deleted here. Leaving them out moves each later entry up by
    // one, so the CRS entry chosen below is at position 1, not 2.
    for (const TypeItem& item : kCopyTypes)
        if (item.type != EntityType::CoordOpMethod)
            delete_type_mediator->AddItem(item.text, static_cast<int>(item.type));
    delete_type_mediator->SetItemIndex(1);
    form->addRow("Entity type:", DeleteEntityTypeList);
    DeleteEntitySearchButton = SearchButton();
    DeleteEntityList = MakeCombo(page, true, DeleteEntitySearchButton);
    DeleteDisplayEntityButton = DotsButton();
    DeleteEntityButton = new QPushButton("Delete");
    form->addRow("Entity:", Row(page, {DeleteEntityList, DeleteEntitySearchButton, DeleteDisplayEntityButton,
                                       DeleteEntityButton}));
    layout->addLayout(form);
    layout->addStretch(1);
    db_mediators.emplace_back(DeleteFromRadioGroup.group, std::make_unique<DBSelectionMediator>(
                                                              DeleteFromRadioGroup.group, user, working, nullptr));
    // The working database is preferred when there is one. Without it the user database is
    // selected and the second button disabled, so GetDeleteDB isn't asked for a database that
    // doesn't exist.
    if (working) {
        DeleteFromRadioGroup.SetIndex(1);
    } else {
        DeleteFromRadioGroup.SetIndex(0);
        DeleteFromRadioGroup.SetEnabled(1, false);
    }
    connect(DeleteFromRadioGroup.group, &QButtonGroup::idClicked, this, [this] { RefreshDeleteTab(); });
    connect(DeleteEntityTypeList, &QComboBox::activated, this, [this] { RefreshDeleteTab(); });
    connect(DeleteEntitySearchButton, &QToolButton::clicked, this, [this] { DeleteEntitySearchButtonClick(); });
    connect(DeleteDisplayEntityButton, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(DeleteEntityList, static_cast<EntityType>(GetDeleteType()), GetDeleteDB());
    });
    connect(DeleteEntityButton, &QPushButton::clicked, this, [this] { DeleteEntityButtonClick(); });
    return page;
}

// Gives -1 before InitDeleteTab has created the mediator. RefreshDeleteEntityList and
// DeleteEntityButtonClick both stop on a negative type.
int TCRSManagerForm::GetDeleteType() const {
    return delete_type_mediator ? delete_type_mediator->GetSelectedTag() : -1;
}
EPSG_DB* TCRSManagerForm::GetDeleteDB() const { return Selection(DeleteFromRadioGroup).GetSelectedDB(); }

// Runs for a change of database as well as of type, since either one makes the entity list out of
// date.
void TCRSManagerForm::RefreshDeleteTab() {
    SetDBImage(DeleteFromImage, DeleteFromRadioGroup.GetIndex() + 1, true);
    DeleteEntitySearchButton->setVisible(HasSearch(GetDeleteType()));
    RefreshDeleteEntityList();
}

void TCRSManagerForm::RefreshDeleteEntityList() {
    EPSG_DB* db = GetDeleteDB();
    const int type = GetDeleteType();
    if (!db || type < 0)
        return;
    ListControlMediator& list = GetDeleteEntityMediator();
    list.FillByKind(db->GetDAO(static_cast<EntityType>(type)), ShowDeprecated() ? 0 : 30);
    list.SetItemIndex(0);
}

void TCRSManagerForm::DeleteEntitySearchButtonClick() {
    // As on the copy tab, the second branch is meant for coordinate operations alone, because
    // HasSearch hides the button for the remaining types.
    const int code = GetDeleteType() == static_cast<int>(EntityType::CoordRefSys)
                         ? SelectCRS("Select Coordinate Reference System to Delete", 0, GetDeleteDB(), ShowDeprecated())
                         : SelectCoordOp("Select Coordinate Operation to Delete", 0, GetDeleteDB(), ShowDeprecated());
    if (code != 0)
        GetDeleteEntityMediator().SelectCode(code);
}

// Works in stages: refuse if the entity is in use, ask about the entity and what goes with it, ask
// about components nothing else uses, then delete in one batch. Nothing is written before the
// batch, so leaving at an earlier stage changes nothing. The result is true only when the batch
// went through.
bool TCRSManagerForm::DeleteEntityButtonClick() {
    EPSG_DB* db = GetDeleteDB();
    const int type_number = GetDeleteType();
    const int code = GetDeleteEntityMediator().GetSelectedCode();
    // A code of 0 means no entity is selected, as with an empty list.
    if (!db || type_number < 0 || code == 0)
        return false;
    const auto type = static_cast<EntityType>(type_number);
    const std::string name = GetDeleteEntityMediator().GetSelectedName();
    const std::string type_name = TypeName(type);
    // Users found here end the deletion outright. They are listed so that the user can deal with
    // them first, and no question is asked.
    if (const std::vector<std::string> users = manager->FindUserLines(*db, type, code); !users.empty()) {
        std::string text = type_name + " " + std::to_string(code) + " " + name + " cannot be deleted" +
                           " because it is still used by the following:\n\n";
        for (const std::string& line : users) text += line + "\n";
        ShowErrorMessage(text, MB_OK);
        return false;
    }
    // What goes along with a CRS is named before the question, not found out afterwards.
    std::vector<std::string> operation_lines;
    std::string conversion_line;
    if (type == EntityType::CoordRefSys) {
        std::vector<EntitySummary> operations;
        // Passes true where the copy tab passes ShowDeprecated(), so deprecated operations are
        // named in the question even while the lists hide them.
        db->GetCoordOpDAO()->GetSummariesForCRS(code, operations, true);
        for (const EntitySummary& op : operations)
            operation_lines.push_back(TypeName(EntityType::CoordOp) + ": " + std::to_string(op.code) + " - " + op.name);
        // A result of 0 means there is no such conversion. If the operation can't be loaded, its
        // line carries the code without a name.
        if (const int conversion = manager->GetUnsharedConversion(*db, code)) {
            const auto op = db->GetCoordOpDAO()->Get(conversion);
            conversion_line = TypeName(EntityType::CoordOp) + ": " + std::to_string(conversion) +
                              (op ? " - " + op->GetName() : std::string());
            // The conversion may already be among the operations found above. Its line is built in
            // exactly the same form, type name, code, dash and name, so comparing text is enough
            // to avoid naming it twice. A change to one format must be made to the other as well.
            if (std::find(operation_lines.begin(), operation_lines.end(), conversion_line) != operation_lines.end())
                conversion_line.clear();
        }
    }
    const std::string question = DeleteQuestionText(type_name, code, operation_lines, conversion_line);
    if (ShowWarningMessage(question, MB_YESNO) != IDYES)
        return false;
    UsageSummaryList components;
    // The components are collected while the entity still exists, because it is the entity that
    // leads to them.
    manager->GetExclusiveComponents(*db, type, code, components);
    bool with_components = false;
    if (!components.empty()) {
        std::string text = "The following items are used only by this " + type_name + ":\n\n";
        for (const UsageSummary& component : components) text += component.ToString() + "\n";
        text += "\nDo you wish to delete these as well?";
        // Answering no here doesn't cancel the deletion. It keeps the components and deletes just
        // the entity, which was confirmed by the first question.
        with_components = ShowWarningMessage(text, MB_YESNO) == IDYES;
    }
    // One batch: one notice, and a failure part way puts everything back.
    std::string failure, cause;
    const bool deleted = RunInBatch(
        *db,
        [&] {
            // The entity goes before its components, since they count as used for as long as it
            // exists. The error text is saved at once, before another manager call can replace it.
            if (!manager->Delete(*db, type, code)) {
                failure = manager->GetLastError();
                return false;
            }
            if (!with_components)
                return true;
            manager->DeleteUsers(*db, components);
            // Success is judged by looking up each component afterwards, not by a result from
            // DeleteUsers. One that still exists fails the batch, which also brings back the
            // entity deleted above. A type without a DAO is passed over.
            for (const UsageSummary& component : components) {
                EPSG_DAO* dao = db->GetDAO(component.type);
                if (dao && dao->CodeExists(component.summary.code)) {
                    failure = "Unable to delete " + component.ToString() +
                              (manager->GetLastError().empty() ? "" : "\n\n" + manager->GetLastError());
                    return false;
                }
            }
            return true;
        },
        cause);
    // The reason set inside the batch is the most exact and is kept. If there is none, for
    // instance when the steps succeeded but the batch itself didn't, the batch's cause is used,
    // and failing that a general text.
    if (!deleted && failure.empty())
        failure = !cause.empty() ? cause
                                 : "Unable to delete " + type_name + " code " + std::to_string(code) + " from database";
    // By now failure holds text exactly when the deletion did not go through: the lambda sets it
    // just before returning false, and the step above fills it for the remaining cases.
    if (!failure.empty()) {
        ShowErrorMessage(failure, MB_OK);
        return false;
    }
    return true;
}

}  // namespace Gui
