/*
 * Keeps a drop-down of CRSs, the inspector below it and the project's stored code in step with a
 * set of geodetic databases. SetDatabase has to run first: it fills module_data, and while that is
 * null, picks and database notices change nothing. A user's pick passes through WarnOfMethod and
 * TakeOffered to UpdateSelection, which settles the selected and source codes and then tells the
 * observer. ProjectCRSChoice is such an observer and writes the code to the project when
 * user_choice is set. Database notices take a different path, through OnEntityTypeChanged, and
 * reach UpdateSelection with the list refilled.
 */
#include "epsg/gui/CRSSelectionFrame.h"

#include <algorithm>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "domain/SharedRecords.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/db/ProjectCRS.h"
#include "epsg/gui/CRSManagerService.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/ListMediatorRules.h"
#include "epsg/gui/ListMediators.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

// A null manager is replaced by a default service, so GetCRSManager can dereference service
// without a check.
CRSManagerMediator::CRSManagerMediator(QWidget* owner, std::unique_ptr<CRSManagerService> manager)
    : owner(owner), service(manager ? std::move(manager) : std::make_unique<WorkingDBCRSManagerService>()) {}

CRSManagerMediator::~CRSManagerMediator() {
    // The window was built with a reference to this mediator, so it goes while the members are
    // still alive.
    CloseManager();
    // The installed check is a shared slot: it is cleared if it still holds this mediator's check,
    // and a check set by someone else stays.
    if (users_check && GetEntityUsersCheck() == users_check.get())
        SetEntityUsersCheck(nullptr);
}

void CRSManagerMediator::SetUsersCheck(std::unique_ptr<EntityUsersCheck> check) {
    // The old check leaves the slot before the assignment below destroys it; otherwise the slot
    // would keep a dangling pointer.
    if (users_check && GetEntityUsersCheck() == users_check.get())
        SetEntityUsersCheck(nullptr);
    users_check = std::move(check);
    if (users_check)
        SetEntityUsersCheck(users_check.get());
}

void CRSManagerMediator::ShowManager(EPSG_DB* reference, EPSG_DB* user, EPSG_DB* working) {
    // A live window is reused and the databases passed in are then ignored, which is why
    // SetDatabase closes the manager before switching databases.
    if (!window && build_window)
        window = build_window(owner, *this, reference, user, working);
    if (!window)
        return;
    window->show();
    window->raise();
}

void CRSManagerMediator::CloseManager() {
    // The QPointer is null if Qt has already destroyed the window with its owner, so the delete
    // does nothing then.
    delete window.data();
    window = nullptr;
}

TCRSSelectionFrame::TCRSSelectionFrame(QWidget* parent, std::string folder, CRSManagerMediator* manager_mediator,
                                       CRSSelectionFrameObserver* frame_observer)
    : QWidget(parent), observer(frame_observer), databases_folder(std::move(folder)), mediator(manager_mediator) {
    resize(451, 305);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CRSControlsPanel = new QWidget(this);
    CRSControlsPanel->setFixedHeight(57);
    auto* controls = new QHBoxLayout(CRSControlsPanel);
    controls->setContentsMargins(35, 14, 12, 14);
    SelectCRSLabel = new QLabel(CRSControlsPanel);
    CRSList = new ColumnComboBox(CRSControlsPanel);
    CRSList->setObjectName("CRSList");
    CRSManagerButton = new QPushButton("CRS Manager", CRSControlsPanel);
    CRSManagerButton->setMinimumWidth(97);
    controls->addWidget(SelectCRSLabel);
    controls->addWidget(CRSList, 1);
    controls->addWidget(CRSManagerButton);
    layout->addWidget(CRSControlsPanel);
    CRSFramePanel = new QWidget(this);
    layout->addWidget(CRSFramePanel, 1);
    if (parent) {
        if (!parent->layout()) {
            auto* host = new QVBoxLayout(parent);
            host->setContentsMargins(0, 0, 0, 0);
        }
        parent->layout()->addWidget(this);
    }
    list_mediator = std::make_unique<CRS_ColumnComboMediator>(CRSList, nullptr);
    SelectCRSLabel->setText("Select Projected CRS:");
    // Qt emits activated for user interaction and not for selections made in code, so SelectCode
    // and SetItemIndex do not enter here. The guard object clears user_choice on every exit,
    // exceptions included.
    connect(CRSList, &QComboBox::activated, this, [this] {
        struct UserChoice {
            bool& flag;
            explicit UserChoice(bool& f) : flag(f) { flag = true; }
            ~UserChoice() { flag = false; }
        } choice(user_choice);
        WarnOfMethod();
        // When the copy fails, UpdateSelection is skipped and the observer is not told of the
        // pick.
        if (TakeOffered())
            CRSListChange();
    });
    connect(CRSManagerButton, &QPushButton::clicked, this, [this] { CRSManagerButtonClick(); });
    UpdateManagerButton();
}

