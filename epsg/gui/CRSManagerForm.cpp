#include "epsg/gui/CRSManagerForm.h"

#include <algorithm>
#include <filesystem>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "app/Definitions.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/db/EPSGSchemaVersions.h"
#include "epsg/gui/CRSInspectorForm.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/manager/CRSManager.h"
#include "epsg/manager/IntegrityChecker.h"
#include "project/ProjectPaths.h"
#include "gui/BusyCursor.h"
#include "gui/ComboMediators.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

struct TypeItem {
    const char* text;
    EntityType type;
};
const TypeItem kCopyTypes[] = {{"Coordinate Operation", EntityType::CoordOp},
                               {"Coordinate Operation Method", EntityType::CoordOpMethod},
                               {"Coordinate Reference System", EntityType::CoordRefSys},
                               {"Datum", EntityType::Datum},
                               {"Ellipsoid", EntityType::Ellipsoid},
                               {"Extent", EntityType::Extent},
                               {"Prime Meridian", EntityType::PrimeMeridian}};

std::string TypeName(EntityType type) { return EntityTypeLongName(static_cast<int>(type)); }

std::string EntityLabel(EntityType type, const std::string& name) {
    return name.empty() ? TypeName(type) + ": " : TypeName(type) + ": \"" + name + "\"";
}

// The copy rows that only a CRS has.
bool HasSearch(int type) {
    return type == static_cast<int>(EntityType::CoordRefSys) || type == static_cast<int>(EntityType::CoordOp);
}

class ClosedRelay : public QObject, public CRSManagerFormObserver {
public:
    ClosedRelay(QObject* parent, CRSManagerMediator* mediator) : QObject(parent), mediator(mediator) {}
    void OnManagerFormClosed() override { mediator->OnManagerFormClosed(); }

private:
    CRSManagerMediator* mediator;
};

}  // namespace

int DBRadioGroup::GetIndex() const { return group ? group->checkedId() : -1; }

void DBRadioGroup::SetIndex(int index) {
    if (QAbstractButton* button = group ? group->button(index) : nullptr)
        button->setChecked(true);
}

void DBRadioGroup::SetEnabled(int index, bool enabled) {
    if (QAbstractButton* button = group ? group->button(index) : nullptr)
        button->setEnabled(enabled);
}

DBRadioGroup MakeDBRadioGroup(QWidget* parent, const char* title, const std::vector<const char*>& items,
                              bool horizontal) {
    DBRadioGroup made;
    made.box = new QGroupBox(QString::fromUtf8(title), parent);
    made.group = new QButtonGroup(made.box);
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(made.box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(made.box));
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(items[i]), made.box);
        made.group->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    return made;
}

namespace {

QWidget* Row(QWidget* parent, const std::vector<QWidget*>& widgets, int stretch_index = 0) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < widgets.size(); ++i) {
        widgets[i]->setParent(row);
        layout->addWidget(widgets[i], static_cast<int>(i) == stretch_index ? 1 : 0);
    }
    return row;
}

QPushButton* DotsButton(const QString& hint = QString()) {
    auto* button = new QPushButton("...");
    button->setFixedWidth(28);
    button->setToolTip(hint);
    return button;
}

QToolButton* SearchButton() {
    auto* button = new QToolButton;
    button->setFixedSize(23, 23);
    return button;
}

}  // namespace

// --- Construction --------------------------------------------------------------------------------

