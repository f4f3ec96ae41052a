// The multiplot window as the program opens it: QC over the demo, then the QC window's trend buttons.
#include "gui/GuiMediators.h"
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "plot/MultiplotExport.h"
#include "plot/MultiplotParms.h"
#include "plot/ui/TDataTable.h"
#include "plot/ui/TMultiplot.h"
#include "project/OpenProjectState.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QScrollArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cmath>

namespace {

// The demo processed by QC over its source lines, with the QC window open.
struct QCDemo : MainTest::MainFixture {
    // One depth item, or two items of every attribute (the second by point index 1).
    explicit QCDemo(bool many = false) {
        // The tests reach the QC window through the global QCForm, so the fixture fills it here;
        // the destructor deletes the window and sets the global back to null for the next test.
        QCForm = new TQC();
        main->WireOtherForms();
        StartDemo();
        App::OpenProjectState& state = App::ProjectState();
        qc_parms_struct& source = state.ProjParms.QCParms[0];
        source.Report_Folder = (demo / "Reports").string();
        // In the third field a string carries one position per attribute: the first alone is set
        // for the single depth item, all of them when many is true. The tenth field, index 9, is
        // the point index and is empty here.
        source.Parms = {{"0", "1", many ? "11111111111111" : "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
        // The fourth and fifth fields are the QC limits. With -100 to 100 they are wide; the Plot
        // Spec test puts 4.983 and 5.017 in the same two places.
        source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
        if (many) {
            // Parms and Test_Parms grow together, so that the second item has its own row of
            // tests. The standard library lets push_back take a reference to the vector's own
            // element, even when the vector reallocates.
            source.Parms.push_back(source.Parms.front());
            source.Parms.back()[9] = "1";
            source.Test_Parms.push_back(source.Test_Parms.front());
        }
        // Selects the set filled above, QCParms[0]. This and the parameters have to be in place
        // before the run below reads them.
        state.ProjParms.Current_Category_QC = 0;
        QCForm->show();
        QCForm->RunBtnClick(false);
    }
    // Plot windows are deleted before the QC window that opened them. They are gathered first and
    // deleted afterwards through QPointer: if deleting one window also destroys another, its
    // pointer turns null, and deleting null does nothing.
    ~QCDemo() {
        std::vector<QPointer<TMultiplot>> plots;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* plot = qobject_cast<TMultiplot*>(w)) plots.emplace_back(plot);
        for (const QPointer<TMultiplot>& plot : plots) delete plot.data();
        delete QCForm;
        QCForm = nullptr;
    }
    // Clicks the button, lets the pending events run and returns the first visible plot window, or
    // null when there is none. Windows closed earlier may still exist, hence the visibility check.
    // With two visible windows either could come back, so a test that opens a second one closes
    // the first beforehand.
    TMultiplot* OpenPlot(QPushButton* button) {
        button->click();
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* plot = dynamic_cast<TMultiplot*>(w); plot && plot->isVisible()) return plot;
        return nullptr;
    }
};

// Joins the tick labels with single spaces and none at the start, so three ticks compare as one
// string such as "5001 5002 5003".
std::string Labels(const std::vector<AxisTick>& ticks) {
    std::string text;
    for (const AxisTick& t : ticks) text += (text.empty() ? "" : " ") + t.label;
    return text;
}

// Compares the texts exactly, ampersands and trailing dots included: "&View" matches but "View"
// does not. Returns null when no entry fits, so a renamed menu item shows up here first.
QAction* MenuItem(TMultiplot* window, const QString& menu, const QString& item) {
    for (QAction* a : window->menuBar()->actions())
        if (a->text() == menu)
            for (QAction* entry : a->menu()->actions())
                if (entry->text() == item) return entry;
    return nullptr;
}

// Searches the whole tree of children, since findChildren is recursive by default, and returns the
// first button with exactly this text, or null.
QToolButton* ToolButton(TMultiplot* window, const QString& text) {
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Where a widget stands on the screen: a window with its frame, a child by its own rectangle.
QRect OnScreen(const QWidget* w) {
    // Both branches give global coordinates, so rectangles of a separate window and of a child
    // inside the plot window can be intersected with each other.
    return w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The list covers neither the value axis nor the plots.
void ExpectListBesideThePlots(TMultiplot* plot, const std::string& what) {
    // ASSERT macros return from the function they stand in, which is why this helper is void. A
    // failure here ends the helper alone; the test that called it goes on.
    ASSERT_NE(plot->PlotList(), nullptr) << what;
    const QRect list = OnScreen(plot->PlotList());
    EXPECT_FALSE(list.intersects(OnScreen(plot->OrdinatePanel))) << what;
    // The viewport is the part of the scroll area that shows the plots, without its scroll bars or
    // frame.
    const QRect plots = OnScreen(plot->PlotScroll->viewport());
    EXPECT_FALSE(list.intersects(plots)) << what << ": list " << list.x() << "," << list.y() << " " << list.width()
                                         << "x" << list.height() << ", plots " << plots.x() << "," << plots.y() << " "
                                         << plots.width() << "x" << plots.height();
}

TEST(MainMultiplot, TrendsNameTheirLinesAndTheListCoversNoPlot) {
    QCDemo f;
    TMultiplot* plot = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(plot, nullptr);
    // Called for its drawing, not for the image: the ticks compared below are those of the drawn
    // row.
    plot->PlotImage(0);
    const SinglePlot* row = plot->Model().Plot(0);
    ASSERT_NE(row, nullptr);
    // The demo's source files carry no sequence numbers: its three lines go by number.
    EXPECT_EQ(Labels(row->xTicksDrawn), "5001 5002 5003");
    EXPECT_EQ(plot->XLabel->text().toStdString(), "Line");

    // The list opens with the window the first time, and again from the View menu.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 checks the list that came with the window, pass 1 the one reopened from the menu
        // at the end of pass 0. Events are processed after the close so that the list is gone
        // before the menu is asked for it again.
        ExpectListBesideThePlots(plot, "pass " + std::to_string(pass));
        plot->PlotList()->close();
        QApplication::processEvents();
        MenuItem(plot, "&View", "&List")->trigger();
    }
}

TEST(MainMultiplot, OnAFullScreenTheListDocksBesideThePlotsAndAPlaceTheUserChoseIsKept) {
    QCDemo f;
    TMultiplot* plot = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(plot, nullptr);
    // ListBtn is a toggle. The list opened together with the window, so this first click closes
    // it, and the next one opens it afresh with the window already maximized.
    plot->ListBtn->click();  // closed
    ASSERT_EQ(plot->PlotList(), nullptr);
    plot->showMaximized();
    QApplication::processEvents();
    plot->ListBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(plot->PlotListDocked()) << "no room beside a window as wide as the screen";
    ExpectListBesideThePlots(plot, "docked");
    // The plots are drawn to the narrower box, and get their room back when the list goes.
    EXPECT_EQ(plot->Model().PlotBoxSize(), plot->PlotScroll->viewport()->size());
    // Kept as a number while the list is docked, to compare with the width once the list has gone.
    const int narrow = plot->PlotScroll->viewport()->width();
    plot->ListBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(plot->PlotList(), nullptr);
    EXPECT_GT(plot->PlotScroll->viewport()->width(), narrow);
    EXPECT_EQ(plot->Model().PlotBoxSize(), plot->PlotScroll->viewport()->size());

    // Docked when the window closes, it has no place of its own to keep: it docks again next time.
    plot->ListBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(plot->PlotListDocked());
    plot->close();
    QApplication::processEvents();
    TMultiplot* docked = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(docked, nullptr);
    docked->showMaximized();
    QApplication::processEvents();
    // The list may already have come up with the window. A click would then close it, so the
    // button is pressed only when there is no list.
    if (!docked->PlotList()) docked->ListBtn->click();
    EXPECT_TRUE(docked->PlotListDocked());
    docked->close();
    QApplication::processEvents();

    // A place the user gave the floating list in an earlier session is kept, also over a full screen.
    const std::string path = MultiplotParms::StandardSettingsPath();
    std::string settings = TestSupport::ReadFileBytes(path);
    for (const auto& [key, value] : {std::pair{"Top", "200"}, std::pair{"Left", "300"}, std::pair{"Height", "299"},
                                     std::pair{"Width", "176"}}) {
        const std::string name = std::string("PlotListWindow_") + key + "=";
        // The four keys must already be in the file, written by the windows closed above. The text
        // from the key up to the line end is replaced and the line end itself stays, so the first
        // line becomes "PlotListWindow_Top=200" whatever number stood there.
        const std::size_t at = settings.find(name);
        ASSERT_NE(at, std::string::npos) << settings;
        settings.replace(at, settings.find("\r\n", at) - at, name + value);
    }
    TestSupport::WriteFileBytes(path, settings);
    TMultiplot* again = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(again, nullptr);
    again->showMaximized();
    QApplication::processEvents();
    // A list that opened with the window was placed before the window was maximized. Closing it
    // and pressing the button again makes the window choose a place at full-screen size, which is
    // the case under test.
    if (again->PlotList()) again->PlotList()->close();
    QApplication::processEvents();
    again->ListBtn->click();
    ASSERT_NE(again->PlotList(), nullptr);
    EXPECT_FALSE(again->PlotListDocked());
    // Left is x and Top is y, so Top=200 and Left=300 give the point (300, 200). The height and
    // width written to the file are not compared.
    EXPECT_EQ(again->PlotList()->pos(), QPoint(300, 200));
}

TEST(MainMultiplot, APrintedLinePlotNamesItsLineOnceAndTicksAreRound) {
    // The shell's "command -v" prints the tool's path, or nothing when it is not installed.
    // Without the tool the PDF's text cannot be read back, so the test is skipped, not failed.
    if (TestSupport::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext absent";
    QCDemo f;
    QCForm->line_list->SelectOnly(0);
    TMultiplot* plot = f.OpenPlot(QCForm->PlotBtn);
    ASSERT_NE(plot, nullptr);
    const std::string caption = plot->windowTitle().toStdString();
    const std::string name = plot->Model().Data().PlotNames[0];
    ASSERT_EQ(caption.rfind("ROV OR - Line ", 0), 0u) << caption;
    const std::string line = caption.substr(std::string("ROV OR - ").size());
    ASSERT_EQ(name.rfind(line + " - ", 0), 0u) << "the plot's name begins with the caption's line: " << name;
    // Round values on the value axis, each once.
    plot->PlotImage(0);
    for (const AxisTick& tick : plot->Model().Plot(0)->yTicksDrawn) {
        // A label passes when it has at most three decimals: 4.985 gives 4985, while 4.9855 gives
        // 4985.5 and fails. The small tolerance takes up the rounding of binary fractions.
        const double step = std::stod(tick.label) * 1000;
        EXPECT_NEAR(step, std::round(step), 1e-6) << tick.label;
    }

    Gui::ModalAnswer save;
    save.Path = (f.dir.Path() / "current.pdf").string();
    // The answer is queued before the menu item is triggered, because the dialog opens inside
    // trigger() and takes its answer from the recorder there.
    f.recorder.Queue(save);
    MenuItem(plot, "&File", "Print Current to PDF...")->trigger();
    ASSERT_TRUE(MainTest::fs::exists(save.Path));
    const std::string text = TestSupport::CommandOutput("pdftotext -layout '" + save.Path + "' -");
    EXPECT_NE(text.find("ROV OR - " + name), std::string::npos) << text.substr(0, 300);
    EXPECT_EQ(text.find(line + line), std::string::npos) << text.substr(0, 300);
}

// Every word of every page inside the page, and each printed plot's statistics line whole: as many
// "Mean:" as "SD:", each SD with its number. Returns the pages' text.
std::string ExpectPrintedTextInsideThePages(const std::string& pdf, int pages, const std::string& what) {
    // This helper returns a string, so it can use EXPECT macros but not ASSERT ones, which need a
    // void function. A failed check is therefore recorded and the remaining pages are still
    // examined.
    std::string all;
    for (int page = 1; page <= pages; ++page) {
        // Word positions and page size come from the same reading of the page and share one scale.
        // A height of zero means that the page could not be read, for example because the PDF has
        // fewer pages than expected.
        const TestSupport::PdfPageWords words = TestSupport::PdfWords(pdf, page);
        EXPECT_GT(words.height, 0) << what << " page " << page;
        for (const TestSupport::PdfWord& w : words.words) {
            EXPECT_GE(w.xMin, 0) << what << " page " << page << ": " << w.text;
            EXPECT_GE(w.yMin, 0) << what << " page " << page << ": " << w.text;
            EXPECT_LE(w.xMax, words.width) << what << " page " << page << ": " << w.text;
            EXPECT_LE(w.yMax, words.height) << what << " page " << page << ": " << w.text << " at " << w.yMin << ".."
                                            << w.yMax << " of " << words.height;
        }
        // The same number for -f and -l limits the output to this one page, so a failure names the
        // page it belongs to.
        const std::string text = TestSupport::CommandOutput("pdftotext -layout -f " + std::to_string(page) + " -l " +
                                                            std::to_string(page) + " '" + pdf + "' -");
        std::size_t means = 0, sds = 0;
        for (std::size_t at = text.find("Mean: "); at != std::string::npos; at = text.find("Mean: ", at + 1)) ++means;
        // "SD: " is four characters long, so at + 4 is the first character of its number. The
        // length is tested first, as a line cut off right after "SD: " may end the text. The cast
        // is needed because isdigit is undefined for negative char values.
        for (std::size_t at = text.find("SD: "); at != std::string::npos; at = text.find("SD: ", at + 1)) {
            ++sds;
            EXPECT_TRUE(at + 4 < text.size() && (std::isdigit(static_cast<unsigned char>(text[at + 4])) || text[at + 4] == '-'))
                << what << " page " << page << ": " << text.substr(at, 20);
        }
        EXPECT_GT(means, 0u) << what << " page " << page << "\n" << text;
        // The SD stands with the mean in the statistics line, so a line that lost its end shows as
        // more means than SDs.
        EXPECT_EQ(means, sds) << what << " page " << page << "\n" << text;
        all += text;
    }
    return all;
}

TEST(MainMultiplot, PrintedPagesHoldEveryLineOfTextWhole) {
    if (TestSupport::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext absent";
    QCDemo f(true);
    QCForm->line_list->SelectOnly(0);
    TMultiplot* plot = f.OpenPlot(QCForm->PlotBtn);
    ASSERT_NE(plot, nullptr);
    const int plots = plot->Model().PlotCount();
    // At least four plots, so that the 2 × 2 and 4 × 1 layouts below can fill a page.
    ASSERT_GE(plots, 4);

    Gui::ModalAnswer save;
    save.Path = (f.dir.Path() / "current.pdf").string();
    f.recorder.Queue(save);
    MenuItem(plot, "&File", "Print Current to PDF...")->trigger();
    ASSERT_TRUE(MainTest::fs::exists(save.Path));
    ExpectPrintedTextInsideThePages(save.Path, 1, "current");

    // Every plot, rows × columns a page, through the print dialog.
    struct Case {
        const char* what;
        int rows, columns, landscape;
    };
    for (const Case& c : {Case{"3 down, landscape", 3, 1, 1}, Case{"2 × 2, portrait", 2, 2, 0}, Case{"4 down, portrait", 4, 1, 0}}) {
        // The layout is part of the file name (3x1, 2x2, 4x1), so no file exists beforehand and no
        // question about replacing it takes an answer meant for the next dialog.
        save.Path = (f.dir.Path() / (std::to_string(c.rows) + "x" + std::to_string(c.columns) + ".pdf")).string();
        f.recorder.Queue(save);
        Gui::ModalAnswer options;
        // The order is that of the dialog's values: rows, columns, then 1 for landscape or 0 for
        // portrait. This answer is queued second because the file is chosen before the print
        // options.
        options.Values = {c.rows, c.columns, c.landscape};
        f.recorder.Queue(options);
        MenuItem(plot, "&File", "Print to PDF...")->trigger();
        ASSERT_TRUE(MainTest::fs::exists(save.Path)) << c.what;
        // Division rounded up, so a partly filled last page counts: 10 plots at 3 a page give (10
        // + 2) / 3 = 4 pages.
        const int pages = (plots + c.rows * c.columns - 1) / (c.rows * c.columns);
        const std::string text = ExpectPrintedTextInsideThePages(save.Path, pages, c.what);
        std::size_t means = 0;
        for (std::size_t at = text.find("Mean: "); at != std::string::npos; at = text.find("Mean: ", at + 1)) ++means;
        EXPECT_GE(means, static_cast<std::size_t>(plots)) << c.what << ": a statistics line under every plot";
    }
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});
}

TEST(MainMultiplot, PrintToPDFStartsWhereTheLastPDFWentAndTellsAFileItCannotWrite) {
    QCDemo f;
    TMultiplot* plot = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(plot, nullptr);
    const MainTest::fs::path chosen = f.dir.Path() / "pdfs";
    MainTest::fs::create_directories(chosen);
    Gui::ModalAnswer save;
    // The name is given without an extension; the file looked for afterwards is trend.pdf, so the
    // writer has to add it.
    save.Path = (chosen / "trend").string();
    f.recorder.Queue(save);
    f.recorder.QueueResult(1);  // the print plots dialog
    MenuItem(plot, "&File", "Print to PDF...")->trigger();
    EXPECT_TRUE(MainTest::fs::exists(chosen / "trend.pdf"));
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});