TCRSSelectionFrame::~TCRSSelectionFrame() {
    if (observed)
        observed->RemoveObserver(this);
    WatchUserDB(false);
    module_data.reset();
    // Child widgets would otherwise be deleted in the QWidget destructor, after this class's part
    // is gone, while the inspector still holds this frame as its observer.
    delete inspector.data();
    list_mediator.reset();
}

EPSG_DB* TCRSSelectionFrame::Working() const { return module_data ? module_data->GetWorkingDB() : nullptr; }

void TCRSSelectionFrame::RefillList() {
    EPSG_DB* working = Working();
    std::vector<EntitySummary> rows;
    std::vector<OfferedEntities> offered;
    if (working)
        working->GetDAO(EntityType::CoordRefSys)->GetSummaries(rows, SimpleFilter(crs_filter_kind));
    // The reference and user databases' CRSs are offered too, when a pick can copy them in.
    if (working && mediator && !working->IsReadOnly()) {
        for (EPSG_DB* source : {module_data->GetReferenceDB(), module_data->GetUserDB()}) {
            if (!source)
                continue;
            // Summaries are grouped under their database's kind, so a later pick can be traced
            // back to its source through offered_from.
            offered.push_back({source->GetKind(), {}});
            source->GetDAO(EntityType::CoordRefSys)->GetSummaries(offered.back().summaries, SimpleFilter(crs_filter_kind));
        }
    }
    list_mediator->SetItems(MergeOffered(std::move(rows), offered, offered_from));
}

// A code absent from offered_from is already in the working database and passes straight through.
// If code 5000 is offered by the reference database and the import returns 70001, the list is
// refilled, 70001 is selected, and UpdateSelection then reads 70001.
bool TCRSSelectionFrame::TakeOffered() {
    const int code = list_mediator->GetSelectedCode();
    const auto offer = offered_from.find(code);
    if (offer == offered_from.end() || !module_data || !mediator)
        return true;
    // Kind and name are copied out now because the import can trigger a refill that rewrites
    // offered_from and the list, leaving the iterator invalid.
    const int kind = offer->second;
    const std::string name = list_mediator->GetSelectedName();
    const std::string from = " from the " + Domain::GeodeticDatabaseKindName(kind) + " DB";
    // The copy's notice refills the list; the pick stays on the code.
    const int copied = mediator->GetCRSManager().ImportFromKind(kind, EntityType::CoordRefSys, code,
                                                                module_data->GetReferenceDB(),
                                                                module_data->GetUserDB(), Working());
    if (copied < 1) {
        ShowWarningMessage("Unable to copy CRS " + std::to_string(code) + " " + name + from +
                               " into the project's Working DB.",
                           MB_OK);
        RefillList();
        return false;
    }
    RefillList();
    list_mediator->SelectCode(copied);
    ShowInformationMessage("CRS " + std::to_string(copied) + " " + name + " was copied" + from +
                               " into the project's Working DB.",
                           MB_OK);
    return true;
}

