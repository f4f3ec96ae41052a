/*
 * Edits the Greenwich longitude and unit of one prime meridian. The constructor builds the
 * controls, loads the entity by its code, then fills the unit list and shows the values. From
 * there data goes both ways: showing copies the entity into the controls, the change test compares
 * the two, and saving writes the controls back into the same entity before handing it to the DAO.
 * The unit list must be filled before a unit can be selected in it.
 */
#include "epsg/gui/PrimeMeridianDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"

namespace Gui {

using namespace Domain::EPSG;

TPrimeMeridianDetails::TPrimeMeridianDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code)
    : DBForm(owner, db) {
    setWindowTitle("Prime Meridian Details");
    resize(480, 560);
    BuildLayout(false, true);
    auto* grid = new QGridLayout(Body);
    GLon = new QLineEdit(Body);
    GLon->setMaxLength(80);
    UOM = new ColumnComboBox(Body);
    UOM->setMinimumWidth(260);
    UOMBtn = MakeDetailButton(Body, "Unit of Measure Details");
    grid->addWidget(new QLabel("Greenwich Longitude:", Body), 0, 0);
    grid->addWidget(GLon, 0, 1);
    grid->addWidget(new QLabel("Unit of Measure:", Body), 1, 0);
    grid->addWidget(UOM, 1, 1);
    grid->addWidget(UOMBtn, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    SetPlacement(top, left);
    AddDetailButton(UOMBtn);
    uom_mediator = std::make_unique<ColumnComboMediator>(UOM, MediatorLayout::Plain);
    // QComboBox emits activated for a choice made by the user and not for one set in code, so
    // showing an entity does not trigger the restore.
    connect(UOM, &QComboBox::activated, this, [this] { RestoreLockedSelection(UOM); });
    connect(UOMBtn, &QPushButton::clicked, this, [this] {
        DBFormFactory::ShowForm(EntityType::UOM, this, uom_mediator->GetSelectedCode(), GetDatabase());
    });
    LoadEntity(code);
    // With no entity there is no code to navigate from and nothing to show, so the frames, lists
    // and fields are left alone.
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetPrimeMeridianDAO(), GetCode(), PreviousBtn, NextBtn);
    RefreshAllLists();
    ShowEntity();
}

// Defined here, where ColumnComboMediator is a complete type; the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
TPrimeMeridianDetails::~TPrimeMeridianDetails() = default;

void TPrimeMeridianDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    meridian = db ? db->GetPrimeMeridianDAO()->Get(code) : nullptr;
    SetEntity(meridian);
}

void TPrimeMeridianDetails::RefreshLists(EntityType type) {
    if (type == EntityType::UOM && GetDatabase())
        uom_mediator->FillAll(GetDatabase()->GetUOMDAO());
}

void TPrimeMeridianDetails::RefreshAllLists() { RefreshLists(EntityType::UOM); }

void TPrimeMeridianDetails::ShowEntity() {
    if (!meridian)
        return;
    // In the meridian's own unit, as stored (a sexagesimal value stays encoded).
    GLon->setText(ToQString(FloatToText(meridian->greenwich_longitude)));
    uom_mediator->SelectCode(meridian->uom_code);
    ShowCommon(ToQString("Prime Meridian: " + meridian->GetName()), {GLon}, {UOM});
}

bool TPrimeMeridianDetails::IsUnchanged() {
    if (!meridian)
        return true;
    if (FramesModified())
        return false;
    if (ValueChanged(FromQString(GLon->text()), meridian->greenwich_longitude))
        return false;
    // With a resolved unit the selection is compared with it. Without one, the form counts as
    // unchanged only while nothing is selected (index -1); picking the first row, index 0, is
    // already a change.
    return !(meridian->uom ? uom_mediator->DiffersFrom(meridian->uom.get()) : uom_mediator->GetItemIndex() >= 0);
}

bool TPrimeMeridianDetails::ValidateFields() {
    if (uom_mediator->GetItemIndex() < 0) {
        UOM->setFocus();
        return false;
    }
    return true;
}

bool TPrimeMeridianDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!meridian || !db)
        return false;
    // A second shared pointer keeps the entity alive even if LoadEntity replaces meridian during
    // the save.
    auto keep = meridian;
    StoreFrames();
    keep->greenwich_longitude = TextToDouble(FromQString(GLon->text()), 0);
    keep->uom_code = uom_mediator->GetSelectedCode();
    return db->GetPrimeMeridianDAO()->Save(keep);
}

void TPrimeMeridianDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // The mediator is made late in the constructor, so it is still null for a resize handled
    // before that.
    if (uom_mediator)
        uom_mediator->ResizeColumns();
}

}  // namespace Gui
