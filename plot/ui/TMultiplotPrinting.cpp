// The multiplot window's printing and export: printer and PDF pages, bitmaps, CSV plot data and
// palettes.
#include "plot/ui/TMultiplot.h"

#include <QFileInfo>
#include <QLabel>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "gui/BusyCursor.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/PaintedFiles.h"
#include "gui/ReplaceQuestion.h"
#include "gui/canvas/ShownText.h"
#include "plot/ui/MultiplotSeriesCheckBox.h"
#include "plot/ui/TPrintPlot.h"

// Asks for a file and writes the image there. A cancelled dialog or a refused replacement ends it
// silently; only a failed write is reported.
void TMultiplot::SaveBitmap(const QImage& image) {
    Gui::FileDialogParms parms;
    parms.Title = "Save Active Plot";
    parms.Filter = "Bitmaps (*.bmp)|*.bmp|PNG images (*.png)|*.png|";
    std::string path;
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    // A name without an extension is saved as a bitmap, the first of the dialog's types.
    if (QFileInfo(QString::fromStdString(path)).suffix().isEmpty()) path = Utils::EnsureFileExtension(path, "bmp");
    // The question comes after the extension is settled, so that it concerns the file really
    // written: "plot1" is checked as "plot1.bmp".
    if (!Gui::MayReplaceFile(path)) return;
    // The format follows the extension in either letter case, so "a.PNG" is written as PNG; every
    // other extension gets BMP data.
    const bool png = QFileInfo(QString::fromStdString(path)).suffix().compare("png", Qt::CaseInsensitive) == 0;
    std::string error;
    if (!Gui::WriteImageFile(image, path, png ? "PNG" : "BMP", &error))
        Gui::ShowErrorMessage("Unable to write to file:\n\n" + path + "\n\n" + error);
}

// Returns true only if a path was chosen and may be written. The path can have changed even when
// the result is false, so callers should use it only on true.
bool TMultiplot::AskPdfPath(std::string& path) {
    Gui::FileDialogParms parms;
    parms.Title = "Print to PDF";
    parms.Filter = "PDF files|*.pdf|";
    parms.DefaultFolder = LastExportFolder;
    if (!Gui::ExecuteSaveDialog(parms, path)) return false;
    path = Utils::EnsureFileExtension(path, "pdf");
    return Gui::MayReplaceFile(path);
}

// Draws the pages on a printer or a PDF writer alike. It reports a failure itself, so callers only
// pass the result on. The target text completes the sentence "Unable to print to".
bool TMultiplot::PrintPages(QPagedPaintDevice& device, const std::vector<int>& rows, const std::string& title, int rowsPerPage,
                            int columnsPerPage, const std::string& target) {
    const Gui::BusyCursor busy;
    if (model_.PrintPlots(device, rows, title, rowsPerPage, columnsPerPage)) return true;
    Gui::ShowErrorMessage("Unable to print to " + target);
    return false;
}

// WritePdfFile supplies the writer, and the pages are drawn inside the callback. Two kinds of
// failure come back as false: pages that could not be drawn and a file that could not be written.
// Only the second fills in the error text.
bool TMultiplot::PrintToPdf(const std::string& path, const std::vector<int>& rows, const std::string& title, int rowsPerPage,
                            int columnsPerPage, bool landscape) {
    std::string error;
    const bool written = Gui::WritePdfFile(path, Gui::ShownText(MultiplotExport::PrintJobTitle(title)),
                                           [&](QPdfWriter& writer) {
                                               // The orientation is set before PrintPages starts
                                               // painting, so that it already applies to the first
                                               // page.
                                               writer.setPageOrientation(landscape ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait);
                                               return PrintPages(writer, rows, title, rowsPerPage, columnsPerPage,
                                                                 "file:\n\n" + path);
                                           },
                                           &error);
    if (!written) {
        // A page that could not be drawn was told by PrintPages.
        if (!error.empty()) Gui::ShowErrorMessage("Unable to write to file:\n\n" + path + "\n\n" + error);
        return false;
    }
    // The next PDF is proposed where this one went.
    LastExportFolder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return true;
}

// Prints the selected plot alone, one row and one column on a landscape page. A plot must be
// selected, since its index goes straight into PlotNames.
bool TMultiplot::PrintCurrentToPdf(const std::string& path) {
    const int row = model_.SelectedPlot();
    const std::string title =
        MultiplotExport::PlotPrintTitle(windowTitle().toStdString(), model_.Data().PlotNames[static_cast<std::size_t>(row)]);
    return PrintToPdf(path, {row}, title, 1, 1, true);
}

