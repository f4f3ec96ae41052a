/*
 * Shows and edits a coordinate system: its type, its dimension and up to three axes. The axis
 * lists offer the axes in the database, and the one picked serves as a pattern: saving copies its
 * properties into the system's own axis row and leaves the picked row as it is. The constructor
 * fills the lists before ShowEntity, because selecting a stored code needs its entry to be there.
 * The chosen dimension decides how many axes are compared, required and stored. SaveEntity writes
 * the axes before the system.
 */
#include "epsg/gui/CoordSysDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "epsg/EntityTypes.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ComboMediators.h"

namespace Gui {

using namespace Domain::EPSG;

TCoordSysDetails::TCoordSysDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    setWindowTitle("Coord System Details");
    resize(480, 560);
    BuildLayout(false, true);
    auto* grid = new QGridLayout(Body);
    Type = new QComboBox(Body);
    Dimension = new QComboBox(Body);
    grid->addWidget(new QLabel("Type:", Body), 0, 0);
    grid->addWidget(Type, 0, 1);
    grid->addWidget(new QLabel("Dimensions:", Body), 1, 0);
    grid->addWidget(Dimension, 1, 1);
    for (std::size_t i = 0; i < Axes.size(); ++i) {
        // The first two grid rows hold type and dimension, so index 0 becomes "Axis 1" in row 2
        // and index 2 becomes "Axis 3" in row 4.
        const int row = static_cast<int>(i) + 2;
        const std::string label = "Axis " + std::to_string(i + 1);
        Axes[i] = new ColumnComboBox(Body);
        Axes[i]->setMinimumWidth(260);
        AxisBtns[i] = MakeDetailButton(Body, (label + " Details").c_str());
        grid->addWidget(new QLabel(ToQString(label + ":"), Body), row, 0);
        grid->addWidget(Axes[i], row, 1);
        grid->addWidget(AxisBtns[i], row, 2);
        AddDetailButton(AxisBtns[i]);
        axis_mediators[i] = std::make_unique<ColumnComboMediator>(Axes[i], MediatorLayout::Plain);
        connect(Axes[i], &QComboBox::activated, this, [this, i] { RestoreLockedSelection(Axes[i]); });
        // The index is captured by value, giving each button its own axis; the code is read at the
        // click, so the button follows the current selection.
        connect(AxisBtns[i], &QPushButton::clicked, this, [this, i] {
            DBFormFactory::ShowForm(EntityType::CoordAxis, this, axis_mediators[i]->GetSelectedCode(), GetDatabase());
        });
    }
    grid->setColumnStretch(1, 1);
    // Row 5 is empty and takes the spare height, which keeps the fields together at the top.
    grid->setRowStretch(5, 1);
    SetPlacement(top, left);
    type_mediator = std::make_unique<SingleColumnComboMediator>(Type);
    // Otherwise, turning the wheel over the box could change the value unnoticed.
    type_mediator->DisableMouseWheel();
    dimension_mediator = std::make_unique<SingleColumnComboMediator>(Dimension);
    dimension_mediator->DisableMouseWheel();
    connect(Type, &QComboBox::activated, this, [this] { RestoreLockedSelection(Type); });
    connect(Dimension, &QComboBox::activated, this, [this] { RestoreLockedSelection(Dimension); });
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames();
    if (id_frame)
        id_frame->UseLongName();
    UpdateNavigationButtons(db->GetCoordSysDAO(), GetCode(), PreviousBtn, NextBtn);
    type_mediator->SetItems(CoordSysTypeNames());
    RefreshLists(EntityType::CoordAxis);
    ShowEntity();
}

TCoordSysDetails::~TCoordSysDetails() = default;

void TCoordSysDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    system = db ? db->GetCoordSysDAO()->Get(code) : nullptr;
    SetEntity(system);
}

// Reloads the axis lists for a change of axes or axis names and ignores other types. The type and
// dimension lists are fixed and need no reload.
void TCoordSysDetails::RefreshLists(EntityType type) {
    EPSG_DB* db = GetDatabase();
    if (!db || (type != EntityType::CoordAxis && type != EntityType::CoordAxisName))
        return;
    // Read once, shown three times.
    axis_mediators[0]->FillAll(db->GetCoordAxisDAO());
    const auto items = axis_mediators[0]->GetItems();
    axis_mediators[1]->SetItems(items);
    axis_mediators[2]->SetItems(items);
}

void TCoordSysDetails::RefreshAllLists() { RefreshLists(EntityType::CoordAxis); }

// Gives the loaded system's axis codes by position, with 0 for an axis that is absent; without a
// system all three are 0.
std::array<int, 3> TCoordSysDetails::StoredAxisCodes() const {
    if (!system)
        return {};
    const CoordAxisPtr axes[3] = {system->axis1, system->axis2, system->axis3};
    std::array<int, 3> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = axes[i] ? axes[i]->GetCode() : 0;
    return codes;
}

// The list holds "1", "2" and "3", so index 1 means dimension 2. No selection gives 0, and loops
// that count from 1 up to this value then do not run.
int TCoordSysDetails::ChosenDimension() const {
    const int index = dimension_mediator->GetItemIndex();
    return index < 0 ? 0 : index + 1;
}