TCRSManagerForm::TCRSManagerForm(QWidget* owner, CRSManager* crs_manager, EPSG_DB* working_db, EPSG_DB* user_db,
                                 EPSG_DB* reference_db)
    : QWidget(owner, Qt::Window),
      reference(reference_db),
      user(user_db),
      working(working_db),
      manager(crs_manager) {
    setWindowTitle("CRS Manager");
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(960, 800);
    auto* layout = new QVBoxLayout(this);
    ShowDeprecatedOption = new QCheckBox("Show deprecated", this);
    layout->addWidget(ShowDeprecatedOption, 0, Qt::AlignRight);
    PageControl = new QTabWidget(this);
    layout->addWidget(PageControl, 1);
    CloseButton = new QPushButton("Close", this);
    layout->addSpacing(20);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);

    default_db = working ? working : user ? user : reference;
    user_checker = std::make_unique<EPSG_IntegrityChecker>(reference, user);
    working_checker = std::make_unique<EPSG_IntegrityChecker>(reference, working);
    user_checker->CheckAll();
    working_checker->CheckAll();
    if (!manager) {
        own_manager = std::make_unique<CRSManager>();
        manager = own_manager.get();
    }
    TEPSG_ImagesForm::ActivateImages();

    PageControl->addTab(InitViewDatabasesTab(), "View Databases");
    PageControl->addTab(InitCopyTab(), "Copy Data");
    PageControl->addTab(InitDeleteTab(), "Delete Data");
    PageControl->addTab(InitCreateCRSTab(), "Create CRS");
    PageControl->addTab(InitCreateTransformationTab(), "Create Transformation");
    PageControl->addTab(InitImportGeoFileTab(), "Import Geo File");
    PageControl->setCurrentIndex(0);
    // Notices are taken once every list they refill exists.
    for (EPSG_DB* db : {reference, user, working})
        if (db)
            db->AddObserver(this);

    connect(ShowDeprecatedOption, &QCheckBox::clicked, this, [this] { RefreshTabs(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    RefreshTabs();
}

TCRSManagerForm::~TCRSManagerForm() {
    for (EPSG_DB* db : {reference, user, working})
        if (db)
            db->RemoveObserver(this);
    user_checker.reset();
    working_checker.reset();
    combo_mediators.clear();
    db_mediators.clear();
    crs_parm_grid.reset();
    transformation_parm_grid.reset();
    copy_type_mediator.reset();
    delete_type_mediator.reset();
    crs_type_mediator.reset();
    own_manager.reset();
    TEPSG_ImagesForm::ReleaseImages();
}

void TCRSManagerForm::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed)
        return;
    closed = true;
    if (observer)
        observer->OnManagerFormClosed();
    deleteLater();
}

bool TCRSManagerForm::ShowDeprecated() const { return ShowDeprecatedOption->isChecked(); }

void TCRSManagerForm::RefreshTabs() {
    RefreshCopyTab();
    RefreshDeleteTab();
    RefreshCRSWizard();
    RefreshTransformationWizard();
    UpdateImportGeoImage();
}

ColumnComboBox* TCRSManagerForm::MakeCombo(QWidget* parent, bool crs_layout, QToolButton* select_button) {
    auto* combo = new ColumnComboBox(parent);
    combo->setMinimumWidth(360);
    std::unique_ptr<ListControlMediator> mediator;
    if (crs_layout)
        mediator = std::make_unique<CRS_ColumnComboMediator>(combo, select_button);
    else
        mediator = std::make_unique<ColumnComboMediator>(combo, MediatorLayout::Plain);
    combo_mediators.emplace_back(combo, std::move(mediator));
    return combo;
}

ListControlMediator& TCRSManagerForm::GetMediator(ColumnComboBox* combo) const {
    for (const auto& [control, mediator] : combo_mediators)
        if (control == combo)
            return *mediator;
    throw std::logic_error("no mediator for the list");
}

ListControlMediator& TCRSManagerForm::GetCopyEntityMediator() const { return GetMediator(CopyEntityList); }
ListControlMediator& TCRSManagerForm::GetCopyTransformationsMediator() const {
    return GetMediator(CopyTransformations);
}
ListControlMediator& TCRSManagerForm::GetDeleteEntityMediator() const { return GetMediator(DeleteEntityList); }

DBSelectionMediator& TCRSManagerForm::Selection(const DBRadioGroup& group) const {
    for (const auto& [control, mediator] : db_mediators)
        if (control == group.group)
            return *mediator;
    throw std::logic_error("no database choice for the group");
}

void TCRSManagerForm::FillEntityList(ListControlMediator& mediator, EPSG_DB* db, EntityType type, int kind) {
    EPSG_DAO* dao = db ? db->GetDAO(type) : nullptr;
    if (!dao) {
        mediator.Clear();
        return;
    }
    mediator.FillFiltered(dao, CombinedFilter(SimpleFilter(ShowDeprecated() ? 0 : 30), SimpleFilter(kind)));
}