    // Under a regular file nothing can be written: the error names the file.
    save.Path = (chosen / "trend.pdf" / "current.pdf").string();
    f.recorder.Queue(save);
    MenuItem(plot, "&File", "Print Current to PDF...")->trigger();
    // The last question recorded is the error message, so the save dialog is the one before it.
    // Its starting folder must be the one the first PDF went to.
    const Gui::ModalQuestion& asked = f.recorder.Asked()[f.recorder.Asked().size() - 2];
    EXPECT_EQ(asked.Kind, Gui::ModalKind::SaveFile);
    EXPECT_EQ(asked.Folder, chosen.string());
    ASSERT_EQ(f.Errors().size(), 1u);
    EXPECT_TRUE(f.Errors()[0].starts_with("Unable to write to file:\n\n" + save.Path + "\n\n")) << f.Errors()[0];
    EXPECT_NE(f.Errors()[0].find("Not a directory"), std::string::npos) << f.Errors()[0];
}

// Each writer adds its extension to a name given without one; a file of that name is replaced only
// after a question naming it, and No leaves it as it was.
TEST(MainMultiplot, WritersAskBeforeReplacingTheFileTheyWriteWithItsExtension) {
    QCDemo f;
    TMultiplot* plot = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(plot, nullptr);
    struct Case {
        const char* menu;
        const char* item;
        const char* extension;
        int dialogs;  // the print plots dialog, after the file is chosen
    };
    for (const Case& c : {Case{"&File", "Print to PDF...", "pdf", 1}, Case{"&File", "Print Current to PDF...", "pdf", 0},
                          Case{"&File", "Save Plot Data to CSV File", "csv", 0}, Case{"&Options", "&Save Palette", "pal", 0},
                          Case{"&File", "Save Selected Plot &Bitmap", "bmp", 0}}) {
        const MainTest::fs::path mine = f.dir.Path() / (std::string("mine.") + c.extension);
        // Written anew for each case, because two of them share mine.pdf and the earlier one has
        // replaced its content.
        TestSupport::WriteFileBytes(mine.string(), "the user's own file");
        // No comes first: it must leave the user's text in place, and the Yes that follows then
        // starts from the same file.
        for (const int answer : {Gui::IDNO, Gui::IDYES}) {
            const std::size_t before = f.recorder.Asked().size();
            Gui::ModalAnswer save;
            save.Path = (f.dir.Path() / "mine").string();
            f.recorder.Queue(save);
            f.recorder.QueueResult(answer);
            // The print plots dialog appears only once the file is settled, so after No there is
            // none, and an answer queued for it would be left over for the next case.
            const std::size_t dialogs = answer == Gui::IDYES ? static_cast<std::size_t>(c.dialogs) : 0u;
            if (dialogs) f.recorder.QueueResult(1);
            QAction* action = MenuItem(plot, c.menu, c.item);
            ASSERT_NE(action, nullptr) << c.item;
            action->trigger();
            QApplication::processEvents();
            const std::vector<Gui::ModalQuestion>& asked = f.recorder.Asked();
            // Two questions are asked each time, the save dialog and then the replacing, so the
            // second is at before + 1. "Print to PDF..." answered with Yes adds the print dialog
            // and makes three.
            ASSERT_EQ(asked.size(), before + 2u + dialogs) << c.item;
            EXPECT_EQ(asked[before + 1].Text, "File " + mine.string() + " already exists\n\nReplace it?") << c.item;
            if (answer == Gui::IDNO)
                EXPECT_EQ(TestSupport::ReadFileBytes(mine.string()), "the user's own file") << c.item;
            else
                EXPECT_NE(TestSupport::ReadFileBytes(mine.string()), "the user's own file") << c.item;
        }
        // The name without its extension must not have been written beside the one with it.
        EXPECT_FALSE(MainTest::fs::exists(f.dir.Path() / "mine")) << c.item;
    }
    // The data table of the plot's menu saves under the name given.
    TDataTable* table = plot->ShowDataTable();
    ASSERT_NE(table, nullptr);
    QAction* saveTable = nullptr;
    for (QAction* a : table->findChildren<QAction*>())
        if (a->text() == "Save Table to File") saveTable = a;
    ASSERT_NE(saveTable, nullptr);
    const MainTest::fs::path table_csv = f.dir.Path() / "table.csv";
    TestSupport::WriteFileBytes(table_csv.string(), "the user's own table");
    for (const int answer : {Gui::IDNO, Gui::IDYES}) {
        // Here the chosen name already ends in .csv, and the question must show it unchanged, with
        // no second extension.
        f.recorder.Queue(Gui::ModalAnswer{1, table_csv.string(), {}});
        f.recorder.QueueResult(answer);
        saveTable->trigger();
        EXPECT_EQ(f.recorder.Last().Text, "File " + table_csv.string() + " already exists\n\nReplace it?");
        if (answer == Gui::IDNO) {
            EXPECT_EQ(TestSupport::ReadFileBytes(table_csv.string()), "the user's own table");
        }
    }
    EXPECT_NE(TestSupport::ReadFileBytes(table_csv.string()), "the user's own table");
    table->close();
    EXPECT_EQ(f.Errors(), std::vector<std::string>{});
}