void TCoordSysDetails::ShowEntity() {
    if (!system)
        return;
    // The stored type is used directly as a list index, so CoordSysTypeNames has to keep its
    // entries in the order of the type values.
    type_mediator->SetItemIndex(system->coord_sys_type);
    dimension_mediator->SetItems({"1", "2", "3"});
    // A dimension outside 1 to 3 has no entry: 3 selects index 2, while 4 clears the selection and
    // ChosenDimension then returns 0.
    dimension_mediator->SetItemIndex(system->dimension >= 1 && system->dimension <= 3 ? system->dimension - 1 : -1);
    const std::array<int, 3> codes = StoredAxisCodes();
    // An absent axis must clear its list, or the entry shown before would remain selected and look
    // like part of this system.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] != 0)
            axis_mediators[i]->SelectCode(codes[i]);
        else
            axis_mediators[i]->SetItemIndex(-1);
    }
    ShowCommon(ToQString("Coord System: " + system->GetName()), {},
               {Type, Dimension, Axes[0], Axes[1], Axes[2]});
}

bool TCoordSysDetails::IsUnchanged() {
    if (!system)
        return true;
    if (FramesModified())
        return false;
    // The type and dimension are compared first, so the axis loop below runs only when the chosen
    // dimension equals the stored one.
    if (type_mediator->GetItemIndex() != system->coord_sys_type || ChosenDimension() != system->dimension)
        return false;
    const std::array<int, 3> codes = StoredAxisCodes();
    // Lists beyond the dimension are ignored: with dimension 2 a selection in the third one is no
    // change.
    for (int order = 1; order <= ChosenDimension(); ++order) {
        const auto i = static_cast<std::size_t>(order - 1);
        if (axis_mediators[i]->DiffersFromCode(codes[i]))
            return false;
    }
    return true;
}

// Goes on after a missing field, so the focus ends on the last one found: with dimension 2 and
// neither axis chosen, on Axis 2.
bool TCoordSysDetails::ValidateFields() {
    bool ok = true;
    if (type_mediator->GetItemIndex() < 0) {
        Type->setFocus();
        ok = false;
    }
    if (dimension_mediator->GetItemIndex() < 0) {
        Dimension->setFocus();
        ok = false;
    }
    for (int order = 1; order <= ChosenDimension(); ++order) {
        const auto i = static_cast<std::size_t>(order - 1);
        if (axis_mediators[i]->GetItemIndex() < 0) {
            Axes[i]->setFocus();
            ok = false;
        }
    }
    return ok;
}

// Gives the system's own axis rows the properties of the chosen axes. It relies on SaveEntity
// having checked the system and the database, and returns false at the first axis it cannot read,
// number or save.
bool TCoordSysDetails::StoreAxes() {
    EPSG_DB* db = GetDatabase();
    CoordAxis_EPSG_DAO* dao = db->GetCoordAxisDAO();
    std::array<int, 3> chosen{};
    for (std::size_t i = 0; i < chosen.size(); ++i)
        chosen[i] = axis_mediators[i]->GetSelectedCode();
    for (const AxisChoice& change : GetAxisChanges(StoredAxisCodes(), chosen, ChosenDimension())) {
        const CoordAxisPtr source = dao->Get(change.chosen_code);
        if (!source)
            return false;
        // The stored row is updated in place where there is one. If 101 is stored and 205 chosen,
        // row 101 takes over the four properties of 205 but keeps its code, system and order.
        CoordAxisPtr target = change.stored_code ? dao->Get(change.stored_code) : nullptr;
        // Covers a position without a stored axis as well as a stored code that no longer has a
        // row.
        if (!target) {
            target = std::make_shared<CoordAxis>();
            target->coord_axis_code = dao->GetNextUserCode();
            // A code of 0 means that no user code could be given, since 0 stands for "no axis"
            // throughout this window.
            if (target->coord_axis_code == 0)
                return false;
            // Only a new row needs its system and order; without them it would not belong to this
            // system at this position.
            target->coord_sys_code = system->coord_sys_code;
            target->coord_axis_order = change.order;
        }
        target->coord_axis_name_code = source->coord_axis_name_code;
        target->coord_axis_orientation = source->coord_axis_orientation;
        target->coord_axis_abbreviation = source->coord_axis_abbreviation;
        target->uom_code = source->uom_code;
        if (!dao->Save(target))
            return false;
    }
    return true;
}

bool TCoordSysDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!system || !db)
        return false;
    // The local pointer keeps the object to be saved even if a reload during the axis saves
    // replaces the member.
    auto keep = system;
    StoreFrames();
    // The axes first: the system's save resolves its axes again from their rows.
    if (!StoreAxes())
        return false;
    keep->coord_sys_type = type_mediator->GetItemIndex();
    keep->dimension = ChosenDimension();
    return db->GetCoordSysDAO()->Save(keep);
}

void TCoordSysDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // The mediators are created one by one in the constructor, so a resize before that finds null
    // entries.
    for (auto& mediator : axis_mediators)
        if (mediator)
            mediator->ResizeColumns();
}

}  // namespace Gui
