// Printing the map window's picture (to a PDF file or a printer of the system) and saving it as an
// image.
#include "map/ui/MapForm.h"

#include <QImage>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"
#include "map/MapPrinting.h"
#include "project/OpenProjectState.h"
#include "project/Settings.h"

bool TMap::SaveImage(const std::string& path) {
    const QImage& full = map_.Image();
    return !full.isNull() && full.save(QString::fromStdString(path));
}

bool TMap::PrintToPdf(const std::string& path, const std::string& title) {
    QPdfWriter pdf(QString::fromStdString(path));
    pdf.setTitle(QString::fromStdString(title));
    pdf.setResolution(300);
    return Map::PrintMap(pdf, map_, title);
}

bool TMap::PrintToPrinter(const std::string& printerName, const std::string& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(printerName));
    if (!printer.isValid() || printer.printerName() != QString::fromStdString(printerName)) return false;
    printer.setDocName(QString::fromStdString(title));
    return Map::PrintMap(printer, map_, title);
}

void TMap::PrintBtnClick() {
    const DialogResult title = TDialog::InputString(this, "Plot Title", "Plot Title", printTitle_);
    if (!title.Ok) return;
    printTitle_ = title.Text1;
    // The system's printers besides a PDF file; the printer of Printer Setup comes first chosen.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    int choice = 0;
    if (!printers.isEmpty()) {
        TListDialog list(this);
        list.setWindowTitle("Print Map");
        list.ListBox->addItem("PDF file");
        list.ListBox->addItems(printers);
        const int chosen = static_cast<int>(printers.indexOf(QString::fromStdString(Settings().GetDefaultPrinterName())));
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
    Gui::BusyCursor busy;
    if (!PrintToPdf(path, printTitle_)) Gui::ShowErrorMessage("The map could not be printed to " + path);
}

void TMap::SaveBtnClick() {
    std::string path;
    Gui::FileDialogParms parms;
    parms.Title = "Save Bitmap";
    parms.Filter = "PNG image (*.png)|*.png|Windows Bitmap (*.bmp)|*.bmp|";
    parms.DefaultFolder = App::ProjectState().ResolvedProjectFolder();
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    Gui::BusyCursor busy;
    if (!SaveImage(path)) Gui::ShowErrorMessage("The map image could not be saved to " + path);
}
