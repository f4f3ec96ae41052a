#pragma once
// The base of every window that shows one entity of an EPSG database: it decides whether the
// window may edit, locks its lists when not, follows the database's change notices, and runs the
// common save, close, new, copy, delete and previous/next flows. DBFormFactory opens the detail
// window of an entity kind and a code.
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "epsg/EntityTypes.h"
#include "epsg/db/EPSG_DB.h"

class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace Domain::EPSG {
class EPSG_DAO;
class Entity;
}

namespace Gui {

class TEntityIDFrame;
class TEntityMetaFrame;

inline constexpr const char* TEXT_FIELDS_INVALID = "One or more fields are blank or invalid.\n\nContinue with save?";
inline constexpr const char* TEXT_UNABLE_TO_SAVE = "UNABLE TO SAVE DATA";
inline constexpr const char* TEXT_UNABLE_TO_DELETE = "UNABLE TO DELETE DATA";
inline constexpr const char* TEXT_CONFIRM_DELETE = "This record will be permanently deleted\n\n CONFIRM DELETE?";

// Users of an entity that forbid deleting it. The CRS manager's user search answers this where it
// is installed; without it only the database's own references are checked by the delete itself.
class EntityUsersCheck {
public:
    virtual ~EntityUsersCheck() = default;
    // The user lines (type, code, name) of the entity; empty when nothing refers to it.
    virtual std::vector<std::string> FindUsers(Domain::EPSG::EPSG_DB* db, Domain::EPSG::EntityType type, int code) = 0;
};
void SetEntityUsersCheck(EntityUsersCheck* check);
// Deletes through the access object of the type (dependent rows first); false when it did not.
bool DeleteByCode(Domain::EPSG::EPSG_DB& db, Domain::EPSG::EntityType type, int code);
EntityUsersCheck* GetEntityUsersCheck();

// The "..." button beside a reference field that opens the referenced entity's window.
QPushButton* MakeDetailButton(QWidget* parent, const char* hint);

class DBForm : public QDialog, public Domain::EPSG::EPSG_DB_Observer {
    Q_OBJECT
public:
    DBForm(QWidget* owner, Domain::EPSG::EPSG_DB* db);
    ~DBForm() override;

    void OnEntityTypeChanged(Domain::EPSG::EntityType type) override;
    void OnDatabaseChanged() override;
    void OnDatabaseClosed() override;

    virtual void OnEmbedded() {}
    virtual void RefreshLists(Domain::EPSG::EntityType /*type*/) {}
    virtual void RefreshAllLists() {}
    virtual void LoadEntity(int code) = 0;
    virtual void ShowEntity() = 0;
    virtual bool IsUnchanged() { return true; }
    virtual bool ValidateFields() { return true; }
    virtual bool SaveEntity() { return true; }
    virtual void EntityTypeChangedHook(Domain::EPSG::EntityType /*type*/) {}
    virtual void DatabaseChangedHook() {}

    void SetPlacement(int top, int left);
    void SetEditPanel(QWidget* panel) { edit_panel = panel; }
    QWidget* GetEditPanel() const { return edit_panel; }
    void AddDetailButton(QWidget* button) { detail_buttons.push_back(button); }
    void SetEntity(std::shared_ptr<Domain::EPSG::Entity> entity);
    bool IsEditable() const;
    void UpdateNavigationButtons(Domain::EPSG::EPSG_DAO* dao, int code, QAbstractButton* previous,
                                 QAbstractButton* next);
    int GetNeighbourCode(Domain::EPSG::EPSG_DAO* dao, int code, QObject* sender, QAbstractButton* previous);
    // Puts a locked list back to the index kept in its lock.
    static void RestoreLockedSelection(QObject* sender);
    bool Save();
    bool CanClose();

    void HideDetailButtons();
    bool AreDetailButtonsShown() const { return detail_buttons_shown; }
    Domain::EPSG::Entity* ReloadEntity();
    bool HasEntity() const { return entity != nullptr; }
    Domain::EPSG::Entity* GetEntity() const { return entity.get(); }
    int GetCode() const { return code; }
    Domain::EPSG::EPSG_DB* GetDatabase() const { return database; }
    // A record made by New and not saved yet: it is stored by the first save, and nothing is
    // stored when the window closes without one.
    bool IsNew() const { return unsaved != nullptr; }
    // Released: freed once the current event is handled; nothing more is shown.
    bool IsReleased() const { return released; }
    void Release();

