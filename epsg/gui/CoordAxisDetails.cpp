/*
 * Shows one coordinate axis for editing, with two drop-downs run by mediators and three line
 * edits. The constructor builds the controls, loads the axis, fills the lists and then shows the
 * values, so that the codes of the axis have rows to be found in. The unchanged test compares the
 * controls with the loaded axis, and the save writes them back into that same object before
 * handing it to the DAO. Without an axis or a database the methods do nothing or report that there
 * is nothing to store.
 */
#include "epsg/gui/CoordAxisDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"

namespace Gui {

using namespace Domain::EPSG;

TCoordAxisDetails::TCoordAxisDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("Coordinate Axis Details");
    resize(484, 561);
    BuildLayout(false, false);
    auto* grid = new QGridLayout(Body);
    Name = new ColumnComboBox(Body);
    Name->setMinimumWidth(260);
    NameBtn = MakeDetailButton(Body, "Axis Name Details");
    Orientation = new QLineEdit(Body);
    Abbreviation = new QLineEdit(Body);
    UOM = new ColumnComboBox(Body);
    UOMBtn = MakeDetailButton(Body, "Unit of Measure Details");
    Order = new QLineEdit(Body);
    for (QLineEdit* edit : {Orientation, Abbreviation, Order})
        edit->setMaxLength(80);
    grid->addWidget(new QLabel("Name:", Body), 0, 0);
    grid->addWidget(Name, 0, 1);
    grid->addWidget(NameBtn, 0, 2);
    grid->addWidget(new QLabel("Orientation:", Body), 1, 0);
    grid->addWidget(Orientation, 1, 1);
    grid->addWidget(new QLabel("Abbreviation:", Body), 2, 0);
    grid->addWidget(Abbreviation, 2, 1);
    grid->addWidget(new QLabel("Unit of Measure:", Body), 3, 0);
    grid->addWidget(UOM, 3, 1);
    grid->addWidget(UOMBtn, 3, 2);
    grid->addWidget(new QLabel("Order:", Body), 4, 0);
    grid->addWidget(Order, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    SetPlacement(top, left);
    AddDetailButton(NameBtn);
    AddDetailButton(UOMBtn);
    // The mediators must exist before the lists are refreshed, because RefreshLists uses them
    // without a null check.
    name_mediator = std::make_unique<ColumnComboMediator>(Name, MediatorLayout::Plain);
    uom_mediator = std::make_unique<ColumnComboMediator>(UOM, MediatorLayout::Plain);
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so showing
    // an axis does not run this handler.
    connect(Name, &QComboBox::activated, this, [this] { RestoreLockedSelection(Name); });
    connect(UOM, &QComboBox::activated, this, [this] { RestoreLockedSelection(UOM); });
    // The code is read at the click, so the window opened is that of the axis name selected at
    // that moment.
    connect(NameBtn, &QPushButton::clicked, this, [this] {
        DBFormFactory::ShowForm(EntityType::CoordAxisName, this, name_mediator->GetSelectedCode(), GetDatabase());
    });
    connect(UOMBtn, &QPushButton::clicked, this, [this] {
        DBFormFactory::ShowForm(EntityType::UOM, this, uom_mediator->GetSelectedCode(), GetDatabase());
    });
    LoadEntity(code);
    // With no axis loaded the window keeps its empty controls, and the frames, navigation and
    // lists below are not set up.
    if (!HasEntity())
        return;
    CreateFrames();
    // CreateFrames may leave id_frame unset, which is why it is tested here and again in
    // IsUnchanged.
    if (id_frame) {
        id_frame->HideDeprecated();
        id_frame->HideName();
    }
    UpdateNavigationButtons(db->GetCoordAxisDAO(), GetCode(), PreviousBtn, NextBtn);
    RefreshAllLists();
    ShowEntity();
}

// Defined here because the header only forward-declares the mediator class, and unique_ptr needs
// the complete type to destroy it.
TCoordAxisDetails::~TCoordAxisDetails() = default;

void TCoordAxisDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    // Without a database the axis becomes null, and SetEntity is told so as well; the base class
    // and this window thus refer to the same object.
    axis = db ? db->GetCoordAxisDAO()->Get(code) : nullptr;
    SetEntity(axis);
}

