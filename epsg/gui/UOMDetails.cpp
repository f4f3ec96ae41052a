/*
 * Edits one unit of measure and shows, as the factors are typed, the conversion they give. The
 * constructor builds the controls, connects them, loads the entity and then fills both lists
 * before showing it, because a selection needs its rows. On saving, the controls are not written
 * through the window's own pointer: the unit is fetched again by its code, filled from the
 * controls and passed to the DAO.
 */
#include "epsg/gui/UOMDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ComboMediators.h"

namespace Gui {

using namespace Domain::EPSG;

TUOMDetails::TUOMDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("UOM Details");
    resize(480, 560);
    BuildLayout(false, true);
    auto* grid = new QGridLayout(Body);
    Type = new QComboBox(Body);
    Target = new ColumnComboBox(Body);
    Target->setMinimumWidth(260);
    TargetUOMBtn = new QPushButton("...", Body);
    TargetUOMBtn->setToolTip("Unit of Measure Details");
    TargetUOMBtn->setFixedWidth(30);
    FactorB = new QLineEdit(Body);
    FactorC = new QLineEdit(Body);
    Conversion = new QLabel(Body);
    Conversion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(new QLabel("Type:", Body), 0, 0);
    grid->addWidget(Type, 0, 1);
    grid->addWidget(new QLabel("Target:", Body), 1, 0);
    grid->addWidget(Target, 1, 1);
    grid->addWidget(TargetUOMBtn, 1, 2);
    grid->addWidget(new QLabel("Factor B:", Body), 2, 0);
    grid->addWidget(FactorB, 2, 1);
    grid->addWidget(new QLabel("Factor C:", Body), 3, 0);
    grid->addWidget(FactorC, 3, 1);
    grid->addWidget(new QLabel("Conversion to Target:", Body), 4, 0);
    grid->addWidget(Conversion, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    SetPlacement(top, left);
    AddDetailButton(TargetUOMBtn);
    type_mediator = std::make_unique<SingleColumnComboMediator>(Type);
    // Keeps a turn of the wheel over the box from changing the type by accident.
    type_mediator->DisableMouseWheel();
    target_mediator = std::make_unique<ColumnComboMediator>(Target, MediatorLayout::Plain);
    connect(FactorB, &QLineEdit::textChanged, this, [this] { FactorChange(); });
    connect(FactorC, &QLineEdit::textChanged, this, [this] { FactorChange(); });
    connect(TargetUOMBtn, &QPushButton::clicked, this, [this] { TargetUOMBtnClick(); });
    connect(Type, &QComboBox::activated, this, [this] { RestoreLockedSelection(Type); });
    connect(Target, &QComboBox::activated, this, [this] { RestoreLockedSelection(Target); });
    LoadEntity(code);
    // A failed load ends the setup here, since the calls below need the entity's code and values.
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetUOMDAO(), GetCode(), PreviousBtn, NextBtn);
    type_mediator->SetItems(UOMTypeNames());
    RefreshAllLists();
    ShowEntity();
}

// The mediators are only forward-declared in the header, so the unique_ptr members have to be
// destroyed here, where their types are complete.
TUOMDetails::~TUOMDetails() = default;

void TUOMDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    auto loaded = db ? db->GetUOMDAO()->Get(code) : nullptr;
    // The raw pointer does not keep the unit alive once loaded goes out of scope; it relies on the
    // entity passed to SetEntity. Both are replaced together, and both become null when nothing is
    // loaded.
    unit = loaded.get();
    SetEntity(loaded);
}

void TUOMDetails::RefreshLists(EntityType type) {
    if (type == EntityType::UOM && GetDatabase())
        target_mediator->FillAll(GetDatabase()->GetUOMDAO());
}

void TUOMDetails::RefreshAllLists() { RefreshLists(EntityType::UOM); }

void TUOMDetails::ShowEntity() {
    if (!unit)
        return;
    // The stored type number is used directly as the list index, so the order of UOMTypeNames must
    // match the stored numbers; a type of 2 selects the third name. Saving writes the index back
    // in the same way.
    type_mediator->SetItemIndex(unit->unit_of_meas_type);
    target_mediator->SelectCode(unit->target_uom_code);
    FactorB->setText(ToQString(FloatToText(unit->factor_b)));
    FactorC->setText(ToQString(FloatToText(unit->factor_c)));
    // QLineEdit emits textChanged only when its text really changes, so the label is also
    // refreshed directly. While the two factors are being set it can briefly combine the new B
    // with the previous C; this call comes after both.
    FactorChange();
    // For a base unit the button stays hidden even when detail buttons are shown.
    TargetUOMBtn->setVisible(AreDetailButtonsShown() && !unit->IsBaseUnit());
    ShowCommon(ToQString("Unit of Measure: " + unit->GetName()), {FactorB, FactorC}, {Type, Target});
}

// Works from the text in the two fields, not from the entity, so the label follows edits that are
// not saved yet.
void TUOMDetails::FactorChange() {
    Conversion->setText(ToQString(ConversionText(FromQString(FactorB->text()), FromQString(FactorC->text()))));
}

void TUOMDetails::TargetUOMBtnClick() {
    DBFormFactory::ShowForm(EntityType::UOM, this, target_mediator->GetSelectedCode(), GetDatabase());
}

bool TUOMDetails::IsUnchanged() {
    if (!unit)
        return true;
    if (FramesModified())
        return false;
    if (type_mediator->GetItemIndex() != unit->unit_of_meas_type)
        return false;
    const UOM* target = unit->GetTargetUOM();
    // With no resolved target, any selected row is a change, the first one (index 0) included.
    if (target ? target_mediator->DiffersFrom(target) : target_mediator->GetItemIndex() >= 0)
        return false;
    return !ValueChanged(FromQString(FactorB->text()), unit->factor_b) &&
           !ValueChanged(FromQString(FactorC->text()), unit->factor_c);
}

// Each check runs even after an earlier one failed, so the focus ends on the last field that is
// missing: with no type and an empty factor C, it is factor C that gets the focus.
bool TUOMDetails::ValidateFields() {
    bool ok = true;
    if (type_mediator->GetItemIndex() < 0) {
        Type->setFocus();
        ok = false;
    }
    if (target_mediator->GetItemIndex() < 0) {
        Target->setFocus();
        ok = false;
    }
    if (FactorB->text().trimmed().isEmpty()) {
        FactorB->setFocus();
        ok = false;
    }
    if (FactorC->text().trimmed().isEmpty()) {
        FactorC->setFocus();
        ok = false;
    }
    return ok;
}

bool TUOMDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!unit || !db)
        return false;
    // The window's entity stays alive while the save notifies and reloads.
    auto keep = db->GetUOMDAO()->Get(unit->uom_code);
    if (!keep)
        return false;
    StoreFrames();
    keep->unit_of_meas_type = type_mediator->GetItemIndex();
    keep->target_uom_code = target_mediator->GetSelectedCode();
    keep->factor_b = TextToDouble(FromQString(FactorB->text()), 0);
    keep->factor_c = TextToDouble(FromQString(FactorC->text()), 0);
    return db->GetUOMDAO()->Save(keep);
}

void TUOMDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // A resize can be handled before the constructor has made the mediator.
    if (target_mediator)
        target_mediator->ResizeColumns();
}

}  // namespace Gui
