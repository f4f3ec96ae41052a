#pragma once
// The frame of the Setup window's geodetic page: the projected CRSs of the project's working
// database in a column drop-down, the chosen one shown below in an inspector frame, and the button
// that opens the CRS manager window. The mediator owns the CRS manager service and its window.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "epsg/db/EPSG_DB.h"
#include "epsg/gui/CRSInspectorFrame.h"
#include "epsg/gui/CRSManagerService.h"

class QLabel;
class QPushButton;

namespace Domain::EPSG {
class CoordRefSys;
class EPSG_ModuleData;
class ProjectCRS;
}

namespace Gui {

class ColumnComboBox;
class CRS_ColumnComboMediator;
class EntityUsersCheck;

class CRSSelectionFrameObserver {
public:
    virtual void OnCRSSelected() = 0;
    virtual void OnInspectorChanged() = 0;

protected:
    ~CRSSelectionFrameObserver() = default;
};

class CRSManagerMediator {
public:
    // Builds the manager window (reference, user, working databases); the window calls
    // OnManagerFormClosed before it goes. Without a builder the button opens nothing.
    using WindowBuilder = std::function<QWidget*(QWidget* owner, CRSManagerMediator& mediator, Domain::EPSG::EPSG_DB*,
                                                 Domain::EPSG::EPSG_DB*, Domain::EPSG::EPSG_DB*)>;

    explicit CRSManagerMediator(QWidget* owner, std::unique_ptr<CRSManagerService> service = nullptr);
    ~CRSManagerMediator();
    CRSManagerMediator(const CRSManagerMediator&) = delete;
    CRSManagerMediator& operator=(const CRSManagerMediator&) = delete;

    void ShowManager(Domain::EPSG::EPSG_DB* reference, Domain::EPSG::EPSG_DB* user, Domain::EPSG::EPSG_DB* working);
    void CloseManager();
    CRSManagerService& GetCRSManager() const { return *service; }
    void OnManagerFormClosed() { window = nullptr; }
    QWidget* GetManagerWindow() const { return window.data(); }
    void SetWindowBuilder(WindowBuilder builder) { build_window = std::move(builder); }
    bool CanShowManager() const { return static_cast<bool>(build_window); }
    // The check every geodetic window's delete asks, installed for as long as the mediator lives.
    void SetUsersCheck(std::unique_ptr<EntityUsersCheck> check);

private:
    QWidget* owner;
    std::unique_ptr<CRSManagerService> service;
    std::unique_ptr<EntityUsersCheck> users_check;
    QPointer<QWidget> window;
    WindowBuilder build_window;
};

class TCRSSelectionFrame : public QWidget,
                           public CRSInspectorFrameObserver,
                           public Domain::EPSG::EPSG_DB_Observer {
    Q_OBJECT
public:
    TCRSSelectionFrame(QWidget* parent, std::string databases_folder, CRSManagerMediator* mediator,
                       CRSSelectionFrameObserver* observer);
    ~TCRSSelectionFrame() override;

    void SetDatabase(Domain::EPSG::EPSG_DB* working, int code, int kind);
    void UpdateSelection();
    void UpdateInspector();
    void CRSListChange() { UpdateSelection(); }
    void CRSManagerButtonClick();
    void CRSControlsPanelResize();

    void OnInspectorChanged() override;
    void OnEntityTypeChanged(Domain::EPSG::EntityType type) override;
    void OnDatabaseChanged() override;
    void OnDatabaseClosed() override;

    int GetSelectedCode() const { return selected_code; }
    std::shared_ptr<Domain::EPSG::CoordRefSys> GetSelectedCRS() const { return selected_crs; }
    int GetSourceCode() const { return source_code; }
    int GetSourceKind() const { return source_kind; }
    CRS_ColumnComboMediator& GetListMediator() const { return *list_mediator; }
    TCRSInspectorFrame* GetInspector() const { return inspector; }
    Domain::EPSG::EPSG_ModuleData* GetModuleData() const { return module_data.get(); }
    // True while a report comes from the user's pick in the list, not from a binding or a notice.
    bool IsUserChoice() const { return user_choice; }

    QWidget* CRSControlsPanel = nullptr;
    QLabel* SelectCRSLabel = nullptr;
    ColumnComboBox* CRSList = nullptr;
    QPushButton* CRSManagerButton = nullptr;
    QWidget* CRSFramePanel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RefillList();
    // A pick of a CRS that only the reference or the user database holds copies it into the working
    // database first and says so; false when the copy failed.
    bool TakeOffered();
    // A picked CRS whose method the program does not implement is named as such, before the pick
    // is taken.
    void WarnOfMethod() const;
    void WatchUserDB(bool watch);
    void UpdateManagerButton();
    Domain::EPSG::EPSG_DB* Working() const;

    QPointer<TCRSInspectorFrame> inspector;
    std::unique_ptr<CRS_ColumnComboMediator> list_mediator;
    std::unique_ptr<Domain::EPSG::EPSG_ModuleData> module_data;
    Domain::EPSG::EPSG_DB* observed = nullptr;
    CRSSelectionFrameObserver* observer;
    int selected_code = 0;
    std::shared_ptr<Domain::EPSG::CoordRefSys> selected_crs;
    int source_code = 0;
    int source_kind = 2;
    bool user_choice = false;
    std::map<int, int> offered_from;  // listed codes the working database lacks, with their database's kind
    // Refills the list when the user database's CRSs change, as a Create CRS there does.
    struct UserDBWatch : Domain::EPSG::EPSG_DB_Observer {
        TCRSSelectionFrame* frame = nullptr;
        Domain::EPSG::EPSG_DB* db = nullptr;
        void OnEntityTypeChanged(Domain::EPSG::EntityType type) override { frame->OnEntityTypeChanged(type); }
        void OnDatabaseChanged() override { frame->OnDatabaseChanged(); }
        void OnDatabaseClosed() override { db = nullptr; }
    } user_watch;
    std::string databases_folder;
    CRSManagerMediator* mediator;
    static constexpr int crs_filter_kind = 4;
};

// The project's CRS as the user chooses it in the selection frame: each choice becomes the open
// project's CRS code (with its projection), which the project's save stores.
class ProjectCRSChoice : public CRSSelectionFrameObserver {
public:
    void Attach(TCRSSelectionFrame* selection_frame) { frame = selection_frame; }
    // Binds the frame to the project's working database and CRS, after each project opened. Only
    // the user's picks are choices: what a binding or a database notice selects leaves the project's
    // CRS alone, so a CRS the database lacks is never swapped for another behind the user's back.
    void Bind(Domain::EPSG::ProjectCRS& project);
    void OnCRSSelected() override;
    void OnInspectorChanged() override {}
    // Told the project's code after each choice.
    void SetOnChosen(std::function<void(int)> handler) { on_chosen = std::move(handler); }

private:
    std::function<void(int)> on_chosen;
    TCRSSelectionFrame* frame = nullptr;
    Domain::EPSG::ProjectCRS* project = nullptr;
};

}  // namespace Gui
