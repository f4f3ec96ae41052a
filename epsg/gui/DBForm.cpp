#include "epsg/gui/DBForm.h"

#include <map>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "epsg/CoordOpEntities.h"
#include "epsg/Entity.h"
#include "epsg/EntityFactory.h"
#include "epsg/db/EPSGDao.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntityFrames.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

void RegisterDetailForms();

namespace {

EntityUsersCheck* g_users_check = nullptr;
QPointer<DBForm> g_last_shown;
// The record New hands to the window it opens, for that window's first LoadEntity.
struct PendingNew {
    std::shared_ptr<Entity> entity;
    EPSG_DB* db = nullptr;
} g_pending_new;

std::map<EntityType, DBFormFactory::Creator>& Creators() {
    static std::map<EntityType, DBFormFactory::Creator> creators;
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterDetailForms();
    }
    return creators;
}

}  // namespace

bool DeleteByCode(EPSG_DB& db, EntityType type, int code) {
    switch (type) {
        case EntityType::UOM: return db.GetUOMDAO()->Delete(code);
        case EntityType::Ellipsoid: return db.GetEllipsoidDAO()->Delete(code);
        case EntityType::CoordAxis: return db.GetCoordAxisDAO()->Delete(code);
        case EntityType::CoordAxisName: return db.GetCoordAxisNameDAO()->Delete(code);
        case EntityType::CoordOpMethod: return db.GetCoordOpMethodDAO()->Delete(code);
        case EntityType::CoordOpParm: return db.GetCoordOpParmDAO()->Delete(code);
        case EntityType::CoordOp: return db.GetCoordOpDAO()->Delete(code);
        case EntityType::CoordRefSys: return db.GetCoordRefSysDAO()->Delete(code);
        case EntityType::CoordSys: return db.GetCoordSysDAO()->Delete(code);
        case EntityType::Datum: return db.GetDatumDAO()->Delete(code);
        case EntityType::Extent: return db.GetExtentDAO()->Delete(code);
        case EntityType::PrimeMeridian: return db.GetPrimeMeridianDAO()->Delete(code);
        default: return false;
    }
}

QPushButton* MakeDetailButton(QWidget* parent, const char* hint) {
    auto* button = new QPushButton("...", parent);
    if (hint)
        button->setToolTip(hint);
    button->setFixedWidth(30);
    button->setAutoDefault(false);
    return button;
}

void SetEntityUsersCheck(EntityUsersCheck* check) { g_users_check = check; }
EntityUsersCheck* GetEntityUsersCheck() { return g_users_check; }

DBForm::DBForm(QWidget* owner, EPSG_DB* db) : QDialog(owner), database(db) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    if (database)
        database->AddObserver(this);
}

DBForm::~DBForm() {
    if (database)
        database->RemoveObserver(this);
}

void DBForm::Release() {
    if (released)
        return;
    released = true;
    hide();
    deleteLater();
}

void DBForm::closeEvent(QCloseEvent* event) {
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
    if (released)
        return;
    EntityTypeChangedHook(type);
    RefreshLists(type);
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
    if (top != 0)
        move(left, top);
}

void DBForm::SetEntity(std::shared_ptr<Entity> loaded) {
    entity = std::move(loaded);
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
    return sender == previous ? dao->GetPreviousCode(shown_code) : dao->GetNextCode(shown_code);
}

void DBForm::RestoreLockedSelection(QObject* sender) {
    auto* widget = qobject_cast<QWidget*>(sender);
    const int lock = GetListLock(widget);
    if (lock == LIST_UNLOCKED)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(sender)) {
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(lock);
        combo->blockSignals(blocked);
    }
}

