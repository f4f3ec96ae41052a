/*
 * Builds the form's widgets, places the window and then loads one parameter by its code. The
 * frames, the navigation buttons and the text are set up only once an entity is present, so
 * ShowEntity runs last.
 */
#include "epsg/gui/ParmDetails.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>

#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/gui/EntityFrames.h"

namespace Gui {

using namespace Domain::EPSG;

TParmDetails::TParmDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code) : DBForm(owner, db) {
    resize(480, 560);
    BuildLayout(false, true);
    auto* grid = new QGridLayout(Body);
    Description = new QPlainTextEdit(Body);
    Description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(new QLabel("Description:", Body), 0, 0, Qt::AlignTop);
    grid->addWidget(Description, 0, 1);
    grid->setColumnStretch(1, 1);
    SetPlacement(top, left);
    LoadEntity(code);
    // With an unknown code the window stays without frames and navigation buttons.
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetCoordOpParmDAO(), GetCode(), PreviousBtn, NextBtn);
    ShowEntity();
}

TParmDetails::~TParmDetails() = default;

void TParmDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    // Keeps a typed pointer beside the one given to the base, because ShowEntity needs the
    // description field.
    parameter = db ? db->GetCoordOpParmDAO()->Get(code) : nullptr;
    SetEntity(parameter);
}

void TParmDetails::ShowEntity() {
    if (!parameter)
        return;
    Description->setPlainText(ToQString(parameter->description));
    ShowCommon("Parameter Details", {Description}, {});
}

}  // namespace Gui
