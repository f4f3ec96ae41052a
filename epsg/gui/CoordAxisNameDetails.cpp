/*
 * Shows the description of one coordinate axis name for editing and keeps it within its length
 * limit while the user types. The constructor connects the limit before it loads and shows the
 * name, so a text set by the program passes through it too. The unchanged test and the save use
 * the text exactly as it stands in the editor.
 */
#include "epsg/gui/CoordAxisNameDetails.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>

#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/gui/EntityFrames.h"

namespace Gui {

using namespace Domain::EPSG;

namespace {
constexpr int kDescriptionLength = 254;
}

TCoordAxisNameDetails::TCoordAxisNameDetails(QWidget* owner, EPSG_DB* db, int left, int top, int code)
    : DBForm(owner, db) {
    setWindowTitle("Coordinate Axis Name Details");
    resize(484, 561);
    BuildLayout(false, true);
    auto* grid = new QGridLayout(Body);
    Description = new QPlainTextEdit(Body);
    grid->addWidget(new QLabel("Description:", Body), 0, 0, Qt::AlignTop);
    grid->addWidget(Description, 0, 1);
    grid->setColumnStretch(1, 1);
    // The column holds at most 254 characters; longer typing is cut back.
    connect(Description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Description->toPlainText();
        // Setting the text emits textChanged again, but the nested call finds 254 characters and
        // stops. A pasted text of 260 loses its last 6. Replacing the text also puts the cursor at
        // the start, hence the move to the end.
        if (text.size() > kDescriptionLength) {
            Description->setPlainText(text.left(kDescriptionLength));
            Description->moveCursor(QTextCursor::End);
        }
    });
    SetPlacement(top, left);
    LoadEntity(code);
    // Without a loaded name, no frames are created and nothing is shown.
    if (!HasEntity())
        return;
    CreateFrames();
    UpdateNavigationButtons(db->GetCoordAxisNameDAO(), GetCode(), PreviousBtn, NextBtn);
    ShowEntity();
}

TCoordAxisNameDetails::~TCoordAxisNameDetails() = default;

void TCoordAxisNameDetails::LoadEntity(int code) {
    EPSG_DB* db = GetDatabase();
    name = db ? db->GetCoordAxisNameDAO()->Get(code) : nullptr;
    SetEntity(name);
}

void TCoordAxisNameDetails::ShowEntity() {
    if (!name)
        return;
    Description->setPlainText(ToQString(name->description));
    ShowCommon(ToQString("Coordinate Axis Name: " + name->GetName()), {Description}, {});
}

bool TCoordAxisNameDetails::IsUnchanged() {
    if (!name)
        return true;
    // Frame edits count as changes even when the description is the same.
    if (FramesModified())
        return false;
    // Blanks are not trimmed here or in SaveEntity, so an added trailing blank is a change and is
    // stored.
    return FromQString(Description->toPlainText()) == name->description;
}

bool TCoordAxisNameDetails::SaveEntity() {
    EPSG_DB* db = GetDatabase();
    if (!name || !db)
        return false;
    auto keep = name;
    // The frames are stored before Save, so that their values are in place when the DAO is called.
    StoreFrames();
    keep->description = FromQString(Description->toPlainText());
    return db->GetCoordAxisNameDAO()->Save(keep);
}

}  // namespace Gui