std::shared_ptr<Entity> DBForm::TakeUnsaved(int wanted_code) {
    if (unsaved && unsaved->GetCode() == wanted_code)
        return unsaved;
    if (g_pending_new.entity && g_pending_new.db == database && database &&
        g_pending_new.entity->GetCode() == wanted_code) {
        unsaved = std::move(g_pending_new.entity);
        g_pending_new = {};
        return unsaved;
    }
    return nullptr;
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
        saved = SaveEntity();
    } catch (const std::exception& error) {
        cause = error.what();
    }
    if (!saved) {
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
    if (!database || database->IsReadOnly() || !entity || IsUnchanged())
        return true;
    const std::string text = entity->GetEntityTypeName() + " " + entity->GetCodeText() + " \"" + entity->GetName() +
                             "\" has been edited and not saved.\n\n Save now?";
    const int answer = ShowWarningMessage(text, MB_YESNOCANCEL);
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
    detail_buttons_shown = false;
    OnEmbedded();
}

Entity* DBForm::ReloadEntity() {
    LoadEntity(code);
    return entity.get();
}

std::shared_ptr<Entity> DBForm::CopyAsUserEntity(EntityType type, const Entity& source) {
    EPSG_DAO* dao = database ? database->GetDAO(type) : nullptr;
    if (!dao)
        return nullptr;
    const int new_code = dao->GetNextUserCode();
    if (new_code == 0)
        return nullptr;
    EntityPtr copy = NewEntity(type);
    if (!copy)
        return nullptr;
    copy->Assign(source);
    copy->SetCode(new_code);
    copy->meta_data.data_source = "USER";
    copy->meta_data.revision_date = TodayDate();
    copy->meta_data.unreadable_revision_date.clear();
    return database->Add(copy);
}

bool DBForm::CreateEntity(EntityType type, const Entity* source) {
    std::shared_ptr<Entity> created;
    if (database && database->IsEditable()) {
        if (source) {
            created = CopyAsUserEntity(type, *source);
        } else {
            // A new record is only shown: its window stores it when the user saves it.
            created = NewEntity(type);
            EPSG_DAO* dao = database->GetDAO(type);
            if (created && dao)
                created->SetCode(NextUnusedUserCode(*dao, type));
            if (!dao || (created && created->GetCode() == 0))
                created.reset();
            if (created)
                return ShowUnsaved(type, created);
        }
    }
    if (!created) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return false;
    }
    return DBFormFactory::ShowForm(type, this, created->GetCode(), database);
}

bool DBForm::NewCoordOp(int type_index) {
    EPSG_DAO* dao = database && database->IsEditable() ? database->GetDAO(EntityType::CoordOp) : nullptr;
    auto op = std::make_shared<CoordOp>();
    op->coord_op_type = type_index;
    op->SetCode(dao ? NextUnusedUserCode(*dao, EntityType::CoordOp) : 0);
    if (op->GetCode() == 0) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return false;
    }
    return ShowUnsaved(EntityType::CoordOp, op);
}

int DBForm::NextUnusedUserCode(EPSG_DAO& dao, EntityType type) const {
    // Another window may hold an unsaved record under the next code: its save must not be
    // overwritten by this one's.
    auto held = [&](int wanted) {
        for (QWidget* widget : QApplication::allWidgets()) {
            const auto* form = qobject_cast<const DBForm*>(widget);
            if (form && form != this && form->IsNew() && form->GetDatabase() == database && form->GetCode() == wanted &&
                form->GetEntity() && form->GetEntity()->GetEntityType() == type)
                return true;
        }
        return false;
    };
    int code = dao.GetNextUserCode();
    while (code != 0 && (held(code) || dao.CodeExists(code)))
        ++code;
    return code;
}

bool DBForm::ShowUnsaved(EntityType type, std::shared_ptr<Entity> created) {
    g_pending_new = {created, database};
    const bool shown = DBFormFactory::ShowForm(type, this, created->GetCode(), database);
    const bool taken = !g_pending_new.entity;
    g_pending_new = {};
    if (taken)
        return shown;
    // A window that cannot show an unsaved record gets it stored first, as before.
    created = database->Add(created);
    if (!created) {
        ShowErrorMessage(TEXT_UNABLE_TO_SAVE, MB_OK);
        return false;
    }
    return DBFormFactory::ShowForm(type, this, created->GetCode(), database);
}