TEST(MainMultiplot, LayoutHorizontalAndTheSplitterPlaceTheAuxiliaryPanelAndAreKept) {
    QCDemo f;
    TMultiplot* plot = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(plot->Splitter->indexOf(plot->AuxPanel), 1);
    QAction* horizontal = MenuItem(plot, "&View", "Layout Horizontal");
    ASSERT_NE(horizontal, nullptr);
    horizontal->trigger();
    EXPECT_EQ(plot->Splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(plot->Splitter->indexOf(plot->AuxPanel), 0);
    // A hidden widget takes no room in a QSplitter, so the panel has to be shown before it can be
    // given its 150 pixels.
    plot->AuxPanel->show();
    plot->Splitter->setSizes({150, plot->Splitter->width() - 150});
    // QSplitter emits splitterMoved when a handle is dragged, not from setSizes. The test emits
    // it, for handle 1 at 150 pixels, to stand for the user's drag.
    emit plot->Splitter->splitterMoved(150, 1);
    plot->close();
    QApplication::processEvents();
    const std::string settings = TestSupport::ReadFileBytes(MultiplotParms::StandardSettingsPath());
    // The line end is part of the text searched for, so a longer number such as 1500 cannot pass
    // for 150.
    EXPECT_NE(settings.find("AuxPanelAlign=3\r\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("AuxPanelWidth=150\r\n"), std::string::npos) << settings;

    // A new window has to take the layout from the settings written by the one just closed.
    TMultiplot* again = f.OpenPlot(QCForm->DataTrendBtn);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(MenuItem(again, "&View", "Layout Horizontal")->isChecked());
    EXPECT_EQ(again->Splitter->orientation(), Qt::Horizontal);
}

TEST(MainMultiplot, SixtyPlotsPickedAsOverlaysAddTheFirstFiftyAndAFullListAsksFirst) {
    QCDemo f(true);
    QCForm->line_list->SelectAllClick();
    TMultiplot* plot = f.OpenPlot(QCForm->PlotBtn);
    ASSERT_NE(plot, nullptr);
    // Plot 0 receives the overlays and the sixty picked are rows 1 to 60, so 61 plots are needed.
    // One depth item over three lines would not give that many, hence the fixture with every
    // attribute.
    ASSERT_GE(plot->Model().PlotCount(), 61);
    QToolButton* overlay = ToolButton(plot, "Overlay");
    ASSERT_NE(overlay, nullptr);

    Gui::ModalAnswer sixty;
    for (int row = 1; row <= 60; ++row) sixty.Values.push_back(row);
    f.recorder.Queue(sixty);
    overlay->click();
    std::vector<std::int32_t> first50;
    for (int row = 1; row <= 50; ++row) first50.push_back(row);
    // The first fifty in the order picked are kept, rows 1 to 50; rows 51 to 60 are dropped
    // without a further question.
    EXPECT_EQ(plot->Model().Data().Overlays[0], first50);
    EXPECT_EQ(f.recorder.Last().Title, "Overlay Plots (max 50)");

    f.recorder.QueueResult(7);  // No: the full list stays
    // With fifty overlays in place the same button asks about deleting them first, and after No
    // the list of plots to pick is not offered.
    overlay->click();
    EXPECT_EQ(f.recorder.Last().Text, "Maximum 50 overlays allowed\n\nDelete current overlays?");
    EXPECT_EQ(plot->Model().Data().Overlays[0], first50);
}

// Over a line of an overlaid plot, the hint window names that plot, and goes when the mouse leaves
// the line.
TEST(MainMultiplot, TheHintNamesTheOverlaidPlotUnderTheMouse) {
    QCDemo f;
    QCForm->line_list->SelectAllClick();
    TMultiplot* plot = f.OpenPlot(QCForm->PlotBtn);
    ASSERT_NE(plot, nullptr);
    ASSERT_GE(plot->Model().PlotCount(), 2);
    QToolButton* overlay = ToolButton(plot, "Overlay");
    ASSERT_NE(overlay, nullptr);
    f.recorder.Queue(Gui::ModalAnswer{1, "", {1}});
    overlay->click();
    ASSERT_EQ(plot->Model().Data().Overlays[0], std::vector<std::int32_t>{1});

    // A pixel the window takes for the overlay's line, by its own rule.
    const QImage& image = plot->PlotImage(0);
    // A negative x means "not found yet" and ends both loops once a pixel is found. The search
    // goes column by column from the left, so it yields the line's leftmost pixel, where a hint
    // centred on the mouse is most likely to run off the screen.
    QPoint onOverlay(-1, -1);
    for (int x = 0; x < image.width() && onOverlay.x() < 0; ++x)
        for (int y = 0; y < image.height() && onOverlay.x() < 0; ++y)
            if (MultiplotExport::OverlayAtPixel(image, x, y, 1) == 1) onOverlay = QPoint(x, y);
    ASSERT_GE(onOverlay.x(), 0) << "the overlay is drawn";
    // Sends the move straight to the plot box, so the test does not depend on where the real
    // pointer is. The pixel of row 0's image serves as a position in the box because that row is
    // at its top left.
    const auto move = [&](QPoint at) {
        QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(plot->PlotBox->mapToGlobal(at)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot->PlotBox, &event);
    };
    move(onOverlay);
    QWidget* hint = plot->HintMediator->Window();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(plot->HintMediator->Lines(), std::vector<std::string>{plot->Model().Data().PlotNames[1]});
    // Above the mouse and whole, also where the mouse is nearer the screen's left edge than the
    // hint is wide.
    const QPoint mouse = plot->PlotBox->mapToGlobal(onOverlay);
    // QRect's bottom() is the last row inside the rectangle, so bottom() + 1 is the first row
    // below the hint. That edge must be 10 pixels above the mouse.
    EXPECT_EQ(hint->geometry().bottom() + 1, mouse.y() - 10);
    EXPECT_GE(hint->x(), 0);
    EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(QString::fromStdString(plot->Model().Data().PlotNames[1])));
    // The pictures are saved only when this variable names a folder; nothing in the test depends
    // on them.
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS")) {
        hint->grab().save(QString::fromStdString((MainTest::fs::path(keep) / "overlay-hint.png").string()));
        plot->grab().save(QString::fromStdString((MainTest::fs::path(keep) / "overlay-plot.png").string()));
    }

    // Off the lines, and out of the plots, it goes.
    move(QPoint(2, 2));
    EXPECT_FALSE(hint->isVisible());
    move(onOverlay);
    ASSERT_TRUE(hint->isVisible());
    // No real pointer leaves the box, so the event that Qt would send is made by hand, after the
    // hint has been brought back.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(plot->PlotBox, &leave);
    EXPECT_FALSE(hint->isVisible());
}

// Counts the pixels of exactly this colour. The mask drops the top byte, alpha, so that only red,
// green and blue are compared.
int PixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

// The QC plot draws what its owner gives: the QC limits under the pressed Plot Spec button and a mark
// at each observation under Plot Points; no plot of the program has a nominal value or markers.
TEST(MainMultiplot, PlotSpecDrawsTheQCLimitsAndPlotPointsMarksTheObservations) {
    QCDemo f;
    // The fixture has already run QC with its wide limits, so after the new ones are set it has to
    // run again for the plot to get them.
    App::ProjectState().ProjParms.QCParms[0].Test_Parms = {{{{"0", "5", "", "4.983", "5.017", "", "0"}}}};
    QCForm->RunAllBtn->click();
    QCForm->line_list->SelectOnly(0);
    TMultiplot* plot = f.OpenPlot(QCForm->PlotBtn);
    ASSERT_NE(plot, nullptr);
    EXPECT_TRUE(plot->NominalBtn->isEnabled());
    EXPECT_TRUE(plot->NominalBtn->isChecked());
    EXPECT_EQ(plot->NominalBtn->toolTip(), "Plot Spec");
    EXPECT_EQ(plot->Model().ScaleItems().back(), "Mean \u00b1 value") << "no nominal value to scale by";
    const SinglePlot* row = plot->Model().Plot(0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->specLimits.size(), 1u);
    EXPECT_TRUE(plot->Model().Data().Plots[0].Markers.empty());

    const QRgb red = qRgb(255, 0, 0);
    // Red is counted with the button pressed and again after it is released. The difference leaves
    // out any other red in the picture, and the image is fetched anew each time because the click
    // changes what is drawn.
    const int withLimits = PixelsOf(plot->PlotImage(0), red);
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        plot->grab().save(QString::fromStdString((MainTest::fs::path(keep) / "qc-plot-spec.png").string()));
    plot->NominalBtn->click();
    const int without = PixelsOf(plot->PlotImage(0), red);
    // Two dotted lines across the plot.
    EXPECT_GT(withLimits - without, static_cast<int>(row->scale.plotWidth)) << withLimits << " " << without;

    const QRgb lime = qRgb(0, 255, 0);
    // The plot's own line has this colour too, so it is counted before the marks are switched on.
    const int line = PixelsOf(plot->PlotImage(0), lime);
    plot->PlotPointsBtn->click();
    const int marked = PixelsOf(plot->PlotImage(0), lime);
    // A cross of 9 pixels at each of the 20 points, less where it lies on the line.
    EXPECT_GE(marked - line, 20 * 4) << line << " " << marked;
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        plot->grab().save(QString::fromStdString((MainTest::fs::path(keep) / "qc-plot-points.png").string()));
}

// The eight zoom and pan buttons act on the selected row alone: the other rows keep their ranges.
TEST(MainMultiplot, ZoomAndPanMoveTheSelectedRowAlone) {
    QCDemo f;
    QCForm->line_list->SelectAllClick();
    TMultiplot* plot = f.OpenPlot(QCForm->PlotBtn);
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->Model().VisiblePlotCount(), 3);
    struct Range {
        double from, to;
        // Exact comparison of the doubles is intended: a row that was not touched must keep the
        // very same values, not merely close ones.
        bool operator==(const Range&) const = default;
    };
    // Returns a copy of the row's x range, so the ranges taken before the zoom do not follow the
    // model. A row that does not exist gives -1 to -1.
    const auto range = [&](int row) {
        const SinglePlot* p = plot->Model().Plot(row);
        return p ? Range{p->scale.xMin, p->scale.xMax} : Range{-1, -1};
    };
    const Range first = range(0), full = range(1), last = range(2);

    // The second row chosen with the mouse, then X+ and the right arrow.
    const int middle = plot->Model().PlotHeight() + plot->Model().PlotHeight() / 2;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, middle), QPointF(plot->PlotBox->mapToGlobal(QPoint(200, middle))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot->PlotBox, &press);
    ASSERT_EQ(plot->Model().SelectedPlot(), 1);
    // Zooming in first narrows the range at both ends, which leaves data on the right for the
    // arrow to move to.
    ToolButton(plot, "X+")->click();
    const Range zoomed = range(1);
    EXPECT_GT(zoomed.from, full.from);
    EXPECT_LT(zoomed.to, full.to);
    ToolButton(plot, "\u2192")->click();
    EXPECT_GT(range(1).from, zoomed.from);
    EXPECT_EQ(range(0), first);
    EXPECT_EQ(range(2), last);

    // The page is widened to five pixels a point at most: lines of 20 points fit it already.
    EXPECT_FALSE(plot->ZoomInBtn->isEnabled());
}

}  // namespace