    // The common flows of the buttons.
    bool CreateEntity(Domain::EPSG::EntityType type, const Domain::EPSG::Entity* source);
    bool NewCoordOp(int type_index);
    void DeleteEntityClick();
    void NavigateClick(QObject* sender);

    TEntityIDFrame* GetIDFrame() const { return id_frame; }
    TEntityMetaFrame* GetMetaFrame() const { return meta_frame; }

    // The common layout: edit panel with the identity and metadata hosts and a body, and the button
    // bar. Built by the concrete windows that use it.
    QWidget* EditPanel = nullptr;
    QWidget* EntityIdPanel = nullptr;
    QWidget* EntityMetaPanel = nullptr;
    QWidget* Body = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* PreviousBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* NewBtn = nullptr;
    QPushButton* CopyBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void BuildLayout(bool edit_buttons, bool meta_panel);
    void CreateFrames();
    // The shared part of every window's ShowEntity: frames, locks and the editing buttons.
    void ShowCommon(const QString& caption, const std::vector<QWidget*>& edits, const std::vector<QWidget*>& lists);
    // A copy of the source under the next free user code, stored; null when that failed.
    std::shared_ptr<Domain::EPSG::Entity> CopyAsUserEntity(Domain::EPSG::EntityType type,
                                                           const Domain::EPSG::Entity& source);

    // Whether the identity or metadata frame holds an edit; writes both frames into the entity.
    bool FramesModified() const;
    void StoreFrames();
    // What LoadEntity shows for a code before reading the database: the unsaved record of New.
    template <class T>
    std::shared_ptr<T> UnsavedEntity(int wanted_code) {
        return std::dynamic_pointer_cast<T>(TakeUnsaved(wanted_code));
    }

    TEntityIDFrame* id_frame = nullptr;
    TEntityMetaFrame* meta_frame = nullptr;

private:
    std::shared_ptr<Domain::EPSG::Entity> TakeUnsaved(int wanted_code);
    // Opens the window of a new record that is not stored yet; a window that does not take it
    // (its LoadEntity reads only the database) gets it stored first.
    bool ShowUnsaved(Domain::EPSG::EntityType type, std::shared_ptr<Domain::EPSG::Entity> created);
    int NextUnusedUserCode(Domain::EPSG::EPSG_DAO& dao, Domain::EPSG::EntityType type) const;
    std::shared_ptr<Domain::EPSG::Entity> unsaved;

    Domain::EPSG::EPSG_DB* database;
    QWidget* edit_panel = nullptr;
    std::vector<QPointer<QWidget>> detail_buttons;
    bool detail_buttons_shown = true;
    std::shared_ptr<Domain::EPSG::Entity> entity;
    int code = 0;
    bool released = false;
};

class DBFormFactory {
public:
    using Creator = std::function<DBForm*(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code)>;
    // Null for a kind without a window. The window may have released itself (no entity).
    static DBForm* CreateForm(Domain::EPSG::EntityType type, QWidget* owner, int code, int top, int left,
                              Domain::EPSG::EPSG_DB* db);
    static bool ShowFormAt(Domain::EPSG::EntityType type, QWidget* owner, int code, int top, int left,
                           Domain::EPSG::EPSG_DB* db);
    // Cascades 20 pixels down and right of the owner.
    static bool ShowForm(Domain::EPSG::EntityType type, QWidget* owner, int code, Domain::EPSG::EPSG_DB* db);
    // The window's edit panel moved into the host; the window itself is never shown.
    static DBForm* CreateEmbeddedForm(Domain::EPSG::EntityType type, QWidget* owner, QWidget* host, int code,
                                      Domain::EPSG::EPSG_DB* db);
    // The last window the factory showed: tests reach a window opened by a button through it.
    static DBForm* LastShown();
    static void Register(Domain::EPSG::EntityType type, Creator creator);
};

}  // namespace Gui
