// The CRS manager's Import Geo File tab: the CRS of a geodetic parameter (".geo") file added to a
// database under names the user may change.
#include "epsg/gui/CRSManagerForm.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Definitions.h"
#include "app/StringUtils.h"
#include "app/UserFolders.h"
#include "epsg/gui/CRSManagerParts.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/manager/CRSManager.h"
#include "gui/BusyCursor.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;
using namespace CRSManagerParts;

// --- Import Geo File -----------------------------------------------------------------------------

QWidget* TCRSManagerForm::InitImportGeoFileTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // The indices follow the labels: 0 is the user database and 1 the working one. The import and
    // the picture both rely on this order.
    ImportGeoDB = MakeDBRadioGroup(page, "Import To:", {"User DB", "Working DB"});
    ImportGeoDBImage = new QLabel(page);
    top->addWidget(ImportGeoDB.box);
    top->addWidget(ImportGeoDBImage);
    top->addStretch(1);
    layout->addLayout(top);
    auto* file = new QFormLayout;
    ImportGeoPath = new QLineEdit(page);
    ImportGeoOpenFileButton = DotsButton();
    file->addRow("Geo File:", Row(page, {ImportGeoPath, ImportGeoOpenFileButton}));
    layout->addLayout(file);
    auto* items = new QGroupBox("Items To Import", page);
    auto* names = new QFormLayout(items);
    ImportGeoGeographicCRS = new QLineEdit(items);
    ImportGeoProjectedCRS = new QLineEdit(items);
    ImportGeoTransformation = new QLineEdit(items);
    ImportGeoEllipsoid = new QLineEdit(items);
    names->addRow("Geographic CRS Name:", ImportGeoGeographicCRS);
    names->addRow("Projected CRS Name:", ImportGeoProjectedCRS);
    names->addRow("Transformation Name:", ImportGeoTransformation);
    names->addRow("Ellipsoid Name:", ImportGeoEllipsoid);
    ImportGeoImportButton = new QPushButton("Import", items);
    names->addRow(QString(), ImportGeoImportButton);
    layout->addWidget(items);
    layout->addStretch(1);
    // The working database is preferred. Without one its button is disabled and the user database
    // chosen, though that may be missing too; the import click then says so.
    if (working) {
        ImportGeoDB.SetIndex(1);
    } else {
        ImportGeoDB.SetIndex(0);
        ImportGeoDB.SetEnabled(1, false);
    }
    // idClicked answers the user's clicks, not SetIndex, so the first picture comes from
    // RefreshTabs at the end of the constructor.
    connect(ImportGeoDB.group, &QButtonGroup::idClicked, this, [this] { UpdateImportGeoImage(); });
    connect(ImportGeoOpenFileButton, &QPushButton::clicked, this, [this] { ImportGeoOpenFileButtonClick(); });
    connect(ImportGeoImportButton, &QPushButton::clicked, this, [this] { ImportGeoImportButtonClick(); });
    return page;
}

// This tab does not offer the reference database, so its indices lie one below the picture
// numbers: User DB, index 0, shows picture 1, and Working DB, index 1, shows picture 2.
void TCRSManagerForm::UpdateImportGeoImage() { SetDBImage(ImportGeoDBImage, ImportGeoDB.GetIndex() + 1, true); }

namespace {

// Runs a step of the manager on the geo file at path, the Open File button's reading as the Import
// button's import, so that both say the same of a bad file. False with why: no name given, or what
// the manager found (no such file, the system's reason, a line missing or not a number, a mapping
// that stopped part way).
template <class Step>
bool RunGeoFileStep(const std::string& path, const CRSManager& manager, std::string& reason, Step step) {
    reason.clear();
    // A path of blanks counts as no file, and the step is then not run at all.
    if (Utils::Trim(path).empty()) {
        reason = "No geo file was given: choose one with \"...\"";
        return false;
    }
    try {
        // A step that returns false has left its reason in the manager, so the manager passed in
        // must be the one the step works with. The text is fetched at once, before another call
        // can replace it.
        if (step()) return true;
        reason = Utils::Trim(manager.GetLastError());
    } catch (const std::exception& e) {
        // An exception becomes a plain failure with its text as the reason, so both buttons have
        // one kind of failure to report.
        reason = e.what();
    }
    return false;
}

// With a reason, the text is followed by a blank line and the reason; without one, the text stands
// alone and no empty lines trail it.
std::string WithReason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + "\n\n" + reason;
}

}  // namespace

bool TCRSManagerForm::ProposeGeoNames(const std::string& path) {
    // These start empty, and the edits below are set whether or not the read succeeded, so names
    // from an earlier file cannot stay beside the new path.
    std::string geographic, projected, transformation, ellipsoid, reason;
    const bool read = RunGeoFileStep(path, *manager, reason, [&] {
        return manager->GetGeoFileNames(path, geographic, projected, transformation, ellipsoid);
    });
    // The warning comes before the edits are changed, so the old names are still on show while it
    // is open.
    if (!read) ShowWarningMessage(WithReason("Unable to read file:\n\n" + path, reason), MB_OK);
    ImportGeoGeographicCRS->setText(ToQString(geographic));
    ImportGeoProjectedCRS->setText(ToQString(projected));
    ImportGeoTransformation->setText(ToQString(transformation));
    ImportGeoEllipsoid->setText(ToQString(ellipsoid));
    return read;
}

void TCRSManagerForm::ImportGeoOpenFileButtonClick() {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(ToNameFilters(std::string(FILTER_GEO) + FILTER_ALL));
    SetFileDialogFolder(dialog, ImportGeoPath->text().toStdString(),
                        App::ProjectsFolder(Utils::GetUserDataFolder()));
    std::string chosen;
    // A cancelled dialog leaves the path and the four names as they were.
    if (!RunFileDialog(dialog, chosen))
        return;
    // The path is kept even if the file then proves unreadable. The result of ProposeGeoNames can
    // be dropped because it has already shown the warning.
    ImportGeoPath->setText(ToQString(chosen));
    ProposeGeoNames(chosen);
}

bool TCRSManagerForm::ImportGeoImportButtonClick() {
    // Any index other than 1 means the user database. Whichever is chosen may be null, for
    // instance when neither a user nor a working database was given.
    EPSG_DB* db = ImportGeoDB.GetIndex() == 1 ? working : user;
    if (!db) {
        ShowWarningMessage("No database found, please check the database settings", MB_OK);
        return false;
    }
    const std::string path = ImportGeoPath->text().toStdString();
    BusyCursor busy;
    std::string reason;
    // The names are taken from the edits inside the step, so the user's changes reach the import.
    // With an empty path the step does not run and the edits are not read.
    const bool imported = RunGeoFileStep(path, *manager, reason, [&] {
        return manager->ImportGeoFile(*db, path, ImportGeoGeographicCRS->text().toStdString(),
                                      ImportGeoProjectedCRS->text().toStdString(),
                                      ImportGeoTransformation->text().toStdString(),
                                      ImportGeoEllipsoid->text().toStdString());
    });
    // The reason is added only to the failure message; after a success it is empty.
    if (imported)
        ShowInformationMessage("Geo file successfully imported\n\n" + path, MB_OK);
    else
        ShowErrorMessage(WithReason("Unable to import geo file\n\n" + path, reason), MB_OK);
    return imported;
}

}  // namespace Gui
