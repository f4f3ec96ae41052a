// Printing the map window's picture (to a PDF file or a printer of the system) and saving it as an
// image.
#include "map/ui/MapForm.h"

#include <QImage>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"
#include "gui/PaintedFiles.h"
#include "gui/ReplaceQuestion.h"
#include "gui/canvas/ShownText.h"
#include "map/MapPrinting.h"
#include "project/OpenProjectState.h"
#include "project/Settings.h"

// Sends the map to a PDF file, a system printer or an image file. The click handlers ask for
// title, target and path, stop quietly if the user cancels, and report a failure in a message box;
// SaveImage, PrintToPdf and PrintToPrinter do the work without asking anything and return success.
// Both kinds of printing draw through Map::PrintMap, while SaveImage writes the controller's image
// in the format named by the path's extension, so "a.bmp" asks for BMP.
bool TMap::SaveImage(const std::string& path, std::string* error) {
    return Gui::WriteImageFile(map_.Image(), path, Utils::UpperAscii(Utils::GetFileExtension(path)), error);
}

bool TMap::PrintToPdf(const std::string& path, const std::string& title, std::string* error) {
    // Collected locally so that the test below works even when the caller passes no error string.
    std::string failure;
    const bool written = Gui::WritePdfFile(path, Gui::ShownText(title),
                                           [&](QPdfWriter& pdf) {
                                               // Set before drawing, as it fixes the page's pixel
                                               // size: one inch is 300 units for PrintMap.
                                               pdf.setResolution(300);
                                               return Map::PrintMap(pdf, map_, title);
                                           },
                                           &failure);
    // PrintMap can fail without a reason of its own; this gives the user one. On success the
    // caller's error string is emptied.
    if (!written && failure.empty()) failure = "the map could not be drawn on the page";
    if (error) *error = failure;
    return written;
}

bool TMap::PrintToPrinter(const std::string& printerName, const std::string& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(printerName));
    // The name is read back because the printer object may not have taken it; without the
    // comparison the map could come out on a different printer.
    if (!printer.isValid() || printer.printerName() != QString::fromStdString(printerName)) return false;
    printer.setDocName(QString::fromStdString(title));
    return Map::PrintMap(printer, map_, title);
}

void TMap::PrintBtnClick() {
    const DialogResult title = TDialog::InputString(this, "Plot Title", "Plot Title", printTitle_);
    if (!title.Ok) return;
    // Kept as the proposal for the next print, even if the user cancels at a later step.
    printTitle_ = title.Text1;
    // The system's printers besides a PDF file; the printer of Printer Setup comes first chosen.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    // Zero means the PDF file, so without any system printer the list is skipped and the file
    // dialog follows directly.
    int choice = 0;
    if (!printers.isEmpty()) {
        TListDialog list(this);
        list.setWindowTitle("Print Map");
        list.ListBox->addItem("PDF file");
        list.ListBox->addItems(printers);
        const int chosen = static_cast<int>(printers.indexOf(QString::fromStdString(Settings().GetDefaultPrinterName())));
        // Row 0 is the PDF entry, so printers sit one row lower: a default printer at index 2
        // selects row 3. An unknown default gives -1 and selects PDF.
        list.ListBox->setCurrentRow(chosen >= 0 ? chosen + 1 : 0);
        if (list.Execute() != 1 || list.SelectedIndex < 0) return;
        choice = list.SelectedIndex;
    }
    if (choice > 0) {
        const std::string name = printers[choice - 1].toStdString();
        Gui::BusyCursor busy;
        if (!PrintToPrinter(name, printTitle_)) Gui::ShowErrorMessage("The map could not be printed on " + name);
        return;
    }
    std::string path;
    Gui::FileDialogParms parms;
    parms.Title = "Print Map";
    parms.Filter = "PDF files|*.pdf|";
    parms.DefaultFolder = App::ProjectState().ResolvedProjectFolder();
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    // The extension is added before the replace question, so that "map" asks about "map.pdf", the
    // file really written.
    if (Utils::GetFileExtension(path).empty()) path = Utils::EnsureFileExtension(path, "pdf");
    if (!Gui::MayReplaceFile(path)) return;
    Gui::BusyCursor busy;
    std::string error;
    if (!PrintToPdf(path, printTitle_, &error)) Gui::ShowErrorMessage("The map could not be printed to " + path + "\n\n" + error);
}

void TMap::SaveBtnClick() {
    std::string path;
    Gui::FileDialogParms parms;
    parms.Title = "Save Bitmap";
    parms.Filter = "PNG image (*.png)|*.png|Windows Bitmap (*.bmp)|*.bmp|";
    parms.DefaultFolder = App::ProjectState().ResolvedProjectFolder();
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    // A name without an extension is saved as PNG, the first of the dialog's types.
    if (Utils::GetFileExtension(path).empty()) path = Utils::EnsureFileExtension(path, "png");
    // Asked only once the path is final, for the same reason as in PrintBtnClick.
    if (!Gui::MayReplaceFile(path)) return;
    Gui::BusyCursor busy;
    std::string error;
    if (!SaveImage(path, &error)) Gui::ShowErrorMessage("The map image could not be saved to " + path + "\n\n" + error);
}