// Prints the selected plot alone on a landscape page. The kept printer is set before the dialog
// opens, so it comes up preselected, and the user's choice is kept only after acceptance.
void TMultiplot::PrintCurrentClick() {
    QPrinter printer;
    UseKeptPrinter(printer);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // With a modal responder installed the dialog is not opened and nothing is printed.
    if (Gui::HasModalResponder() || dialog.exec() != QDialog::Accepted) return;
    KeepPrinter(printer);
    const int row = model_.SelectedPlot();
    const std::string title =
        MultiplotExport::PlotPrintTitle(windowTitle().toStdString(), model_.Data().PlotNames[static_cast<std::size_t>(row)]);
    // The document name has to be set before painting begins, because the print job takes it when
    // it starts.
    printer.setDocName(QString::fromStdString(MultiplotExport::PrintJobTitle(title)));
    PrintPages(printer, {row}, title, 1, 1, PrinterTarget(printer));
}

// Writes one header and then the lines of each plot, in the order of the rows given. Returns true
// only if the file was written.
bool TMultiplot::SavePlotsToCsv(const std::string& path, const std::vector<int>& rows) {
    const Gui::BusyCursor busy;
    MultiplotExport::CsvOptions options;
    // The x column is named from the text of the window's X label, so the file follows the label
    // that Shot_TimeBtnClick sets.
    options.XColumn = MultiplotExport::XColumnName(XLabel->text().toStdString());
    options.XIsShotPoint = model_.View().XIsShotPoint;
    options.TimeColumn = Shot_TimeBtn->isEnabled();
    // Only the first SeriesCount names are used, so SeriesNames must hold at least that many;
    // further entries stay out of the header.
    std::string out = MultiplotExport::PlotCsvHeader(
        options, std::vector<std::string>(model_.Data().SeriesNames.begin(), model_.Data().SeriesNames.begin() + model_.SeriesCount()));
    for (int row : rows) {
        // Rows outside the plot list are skipped and the others are still saved.
        if (row < 0 || row >= model_.PlotCount()) continue;
        // Each plot is created anew for the export and freed at the end of its turn, so the plots
        // on the page are not touched by the scaling below.
        std::unique_ptr<SinglePlot> plot = model_.CreatePlot(row, true, false);
        plot->ComputeScale();
        plot->ChooseValueFormats();
        out += MultiplotExport::PlotCsvLines(*plot, model_.Data().PlotNames[static_cast<std::size_t>(row)], options);
    }
    std::string error;
    // The text of all plots is gathered first and handed over in one write, so the file is not
    // touched while the lines are being made.
    if (!Utils::WriteFileAtomically(path, out, &error)) {
        Gui::ShowErrorMessage("Unable to write to file:\n\n" + path + "\n\n" + error);
        return false;
    }
    // Only a successful save moves the folder. PDF and CSV exports share it, so either one sets
    // where the next is proposed.
    LastExportFolder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return true;
}

// Lets the user pick plots and a file, then hands both to SavePlotsToCsv. Cancelling either
// dialog, or refusing to replace a file, saves nothing.
void TMultiplot::SavePlotsToCsvClick() {
    TPlotListWindow picker(this, nullptr, "Select Plots to Save");
    picker.SetItems(model_.Data().PlotNames, model_.SelectedPlot());
    picker.EnableMultiSelect();
    // With a modal responder the picker is not shown, and the rows are whatever it has selected
    // after being set up above.
    if (!Gui::HasModalResponder() && picker.exec() != QDialog::Accepted) return;
    const std::vector<int> rows = picker.GetSelectedIndexes();
    Gui::FileDialogParms parms;
    parms.Title = "Select CSV File Path";
    parms.Filter = "CSV files|*.csv|";
    parms.ProposeFileName = true;
    // The path goes into the dialog as the proposed name and comes back as the chosen one.
    std::string path = MultiplotExport::ProposedCsvPath(LastExportFolder, model_.Parms().ExportFolder, windowTitle().toStdString());
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    path = Utils::EnsureFileExtension(path, "csv");
    if (Gui::MayReplaceFile(path)) SavePlotsToCsv(path, rows);
}

namespace {

// Lays the view's colours out in palette order: series 0 to 9 first, then six single colours at 10
// to 15. ApplyPalette reads the same positions, so a change to one must be made in both or colours
// would swap on loading.
MultiplotExport::Palette PaletteOf(const MultiplotViewState& v) {
    MultiplotExport::Palette palette{};
    // All ten series slots: series without a check box keep the window's colour.
    for (int i = 0; i < 10; ++i) palette[static_cast<std::size_t>(i)] = v.SeriesColours[static_cast<std::size_t>(i)];
    palette[10] = v.InterpolationColour;
    palette[11] = v.EditColour;
    palette[12] = v.CursorColour;
    palette[13] = v.NominalColour;
    palette[14] = v.GridColour;
    palette[15] = v.BackgroundColour;
    return palette;
}

// The reverse of PaletteOf: slot 12, for example, is the cursor colour in both directions.
void ApplyPalette(const MultiplotExport::Palette& palette, MultiplotViewState& v) {
    for (int i = 0; i < 10; ++i) v.SeriesColours[static_cast<std::size_t>(i)] = palette[static_cast<std::size_t>(i)];
    v.InterpolationColour = palette[10];
    v.EditColour = palette[11];
    v.CursorColour = palette[12];
    v.NominalColour = palette[13];
    v.GridColour = palette[14];
    v.BackgroundColour = palette[15];
}

}  // namespace

