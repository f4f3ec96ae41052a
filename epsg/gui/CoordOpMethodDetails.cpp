/*
 * Shows one operation method with its reversibility, formula, example and parameter table. The
 * constructor builds the controls and connects them before it loads the method, and stops early if
 * the code yields none. ShowEntity then fills the controls from the loaded method. Long texts sit
 * in drop-downs whose buttons show only a beginning, and a table row leads to the window of its
 * parameter through the code in its second column.
 */
#include "epsg/gui/CoordOpMethodDetails.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWidgetAction>

#include "app/StringUtils.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/gui/DetailRules.h"
#include "epsg/gui/EntityFrames.h"
#include "gui/ComboMediators.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {

// Limit passed to Abbreviate for the text on the two drop-down buttons; the editors inside get the
// full text.
constexpr int kShownTextLength = 50;

// A button showing the start of a long text, whose drop-down holds the whole text.
QToolButton* TextDropDown(QWidget* parent, QTextEdit*& text) {
    // The caller receives the button as the result and the editor through the reference. Both are
    // owned through their Qt parents, the menu by the button and the editor within the menu, so
    // nothing is deleted by hand.
    auto* button = new QToolButton(parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* menu = new QMenu(button);
    text = new QTextEdit(menu);
    text->setMinimumSize(440, 300);
    // A QMenu holds actions, not plain widgets, so the editor has to be wrapped in a widget action
    // to appear in it.
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(text);
    menu->addAction(action);
    button->setMenu(menu);
    return button;
}

}  // namespace

TCoordOpMethodDetails::TCoordOpMethodDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code)
    : DBForm(owner, db) {
    setWindowTitle("Coord Operation Method Details");
    resize(484, 561);
    BuildLayout(false, true);
    auto* grid = new QGridLayout(Body);
    Reversible = new QComboBox(Body);
    FormulaDropDown = TextDropDown(Body, Formula);
    ExampleDropDown = TextDropDown(Body, Example);
    ParmGrid = new QTableWidget(1, 4, Body);
    ParmGrid->setHorizontalHeaderLabels({"Order", "Code", "Type", "Sign Reversal"});
    ParmGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ParmGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ParmGrid->verticalHeader()->hide();
    // Without this policy the table does not emit customContextMenuRequested, and the popup
    // connected below would not open.
    ParmGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    ParmGridPopupMenu = new QMenu(this);
    ParmGridPopupMenuParameterTypeDetails = ParmGridPopupMenu->addAction("Parameter Type Details");
    grid->addWidget(new QLabel("Reversible:", Body), 0, 0);
    grid->addWidget(Reversible, 0, 1);
    grid->addWidget(new QLabel("Formula:", Body), 1, 0);
    grid->addWidget(FormulaDropDown, 1, 1);
    grid->addWidget(new QLabel("Example:", Body), 2, 0);
    grid->addWidget(ExampleDropDown, 2, 1);
    grid->addWidget(new QLabel("Parameters:", Body), 3, 0, Qt::AlignTop);
    grid->addWidget(ParmGrid, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    SetPlacement(top, left);
    reversible_mediator = std::make_unique<YesNoSingleColumnComboMediator>(Reversible);
    // The activated signal comes from the user's choice only, so ShowEntity can set the value from
    // code without triggering the restore.
    connect(Reversible, &QComboBox::activated, this, [this] { RestoreLockedSelection(Reversible); });
    connect(ParmGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (AreDetailButtonsShown())
            ParmGridDblClick();
    });
    connect(ParmGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Embedded, the window opens no others.
        ParmGridPopupMenuParameterTypeDetails->setVisible(AreDetailButtonsShown());
        // The position arrives in viewport coordinates for a scrolling widget, so the viewport has
        // to map it; mapping through the table would be off by the header's height.
        ParmGridPopupMenu->popup(ParmGrid->viewport()->mapToGlobal(at));
    });
    connect(ParmGridPopupMenuParameterTypeDetails, &QAction::triggered, this,
            [this] { ParmGridPopupMenuParameterTypeDetailsClick(); });
    // Closing a drop-down moves the focus to the identity panel. The pointer is tested when the
    // menu closes, since the frames are created only after this connection.
    for (QToolButton* drop_down : {FormulaDropDown, ExampleDropDown})
        connect(drop_down->menu(), &QMenu::aboutToHide, this, [this] {
            if (EntityIdPanel)
                EntityIdPanel->setFocus();
        });
    // Loading comes before the frames and the navigation buttons, which depend on the entity. With
    // an unknown code the window stays without them, and HasEntity tells the caller.
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetCoordOpMethodDAO(), GetCode(), PreviousBtn, NextBtn);
    ShowEntity();
}

