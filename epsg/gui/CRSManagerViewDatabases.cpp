// The CRS manager's View Databases tab: an inspector window on the reference, user or working
// database.
#include "epsg/gui/CRSManagerForm.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "app/PathUtils.h"
#include "epsg/db/EPSGSchemaVersions.h"
#include "epsg/gui/CRSInspectorForm.h"
#include "epsg/gui/EPSGImages.h"

namespace Gui {

using namespace Domain::EPSG;

// --- View Databases ------------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitViewDatabasesTab() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addStretch(1);
    const char* captions[] = {"EPSG DB", "User DB", "Working DB"};
    // The array holds the addresses of the members so that the loop can fill them in. Its order
    // must match the captions and the image indexes: 0 reference, 1 user, 2 working.
    QToolButton** buttons[] = {&InspectRefDBButton, &InspectUserDBButton, &InspectWorkingDBButton};
    TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance();
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(page);
        button->setText(captions[i]);
        button->setFixedSize(145, 145);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(images->GetIcon(EPSGImageList::DB96, i));
        button->setIconSize(QSize(96, 96));
        layout->addWidget(button);
        *buttons[i] = button;
    }
    layout->addStretch(1);
    // The buttons are enabled once, from the databases present when the tab is built; a database
    // set later would need its button updated too.
    InspectRefDBButton->setEnabled(reference != nullptr);
    InspectUserDBButton->setEnabled(user != nullptr);
    InspectWorkingDBButton->setEnabled(working != nullptr);
    connect(InspectRefDBButton, &QToolButton::clicked, this, [this] { InspectRefDBButtonClick(); });
    connect(InspectUserDBButton, &QToolButton::clicked, this, [this] { InspectUserDBButtonClick(); });
    connect(InspectWorkingDBButton, &QToolButton::clicked, this, [this] { InspectWorkingDBButtonClick(); });
    return page;
}

std::string TCRSManagerForm::InspectorTitle(EPSG_DB* db) const {
    // A null database gives an empty title. Reference and user are tested first, so whatever is
    // neither of them is titled as a working database.
    if (!db)
        return std::string();
    if (db->IsReference())
        return "EPSG Database version " + Domain::DBVersion(*db).version;
    if (db->IsUser())
        return "User Database";
    std::string title = "Working Database";
    // The title takes the name of the folder that holds the database, not the file's own name,
    // which helps tell working databases in different folders apart. Without a path the plain
    // title stays.
    if (!db->GetPath().empty())
        title += " - " + Utils::ExtractFileName(Utils::ExtractDirectory(db->GetPath()));
    return title;
}

// Each call makes a new inspector, so two clicks on the same button open two windows. The null
// test repeats what the disabled buttons already ensure, which keeps the method usable from other
// callers.
void TCRSManagerForm::ShowInspector(EPSG_DB* db) {
    if (!db)
        return;
    auto* inspector = new TCRSInspectorForm(this, 0, InspectorTitle(db), db);
    // show() returns at once instead of waiting for the window to close, and raise() then brings
    // it in front of its siblings.
    inspector->show();
    inspector->raise();
}

void TCRSManagerForm::InspectRefDBButtonClick() { ShowInspector(reference); }
void TCRSManagerForm::InspectUserDBButtonClick() { ShowInspector(user); }
void TCRSManagerForm::InspectWorkingDBButtonClick() { ShowInspector(working); }

}  // namespace Gui