void DBForm::DeleteEntityClick() {
    if (!entity || !database || !database->IsEditable())
        return;
    // Nothing of an unsaved new record is stored: deleting it only drops the window.
    if (IsNew()) {
        if (ShowWarningMessage(TEXT_CONFIRM_DELETE, MB_YESNO) == IDYES)
            Release();
        return;
    }
    if (g_users_check) {
        const auto users = g_users_check->FindUsers(database, entity->GetEntityType(), code);
        if (!users.empty()) {
            std::string text = entity->GetEntityTypeName() + " code " + std::to_string(code) +
                               " cannot be deleted because it is still used by the following:\n\n";
            for (const auto& line : users)
                text += line + "\n";
            ShowErrorMessage(text, MB_OK);
            return;
        }
    }
    if (ShowWarningMessage(TEXT_CONFIRM_DELETE, MB_YESNO) != IDYES)
        return;
    EPSG_DAO* dao = database->GetDAO(entity->GetEntityType());
    bool deleted = false;
    try {
        deleted = dao && DeleteByCode(*database, entity->GetEntityType(), code);
    } catch (const std::exception& error) {
        ShowErrorMessage(std::string(TEXT_UNABLE_TO_DELETE) + "\n\n" + error.what(), MB_OK);
        return;
    }
    if (!deleted) {
        ShowErrorMessage(TEXT_UNABLE_TO_DELETE, MB_OK);
        return;
    }
    Release();
}

void DBForm::NavigateClick(QObject* sender) {
    if (!entity || !CanClose())
        return;
    EPSG_DAO* dao = database ? database->GetDAO(entity->GetEntityType()) : nullptr;
    const int neighbour = GetNeighbourCode(dao, code, sender, PreviousBtn);
    const EntityType type = entity->GetEntityType();
    if (neighbour != 0)
        DBFormFactory::ShowFormAt(type, nullptr, neighbour, y() == 0 ? 1 : y(), x(), database);
    Release();
}

void DBForm::BuildLayout(bool edit_buttons, bool meta_panel) {
    auto* outer = new QVBoxLayout(this);
    EditPanel = new QWidget(this);
    EditPanel->setObjectName("EditPanel");
    auto* edit_layout = new QVBoxLayout(EditPanel);
    edit_layout->setContentsMargins(0, 0, 0, 0);
    EntityIdPanel = new QWidget(EditPanel);
    edit_layout->addWidget(EntityIdPanel);
    Body = new QWidget(EditPanel);
    edit_layout->addWidget(Body, 1);
    if (meta_panel) {
        EntityMetaPanel = new QWidget(EditPanel);
        edit_layout->addWidget(EntityMetaPanel);
    }
    outer->addWidget(EditPanel, 1);
    auto* bar = new QHBoxLayout;
    QFont courier("Courier");
    courier.setPixelSize(16);
    courier.setBold(true);
    PreviousBtn = new QPushButton("<", this);
    PreviousBtn->setToolTip("Previous");
    PreviousBtn->setFont(courier);
    PreviousBtn->setFixedWidth(36);
    NextBtn = new QPushButton(">", this);
    NextBtn->setToolTip("Next");
    NextBtn->setFont(courier);
    NextBtn->setFixedWidth(36);
    bar->addWidget(PreviousBtn);
    bar->addWidget(NextBtn);
    bar->addStretch(1);
    if (edit_buttons) {
        NewBtn = new QPushButton("New", this);
        NewBtn->setToolTip("Create new record");
        CopyBtn = new QPushButton("Copy", this);
        CopyBtn->setToolTip("Copy to new record");
        SaveBtn = new QPushButton("Save", this);
        SaveBtn->setToolTip("Save record (code > 32768 only)");
        DeleteBtn = new QPushButton("Delete", this);
        DeleteBtn->setToolTip("Delete record (code > 32768 only)");
        for (QPushButton* button : {NewBtn, CopyBtn, SaveBtn, DeleteBtn}) {
            button->setAutoDefault(false);
            bar->addWidget(button);
        }
        connect(SaveBtn, &QPushButton::clicked, this, [this] { Save(); });
        connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteEntityClick(); });
    }
    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setAutoDefault(false);
    bar->addWidget(CloseBtn);
    outer->addLayout(bar);
    PreviousBtn->setAutoDefault(false);
    NextBtn->setAutoDefault(false);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(PreviousBtn, &QPushButton::clicked, this, [this] { NavigateClick(PreviousBtn); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NavigateClick(NextBtn); });
    SetEditPanel(EditPanel);
}