TCoordOpMethodDetails::~TCoordOpMethodDetails() = default;

// A missing database or row leaves method null, which ShowEntity answers by doing nothing.
void TCoordOpMethodDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    method = db ? db->GetCoordOpMethodDAO()->Get(code) : nullptr;
    SetEntity(method);
}

// The type column takes what the fixed columns leave. They need 40 + 40 + 90 = 170, and
// subtracting 180 keeps 10 pixels spare: a viewport of 400 gives 220. Below 240 the column stays
// at 60.
void TCoordOpMethodDetails::SetColumnWidths() {
    const int width = ParmGrid->viewport()->width();
    ParmGrid->setColumnWidth(0, 40);
    ParmGrid->setColumnWidth(1, 40);
    ParmGrid->setColumnWidth(2, std::max(60, width - 180));
    ParmGrid->setColumnWidth(3, 90);
}

void TCoordOpMethodDetails::ShowEntity() {
    if (!method)
        return;
    reversible_mediator->SetValue(method->reverse_op);
    FormulaDropDown->setText(ToQString(Utils::Abbreviate(method->formula, kShownTextLength, true)));
    ExampleDropDown->setText(ToQString(Utils::Abbreviate(method->example, kShownTextLength, true)));
    Formula->setPlainText(ToQString(method->formula));
    Example->setPlainText(ToQString(method->example));
    const int rows = static_cast<int>(method->parameters.size());
    ParmGrid->clearContents();
    // One row remains even for a method without parameters, and it is blank because the contents
    // were cleared.
    ParmGrid->setRowCount(std::max(1, rows));
    for (int row = 0; row < rows; ++row) {
        // A null parameter leaves its row blank but still uses up its number, so with the second
        // of three missing, the last one is shown as 3.
        const CoordOpParm* parameter = method->parameters[static_cast<std::size_t>(row)].get();
        if (!parameter)
            continue;
        const QString cells[] = {QString::number(row + 1), QString::number(parameter->parameter_code),
                                 ToQString(parameter->GetName()), parameter->param_sign_reversal ? "Yes" : "No"};
        for (int column = 0; column < 4; ++column)
            ParmGrid->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    const bool editable = IsEditable();
    Formula->setReadOnly(!editable);
    Example->setReadOnly(!editable);
    ParmGrid->setEditTriggers(editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
    ShowCommon(ToQString("Coord Operation Method: " + method->GetName()), {}, {Reversible});
    SetColumnWidths();
}

void TCoordOpMethodDetails::ParmGridDblClick() {
    const int row = ParmGrid->currentRow();
    const QTableWidgetItem* item = row >= 0 ? ParmGrid->item(row, 1) : nullptr;
    // A blank row has no item in the code column and yields 0, as does text that is not a number.
    const int code = item ? TextToInt(FromQString(item->text()), 0) : 0;
    DBFormFactory::ShowForm(EntityType::CoordOpParm, this, code, GetDatabase());
}

void TCoordOpMethodDetails::ParmGridPopupMenuParameterTypeDetailsClick() { ParmGridDblClick(); }

void TCoordOpMethodDetails::resizeEvent(QResizeEvent* event) {
    DBForm::resizeEvent(event);
    // The table is null until the constructor creates it, and a resize may come before that.
    if (ParmGrid)
        SetColumnWidths();
}

}  // namespace Gui