// The file is read into a local palette, so a failed read leaves the view's colours and the
// remembered file name as they were.
bool TMultiplot::LoadPalette(const std::string& path) {
    MultiplotExport::Palette palette = PaletteOf(model_.View());
    std::string error;
    if (!MultiplotExport::ReadPalette(path, palette, &error)) {
        Gui::ShowErrorMessage("Unable to read the palette file:\n\n" + path + "\n\n" + error);
        return false;
    }
    ApplyPalette(palette, model_.View());
    // Each check box is given its colour separately from the view. The box's own series index
    // picks the colour, not its place in the list.
    for (MultiplotSeriesCheckBox* box : SeriesCheckBoxes)
        box->SetColour(model_.View().SeriesColours[static_cast<std::size_t>(box->SeriesIndex())]);
    model_.Parms().PaletteFile = path;
    PageChanged();
    return true;
}

// The file name is remembered only once the palette has been written.
bool TMultiplot::SavePalette(const std::string& path) {
    std::string error;
    if (!MultiplotExport::WritePalette(path, PaletteOf(model_.View()), &error)) {
        Gui::ShowErrorMessage("Unable to write to file:\n\n" + path + "\n\n" + error);
        return false;
    }
    model_.Parms().PaletteFile = path;
    return true;
}

// Prints the plots chosen in the print dialog, to a PDF file if a path is given and otherwise to a
// printer. Returns false if either dialog is cancelled, no plot is chosen or printing fails.
bool TMultiplot::PrintClick(const std::string& pdfPath) {
    // The dialog is created at first use and used again afterwards. This window is its parent and
    // deletes it.
    if (!printDialog_) printDialog_ = new TPrintPlot(this);
    if (!printDialog_->Execute(model_.Data().PlotNames, windowTitle().toStdString())) return false;
    const std::vector<int> rows = printDialog_->SelectedPlots();
    if (rows.empty()) return false;
    // A given path skips the printer dialog altogether, so this way also works with a modal
    // responder installed.
    if (!pdfPath.empty())
        return PrintToPdf(pdfPath, rows, printDialog_->Title(), printDialog_->Rows(), printDialog_->Columns(), printDialog_->Landscape());
    QPrinter printer;
    UseKeptPrinter(printer);
    printer.setPageOrientation(printDialog_->Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (Gui::HasModalResponder() || dialog.exec() != QDialog::Accepted) return false;
    KeepPrinter(printer);
    printer.setDocName(QString::fromStdString(MultiplotExport::PrintJobTitle(printDialog_->Title())));
    return PrintPages(printer, rows, printDialog_->Title(), printDialog_->Rows(), printDialog_->Columns(), PrinterTarget(printer));
}

// A printer can be set to write a PDF file instead of paper, and the error message then names that
// file.
std::string TMultiplot::PrinterTarget(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return "file:\n\n" + printer.outputFileName().toStdString();
    return "the printer \"" + printer.printerName().toStdString() + "\"";
}

void TMultiplot::UseKeptPrinter(QPrinter& printer) const {
    // An empty name means no printer has been kept, and the printer stays as it was constructed.
    const QString name = QString::fromStdString(model_.Parms().PrinterName);
    // A printer removed since it was chosen leaves the system's default.
    if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull()) printer.setPrinterName(name);
}

// Only a real printer is remembered. Output to a PDF file leaves the earlier name in place.
void TMultiplot::KeepPrinter(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        model_.Parms().PrinterName = printer.printerName().toStdString();
}

void TMultiplot::PrinterSetupClick() {
    // The responder is given the kept name as its one field. A result of 1 with at least one text
    // replaces the name, which is not looked up here; UseKeptPrinter does that whenever it is
    // applied.
    if (Gui::HasModalResponder()) {
        Gui::ModalQuestion q;
        q.Kind = Gui::ModalKind::Options;
        q.Title = "Printer Setup";
        q.Fields = {model_.Parms().PrinterName};
        const Gui::ModalAnswer a = Gui::AskModalResponder(q);
        if (a.Result == 1 && !a.Texts.empty()) model_.Parms().PrinterName = a.Texts[0];
        return;
    }
    QPrinter printer;
    UseKeptPrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle("Printer Setup");
    if (dialog.exec() == QDialog::Accepted) KeepPrinter(printer);
}
