/*
 * Shows one ellipsoid in a window and writes the user's edits back to it. The constructor builds
 * the controls and loads the entity, and goes on to make the frames, fill the unit list and show
 * values when there is one. LoadEntity sets the shared ellipsoid pointer; ShowEntity copies it
 * into the controls, IsUnchanged compares the two, and SaveEntity carries the controls back and
 * stores the result. Which of the three size values is derived comes from the entity, so its
 * constants are computed after a load and again after a save.
 */
#include "epsg/gui/EllipsoidDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

QLabel* Mark(QWidget* parent) {
    auto* mark = new QLabel("*", parent);
    mark->setToolTip("Derived from the other two values");
    mark->setStyleSheet("color: #1f5fa8; font-weight: bold;");
    return mark;
}

}  // namespace

TEllipsoidDetails::TEllipsoidDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("Ellipsoid Details");
    resize(480, 560);
    BuildLayout(true, true);
    auto* grid = new QGridLayout(Body);
    SMA = new QLineEdit(Body);
    InvFlattening = new QLineEdit(Body);
    SMinA = new QLineEdit(Body);
    Comp_a = Mark(Body);
    Comp_f = Mark(Body);
    Comp_b = Mark(Body);
    UOM = new ColumnComboBox(Body);
    UOMBtn = new QPushButton("...", Body);
    UOMBtn->setToolTip("Unit of Measure Details");
    UOMBtn->setFixedWidth(30);
    grid->addWidget(new QLabel("Semi-major Axis:", Body), 0, 0);
    grid->addWidget(SMA, 0, 1);
    grid->addWidget(Comp_a, 0, 2);
    grid->addWidget(new QLabel("Inverse Flattening:", Body), 1, 0);
    grid->addWidget(InvFlattening, 1, 1);
    grid->addWidget(Comp_f, 1, 2);
    grid->addWidget(new QLabel("Semi-minor Axis:", Body), 2, 0);
    grid->addWidget(SMinA, 2, 1);
    grid->addWidget(Comp_b, 2, 2);
    grid->addWidget(new QLabel("Unit of Measure:", Body), 3, 0);
    grid->addWidget(UOM, 3, 1);
    grid->addWidget(UOMBtn, 3, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    SetPlacement(top, left);
    AddDetailButton(UOMBtn);
    uom_mediator = std::make_unique<ColumnComboMediator>(UOM, MediatorLayout::Plain);
    // Qt emits activated for picks by the user and not when code sets the index, so selecting the
    // stored unit in ShowEntity does not run this.
    connect(UOM, &QComboBox::activated, this, [this] { RestoreLockedSelection(UOM); });
    connect(UOMBtn, &QPushButton::clicked, this, [this] {
        // The code comes from the list and not from the ellipsoid, so a unit picked but not yet
        // saved opens its own details.
        DBFormFactory::ShowForm(EntityType::UOM, this, uom_mediator->GetSelectedCode(), GetDatabase());
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { CreateEntity(EntityType::Ellipsoid, nullptr); });
    // The member is read at the click, so the copy is made from the entity loaded by then and not
    // from the one the window opened with.
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CreateEntity(EntityType::Ellipsoid, ellipsoid.get()); });
    LoadEntity(code);
    // A code that gives no entity leaves ellipsoid null, and the next statement dereferences it.
    if (!HasEntity())
        return;
    ellipsoid->ComputeConstants();
    CreateFrames();
    UpdateNavigationButtons(db->GetEllipsoidDAO(), GetCode(), PreviousBtn, NextBtn);
    // The unit list gets its rows before ShowEntity selects the ellipsoid's unit in it.
    RefreshLists(EntityType::UOM);
    ShowEntity();
}

// Defaulted here and not in the header because deleting the unique_ptr's mediator needs its
// complete type, which the header only forward-declares.
TEllipsoidDetails::~TEllipsoidDetails() = default;

void TEllipsoidDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    // An entity that is not saved yet is looked for first, and the database is asked only when
    // there is none. With neither, ellipsoid becomes null and SetEntity is given that null too.
    ellipsoid = UnsavedEntity<Ellipsoid>(code);
    if (!ellipsoid && db)
        ellipsoid = db->GetEllipsoidDAO()->Get(code);
    if (ellipsoid)
        ellipsoid->ComputeConstants();
    SetEntity(ellipsoid);
}

void TEllipsoidDetails::RefreshLists(EntityType type) {
    // Units are the one list this window holds, so a refresh for another entity type does nothing.
    if (type == EntityType::UOM && GetDatabase())
        uom_mediator->FillAll(GetDatabase()->GetUOMDAO());
}

void TEllipsoidDetails::RefreshAllLists() { RefreshLists(EntityType::UOM); }