EntitySource TCRSManagerForm::GetEntitySource(ColumnComboBox* combo, const DBRadioGroup& group) const {
    return GetEntitySourceInDB(combo, Selection(group).GetSelectedDB());
}

EntitySource TCRSManagerForm::GetEntitySourceInDB(ColumnComboBox* combo, EPSG_DB* db) const {
    EntitySource source(GetMediator(combo).GetSelectedCode(), db);
    return source;
}

void TCRSManagerForm::ShowEntityDetails(ColumnComboBox* combo, EntityType type, EPSG_DB* db) {
    const int code = GetMediator(combo).GetSelectedCode();
    if (code == 0 || !db)
        return;
    DBFormFactory::ShowFormAt(type, this, code, y() + 20, x() + 20, db);
}

void TCRSManagerForm::SetDBImage(QLabel* label, int image, bool large) {
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    if (!label || !images)
        return;
    const auto& list = images->GetList(large ? EPSGImageList::DB96 : EPSGImageList::DB48);
    if (image >= 0 && image < static_cast<int>(list.size()))
        label->setPixmap(list[static_cast<size_t>(image)]);
}

bool TCRSManagerForm::RunInBatch(EPSG_DB& target, const std::function<bool()>& change, std::string& cause) {
    BusyCursor busy;
    cause.clear();
    bool done = false;
    // Only this call's level is closed: a batch the caller holds open stays the caller's to end.
    const int outer = target.GetUpdateDepth();
    target.BeginUpdate();
    try {
        done = change();
    } catch (const std::exception& error) {
        cause = error.what();
        done = false;
    }
    try {
        // Levels the change opened and left open fail with it.
        while (target.GetUpdateDepth() > outer + 1) {
            target.AbandonUpdate();
            done = false;
        }
        if (target.GetUpdateDepth() > outer) {
            if (done)
                done = target.EndUpdate();
            else
                target.AbandonUpdate();
        }
    } catch (const std::exception& error) {
        cause = error.what();
        done = false;
    }
    return done;
}

// --- Database notices ----------------------------------------------------------------------------

void TCRSManagerForm::OnEntityTypeChanged(EntityType type) {
    if (static_cast<int>(type) == GetCopyType() && !CopyInProgress)
        RefreshCopyEntityList();
    if (static_cast<int>(type) == GetDeleteType())
        RefreshDeleteEntityList();
    RefreshCRSWizard();
    RefreshTransformationWizard();
}

void TCRSManagerForm::OnDatabaseChanged() {
    if (!CopyInProgress)
        RefreshCopyEntityList();
    RefreshDeleteEntityList();
    RefreshCRSWizard();
    RefreshTransformationWizard();
}

void TCRSManagerForm::OnDatabaseClosed() {
    // The closing database forgets its observers itself; the window goes with it.
    for (EPSG_DB* db : {reference, user, working})
        if (db)
            db->RemoveObserver(this);
    reference = user = working = default_db = nullptr;
    close();
}

// --- View Databases ------------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitViewDatabasesTab() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addStretch(1);
    const char* captions[] = {"EPSG DB", "User DB", "Working DB"};
    QToolButton** buttons[] = {&InspectRefDBButton, &InspectUserDBButton, &InspectWorkingDBButton};
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(page);
        button->setText(captions[i]);
        button->setFixedSize(145, 145);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(images->GetIcon(EPSGImageList::DB96, i));
        button->setIconSize(QSize(96, 96));
        layout->addWidget(button);
        *buttons[i] = button;
    }
    layout->addStretch(1);
    InspectRefDBButton->setEnabled(reference != nullptr);
    InspectUserDBButton->setEnabled(user != nullptr);
    InspectWorkingDBButton->setEnabled(working != nullptr);
    connect(InspectRefDBButton, &QToolButton::clicked, this, [this] { InspectRefDBButtonClick(); });
    connect(InspectUserDBButton, &QToolButton::clicked, this, [this] { InspectUserDBButtonClick(); });
    connect(InspectWorkingDBButton, &QToolButton::clicked, this, [this] { InspectWorkingDBButtonClick(); });
    return page;
}

