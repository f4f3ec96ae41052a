// The QC window's line pop-up menu: a line's QC point range, and its PDF and TXT reports opened.
#include "qc/ui/QCForm.h"

#include "app/StringUtils.h"
#include "domain/SPSLineData.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogForm.h"
#include "gui/MessageBoxes.h"
#include "project/ProjectParms.h"
#include "qc/LineReportPaths.h"
#include "qc/QCPointRange.h"
#include "qc/SPSListRows.h"
#include "qc/ui/QCFormParts.h"
#include "qc/ui/TSPSList.h"

#include <QAction>

using QCFormParts::CategoryParms;
using QCFormParts::Project;
using QCFormParts::ProjectFolder;

// Builds the path from the window's copy of the report folder, the category's prefix, the line's
// QC name and its SPS file, then leaves it to ExistingReportFile to find the report. An empty
// result means there is nothing to open, as for a row without a line. LinePopupPopup and
// OpenReport both go through here, so an enabled menu entry and the file it opens follow one rule.
std::string TQC::ReportFilePath(const QC::sps_list_row_struct& row, const std::string& extension) const {
    if (!row.line) return {};
    QC::ReportFileParts parts;
    parts.ReportFolder = report_folder;
    if (const qc_parms_struct* qc = CategoryParms(CurrentCategory())) parts.ReportPrefix = qc->Report_Prefix;
    parts.LineName = Domain::SPS::QCLineName(*row.line);
    parts.SPSFilePath = row.line->filePath;
    parts.IncludeSPSFileName = Project().Inc_SPS_Filename_In_Reportname;
    return QC::ExistingReportFile(parts, extension);
}

// Works on the current row, not on the selection. Without a current row the method must return
// before Rows() is indexed, because the cast would turn -1 into a huge index.
void TQC::LinePopupPopup() {
    const int row = line_list->CurrentRow();
    SetPointRangeItem->setEnabled(row >= 0);
    if (row < 0) {
        ReportPDFItem->setEnabled(false);
        ReportTXTItem->setEnabled(false);
        return;
    }
    const QC::sps_list_row_struct& data = line_list->Rows()[static_cast<std::size_t>(row)]->Row;
    ReportPDFItem->setEnabled(!ReportFilePath(data, "pdf").empty());
    ReportTXTItem->setEnabled(!ReportFilePath(data, "txt").empty());
}

// The path is looked up again at the click, since the report may have gone after the entry was
// enabled; then nothing happens.
void TQC::OpenReport(const std::string& extension) {
    const int row = line_list->CurrentRow();
    if (row < 0) return;
    const std::string path = ReportFilePath(line_list->Rows()[static_cast<std::size_t>(row)]->Row, extension);
    if (!path.empty()) Gui::OpenWithDesktop(path);
}

void TQC::ReportPDFClick() { OpenReport("pdf"); }

void TQC::ReportTXTClick() { OpenReport("txt"); }

void TQC::SetPointRangeClick() { SetPointRange(); }

// The dialog comes back after a range that was stored but drew a warning, so the user can correct
// it at once. Cancel, an empty first point, a failed store or a range without warning ends the
// loop.
void TQC::SetPointRange() {
    for (;;) {
        const int row = line_list->CurrentRow();
        if (row < 0) return;
        const QC::sps_list_row_struct& data = line_list->Rows()[static_cast<std::size_t>(row)]->Row;
        if (!data.line) return;
        Domain::SPS::TLineData& line = *data.line;
        const DialogResult answer = TDialog::InputTwoStringsWithCheck(
            this, "Set QC Point Range", "First Point", QC::SPSListCellText(data, QC::ColFSP, true), "Last Point",
            QC::SPSListCellText(data, QC::ColLSP, true), "Revert to first-last point", true);
        if (!answer.Ok || Utils::Trim(answer.Text1).empty()) return;
        const QC::PointRangeEdit edit = QC::ResolvePointRange(line, answer.Text1, answer.Text2, answer.CheckState);
        std::string error;
        if (!QC::ApplyPointRange(ProjectFolder(), line, edit, error)) {
            Gui::ShowErrorMessage("The QC point range of line " + Utils::Trim(line.name) +
                                  " could not be stored, so it is unchanged:\n\n" + error);
            return;
        }
        // Must follow the successful store: the cells then show the new range.
        line_list->RefreshRows();
        const std::string warning = QC::PointRangeWarning(Utils::Trim(line.name), edit);
        if (warning.empty()) return;
        Gui::ShowWarningMessage(warning);
    }
}
