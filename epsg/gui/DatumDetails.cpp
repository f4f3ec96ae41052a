/*
 * Shows and edits one datum: its type, origin, epochs, and its references to an ellipsoid, a prime
 * meridian and an extent. The constructor builds the widgets and their mediators, loads the datum,
 * fills the lists and then shows the values; later change notices from DBForm repeat the last
 * three steps. The datum held here and the entity held by the base are the same object, so the
 * frames, the fields and the rollback in DBForm::Save work on one record. The database's schema
 * state decides which fields are shown and where the extent is stored.
 */
#include "epsg/gui/DatumDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ComboMediators.h"

namespace Gui {

using namespace Domain::EPSG;

TDatumDetails::TDatumDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("Geodetic Datum Details");
    resize(480, 560);
    BuildLayout(true, true);
    auto* grid = new QGridLayout(Body);
    Type = new QComboBox(Body);
    Origin = new QPlainTextEdit(Body);
    Origin->setMaximumHeight(70);
    PublicationDateLabel = new QLabel("Publication Date:", Body);
    PublicationDate = new QLineEdit(Body);
    EllipsoidLabel = new QLabel("Ellipsoid:", Body);
    Ellipsoid = new ColumnComboBox(Body);
    EllipsoidBtn = MakeDetailButton(Body, "Ellipsoid Details");
    PrimeMeridianLabel = new QLabel("Prime Meridian:", Body);
    PrimeMeridian = new ColumnComboBox(Body);
    PrimeMeridianBtn = MakeDetailButton(Body, "Prime Meridian Details");
    ExtentLabel = new QLabel("Extent:", Body);
    Extent = new ColumnComboBox(Body);
    ExtentBtn = MakeDetailButton(Body, "Extent Details");
    AnchorEpochLabel = new QLabel("Anchor Epoch:", Body);
    AnchorEpoch = new QLineEdit(Body);
    int row = 0;
    grid->addWidget(new QLabel("Type:", Body), row, 0);
    grid->addWidget(Type, row++, 1);
    grid->addWidget(new QLabel("Origin:", Body), row, 0, Qt::AlignTop);
    grid->addWidget(Origin, row++, 1, 1, 2);
    grid->addWidget(PublicationDateLabel, row, 0);
    grid->addWidget(PublicationDate, row++, 1);
    grid->addWidget(EllipsoidLabel, row, 0);
    grid->addWidget(Ellipsoid, row, 1);
    grid->addWidget(EllipsoidBtn, row++, 2);
    grid->addWidget(PrimeMeridianLabel, row, 0);
    grid->addWidget(PrimeMeridian, row, 1);
    grid->addWidget(PrimeMeridianBtn, row++, 2);
    grid->addWidget(ExtentLabel, row, 0);
    grid->addWidget(Extent, row, 1);
    grid->addWidget(ExtentBtn, row++, 2);
    grid->addWidget(AnchorEpochLabel, row, 0);
    grid->addWidget(AnchorEpoch, row++, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    SetPlacement(top, left);
    AddDetailButton(ExtentBtn);
    AddDetailButton(EllipsoidBtn);
    AddDetailButton(PrimeMeridianBtn);
    // The mediators must exist before LoadEntity and the list refreshes below, which work through
    // them.
    type_mediator = std::make_unique<SingleColumnComboMediator>(Type);
    type_mediator->DisableMouseWheel();
    ellipsoid_mediator = std::make_unique<ColumnComboMediator>(Ellipsoid, MediatorLayout::Plain);
    meridian_mediator = std::make_unique<ColumnComboMediator>(PrimeMeridian, MediatorLayout::Plain);
    extent_mediator = std::make_unique<ColumnComboMediator>(Extent, MediatorLayout::Plain);
    connect(Type, &QComboBox::activated, this, [this] {
        // The locked index is put back first, so that TypeChange arranges the rows for the stored
        // type and not for the refused choice.
        RestoreLockedSelection(Type);
        TypeChange();
    });
    for (ColumnComboBox* list : {Ellipsoid, PrimeMeridian, Extent})
        connect(list, &QComboBox::activated, this, [this, list] { RestoreLockedSelection(list); });
    // ShowForm opens nothing for a code of 0.
    connect(EllipsoidBtn, &QPushButton::clicked, this, [this] {
        DBFormFactory::ShowForm(EntityType::Ellipsoid, this, ellipsoid_mediator->GetSelectedCode(), GetDatabase());
    });
    connect(PrimeMeridianBtn, &QPushButton::clicked, this, [this] {
        DBFormFactory::ShowForm(EntityType::PrimeMeridian, this, meridian_mediator->GetSelectedCode(), GetDatabase());
    });
    connect(ExtentBtn, &QPushButton::clicked, this, [this] {
        // Both kinds open the same window. The choice follows the database's model, as it does in
        // RefreshAllLists.
        const EntityType type = GetDatabase() && GetDatabase()->IsV10Model() ? EntityType::Extent : EntityType::Area;
        DBFormFactory::ShowForm(type, this, extent_mediator->GetSelectedCode(), GetDatabase());
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { CreateEntity(EntityType::Datum, nullptr); });
    // Copies the datum object, so edits still standing in the fields are not part of the copy.
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CreateEntity(EntityType::Datum, datum.get()); });
    LoadEntity(code);
    // Without a datum SetEntity has already released the window, and the rest would work on
    // nothing. This also covers a null db, for which no datum can be loaded, so db can be used
    // freely below.
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetDatumDAO(), GetCode(), PreviousBtn, NextBtn);
    type_mediator->SetItems(DatumTypeNames());
    // The lists must be filled before ShowEntity, which selects their rows by code.
    RefreshAllLists();
    ShowEntity();
}