std::string TCRSManagerForm::InspectorTitle(EPSG_DB* db) const {
    if (!db)
        return std::string();
    if (db->IsReference())
        return "EPSG Database version " + Domain::DBVersion(*db).version;
    if (db->IsUser())
        return "User Database";
    std::string title = "Working Database";
    if (!db->GetPath().empty())
        title += " - " + Utils::ExtractFileName(Utils::ExtractDirectory(db->GetPath()));
    return title;
}

void TCRSManagerForm::ShowInspector(EPSG_DB* db) {
    if (!db)
        return;
    auto* inspector = new TCRSInspectorForm(this, 0, InspectorTitle(db), db);
    inspector->show();
    inspector->raise();
}

void TCRSManagerForm::InspectRefDBButtonClick() { ShowInspector(reference); }
void TCRSManagerForm::InspectUserDBButtonClick() { ShowInspector(user); }
void TCRSManagerForm::InspectWorkingDBButtonClick() { ShowInspector(working); }

// --- Copy Data -----------------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitCopyTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* direction = new QHBoxLayout;
    CopyFromRadioGroup = MakeDBRadioGroup(page, "Copy From:", {"EPSG DB", "User DB", "Working DB"});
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
    SetDBImage(CopyArrowImage, 3, true);

    auto* form = new QFormLayout;
    CopyEntityTypeList = new QComboBox(page);
    copy_type_mediator = std::make_unique<SingleColumnComboMediator>(CopyEntityTypeList);
    for (const TypeItem& item : kCopyTypes) copy_type_mediator->AddItem(item.text, static_cast<int>(item.type));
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

    db_mediators.emplace_back(CopyFromRadioGroup.group, std::make_unique<DBSelectionMediator>(
                                                            CopyFromRadioGroup.group, reference, user, working));
    db_mediators.emplace_back(CopyToRadioGroup.group,
                              std::make_unique<DBSelectionMediator>(CopyToRadioGroup.group, user, working, nullptr));
    CopyFromRadioGroup.SetIndex(0);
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
    connect(CopyEntityList, &QComboBox::activated, this, [this] {
        if (GetCopyType() == static_cast<int>(EntityType::CoordRefSys))
            RefreshCopyTransformations();
        CopyEntityButton->setFocus();
    });
    connect(CopyTransformations, &QComboBox::activated, this, [this] { CopyTransformationButton->setFocus(); });
    connect(CopySelectEntityButton, &QToolButton::clicked, this, [this] { CopySelectEntityButtonClick(); });
    connect(CopySelectTransformationButton, &QToolButton::clicked, this,
            [this] { CopySelectTransformationButtonClick(); });
    connect(CopyDisplayEntityButton, &QPushButton::clicked, this, [this] {
        ShowEntityDetails(CopyEntityList, static_cast<EntityType>(GetCopyType()), GetCopySourceDB());
    });
    connect(CopyDisplayTransformationsButton, &QPushButton::clicked, this,
            [this] { ShowEntityDetails(CopyTransformations, EntityType::CoordOp, GetCopySourceDB()); });
    connect(CopyEntityButton, &QPushButton::clicked, this, [this] { CopyEntityButtonClick(); });
    connect(CopyTransformationButton, &QPushButton::clicked, this, [this] { CopyTransformationButtonClick(); });
    return page;
}

int TCRSManagerForm::GetCopyType() const { return copy_type_mediator ? copy_type_mediator->GetSelectedTag() : -1; }
EPSG_DB* TCRSManagerForm::GetCopySourceDB() const { return Selection(CopyFromRadioGroup).GetSelectedDB(); }
EPSG_DB* TCRSManagerForm::GetCopyTargetDB() const { return Selection(CopyToRadioGroup).GetSelectedDB(); }

void TCRSManagerForm::CopyFromRadioGroupClick() {
    // Copies go reference -> user or working, user -> working, working -> user.
    const int from = CopyFromRadioGroup.GetIndex();
    if (from == 1)
        CopyToRadioGroup.SetIndex(1);
    else if (from == 2)
        CopyToRadioGroup.SetIndex(0);
    RefreshCopyTab();
}