void TCoordAxisDetails::RefreshLists(EntityType type) {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    // Other entity types are ignored, since this window has lists for these two only.
    if (type == EntityType::CoordAxisName)
        name_mediator->FillAll(db->GetCoordAxisNameDAO());
    else if (type == EntityType::UOM)
        uom_mediator->FillAll(db->GetUOMDAO());
}

void TCoordAxisDetails::RefreshAllLists() {
    RefreshLists(EntityType::CoordAxisName);
    RefreshLists(EntityType::UOM);
}

// A renamed axis name is the axis's own name: the caption follows at once.
void TCoordAxisDetails::EntityTypeChangedHook(EntityType type) {
    if (type == EntityType::CoordAxisName)
        ShowEntity();
}

void TCoordAxisDetails::DatabaseChangedHook() { ShowEntity(); }

void TCoordAxisDetails::ShowEntity() {
    if (!axis)
        return;
    name_mediator->SelectCode(axis->coord_axis_name_code);
    Orientation->setText(ToQString(axis->coord_axis_orientation));
    Abbreviation->setText(ToQString(axis->coord_axis_abbreviation));
    uom_mediator->SelectCode(axis->uom_code);
    Order->setText(QString::number(axis->coord_axis_order));
    ShowCommon(ToQString("Coordinate Axis: " + axis->GetName()), {Orientation, Abbreviation, Order}, {Name, UOM});
}

// Compares each control with the loaded axis and stops at the first difference. With no axis it
// reports no change, as there is nothing to store.
bool TCoordAxisDetails::IsUnchanged() {
    if (!axis)
        return true;
    if (id_frame && id_frame->IsModified())
        return false;
    // When the axis has a linked name, the selection is compared with it; when it has none, a
    // selected item is itself the change. The unit below follows the same rule.
    if (axis->axis_name ? name_mediator->DiffersFrom(axis->axis_name.get()) : name_mediator->GetItemIndex() >= 0)
        return false;
    // As typed: blanks around the texts count as a change here and are dropped when stored.
    if (FromQString(Orientation->text()) != axis->coord_axis_orientation ||
        FromQString(Abbreviation->text()) != axis->coord_axis_abbreviation)
        return false;
    if (axis->uom ? uom_mediator->DiffersFrom(axis->uom.get()) : uom_mediator->GetItemIndex() >= 0)
        return false;
    return TextToInt(FromQString(Order->text()), 0) == axis->coord_axis_order;
}

// Both lists are checked even when the first fails. If both lack a selection, the focus ends on
// the unit, because its check runs last.
bool TCoordAxisDetails::ValidateFields() {
    bool ok = true;
    if (name_mediator->GetItemIndex() < 0) {
        Name->setFocus();
        ok = false;
    }
    if (uom_mediator->GetItemIndex() < 0) {
        UOM->setFocus();
        ok = false;
    }
    return ok;
}

bool TCoordAxisDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!axis || !db)
        return false;
    // This is a second owner of the same object, not a copy: the assignments below change the
    // loaded axis itself, and it stays alive through Save even if the member is replaced
    // meanwhile.
    auto keep = axis;
    keep->coord_axis_name_code = name_mediator->GetSelectedCode();
    keep->coord_axis_orientation = TrimmedText(FromQString(Orientation->text()));
    keep->coord_axis_abbreviation = TrimmedText(FromQString(Abbreviation->text()));
    keep->uom_code = uom_mediator->GetSelectedCode();
    keep->coord_axis_order = TextToInt(FromQString(Order->text()), 0);
    return db->GetCoordAxisDAO()->Save(keep);
}

void TCoordAxisDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // A resize can arrive before the constructor has made the mediators, so each pointer is
    // tested.
    for (auto* mediator : {name_mediator.get(), uom_mediator.get()})
        if (mediator)
            mediator->ResizeColumns();
}

}  // namespace Gui