// Defined in this file because unique_ptr can delete the mediators only where their types are
// complete.
TDatumDetails::~TDatumDetails() = default;

void TDatumDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    // The unsaved record of New comes before the database, which has no row for it yet. This runs
    // again at each change notice, so datum may point to another object afterwards.
    datum = UnsavedEntity<Datum>(code);
    if (!datum && db)
        datum = db->GetDatumDAO()->Get(code);
    SetEntity(datum);
}

void TDatumDetails::RefreshLists(EntityType type) {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    // The kind passed in also picks the access object, so the one list serves areas and extents
    // alike.
    if (type == EntityType::Area || type == EntityType::Extent)
        extent_mediator->FillAll(db->GetDAO(type));
    else if (type == EntityType::Ellipsoid)
        ellipsoid_mediator->FillAll(db->GetDAO(type));
    else if (type == EntityType::PrimeMeridian)
        meridian_mediator->FillAll(db->GetDAO(type));
}

void TDatumDetails::RefreshAllLists() {
    EPSG_DB* db = GetDatabase();
    if (!db)
        return;
    RefreshLists(db->IsV10Model() ? EntityType::Extent : EntityType::Area);
    RefreshLists(EntityType::Ellipsoid);
    RefreshLists(EntityType::PrimeMeridian);
}

void TDatumDetails::ShowEllipsoidRows(bool shown) {
    for (QWidget* widget : std::initializer_list<QWidget*>{EllipsoidLabel, Ellipsoid, PrimeMeridianLabel, PrimeMeridian})
        widget->setVisible(shown);
    // The buttons need both conditions: in an embedded panel they stay hidden even when the datum
    // type brings the rows back.
    EllipsoidBtn->setVisible(shown && AreDetailButtonsShown());
    PrimeMeridianBtn->setVisible(shown && AreDetailButtonsShown());
}

// Follows the type chosen in the list, which may not be stored yet. Hiding the rows does not clear
// their lists; SaveEntity writes zeros for such a type.
void TDatumDetails::TypeChange() { ShowEllipsoidRows(DatumTypeHasEllipsoid(type_mediator->GetItemIndex())); }

// An epoch of 0 stands for none and gives an empty text. ShowEntity and IsUnchanged both use this
// function, so an untouched field compares equal.
std::string TDatumDetails::AnchorEpochText() const {
    return datum && datum->anchor_epoch != 0 ? FloatToText(datum->anchor_epoch) : std::string();
}

void TDatumDetails::ShowEntity() {
    if (!datum)
        return;
    EPSG_DB* db = GetDatabase();
    // State 0 uses the area of use and the realization epoch, the other states an extent and a
    // publication date, and only state 2 has the anchor epoch. Once the database is closed the
    // window is drawn as for state 2.
    const int state = db ? db->GetSchemaState() : 2;
    type_mediator->SetItemIndex(datum->datum_type);
    std::string kind = DatumTypeName(datum->datum_type);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold. A kind of "geodetic" gives a caption starting "Geodetic Datum: ".
    if (!kind.empty())
        kind[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(kind[0])));
    Origin->setPlainText(ToQString(datum->origin_description));
    PublicationDate->setText(ToQString(datum->GetEpochText(false)));
    ellipsoid_mediator->SelectCode(datum->ellipsoid_code);
    meridian_mediator->SelectCode(datum->prime_meridian_code);
    ShowEllipsoidRows(DatumTypeHasEllipsoid(datum->datum_type));
    if (state == 0) {
        PublicationDateLabel->setText("Realization Epoch:");
        ExtentLabel->setText("Area of Use:");
        extent_mediator->SelectCode(datum->area_of_use_code);
    } else {
        PublicationDateLabel->setText("Publication Date:");
        ExtentLabel->setText("Extent:");
        // The extent is a separate object that may be absent, and 0 is then passed as the code.
        extent_mediator->SelectCode(datum->extent ? datum->extent->GetCode() : 0);
    }
    AnchorEpochLabel->setVisible(state == 2);
    AnchorEpoch->setVisible(state == 2);
    AnchorEpoch->setText(state == 2 ? ToQString(AnchorEpochText()) : QString());
    // Must come last: in a window that cannot edit, it locks each list at the index selected
    // above.
    ShowCommon(ToQString(kind + " Datum: " + datum->GetName()), {Origin, PublicationDate, AnchorEpoch},
               {Type, Ellipsoid, PrimeMeridian, Extent});
}