void TCRSSelectionFrame::WarnOfMethod() const {
    if (!module_data)
        return;
    // Read where the pick comes from: a copy into the working database would already take it.
    const int code = list_mediator->GetSelectedCode();
    const auto offer = offered_from.find(code);
    // Only the reference and user databases are offered, so a found entry that is not of the
    // reference kind belongs to the user database.
    EPSG_DB* db = offer == offered_from.end()               ? Working()
                  : offer->second == EPSG_DB_REFERENCE ? module_data->GetReferenceDB()
                                                       : module_data->GetUserDB();
    // A missing database, code 0 or an unknown code leaves the text empty and shows no warning.
    // The warning does not stop the pick.
    const CoordRefSysPtr crs = db && code ? db->GetCoordRefSysDAO()->Get(code) : nullptr;
    const std::string text = crs ? MethodNotImplementedText(*crs) : std::string();
    if (!text.empty())
        ShowWarningMessage(text, MB_OK);
}

void TCRSSelectionFrame::WatchUserDB(bool watch) {
    // Dropping the old registration first keeps at most one, however often this is called.
    if (user_watch.db)
        user_watch.db->RemoveObserver(&user_watch);
    user_watch.db = watch && module_data ? module_data->GetUserDB() : nullptr;
    // Set before AddObserver, since the watch's callbacks dereference frame.
    user_watch.frame = this;
    if (user_watch.db)
        user_watch.db->AddObserver(&user_watch);
}

// A null working database is ignored and the current binding stays.
void TCRSSelectionFrame::SetDatabase(EPSG_DB* working, int code, int kind) {
    if (!working)
        return;
    // Everything that uses the old databases is released first: the observer registration, the
    // inspector, the manager window and the user database watch. Only then is module_data dropped.
    if (observed)
        observed->RemoveObserver(this);
    observed = nullptr;
    delete inspector.data();
    if (mediator)
        mediator->CloseManager();
    WatchUserDB(false);
    module_data.reset();
    selected_crs.reset();

    module_data = std::make_unique<EPSG_ModuleData>(0, databases_folder);
    module_data->DisableSeeding();
    module_data->SetWorkingDB(working);
    module_data->OpenUserDB(false);
    module_data->OpenReferenceDB();
    working->AddObserver(this);
    observed = working;
    WatchUserDB(true);
    // Needs all three databases in place, as the list merges rows from each.
    RefillList();

    // Stays 0 for code 0, which means no CRS was asked for and so brings no warning below.
    int found = 0;
    if (mediator && code > 0)
        found = mediator->GetCRSManager().ImportFromKind(kind, EntityType::CoordRefSys, code,
                                                         module_data->GetReferenceDB(), module_data->GetUserDB(),
                                                         working);
    if (found >= 1) {
        // The import may have added a CRS to the list.
        if (found != code || kind != EPSG_DB_WORKING)
            RefillList();
        list_mediator->SelectCode(found);
        CRSListChange();
        // Written after CRSListChange, because UpdateSelection derives the source from the log and
        // would overwrite the caller's code and kind.
        selected_code = found;
        source_code = code;
        source_kind = kind;
    } else {
        selected_code = 0;
        source_code = 0;
        source_kind = EPSG_DB_WORKING;
        if (code > 0) {
            // Takes whatever row the list now shows as the default.
            UpdateSelection();
            ShowWarningMessage("Unable to find selected CRS " + std::to_string(code) + " in " +
                                   Domain::GeodeticDatabaseKindName(kind) + " DB. Reverting to default.",
                               MB_OK);
        }
    }
    // Read from the list rather than selected_code: when no CRS was asked for, selected_code is 0
    // although a row may be showing.
    const int shown = list_mediator->GetSelectedCode();
    selected_crs = shown ? working->GetCoordRefSysDAO()->Get(shown) : nullptr;
    // Created last, so the UpdateSelection calls above found no inspector and the explicit
    // UpdateInspector below fills it for the first time.
    inspector = new TCRSInspectorFrame(CRSFramePanel, this, working);
    UpdateInspector();
    // A window builder set after construction takes effect on the button here, since otherwise
    // only the constructor refreshes it.
    UpdateManagerButton();
}

void TCRSSelectionFrame::UpdateManagerButton() {
    // No button that does nothing: without a manager window to open it stays disabled.
    CRSManagerButton->setEnabled(mediator && mediator->CanShowManager());
}

