// The controls that the CRS manager window's tabs share: rows, buttons, scope boxes, parameter grids
// and metadata frames, and the lists and database choices that come with their mediators.
#include "epsg/gui/CRSManagerParts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "epsg/gui/CRSManagerForm.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"

namespace Gui {

namespace CRSManagerParts {

// The limit counts QString units, which are UTF-16, so a character outside the basic plane uses up
// two of the 254.
constexpr int kScopeLength = 254;

// Reparenting gives the row ownership of the widgets, including those from DotsButton and
// SearchButton, which are created without a parent. A stretch_index that matches no position, such
// as -1, leaves all of them without stretch.
QWidget* Row(QWidget* parent, const std::vector<QWidget*>& widgets, int stretch_index) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < widgets.size(); ++i) {
        widgets[i]->setParent(row);
        layout->addWidget(widgets[i], static_cast<int>(i) == stretch_index ? 1 : 0);
    }
    return row;
}

// The button has no parent yet, so the caller must place it in a Row or a layout that sits on a
// widget; otherwise nothing owns it.
QPushButton* DotsButton(const QString& hint) {
    auto* button = new QPushButton("...");
    button->setFixedWidth(28);
    button->setToolTip(hint);
    return button;
}

QToolButton* SearchButton() {
    auto* button = new QToolButton;
    button->setFixedSize(23, 23);
    return button;
}

QPlainTextEdit* ScopeBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setFixedHeight(60);
    // Scopes are stored in a field of at most 254 characters.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] {
        const QString text = box->toPlainText();
        if (text.size() > kScopeLength) {
            // Setting the text fires textChanged again from inside this handler. A paste of 300
            // characters is cut to 254, and the nested call then finds 254, which is not above the
            // limit, so the recursion ends there.
            box->setPlainText(text.left(kScopeLength));
            // Replacing the whole text puts the cursor back at the start, so it is moved to the
            // end to let typing go on there.
            box->moveCursor(QTextCursor::End);
        }
    });
    return box;
}

QTableWidget* ParameterGrid(QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    // The mediator shares its width among the columns when it is made: give it the width it will have.
    grid->resize(740, 300);
    return grid;
}

TEntityMetaFrame* NewMetaFrame(QWidget* host, const char* name) {
    auto* frame = new TEntityMetaFrame(host, true, nullptr);
    frame->setObjectName(name);
    frame->ShiftRight(26);
    frame->HideChangeId();
    return frame;
}

}  // namespace CRSManagerParts

DBRadioGroup TCRSManagerForm::MakeComponentDBGroup(QWidget* parent) {
    DBRadioGroup made;
    made.box = new QGroupBox(parent);
    made.box->setFlat(true);
    made.box->setStyleSheet("QGroupBox { border: 0; margin: 0; padding: 0; }");
    made.group = new QButtonGroup(made.box);
    auto* layout = new QHBoxLayout(made.box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The hints, the image indexes and the button ids share one order: 0 reference, 1 user, 2
    // working. The mediator below receives the databases in that same order, so the four must
    // change together.
    const char* hints[] = {"EPSG DB", "User DB", "Working DB"};
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(made.box);
        button->setToolTip(hints[i]);
        if (images)
            button->setIcon(images->GetIcon(EPSGImageList::DB16, i));
        made.group->addButton(button, i);
        layout->addWidget(button);
    }
    db_mediators.emplace_back(made.group, std::make_unique<DBSelectionMediator>(made.group, reference, user, working));
    return made;
}

// The form keeps the mediator in combo_mediators next to its combo, and GetMediator is how the
// tabs reach it later. The select button matters only for the CRS layout; the plain layout ignores
// it.
ColumnComboBox* TCRSManagerForm::MakeCombo(QWidget* parent, bool crs_layout, QToolButton* select_button) {
    auto* combo = new ColumnComboBox(parent);
    combo->setMinimumWidth(360);
    std::unique_ptr<ListControlMediator> mediator;
    if (crs_layout)
        mediator = std::make_unique<CRS_ColumnComboMediator>(combo, select_button);
    else
        mediator = std::make_unique<ColumnComboMediator>(combo, MediatorLayout::Plain);
    combo_mediators.emplace_back(combo, std::move(mediator));
    return combo;
}

}  // namespace Gui
