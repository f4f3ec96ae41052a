// The base of the entity windows: its life and close question, the database's notices, the
// previous/next walk, list locks, and the save that puts the stored fields back when it fails.
#include "epsg/gui/DBForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>

#include "epsg/Entity.h"
#include "epsg/EntityFactory.h"
#include "epsg/db/EPSGDao.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntityFrames.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

// The window observes its database from here until its destructor, so change notices can reach it
// at any point of its life, also between Release and the actual deletion. That is why the notice
// handlers test released first.
DBForm::DBForm(QWidget* owner, EPSG_DB* db) : QDialog(owner), database(db) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (database)
        database->AddObserver(this);
}

DBForm::~DBForm() {
    // OnDatabaseClosed has set the pointer to null if the database went first, so a window that
    // outlives its database does not touch it here.
    if (database)
        database->RemoveObserver(this);
}

void DBForm::Release() {
    if (released)
        return;
    // Set before hide and deleteLater, so a second call returns at once. The object itself lives
    // on until the event loop deletes it, which lets callers further up the stack finish in their
    // own members.
    released = true;
    hide();
    deleteLater();
}

void DBForm::closeEvent(QCloseEvent* event) {
    // The question is put only while the window is still in use. Ignoring the event keeps the
    // window open, which is what a Cancel or a failed save asks for.
    if (!released && !CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Release();
}

void DBForm::OnEntityTypeChanged(EntityType type) {
    if (released)
        return;
    LoadEntity(code);
    // LoadEntity can end in SetEntity(nullptr), which releases the window when its row is gone.
    // Without this second test the hooks and lists below would run for a dead window.
    if (released)
        return;
    EntityTypeChangedHook(type);
    RefreshLists(type);
    // The fields are rewritten only when the shown kind changed. A notice about another kind
    // refreshes the lists and does not call ShowEntity.
    if (entity && entity->GetEntityType() == type)
        ShowEntity();
}

void DBForm::OnDatabaseChanged() {
    if (released)
        return;
    LoadEntity(code);
    if (released)
        return;
    DatabaseChangedHook();
    RefreshAllLists();
    if (entity)
        ShowEntity();
}

void DBForm::OnDatabaseClosed() { database = nullptr; }

void DBForm::SetPlacement(int top, int left) {
    // A top of 0 means no placement was asked for, and left is then ignored too. Callers that want
    // the upper screen edge pass 1.
    if (top != 0)
        move(left, top);
}

void DBForm::SetEntity(std::shared_ptr<Entity> loaded) {
    entity = std::move(loaded);
    // A null entity releases the window, and code then keeps its last value.
    if (entity)
        code = entity->GetCode();
    else
        Release();
}

bool DBForm::IsEditable() const { return database && database->IsEditable(); }

void DBForm::UpdateNavigationButtons(EPSG_DAO* dao, int shown_code, QAbstractButton* previous,
                                     QAbstractButton* next) {
    if (!dao)
        return;
    // Both ends are tested: in a table of one row the code is first and last at once.
    if (previous)
        previous->setEnabled(!dao->IsFirstCode(shown_code));
    if (next)
        next->setEnabled(!dao->IsLastCode(shown_code));
}

int DBForm::GetNeighbourCode(EPSG_DAO* dao, int shown_code, QObject* sender, QAbstractButton* previous) {
    if (!dao)
        return 0;
    // A sender other than the previous button counts as next. NavigateClick takes a result of 0 as
    // no neighbour.
    return sender == previous ? dao->GetPreviousCode(shown_code) : dao->GetNextCode(shown_code);
}

void DBForm::RestoreLockedSelection(QObject* sender) {
    auto* widget = qobject_cast<QWidget*>(sender);
    const int lock = GetListLock(widget);
    if (lock == LIST_UNLOCKED)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(sender)) {
        // Signals are blocked so that putting the index back does not look like another choice and
        // run the list's handlers again.
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(lock);
        combo->blockSignals(blocked);
    }
}

bool DBForm::Save() {
    if (!ValidateFields() && ShowWarningMessage(TEXT_FIELDS_INVALID, MB_YESNO) != IDYES)
        return false;
    // The windows write their fields into the entity they show, which the table's cache shares
    // with every other window: a save that fails puts the stored fields back.
    EntityPtr stored;
    if (entity && (stored = NewEntity(entity->GetEntityType())))
        stored->Assign(*entity);
    std::string cause;
    bool saved = false;
    try {
        // SaveEntity can fail in two ways: by returning false, which leaves cause empty and shows
        // the plain message, or by throwing, which adds the error's own text to it.
        saved = SaveEntity();
    } catch (const std::exception& error) {
        cause = error.what();
    }
    if (!saved) {
        // The values are assigned back into the same object rather than the pointer being
        // replaced, because the other holders of that object must see them as well.
        if (stored && entity)
            entity->Assign(*stored);
        ShowErrorMessage(cause.empty() ? std::string(TEXT_UNABLE_TO_SAVE) : TEXT_UNABLE_TO_SAVE + ("\n\n" + cause),
                         MB_OK);
        return false;
    }
    // Stored now: from here on the window reads it from its database like any other.
    unsaved.reset();
    return true;
}

bool DBForm::CanClose() {
    // The order matters: IsUnchanged compares the fields with the entity and is asked only once an
    // entity is known to exist and the database can take a save.
    if (!database || database->IsReadOnly() || !entity || IsUnchanged())
        return true;
    const std::string text = entity->GetEntityTypeName() + " " + entity->GetCodeText() + " \"" + entity->GetName() +
                             "\" has been edited and not saved.\n\n Save now?";
    const int answer = ShowWarningMessage(text, MB_YESNOCANCEL);
    // Yes lets the window close only if the save succeeded, No closes it and drops the edits, and
    // Cancel keeps it open.
    if (answer == IDYES)
        return Save();
    return answer != IDCANCEL;
}

bool DBForm::FramesModified() const {
    return (id_frame && id_frame->IsModified()) || (meta_frame && meta_frame->IsModified());
}

void DBForm::StoreFrames() {
    if (id_frame)
        id_frame->StoreEntity();
    if (meta_frame)
        meta_frame->StoreEntity();
}

void DBForm::HideDetailButtons() {
    for (auto& button : detail_buttons)
        if (button)
            button->hide();
    // Kept as a flag as well, because a window that shows and hides its rows later must not bring
    // the buttons back.
    detail_buttons_shown = false;
    OnEmbedded();
}

Entity* DBForm::ReloadEntity() {
    LoadEntity(code);
    return entity.get();
}

void DBForm::NavigateClick(QObject* sender) {
    if (!entity || !CanClose())
        return;
    EPSG_DAO* dao = database ? database->GetDAO(entity->GetEntityType()) : nullptr;
    const int neighbour = GetNeighbourCode(dao, code, sender, PreviousBtn);
    const EntityType type = entity->GetEntityType();
    // The new window gets no owner, since this one is about to be deleted and would take a child
    // with it. A y of 0 is passed as 1 because SetPlacement would skip 0.
    if (neighbour != 0)
        DBFormFactory::ShowFormAt(type, nullptr, neighbour, y() == 0 ? 1 : y(), x(), database);
    Release();
}

}  // namespace Gui