void DBForm::CreateFrames() {
    if (!entity)
        return;
    id_frame = new TEntityIDFrame(EntityIdPanel, IsEditable(), entity.get());
    if (EntityMetaPanel)
        meta_frame = new TEntityMetaFrame(EntityMetaPanel, IsEditable(), entity.get());
}

void DBForm::ShowCommon(const QString& caption, const std::vector<QWidget*>& edits,
                        const std::vector<QWidget*>& lists) {
    setWindowTitle(caption);
    const bool editable = IsEditable();
    if (id_frame)
        id_frame->ShowEntity(entity.get(), editable);
    if (meta_frame)
        meta_frame->ShowEntity(entity.get(), editable);
    for (QWidget* edit : edits) {
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->setReadOnly(!editable);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(edit))
            memo->setReadOnly(!editable);
    }
    for (QWidget* list : lists) {
        auto* combo = qobject_cast<QComboBox*>(list);
        SetListLock(list, editable ? LIST_UNLOCKED : (combo ? combo->currentIndex() : -1));
    }
    for (QPushButton* button : {NewBtn, CopyBtn, SaveBtn, DeleteBtn})
        if (button)
            button->setEnabled(editable);
}

DBForm* DBFormFactory::CreateForm(EntityType type, QWidget* owner, int code, int top, int left, EPSG_DB* db) {
    const auto found = Creators().find(type == EntityType::Area ? EntityType::Extent : type);
    if (found == Creators().end())
        return nullptr;
    return found->second(owner, db, left, top, code);
}

bool DBFormFactory::ShowFormAt(EntityType type, QWidget* owner, int code, int top, int left, EPSG_DB* db) {
    if (code == 0)
        return false;
    DBForm* form = CreateForm(type, owner, code, top, left, db);
    if (!form || !form->HasEntity())
        return false;
    form->show();
    form->raise();
    g_last_shown = form;
    return true;
}

bool DBFormFactory::ShowForm(EntityType type, QWidget* owner, int code, EPSG_DB* db) {
    QWidget* window = owner ? owner->window() : nullptr;
    const int top = window ? window->y() + 20 : 0;
    const int left = window ? window->x() + 20 : 0;
    return ShowFormAt(type, owner, code, top, left, db);
}

DBForm* DBFormFactory::CreateEmbeddedForm(EntityType type, QWidget* owner, QWidget* host, int code, EPSG_DB* db) {
    if (code == 0)
        return nullptr;
    DBForm* form = CreateForm(type, owner, code, 0, 0, db);
    if (form && form->HasEntity() && form->GetEditPanel() && host) {
        if (!host->layout())
            new QVBoxLayout(host);
        host->layout()->addWidget(form->GetEditPanel());
    }
    return form;
}

DBForm* DBFormFactory::LastShown() { return g_last_shown.data(); }

void DBFormFactory::Register(EntityType type, Creator creator) { Creators()[type] = std::move(creator); }

}  // namespace Gui