void TEllipsoidDetails::ShowEntity() {
    if (!ellipsoid)
        return;
    SMA->setText(ToQString(FloatToText(ellipsoid->semi_major_axis)));
    SMinA->setText(ToQString(FloatToText(ellipsoid->semi_minor_axis)));
    // On a sphere both axes are equal, so the flattening (a - b) / a is 0 and has no finite
    // inverse. With a = b = 6371000 the field is left blank instead of showing a meaningless
    // number.
    InvFlattening->setText(ellipsoid->semi_major_axis != ellipsoid->semi_minor_axis
                               ? ToQString(FloatToText(ellipsoid->inv_flattening))
                               : QString());
    Comp_a->setVisible(ellipsoid->IsSemiMajorAxisDerived());
    Comp_f->setVisible(ellipsoid->IsInverseFlatteningDerived());
    Comp_b->setVisible(ellipsoid->IsSemiMinorAxisDerived());
    uom_mediator->SelectCode(ellipsoid->uom_code);
    ShowCommon(ToQString("Ellipsoid: " + ellipsoid->GetName()), {SMA, InvFlattening, SMinA}, {UOM});
}

bool TEllipsoidDetails::IsUnchanged() {
    if (!ellipsoid)
        return true;
    if (FramesModified())
        return false;
    // A value is compared only if it is a defining one and stored as nonzero; derived values are
    // results and are left out. The field's text has been through FloatToText, so the comparison
    // takes a tolerance instead of asking for exact equality.
    const auto changed = [](bool derived, double stored, QLineEdit* edit, double tolerance) {
        return !derived && stored != 0 && ValueChanged(FromQString(edit->text()), stored, tolerance);
    };
    if (changed(ellipsoid->IsSemiMajorAxisDerived(), ellipsoid->semi_major_axis, SMA, 1e-6) ||
        changed(ellipsoid->IsInverseFlatteningDerived(), ellipsoid->inv_flattening, InvFlattening, 1e-9) ||
        changed(ellipsoid->IsSemiMinorAxisDerived(), ellipsoid->semi_minor_axis, SMinA, 1e-6))
        return false;
    return !(ellipsoid->uom && uom_mediator->DiffersFrom(ellipsoid->uom.get()));
}

bool TEllipsoidDetails::ValidateFields() {
    int given = 0;
    for (QLineEdit* edit : {SMA, InvFlattening, SMinA})
        given += edit->text().trimmed().isEmpty() ? 0 : 1;
    // An ellipsoid is defined by its semi-major axis and one more value. Both axes filled in gives
    // 2 and passes; inverse flattening and semi-minor axis alone also give 2 but fail for want of
    // the semi-major axis.
    bool ok = !SMA->text().trimmed().isEmpty() && given >= 2;
    if (uom_mediator->GetItemIndex() < 0) {
        UOM->setFocus();
        ok = false;
    }
    return ok;
}

bool TEllipsoidDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!ellipsoid || !db)
        return false;
    // This second reference keeps the entity alive to the end of the method, even if the notice
    // sent by the save makes the window load or drop its own.
    auto keep = ellipsoid;
    StoreFrames();
    EllipsoidShown shown;
    // The values and marks as they were shown go to GetEllipsoidToStore together with the typed
    // text, so they have to be read before the entity is overwritten below.
    shown.values = {keep->semi_major_axis, keep->inv_flattening, keep->semi_minor_axis};
    shown.inverse_flattening_derived = keep->IsInverseFlatteningDerived();
    shown.semi_minor_axis_derived = keep->IsSemiMinorAxisDerived();
    const EllipsoidValues values = GetEllipsoidToStore(shown, FromQString(SMA->text()),
                                                       FromQString(InvFlattening->text()), FromQString(SMinA->text()));
    keep->semi_major_axis = values.semi_major_axis;
    keep->inv_flattening = values.inverse_flattening;
    keep->semi_minor_axis = values.semi_minor_axis;
    keep->uom_code = uom_mediator->GetSelectedCode();
    // Constants computed from the old values do not fit the new ones, so they are dropped before
    // the entity is stored.
    keep->ResetConstants();
    // What the store reports is the answer; the constants are derived again for the display.
    const bool saved = db->GetEllipsoidDAO()->Save(keep);
    // The notice of the save showed the entity already; derive again from the stored definition so
    // that the marks show which value is derived.
    keep->semi_major_axis = values.semi_major_axis;
    keep->inv_flattening = values.inverse_flattening;
    keep->semi_minor_axis = values.semi_minor_axis;
    keep->ResetConstants();
    keep->ComputeConstants();
    // After a failed save the fields keep what the user typed. A window released during the save
    // must not have its controls touched.
    if (saved && !IsReleased())
        ShowEntity();
    return saved;
}

void TEllipsoidDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // The mediator is null until the constructor has made it, and a resize handled before then has
    // no columns to fit.
    if (uom_mediator)
        uom_mediator->ResizeColumns();
}

}  // namespace Gui