bool TDatumDetails::IsUnchanged() {
    if (!datum)
        return true;
    if (FramesModified())
        return false;
    // The fields are compared with the same texts that ShowEntity wrote, so a datum that was only
    // looked at counts as unchanged.
    if (type_mediator->GetItemIndex() != datum->datum_type ||
        FromQString(Origin->toPlainText()) != datum->origin_description ||
        FromQString(PublicationDate->text()) != datum->GetEpochText(false))
        return false;
    if (datum->ellipsoid && ellipsoid_mediator->DiffersFrom(datum->ellipsoid.get()))
        return false;
    if (datum->prime_meridian && meridian_mediator->DiffersFrom(datum->prime_meridian.get()))
        return false;
    // The casts give both branches the common type Entity, which the conditional operator needs
    // for two different pointer types.
    const Entity* extent = GetDatabase() && GetDatabase()->IsV10Model() ? static_cast<const Entity*>(datum->extent.get())
                                                                       : static_cast<const Entity*>(datum->area.get());
    if (extent && extent_mediator->DiffersFrom(extent))
        return false;
    // Compared in state 2 only, because in the other states the field is hidden and left empty.
    if (GetDatabase() && GetDatabase()->GetSchemaState() == 2 && FromQString(AnchorEpoch->text()) != AnchorEpochText())
        return false;
    return true;
}

bool TDatumDetails::ValidateFields() {
    // The type being saved decides, not the stored one: a datum switched to geodetic needs both.
    if (DatumTypeHasEllipsoid(type_mediator->GetItemIndex())) {
        // An index below 0 means nothing is selected. The focus goes to the first list that lacks
        // a value, and DBForm::Save then asks whether to save all the same.
        if (ellipsoid_mediator->GetItemIndex() < 0) {
            Ellipsoid->setFocus();
            return false;
        }
        if (meridian_mediator->GetItemIndex() < 0) {
            PrimeMeridian->setFocus();
            return false;
        }
    }
    // The extent is required for every datum type, so this test stands outside the type condition.
    if (extent_mediator->GetItemIndex() < 0) {
        Extent->setFocus();
        return false;
    }
    return true;
}

bool TDatumDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!datum || !db)
        return false;
    // Holds the record through the whole save: a change notice that arrives meanwhile calls
    // LoadEntity, which may point datum at another object.
    auto keep = datum;
    StoreFrames();
    keep->datum_type = type_mediator->GetItemIndex();
    keep->origin_description = FromQString(Origin->toPlainText());
    if (DatumTypeHasEllipsoid(keep->datum_type)) {
        keep->ellipsoid_code = ellipsoid_mediator->GetSelectedCode();
        keep->prime_meridian_code = meridian_mediator->GetSelectedCode();
    } else {
        // The hidden lists may still hold the choice made under an earlier type, so the references
        // are cleared instead of being read from them.
        keep->ellipsoid_code = 0;
        keep->prime_meridian_code = 0;
    }
    const int state = db->GetSchemaState();
    // In state 0 the extent list holds areas, so its code goes into the datum itself and is stored
    // with it.
    if (state == 0) {
        keep->area_of_use_code = extent_mediator->GetSelectedCode();
        keep->realization_epoch = FromQString(PublicationDate->text());
    } else {
        keep->SetEpochText(FromQString(PublicationDate->text()));
        // In the other states the field is hidden and empty, and reading it would lose a stored
        // epoch.
        if (state == 2)
            keep->anchor_epoch = TextToDouble(FromQString(AnchorEpoch->text()), 0);
    }
    // Read before the save: a change notice for the datum runs ShowEntity, which selects the
    // stored extent again and would replace the user's choice.
    const int extent_code = extent_mediator->GetSelectedCode();
    // On false the caller, DBForm::Save, assigns the earlier values back to the datum.
    if (!db->GetDatumDAO()->Save(keep))
        return false;
    if (state != 0) {
        // Outside state 0 the extent belongs to the datum's usage record and not to the datum, so
        // it is saved there, and only after the datum itself was stored.
        if (auto usage = db->GetUsageDAO()->GetDatumUsage(keep->datum_code)) {
            usage->extent_code = extent_code;
            db->GetUsageDAO()->Save(usage);
        }
    }
    return true;
}

void TDatumDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    for (auto* mediator : {ellipsoid_mediator.get(), meridian_mediator.get(), extent_mediator.get()})
        if (mediator)
            mediator->ResizeColumns();
}

}  // namespace Gui
