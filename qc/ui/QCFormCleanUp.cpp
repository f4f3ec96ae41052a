// The QC window's Clean Database, and the quiet clean-up before a run or a trend: what the category's
// files and configuration no longer hold leaves the QC database.
#include "qc/ui/QCForm.h"

#include "gui/BusyCursor.h"
#include "gui/MessageBoxes.h"
#include "project/ProjectParms.h"
#include "qc/QCConfig.h"
#include "qc/QCDatabaseCleanUp.h"
#include "qc/ui/QCFormParts.h"

using QCFormParts::CategoryParms;
using QCFormParts::ProjectFolder;

void TQC::CleanDatabaseClick() {
    if (running) {
        Gui::ShowInformationMessage(
            "QC process is running - please stop process first or wait until process is completed");
        return;
    }
    const int category = CurrentCategory();
    const qc_parms_struct* qc = CategoryParms(category);
    if (!qc || ProjectFolder().empty()) return;
    QC::CleanUpPlan plan;
    {
        Gui::BusyCursor busy;
        plan = QC::PlanCleanUp(ProjectFolder(), category, CleanUpFiles(category), qc->Parms);
    }
    if (!plan.Error.empty()) {
        Gui::ShowErrorMessage("Unable to read the QC database:\n\n" + plan.Error);
        return;
    }
    const std::string name = QC::QCCategoryNames[category];
    if (plan.Empty()) {
        Gui::ShowInformationMessage("The QC database holds nothing to clean for the " + name + " category.");
        return;
    }
    if (Gui::ShowWarningMessage("Clean the QC database of the " + name + " category?\n\n" + plan.Describe(),
                                Gui::MB_YESNO) != Gui::IDYES)
        return;
    std::string error;
    bool done = false;
    {
        Gui::BusyCursor busy;
        done = QC::ExecuteCleanUp(ProjectFolder(), plan, error);
    }
    if (!done) Gui::ShowErrorMessage("Unable to clean the QC database; nothing was deleted:\n\n" + error);
}

std::vector<const Domain::SPS::TFileData*> TQC::CleanUpFiles(int category) const {
    if (category >= 2) return {&crossline_file};
    return QC::StoreFilesOf(category);
}

void TQC::CleanStoredResults() {
    const int category = CurrentCategory();
    const qc_parms_struct* qc = CategoryParms(category);
    if (!qc || ProjectFolder().empty()) return;
    Gui::BusyCursor busy;
    std::string error;
    // A database that cannot be read is reported by the run or the trend that reads it next.
    QC::CleanQCDatabase(ProjectFolder(), category, CleanUpFiles(category), qc->Parms, error);
}
