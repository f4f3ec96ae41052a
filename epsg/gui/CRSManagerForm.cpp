
#include "epsg/gui/CRSManagerForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/PathUtils.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/db/EPSGSchemaVersions.h"
#include "epsg/gui/CRSInspectorForm.h"
#include "epsg/gui/CRSManagerParts.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/manager/CRSManager.h"
#include "epsg/manager/IntegrityChecker.h"
#include "gui/BusyCursor.h"
#include "gui/ComboMediators.h"

namespace Gui {

using namespace Domain::EPSG;
using namespace CRSManagerParts;

namespace CRSManagerParts {

constexpr int kScopeLength = 254;

QWidget* Row(QWidget* parent, const std::vector<QWidget*>& widgets, int stretch_index) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < widgets.size(); ++i) {
        widgets[i]->setParent(row);
        layout->addWidget(widgets[i], static_cast<int>(i) == stretch_index ? 1 : 0);
    }
    return row;
}

QPushButton* DotsButton(const QString& hint) {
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

QPlainTextEdit* ScopeBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setFixedHeight(60);
    // Scopes are stored in a field of at most 254 characters.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QString text = box->toPlainText();
        if (text.size() > kScopeLength) {
            box->setPlainText(text.left(kScopeLength));
            box->moveCursor(QTextCursor::End);
        }
    });
    return box;
}

QTableWidget* ParameterGrid(QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    // The mediator shares its width among the columns when it is made: give it the width it will have.
    grid->resize(740, 300);
    return grid;
}

TEntityMetaFrame* NewMetaFrame(QWidget* host, const char* name) {
    auto* frame = new TEntityMetaFrame(host, true, nullptr);
    frame->setObjectName(name);
    frame->ShiftRight(26);
    frame->HideChangeId();
    return frame;
}

}  // namespace CRSManagerParts

namespace {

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
        if (images)
            button->setIcon(images->GetIcon(EPSGImageList::DB16, i));
        made.group->addButton(button, i);
        layout->addWidget(button);
    }
    db_mediators.emplace_back(made.group, std::make_unique<DBSelectionMediator>(made.group, reference, user, working));
    return made;
}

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

// --- The mediator's window -----------------------------------------------------------------------

namespace {

// A delete in any geodetic window is refused while the CRS manager finds users of the entity.
class ManagerUsersCheck final : public EntityUsersCheck {
public:
    std::vector<std::string> FindUsers(EPSG_DB* db, EntityType type, int code) override {
        UsageSummaryList users;
        std::vector<std::string> lines;
        if (db && CRSManager().FindUsers(*db, type, code, users))
            for (const UsageSummary& user : users) lines.push_back(user.ToString());
        return lines;
    }
};

}  // namespace

void InstallCRSManagerWindow(CRSManagerMediator& mediator) {
    static ManagerUsersCheck users;
    SetEntityUsersCheck(&users);
    mediator.SetWindowBuilder(
        [](QWidget* owner, CRSManagerMediator& m, EPSG_DB* reference, EPSG_DB* user, EPSG_DB* working) -> QWidget* {
            auto* form = new TCRSManagerForm(owner, m.GetCRSManager().GetManager(), working, user, reference);
            form->SetObserver(new ClosedRelay(form, &m));
            return form;
        });
}

}  // namespace Gui