void TCRSSelectionFrame::UpdateSelection() {
    EPSG_DB* working = Working();
    if (!working)
        return;
    selected_code = list_mediator->GetSelectedCode();
    selected_crs = selected_code ? working->GetCoordRefSysDAO()->Get(selected_code) : nullptr;
    UpdateInspector();
    // Assumes the CRS originates in the working database unless the log says otherwise. With a log
    // entry copying reference code 5000 to working code 70001, selecting 70001 gives source code
    // 5000 and the reference kind. The first matching entry wins.
    source_code = selected_code;
    source_kind = EPSG_DB_WORKING;
    if (mediator) {
        for (const CRSManagerLogRecord& entry : mediator->GetCRSManager().GetLog()) {
            if (entry.target_kind == EPSG_DB_WORKING && entry.type == EntityType::CoordRefSys &&
                entry.target_code == selected_code) {
                source_code = entry.source_code;
                source_kind = entry.source_kind;
                break;
            }
        }
    }
    // Comes last because observers read the new codes back through the getters.
    if (observer)
        observer->OnCRSSelected();
}

void TCRSSelectionFrame::UpdateInspector() {
    if (!inspector)
        return;
    inspector->ShowCRS(list_mediator->GetSelectedCode(), false);
    inspector->ShowNode(0);
}

void TCRSSelectionFrame::OnEntityTypeChanged(EntityType type) {
    if (type != EntityType::CoordRefSys || !module_data)
        return;
    // Refilling replaces the rows, so the code is remembered and selected again. If it has gone,
    // the first row takes its place. If it is still there, UpdateSelection runs anyway to reload a
    // record that may have been edited, but not during a binding, when the inspector is still
    // null.
    const int remembered = list_mediator->GetSelectedCode();
    RefillList();
    list_mediator->SelectCode(remembered);
    if (list_mediator->GetItemIndex() < 0 && list_mediator->GetCount() > 0) {
        list_mediator->SetItemIndex(0);
        UpdateSelection();
    } else if (inspector) {
        UpdateSelection();
    }
}

void TCRSSelectionFrame::OnDatabaseChanged() { OnEntityTypeChanged(EntityType::CoordRefSys); }

void TCRSSelectionFrame::OnDatabaseClosed() {
    // The closing database drops its observers itself; the frame keeps what it shows.
    observed = nullptr;
    selected_crs.reset();
    // The watch is detached while module_data still exists. Afterwards picks, notices and the
    // manager button do nothing until the next SetDatabase.
    WatchUserDB(false);
    module_data.reset();
}

void TCRSSelectionFrame::OnInspectorChanged() {
    if (observer)
        observer->OnInspectorChanged();
}

void TCRSSelectionFrame::CRSManagerButtonClick() {
    if (mediator && module_data)
        mediator->ShowManager(module_data->GetReferenceDB(), module_data->GetUserDB(), module_data->GetWorkingDB());
}

void TCRSSelectionFrame::CRSControlsPanelResize() {
    // The mediator does not exist before the constructor's later steps or after the destructor
    // resets it.
    if (list_mediator)
        list_mediator->ResizeColumns();
}

void TCRSSelectionFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    CRSControlsPanelResize();
}

void ProjectCRSChoice::Bind(Domain::EPSG::ProjectCRS& open_project) {
    // The project is borrowed and must outlive its use here. Attach has to come before Bind, since
    // attaching a frame later does not load the project's database into it.
    project = &open_project;
    if (frame)
        frame->SetDatabase(project->GetWorkingDB(), project->GetProjectCRSCode(), EPSG_DB_WORKING);
}

void ProjectCRSChoice::OnCRSSelected() {
    if (!frame || !project || !frame->IsUserChoice())
        return;
    project->SetProjectCRSCode(frame->GetSelectedCode());
    // The handler gets the code read back from the project, so it sees what was stored there.
    if (on_chosen)
        on_chosen(project->GetProjectCRSCode());
}

}  // namespace Gui