void TCRSManagerForm::CopyToRadioGroupClick() {
    const int to = CopyToRadioGroup.GetIndex();
    if (CopyFromRadioGroup.GetIndex() != 0)
        CopyFromRadioGroup.SetIndex(to == 0 ? 2 : 1);
    SetDBImage(CopyFromImage, CopyFromRadioGroup.GetIndex(), true);
    SetDBImage(CopyToImage, CopyToRadioGroup.GetIndex() + 1, true);
    // The source may have changed with the target.
    RefreshCopyEntityList();
}

void TCRSManagerForm::RefreshCopyTab() {
    SetDBImage(CopyFromImage, CopyFromRadioGroup.GetIndex(), true);
    SetDBImage(CopyToImage, CopyToRadioGroup.GetIndex() + 1, true);
    CopySelectEntityButton->setVisible(HasSearch(GetCopyType()));
    RefreshCopyEntityList();
}

void TCRSManagerForm::RefreshCopyEntityList() {
    EPSG_DB* source = GetCopySourceDB();
    if (!source)
        return;
    const int type = GetCopyType();
    ListControlMediator& list = GetCopyEntityMediator();
    if (type == static_cast<int>(EntityType::CoordOpMethod))
        list.FillByKind(source->GetDAO(EntityType::CoordOpMethod), 16);
    else if (type >= 0)
        list.FillByKind(source->GetDAO(static_cast<EntityType>(type)), ShowDeprecated() ? 0 : 30);
    list.SetItemIndex(0);
    const bool crs = type == static_cast<int>(EntityType::CoordRefSys);
    for (QWidget* control : std::initializer_list<QWidget*>{CopyTransformationsLabel, CopyTransformations,
                                                            CopySelectTransformationButton,
                                                            CopyDisplayTransformationsButton, CopyTransformationButton})
        control->setVisible(crs);
    if (crs)
        RefreshCopyTransformations();
}

