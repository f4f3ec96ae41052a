// The CRS manager window itself: its construction over the three databases, the list and database
// choice bookkeeping its tabs share, the databases' notices, and the hook that lets the program open it.
#include "epsg/gui/CRSManagerForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "epsg/db/EPSGFilters.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/manager/CRSManager.h"
#include "epsg/manager/IntegrityChecker.h"
#include "gui/BusyCursor.h"
#include "gui/ComboMediators.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// Passes the window's closing on to the mediator. The window does not own its observer, so the
// relay is made a QObject child of the window: Qt deletes it with the other children, after the
// window's own destructor body has run, and the observer pointer holds until then. The mediator
// must outlive the relay.
class ClosedRelay : public QObject, public CRSManagerFormObserver {
public:
    ClosedRelay(QObject* parent, CRSManagerMediator* mediator) : QObject(parent), mediator(mediator) {}
    void OnManagerFormClosed() override { mediator->OnManagerFormClosed(); }

private:
    CRSManagerMediator* mediator;
};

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
    // closeEvent schedules the deletion itself with deleteLater, so Qt must not delete the window
    // on close as well.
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

    // The working database comes first, then the user's, then the reference. With no working
    // database but a user one, default_db is the user database; it is null only when all three
    // are.
    default_db = working ? working : user ? user : reference;
    user_checker = std::make_unique<EPSG_IntegrityChecker>(reference, user);
    working_checker = std::make_unique<EPSG_IntegrityChecker>(reference, working);
    user_checker->CheckAll();
    working_checker->CheckAll();
    // Settled before the tabs are built, because GetManager dereferences the pointer without a
    // test.
    if (!manager) {
        own_manager = std::make_unique<CRSManager>();
        manager = own_manager.get();
    }
    // Paired with ReleaseImages in the destructor. It comes before the tabs and the first refresh
    // because SetDBImage does nothing while there is no image instance.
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

    // clicked answers the user, not setChecked, so code that sets the box itself has to call
    // RefreshTabs afterwards.
    connect(ShowDeprecatedOption, &QCheckBox::clicked, this, [this] { RefreshTabs(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    RefreshTabs();
}

TCRSManagerForm::~TCRSManagerForm() {
    for (EPSG_DB* db : {reference, user, working})
        if (db)
            db->RemoveObserver(this);
    // By now no notice can reach the window, and the Qt controls still live: they are children,
    // deleted by the QWidget base destructor after this body. The mediators therefore go before
    // the controls they serve, and the own manager after the checkers and mediators.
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
    // Set before the observer is told, so that a close it triggers in turn returns above and the
    // notice goes out once.
    closed = true;
    if (observer)
        observer->OnManagerFormClosed();
    // The window is still inside its own event handler, so the deletion waits for the event loop.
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

// Looks the control up by address. A control that was not registered is a programming error and
// throws, so callers need no null test.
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

// Without a database, or without a DAO for the type, the list is emptied, so that entries of the
// database chosen before do not stay on show. Otherwise both filters apply together, and the check
// box is read anew at each fill.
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

// Nothing is checked here: with no selection the code is 0, and the database may be null, so
// whoever takes the source has to handle both.
EntitySource TCRSManagerForm::GetEntitySourceInDB(ColumnComboBox* combo, EPSG_DB* db) const {
    EntitySource source(GetMediator(combo).GetSelectedCode(), db);
    return source;
}

void TCRSManagerForm::ShowEntityDetails(ColumnComboBox* combo, EntityType type, EPSG_DB* db) {
    const int code = GetMediator(combo).GetSelectedCode();
    // Code 0 is an empty selection, for which no window opens.
    if (code == 0 || !db)
        return;
    DBFormFactory::ShowFormAt(type, this, code, y() + 20, x() + 20, db);
}

void TCRSManagerForm::SetDBImage(QLabel* label, int image, bool large) {
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    if (!label || !images)
        return;
    const auto& list = images->GetList(large ? EPSGImageList::DB96 : EPSGImageList::DB48);
    // An index outside the list leaves the label's present picture. With three pictures, 0 to 2
    // are shown, while -1 or 3 changes nothing.
    if (image >= 0 && image < static_cast<int>(list.size()))
        label->setPixmap(list[static_cast<size_t>(image)]);
}

// Suppose the caller holds one level open: outer is 1 and BeginUpdate makes the depth 2. A change
// that opens another level and forgets it leaves 3, so the loop abandons one and marks the call
// failed, then this call's own level is abandoned too, and the caller's level 1 remains.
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
        // If the change has already closed this call's level, nothing is left to end and its own
        // result stands.
        if (target.GetUpdateDepth() > outer) {
            // EndUpdate can still turn a successful change into a failure; cause then stays empty
            // unless it throws.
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
    // The copy and delete lists each show one type and are refilled only for that one. The wizards
    // pick from several types, so they are refreshed whatever the type.
    if (static_cast<int>(type) == GetCopyType() && !CopyInProgress)
        RefreshCopyEntityList();
    if (static_cast<int>(type) == GetDeleteType())
        RefreshDeleteEntityList();
    RefreshCRSWizard();
    RefreshTransformationWizard();
}

// No type is named here, so the lists are refilled whatever they show.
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
    // Cleared before closing, because the deletion is deferred: the destructor runs later and must
    // not call RemoveObserver on a database that may be gone by then.
    reference = user = working = default_db = nullptr;
    close();
}

// --- The mediator's window -----------------------------------------------------------------------

namespace {

// A delete in any geodetic window is refused while the CRS manager finds users of the entity, the
// holders outside the databases (the open project) among them.
class ManagerUsersCheck final : public EntityUsersCheck {
public:
    explicit ManagerUsersCheck(CRSManager* manager) : manager(manager) {}
    std::vector<std::string> FindUsers(EPSG_DB* db, EntityType type, int code) override {
        if (!db)
            return {};
        // With no manager, a temporary one answers and lives for this call only.
        return manager ? manager->FindUserLines(*db, type, code) : CRSManager().FindUserLines(*db, type, code);
    }

private:
    CRSManager* manager;
};

}  // namespace

void InstallCRSManagerWindow(CRSManagerMediator& mediator) {
    // The manager pointer is read once, here, and kept by the check, so that manager has to
    // outlive it. The builder below asks for the manager again each time it makes a window.
    mediator.SetUsersCheck(std::make_unique<ManagerUsersCheck>(mediator.GetCRSManager().GetManager()));
    mediator.SetWindowBuilder(
        [](QWidget* owner, CRSManagerMediator& m, EPSG_DB* reference, EPSG_DB* user, EPSG_DB* working) -> QWidget* {
            // The builder receives reference, user, working, but the constructor takes working,
            // user, reference. All three have the same type, so the compiler would not notice a
            // swap.
            auto* form = new TCRSManagerForm(owner, m.GetCRSManager().GetManager(), working, user, reference);
            form->SetObserver(new ClosedRelay(form, &m));
            return form;
        });
}

}  // namespace Gui