void TCRSManagerForm::RefreshCopyTransformations() {
    ListControlMediator& list = GetCopyTransformationsMediator();
    list.Clear();
    EPSG_DB* source = GetCopySourceDB();
    if (!source)
        return;
    const CoordRefSysPtr crs = source->GetCoordRefSysDAO()->Get(GetCopyEntityMediator().GetSelectedCode());
    if (crs) {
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
    const int code = type == static_cast<int>(EntityType::CoordRefSys)
                         ? SelectCRS("Select Coordinate Reference System to Copy", 0, GetCopySourceDB(),
                                     ShowDeprecated())
                         : SelectCoordOp("Select Coordinate Operation to Copy", 0, GetCopySourceDB(), ShowDeprecated());
    if (code == 0)
        return;
    GetCopyEntityMediator().SelectCode(code);
    if (type == static_cast<int>(EntityType::CoordRefSys))
        RefreshCopyTransformations();
}

void TCRSManagerForm::CopySelectTransformationButtonClick() {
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
    CopyInProgress = true;
    if (!RunInBatch(*target, [&] { return (copied = manager->Import(*source, *target, type, code)) != 0; }, cause))
        copied = 0;
    CopyInProgress = false;
    const std::string label = EntityLabel(type, name);
    if (copied != 0) {
        ShowInformationMessage("Successfully imported:\n\n" + label + " ( code " + std::to_string(copied) + " )",
                               MB_OK);
    } else {
        std::string text = "Unable to import:\n\n" + label + " ( code " + std::to_string(code) + " )";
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
    DeleteFromRadioGroup = MakeDBRadioGroup(page, "Delete From:", {"User DB", "Working DB"});
    DeleteFromImage = new QLabel(page);
    top->addWidget(DeleteFromRadioGroup.box);
    top->addWidget(DeleteFromImage);
    top->addStretch(1);
    layout->addLayout(top);
    auto* form = new QFormLayout;
    DeleteEntityTypeList = new QComboBox(page);
    delete_type_mediator = std::make_unique<SingleColumnComboMediator>(DeleteEntityTypeList);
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

int TCRSManagerForm::GetDeleteType() const {
    return delete_type_mediator ? delete_type_mediator->GetSelectedTag() : -1;
}
EPSG_DB* TCRSManagerForm::GetDeleteDB() const { return Selection(DeleteFromRadioGroup).GetSelectedDB(); }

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
    const int code = GetDeleteType() == static_cast<int>(EntityType::CoordRefSys)
                         ? SelectCRS("Select Coordinate Reference System to Delete", 0, GetDeleteDB(), ShowDeprecated())
                         : SelectCoordOp("Select Coordinate Operation to Delete", 0, GetDeleteDB(), ShowDeprecated());
    if (code != 0)
        GetDeleteEntityMediator().SelectCode(code);
}

bool TCRSManagerForm::DeleteEntityButtonClick() {
    EPSG_DB* db = GetDeleteDB();
    const int type_number = GetDeleteType();
    const int code = GetDeleteEntityMediator().GetSelectedCode();
    if (!db || type_number < 0 || code == 0)
        return false;
    const auto type = static_cast<EntityType>(type_number);
    const std::string name = GetDeleteEntityMediator().GetSelectedName();
    const std::string type_name = TypeName(type);
    UsageSummaryList users;
    if (manager->FindUsers(*db, type, code, users)) {
        std::string text = type_name + " " + std::to_string(code) + " " + name + " cannot be deleted" +
                           " because it is still used by the following:\n\n";
        for (const UsageSummary& user_entry : users) text += user_entry.ToString() + "\n";
        ShowErrorMessage(text, MB_OK);
        return false;
    }
    // What goes along with a CRS is named before the question, not found out afterwards.
    std::vector<std::string> operation_lines;
    std::string conversion_line;
    if (type == EntityType::CoordRefSys) {
        std::vector<EntitySummary> operations;
        db->GetCoordOpDAO()->GetSummariesForCRS(code, operations, true);
        for (const EntitySummary& op : operations)
            operation_lines.push_back(TypeName(EntityType::CoordOp) + ": " + std::to_string(op.code) + " - " + op.name);
        if (const int conversion = manager->GetUnsharedConversion(*db, code)) {
            const auto op = db->GetCoordOpDAO()->Get(conversion);
            conversion_line = TypeName(EntityType::CoordOp) + ": " + std::to_string(conversion) +
                              (op ? " - " + op->GetName() : std::string());
            if (std::find(operation_lines.begin(), operation_lines.end(), conversion_line) != operation_lines.end())
                conversion_line.clear();
        }
    }
    const std::string question = DeleteQuestionText(type_name, code, operation_lines, conversion_line);
    if (ShowWarningMessage(question, MB_YESNO) != IDYES)
        return false;
    UsageSummaryList components;
    manager->GetExclusiveComponents(*db, type, code, components);
    bool with_components = false;
    if (!components.empty()) {
        std::string text = "The following items are used only by this " + type_name + ":\n\n";
        for (const UsageSummary& component : components) text += component.ToString() + "\n";
        text += "\nDo you wish to delete these as well?";
        with_components = ShowWarningMessage(text, MB_YESNO) == IDYES;
    }
    // One batch: one notice, and a failure part way puts everything back.
    std::string failure, cause;
    const bool deleted = RunInBatch(
        *db,
        [&] {
            if (!manager->Delete(*db, type, code)) {
                failure = manager->GetLastError();
                return false;
            }
            if (!with_components)
                return true;
            manager->DeleteUsers(*db, components);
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
    if (!deleted && failure.empty())
        failure = !cause.empty() ? cause
                                 : "Unable to delete " + type_name + " code " + std::to_string(code) + " from database";
    if (!failure.empty()) {
        ShowErrorMessage(failure, MB_OK);
        return false;
    }
    return true;
}

// --- Import Geo File -----------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitImportGeoFileTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    ImportGeoDB = MakeDBRadioGroup(page, "Import To:", {"User DB", "Working DB"});
    ImportGeoDBImage = new QLabel(page);
    top->addWidget(ImportGeoDB.box);
    top->addWidget(ImportGeoDBImage);
    top->addStretch(1);
    layout->addLayout(top);
    auto* file = new QFormLayout;
    ImportGeoPath = new QLineEdit(page);
    ImportGeoOpenFileButton = DotsButton();
    file->addRow("Geo File:", Row(page, {ImportGeoPath, ImportGeoOpenFileButton}));
    layout->addLayout(file);
    auto* items = new QGroupBox("Items To Import", page);
    auto* names = new QFormLayout(items);
    ImportGeoGeographicCRS = new QLineEdit(items);
    ImportGeoProjectedCRS = new QLineEdit(items);
    ImportGeoTransformation = new QLineEdit(items);
    ImportGeoEllipsoid = new QLineEdit(items);
    names->addRow("Geographic CRS Name:", ImportGeoGeographicCRS);
    names->addRow("Projected CRS Name:", ImportGeoProjectedCRS);
    names->addRow("Transformation Name:", ImportGeoTransformation);
    names->addRow("Ellipsoid Name:", ImportGeoEllipsoid);
    ImportGeoImportButton = new QPushButton("Import", items);
    names->addRow(QString(), ImportGeoImportButton);
    layout->addWidget(items);
    layout->addStretch(1);
    if (working) {
        ImportGeoDB.SetIndex(1);
    } else {
        ImportGeoDB.SetIndex(0);
        ImportGeoDB.SetEnabled(1, false);
    }
    connect(ImportGeoDB.group, &QButtonGroup::idClicked, this, [this] { UpdateImportGeoImage(); });
    connect(ImportGeoOpenFileButton, &QPushButton::clicked, this, [this] { ImportGeoOpenFileButtonClick(); });
    connect(ImportGeoImportButton, &QPushButton::clicked, this, [this] { ImportGeoImportButtonClick(); });
    return page;
}

void TCRSManagerForm::UpdateImportGeoImage() { SetDBImage(ImportGeoDBImage, ImportGeoDB.GetIndex() + 1, true); }

bool TCRSManagerForm::ProposeGeoNames(const std::string& path) {
    std::string geographic, projected, transformation, ellipsoid;
    const bool read = manager->GetGeoFileNames(path, geographic, projected, transformation, ellipsoid);
    if (!read)
        ShowWarningMessage("Unable to read file:\n\n" + path, MB_OK);
    ImportGeoGeographicCRS->setText(ToQString(geographic));
    ImportGeoProjectedCRS->setText(ToQString(projected));
    ImportGeoTransformation->setText(ToQString(transformation));
    ImportGeoEllipsoid->setText(ToQString(ellipsoid));
    return read;
}

void TCRSManagerForm::ImportGeoOpenFileButtonClick() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(ToNameFilters(std::string(FILTER_GEO) + FILTER_ALL));
    SetFileDialogFolder(dialog, ImportGeoPath->text().toStdString(),
                        App::ProjectsFolder(Utils::GetUserDataFolder()));
    std::string chosen;
    if (!RunFileDialog(dialog, chosen))
        return;
    ImportGeoPath->setText(ToQString(chosen));
    ProposeGeoNames(chosen);
}

bool TCRSManagerForm::ImportGeoImportButtonClick() {
    EPSG_DB* db = ImportGeoDB.GetIndex() == 1 ? working : user;
    if (!db) {
        ShowWarningMessage("No database found, please check the database settings", MB_OK);
        return false;
    }
    const std::string path = ImportGeoPath->text().toStdString();
    BusyCursor busy;
    bool imported = false;
    try {
        imported = manager->ImportGeoFile(*db, path, ImportGeoGeographicCRS->text().toStdString(),
                                          ImportGeoProjectedCRS->text().toStdString(),
                                          ImportGeoTransformation->text().toStdString(),
                                          ImportGeoEllipsoid->text().toStdString());
    } catch (const std::exception&) {
        imported = false;
    }
    if (imported)
        ShowInformationMessage("Geo file successfully imported\n\n" + path, MB_OK);
    else
        ShowErrorMessage("Unable to import geo file\n\n" + path, MB_OK);
    return imported;
}

// --- The mediator's window -----------------------------------------------------------------------

void InstallCRSManagerWindow(CRSManagerMediator& mediator) {
    mediator.SetWindowBuilder(
        [](QWidget* owner, CRSManagerMediator& m, EPSG_DB* reference, EPSG_DB* user, EPSG_DB* working) -> QWidget* {
            auto* form = new TCRSManagerForm(owner, m.GetCRSManager().GetManager(), working, user, reference);
            form->SetObserver(new ClosedRelay(form, &m));
            return form;
        });
}

}  // namespace Gui
