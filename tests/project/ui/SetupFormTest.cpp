// The Setup window offscreen: its project round trip and the binding of each page.
#include "project/ui/SetupForm.h"

#include "app/ZipArchive.h"
#include "gui/ColourKey.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/canvas/GraphicsUtils.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "project/VelmorProjectFile.h"
#include "project/ProjectTestSupport.h"
#include "support/TestSupport.h"
#include "support/DesktopRecorder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using TestSupport::TempDir;

// A queued colour answer carries result 1, no text and the colour as its one number. The cast to
// int loses nothing here, since the colours the tests pass are all below 0x01000000.
Gui::ModalAnswer Colour(std::uint32_t colour) { return Gui::ModalAnswer{1, {}, {static_cast<int>(colour)}}; }
// Both ends count entries from 1, as the prompt shows them: Range(1, 5) covers keys[0] to keys[4].
Gui::ModalAnswer Range(int from, int to) { return Gui::ModalAnswer{1, {}, {from, to}}; }
// Several picked files travel as one string joined by newlines, so a multiple choice is Path(a +
// "\n" + b).
Gui::ModalAnswer Path(const std::string& path) { return Gui::ModalAnswer{1, path, {}}; }

// List order and duplicates are kept, so comparing the result also checks the order in which the
// files were stored.
std::vector<std::string> Names(const std::vector<file_data_struct>& files) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.FileName);
    return names;
}

// Matches column 0 exactly, case included, and gives the first such row, or nullptr if there is
// none. Tests look rows up by caption because their positions shift when files move between lists
// or a list is sorted.
QTreeWidgetItem* FindItem(QTreeWidget* list, const QString& caption) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == caption) return list->topLevelItem(i);
    return nullptr;
}

// The form hands out no pointer to a viewer it opens, so the search goes through the application's
// top-level windows. The title must match in full; nullptr means no such viewer is open.
TLogView* FindLogView(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* view = dynamic_cast<TLogView*>(w); view && view->windowTitle() == title) return view;
    return nullptr;
}

// A scratch project: the demo survey copied, opened and saved once, so its file is this program's
// own writing of it. It is the open project, whose file the window resolves relative folders against.
class SetupWindow : public ::testing::Test {
protected:
    // The order matters: the project file must exist and be loaded before it is written back, and
    // the global path is set before the window is built. A failed ASSERT ends the setup, and the
    // framework then skips the test body.
    void SetUp() override {
        projectFile_ = ProjectTest::CopyDemo(dir_);
        ASSERT_TRUE(VelmorProjectFile(projectFile_).Load(parms_));
        ASSERT_TRUE(VelmorProjectFile(projectFile_).Save(parms_));
        App::ProjectState().ProjectFilePath = projectFile_;
        setup_ = std::make_unique<TSetup>();
    }
    void TearDown() override {
        // Viewers the window opened are its children.
        setup_.reset();
        // No event loop runs between tests, so anything queued with deleteLater would linger.
        // Flushing it here keeps viewers of one test out of the top-level widgets that the next
        // test searches.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The project state is global to the process and would otherwise carry this test's path
        // into the next one.
        App::ProjectState().ProjectFilePath.clear();
    }

    // What a save of the window's project writes, read back.
    proj_parms_struct StoreSaveReload() {
        // Storing goes into a copy, so fields the window does not write keep their loaded values,
        // and parms_ stays as the "before" state that tests compare against.
        proj_parms_struct stored = parms_;
        setup_->StoreToProject(stored);
        const std::string out = dir_.File("demo/Out.prj");
        EXPECT_TRUE(VelmorProjectFile(out).Save(stored));
        // A fresh struct makes sure that what the tests check came out of the file and not from
        // the stored copy.
        proj_parms_struct reloaded;
        EXPECT_TRUE(VelmorProjectFile(out).Load(reloaded));
        return reloaded;
    }
    // Comparing bytes covers the whole file, including the order of lists and fields that no
    // single expectation names. The separate output name leaves the project file itself alone.
    std::string SavedBytes(const proj_parms_struct& parms) {
        const std::string out = dir_.File("demo/Bytes.prj");
        EXPECT_TRUE(VelmorProjectFile(out).Save(parms));
        return TestSupport::ReadFileBytes(out);
    }

    // Declared first, so it is destroyed last and outlives the members that work on files inside
    // it.
    TempDir dir_;
    std::string projectFile_;
    // The project as loaded from disk. Tests change it before LoadFromProject to set up a case,
    // and StoreSaveReload uses it as the base for storing.
    proj_parms_struct parms_;
    // Held by pointer so that TearDown can destroy the window at a chosen moment, before the
    // deferred deletes are flushed and the project path is cleared.
    std::unique_ptr<TSetup> setup_;
};

TEST_F(SetupWindow, OpenThenOkLeavesTheProjectFileAsItWas) {
    // Members the window shows adjusted: an empty folder (shown as DIR), an unset index colour
    // (shown white), out-of-range counts, reals with more than one decimal, a colour-key value the
    // key box rounds, a missing listed file, an unsorted revision list and an empty killed code.
    parms_.R_Folder.clear();
    parms_.Index_Colour[4] = 0;
    // The colour list has 99 rows, for elements 0 to 98, so element 99 has no row at all. Its
    // value can survive only if storing leaves alone what the window does not show.
    parms_.Index_Colour[99] = 0x00123456;
    parms_.Num_Components = 9;
    parms_.Num_Colour_Keys[3] = 0;
    parms_.Sp_Inc = 0.25;
    parms_.Rx_Inc = 12.5;
    parms_.Colour_Key_Values[2][7].Value = 1.23456;
    file_data_struct missing;
    missing.FileName = "Gone.s02";
    missing.Colour = 0x00ABCDEF;
    missing.Visible = false;
    parms_.S_Files.push_back(missing);
    // Each entry is a file path, an equals sign and the revision number. The x01 entry stands
    // before the s01 one, so sorting the list on store would change the bytes.
    parms_.Format_List = {"SPS\\Demo.x01=2", "SPS\\Demo.s01=1"};
    parms_.Killed_Codes = {"KL", "", "KX"};
    parms_.Killed_Indexes = {0, 12};
    ASSERT_TRUE(VelmorProjectFile(projectFile_).Save(parms_));
    // Taken after the changed project was saved, so both sides of the final comparison come from
    // the same writer and differ only by what the window did.
    const std::string before = TestSupport::ReadFileBytes(projectFile_);

    proj_parms_struct opened;
    // The window gets a project read from the file, as in a real opening. Values already altered
    // by the text format are therefore the same on both sides.
    ASSERT_TRUE(VelmorProjectFile(projectFile_).Load(opened));
    setup_->LoadFromProject(opened);
    QSignalSpy ok(setup_.get(), &TSetup::okClicked);
    setup_->show();
    QTest::mouseClick(setup_->OKBtn, Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_FALSE(setup_->isVisible());
    // The test plays the host's part here: after the OK signal it asks the window to store. The
    // result must still be what was opened, although several controls showed an adjusted value.
    setup_->StoreToProject(opened);
    EXPECT_EQ(SavedBytes(opened), before);
}

TEST_F(SetupWindow, PlacementOpensClampedToTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A size larger than the screen forces the clamp. With no room left around the window, the
    // offset of 40, 30 has to give way too, which is why the top left corner is expected below.
    parms_.Setup_Window = {40, 30, 100000, 100000, 0, true};
    setup_->LoadFromProject(parms_);
    // The whole screen, or the window's least size where that is more.
    EXPECT_EQ(setup_->width(), std::max(screen.width(), setup_->minimumSizeHint().width()));
    EXPECT_EQ(setup_->height(), std::max(screen.height(), setup_->minimumSizeHint().height()));
    EXPECT_EQ(setup_->pos(), screen.topLeft());
    // The clamped size is the reference: if the placement of the old project were used, the window
    // would move away from it towards 300 by 300.
    const QSize before = setup_->size();
    parms_.Version = 6.5;  // too old to hold a usable placement
    parms_.Setup_Window = {0, 0, 300, 300, 0, true};
    setup_->LoadFromProject(parms_);
    EXPECT_EQ(setup_->size(), before);
}

TEST_F(SetupWindow, PagesAreTheThirteenInTabOrderAndTakeContent) {
    QStringList captions;
    for (int i = 0; i < setup_->PageControl->count(); ++i) captions << setup_->PageControl->tabText(i);
    // Other tests depend on this order as well, as they select the Source page by index 0.
    EXPECT_EQ(captions, (QStringList{"Source", "Receiver", "Relation", "Auxiliary", "Graphics", "Map", "Stations",
                                     "Colour Keys", "Scan", "Format", "QC", "Current", "Geodetic"}));
    auto* first = new QLabel("first");
    auto* second = new QLabel("second");
    setup_->SetPageContent("Geodetic", first);
    // The second call for the same page must replace the first label, not add to it.
    setup_->SetPageContent("Geodetic", second);
    // The replaced label may only be queued for deletion, and findChildren would still count it
    // until the queue is flushed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto labels = setup_->Page("Geodetic")->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "second");
}

TEST_F(SetupWindow, MapPage) {
    setup_->LoadFromProject(parms_);
    QTest::mouseClick(setup_->MapType->button(1), Qt::LeftButton);
    EXPECT_TRUE(setup_->MapAttribute->isEnabled());
    setup_->MapAttribute->setCurrentIndex(5);
    // The clicks below toggle, so boxes 2 and up to 3 need a known unticked start whatever the
    // demo project had selected.
    for (int i : {0, 1, 2, 3}) setup_->MapInfoBoxes[static_cast<std::size_t>(i)]->setChecked(false);
    // Real clicks, so the limit of four ticks is applied as for a user. Boxes 2, 4, 6 and 8 fill
    // it; ticking 10 then has to push one of them out.
    for (int i : {2, 4, 6, 8, 10}) QTest::mouseClick(setup_->MapInfoBoxes[static_cast<std::size_t>(i)], Qt::LeftButton);
    setup_->CompareList->item(3)->setCheckState(Qt::Checked);
    setup_->ShowAttributes[2]->setChecked(true);

    const proj_parms_struct back = StoreSaveReload();
    EXPECT_EQ(back.Map_Type, 1);
    EXPECT_EQ(back.Map_Attr, 5);
    // The fifth tick took the highest other one (box 8) off.
    std::array<bool, NUM_MAP_INFO_ITEMS> expected{};
    for (int i : {2, 4, 6, 10}) expected[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(back.Map_Info_Selected, expected);
    EXPECT_TRUE(back.Map_Compare_Series[3]);
    EXPECT_TRUE(back.Map_Show_Attribute[2]);
}

TEST_F(SetupWindow, StationsPage) {
    // Zero marks an unset colour. The list shows it as white, and the check after saving makes
    // sure that white is not written back in its place.
    parms_.Index_Colour[0] = 0;
    setup_->LoadFromProject(parms_);
    setup_->resize(1220, 762);
    ASSERT_EQ(setup_->IndexColourList->topLevelItemCount(), 99);
    // Row i stands for index i + 1. Indexes from 10 up carry a letter as well: A to Z are 10 to 35
    // and a to z are 36 to 61, so row 35 is "36 (a)".
    EXPECT_EQ(setup_->IndexColourList->topLevelItem(9)->text(0), "10 (A)");
    EXPECT_EQ(setup_->IndexColourList->topLevelItem(35)->text(0), "36 (a)");

    Gui::ScopedModalRecorder modal;
    // Answers are used up in the order they were queued, so this order must match the order of the
    // clicks below.
    modal.Queue(Colour(0x00112233));  // "Killed Point:" swatch
    modal.Queue(Colour(0x00445566));  // index 3
    setup_->show();
    // The page has to be the current one before the row's rectangle is taken, since a click by
    // position needs the list visible and laid out.
    setup_->PageControl->setCurrentWidget(setup_->Page("Stations"));
    QTest::mouseClick(setup_->StationSwatches[5], Qt::LeftButton);
    const QRect row = setup_->IndexColourList->visualItemRect(setup_->IndexColourList->topLevelItem(2));
    // Item views receive mouse events on their viewport, and visualItemRect gives viewport
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(setup_->IndexColourList->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(modal.Asked().size(), 2u);
    EXPECT_EQ(modal.Asked()[0].Kind, Gui::ModalKind::Colour);
    setup_->UseIndexColours->setChecked(true);
    setup_->KilledInstrumentCodes->setPlainText("KL\nXX");
    // Letters and numbers may be mixed and the typed order is kept: A becomes 10, 5 stays 5 and z
    // becomes 61.
    setup_->KilledIndexes->setPlainText("A\n\n5\nz");  // the empty line is no index

    const proj_parms_struct back = StoreSaveReload();
    EXPECT_EQ(back.Kl_Colour, 0x00112233u);
    EXPECT_EQ(back.Index_Colour[2], 0x00445566u);
    EXPECT_EQ(back.Index_Colour[0], 0u);  // still as stored: untouched rows keep their value
    EXPECT_TRUE(back.Use_Index_Colours);
    EXPECT_EQ(back.Killed_Codes, (std::vector<std::string>{"KL", "XX"}));
    EXPECT_EQ(back.Killed_Indexes, (std::vector<std::int32_t>{10, 5, 61}));
}

// Builds a line with one point per code and sets nothing else on the points, since only the codes
// matter to the tests here.
Domain::SPS::TLineData CodesLine(std::initializer_list<const char*> codes) {
    Domain::SPS::TLineData line;
    for (const char* code : codes) line.points.emplace_back().pointCode = code;
    return line;
}

TEST_F(SetupWindow, StationSwitchesFollowTheirCodesAcrossLoads) {
    Gui::ScopedModalRecorder modal;
    setup_->ClearStationCodes();
    // Codes are listed in the order they are met, so G2 lands in row 1, the row clicked below.
    setup_->CollectCodes(0, CodesLine({"G1", "G2", "G3"}));
    setup_->FillStationLists({3, 1, 1});
    QListWidget* codes = setup_->StationLists[0];
    ASSERT_EQ(codes->count(), 3);
    setup_->show();
    QTest::mouseClick(codes->viewport(), Qt::LeftButton, {}, codes->visualItemRect(codes->item(1)).center());
    // The button acts on the selected row. The switch is then checked twice: by code in the data
    // and as the trailing N in the row's text.
    QTest::mouseClick(setup_->DontPlotBtn, Qt::LeftButton);
    EXPECT_FALSE(setup_->StationCodes(0).SwitchOfCode("G2"));
    EXPECT_TRUE(codes->item(1)->text().endsWith("N"));

    // The next load meets the codes in another order and more than 100 of them.
    setup_->ClearStationCodes();
    setup_->CollectCodes(0, CodesLine({"G3", "G2", "G1"}));
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Adds 4 x 36 = 144 codes, "00" to "3Z", none of which equals a G code. With the three G codes
    // that makes 147; the third line passes the limit (75 + 36 = 111) and the fourth goes further
    // beyond it.
    for (int i = 0; i < 4; ++i) {
        Domain::SPS::TLineData line;
        // The braces make a string of exactly two characters, the line's leading digit and the
        // running one.
        for (int j = 0; j < 36; ++j) line.points.emplace_back().pointCode = std::string{digits[i], digits[j]};
        setup_->CollectCodes(0, line);
    }
    setup_->FillStationLists({3, 1, 1});
    EXPECT_EQ(codes->count(), 100);
    // Clearing the codes dropped the rows but not the user's choice: G2 is still off when the new
    // load brings it back, and G3 is on as before.
    EXPECT_TRUE(codes->item(1)->text().startsWith("G2"));
    EXPECT_TRUE(codes->item(1)->text().endsWith("N"));
    EXPECT_TRUE(codes->item(0)->text().endsWith("Y"));
    ASSERT_EQ(modal.Asked().size(), 1u);  // the overflow is told once
    EXPECT_NE(modal.Asked()[0].Text.find("More than 100 point codes"), std::string::npos);
}

TEST_F(SetupWindow, ColourKeysPage) {
    setup_->LoadFromProject(parms_);
    setup_->ActiveKey->setCurrentIndex(2);
    // The handler is called directly, so the test does not depend on whether a change of index
    // made by code, and not by the user, would trigger it.
    setup_->ActiveKeyClick();
    // Zero, one more than the maximum and an empty text all fall back to 20 at once, so the box
    // never keeps an unusable count.
    for (const char* text : {"0", "21", ""}) {
        setup_->NumColourKeys->setText(text);
        EXPECT_EQ(setup_->NumColourKeys->text(), "20") << text;
    }
    setup_->NumColourKeys->setText("6");
    auto& keys = setup_->Keys[2];
    // A count of 6 shows entries 0 to 5; entry 6 is the first hidden one.
    EXPECT_FALSE(keys[5]->Swatch->isHidden());
    EXPECT_TRUE(keys[6]->Swatch->isHidden());

    keys[0]->ValueEdit->setText("10");
    keys[0]->ValueEditChange();
    keys[4]->ValueEdit->setText("50");
    keys[4]->ValueEditChange();
    // Entry 6 lies outside the range 1 to 5 that is filled below, so its value has to come through
    // unchanged.
    keys[5]->ValueEdit->setText("12.3");
    keys[0]->Swatch->SetBrushColour(0x000000FF);
    keys[4]->Swatch->SetBrushColour(0x00FF0000);
    Gui::ScopedModalRecorder modal;
    // One answer for each of the three clicks below: values, colours, then values again.
    modal.Queue(Range(1, 5));
    modal.Queue(Range(1, 5));
    modal.Queue(Range(3, 3));  // one entry: no division by zero, it keeps its own value
    QTest::mouseClick(setup_->InterpolateValuesBtn, Qt::LeftButton);
    QTest::mouseClick(setup_->InterpolateColoursBtn, Qt::LeftButton);
    QTest::mouseClick(setup_->InterpolateValuesBtn, Qt::LeftButton);
    ASSERT_EQ(modal.Asked().size(), 3u);
    EXPECT_EQ(modal.Asked()[0].Title, "Auto Fill Values");
    EXPECT_EQ(modal.Asked()[1].Title, "Auto Fill Colours");
    // The fields alternate between caption and proposed value. The proposal spans the whole key,
    // from 1 to the current count of 6.
    EXPECT_EQ(modal.Asked()[0].Fields, (std::vector<std::string>{"From", "1", "To", "6"}));
    // Entry 3 lies halfway between 1 and 5, (3 - 1) / (5 - 1) = 0.5, so it gets an even blend of
    // the two end colours.
    EXPECT_EQ(keys[2]->Swatch->BrushColour(), Gui::BlendColour(0x000000FF, 0x00FF0000, 0.5f));

    const proj_parms_struct back = StoreSaveReload();
    EXPECT_EQ(back.Active_Key_Num, 2);
    EXPECT_EQ(back.Num_Colour_Keys[2], 6);
    // Linear steps between the ends: (50 - 10) / 4 = 10 for each entry. The later fill of entry 3
    // alone leaves its 30 in place.
    const double values[] = {10, 20, 30, 40, 50};
    for (int e = 0; e < 5; ++e) EXPECT_DOUBLE_EQ(back.Colour_Key_Values[2][static_cast<std::size_t>(e)].Value, values[e]) << e;
    // 12.3 has no exact binary form, so it is compared at single precision; the whole numbers
    // above can be compared as doubles.
    EXPECT_FLOAT_EQ(static_cast<float>(back.Colour_Key_Values[2][5].Value), 12.3f);
    EXPECT_EQ(back.Colour_Key_Values[2][0].Colour, 0x000000FFu);
    EXPECT_EQ(back.Colour_Key_Values[2][4].Colour, 0x00FF0000u);

    // "Auto Range" is the map's: live only once its handler is attached.
    EXPECT_FALSE(setup_->AutoRangeBtn->isEnabled());
    int ranged = 0;
    setup_->SetAutoRangeHandler([&ranged] { ++ranged; });
    QTest::mouseClick(setup_->AutoRangeBtn, Qt::LeftButton);
    EXPECT_EQ(ranged, 1);
}

TEST_F(SetupWindow, ScanPage) {
    // Both checks start off, so that the clicks below turn them on and the panels start closed
    // whatever the demo project holds.
    parms_.Check_Integrity = false;
    parms_.Check_Relational = false;
    setup_->LoadFromProject(parms_);
    // This panel closes by shrinking to a height of 1, while the relation panel is hidden
    // outright, so each needs its own kind of check.
    EXPECT_EQ(setup_->ScanIntegrityPanel->maximumHeight(), 1);
    EXPECT_TRUE(setup_->RelationPanel->isHidden());
    QTest::mouseClick(setup_->ScanFlags[3], Qt::LeftButton);  // "Check Integrity"
    EXPECT_GT(setup_->ScanIntegrityPanel->maximumHeight(), 1);
    QTest::mouseClick(setup_->ScanFlags[2], Qt::LeftButton);
    EXPECT_FALSE(setup_->RelationPanel->isHidden());
    // Setting the opposite of the loaded value guarantees a change to detect, whichever way the
    // demo project has it.
    setup_->ScanFlags[17]->setChecked(!parms_.Semicolon_Check);
    setup_->ScanList->item(8)->setCheckState(Qt::Checked);
    setup_->RelationalStats->setChecked(true);

    Gui::ScopedModalRecorder modal;
    const std::string report = dir_.File("demo/report.txt");
    // The report must exist on disk before it is chosen, because the View button then opens it in
    // a viewer.
    TestSupport::WriteFileBytes(report, "checked\r\n");
    modal.Queue(Path(report));
    QTest::mouseClick(setup_->ReportBrowseBtn, Qt::LeftButton);
    EXPECT_EQ(modal.Last().Title, "Open Report File");
    QTest::mouseClick(setup_->ViewReportBtn, Qt::LeftButton);
    EXPECT_NE(FindLogView(QString::fromStdString("Format Compliance and Record Integrity: " + report)), nullptr);

    const proj_parms_struct back = StoreSaveReload();
    EXPECT_TRUE(back.Check_Integrity);
    EXPECT_TRUE(back.Check_Relational);
    EXPECT_EQ(back.Semicolon_Check, !parms_.Semicolon_Check);
    EXPECT_TRUE(back.Scan_Attributes_Selected[8]);
    EXPECT_TRUE(back.Relational_Stats);
    EXPECT_EQ(back.Report_File, report);
}

TEST_F(SetupWindow, FormatPage) {
    setup_->LoadFromProject(parms_);
    QSignalSpy wanted(setup_.get(), &TSetup::headersRequested);
    // Switching to this page makes the window ask for the file headers; the test answers in the
    // host's place with ShowFileHeaders.
    setup_->PageControl->setCurrentWidget(setup_->Page("Format"));
    EXPECT_EQ(wanted.count(), 1);
    App::file_headers headers;
    headers.H31 = "H31 line format";
    // One S and 76 dots fill columns 1 to 77, so XYZ occupies columns 78 to 80, the end of the
    // record.
    headers.SRecord1 = "S" + std::string(76, '.') + "XYZ";
    setup_->ShowFileHeaders(headers);
    setup_->SLineCol->setText("78");
    setup_->SLineLen->setText("3");
    EXPECT_EQ(setup_->SLineLabel->text(), "XYZ");
    // From column 79 a length of 3 would run to column 81, past the end. The label goes empty
    // instead of showing the two characters that are left.
    setup_->SLineCol->setText("79");
    EXPECT_EQ(setup_->SLineLabel->text(), "");
    // Cursor positions count from 0 and record columns from 1, so position 13 is shown as column
    // 14.
    setup_->SRecord1->setCursorPosition(13);
    EXPECT_EQ(setup_->SCol->text(), "Col: 14");
    EXPECT_EQ(setup_->H31->text(), "H31 line format");

    setup_->SPInc->setText("2.5");
    setup_->NumComponents->setText("3");
    // Text that is not a number is stored as 0, as the check of Rline_Col below expects.
    setup_->RLineCol->setText("x");
    setup_->KeepLineName->setChecked(true);
    const proj_parms_struct back = StoreSaveReload();
    EXPECT_DOUBLE_EQ(back.Sp_Inc, 2.5);
    EXPECT_EQ(back.Sline_Col, 79);
    EXPECT_EQ(back.Num_Components, 3);
    EXPECT_EQ(back.Rline_Col, 0);
    EXPECT_TRUE(back.Keep_linename);
}

TEST_F(SetupWindow, CurrentPage) {
    const std::string a = dir_.File("one.csv"), b = dir_.File("two.csv");
    TestSupport::WriteFileBytes(a, "1,2\n");
    TestSupport::WriteFileBytes(b, "3,4\n");
    setup_->LoadFromProject(parms_);
    Gui::ScopedModalRecorder modal;
    modal.Queue(Path(a + "\n" + b));
    QTest::mouseClick(setup_->CurrentFilesBtn, Qt::LeftButton);
    ASSERT_EQ(setup_->CurrentFileList->topLevelItemCount(), 2);
    EXPECT_EQ(setup_->CurrentFileList->topLevelItem(0)->text(1), "Not processed");
    EXPECT_EQ(modal.Asked().size(), 1u);  // an empty list asks nothing about replacing

    // The file dialog comes before the question about replacing, so the path is queued first and
    // the No second.
    modal.Queue(Path(a));
    modal.QueueResult(Gui::IDNO);  // add to the list: one.csv is listed already, unchanged
    QTest::mouseClick(setup_->CurrentFilesBtn, Qt::LeftButton);
    // One dialog from the first click, plus the file dialog and the question of the second.
    ASSERT_EQ(modal.Asked().size(), 3u);
    EXPECT_EQ(modal.Last().Text, "Replace existing file selection?\n\n (No to add to existing)");
    EXPECT_EQ(setup_->CurrentFileList->topLevelItemCount(), 2);

    setup_->CurrentFileList->topLevelItem(0)->setSelected(true);
    setup_->CurrentFileRemoveSelectedClick();
    setup_->CurrentArrowScale->setCurrentIndex(4);
    setup_->CurrentArrowInterval->setText("7");
    const proj_parms_struct back = StoreSaveReload();
    ASSERT_EQ(back.Current.Files.size(), 1u);
    // The project keeps the file name alone, although the dialog returned the full path.
    EXPECT_EQ(back.Current.Files[0].name, "two.csv");
    EXPECT_EQ(back.Current.ArrowScale, 4);
    EXPECT_EQ(back.Current.ArrowInterval, 7);
}

// Adds to the base fixture four files on disk that the project does not list. Tests call
// LoadFromProject themselves, after any further files or project changes they need.
class SetupFilePages : public SetupWindow {
protected:
    void SetUp() override {
        // The base setup must come first: it copies the demo project, and with it the SPS folder
        // the files are written into.
        SetupWindow::SetUp();
        sps_ = dir_.Path() / "demo" / "SPS";
        // The files are empty, so no format can be recognised in them and a listed one shows
        // "Unknown Format".
        for (const char* name : {"L1.s01", "L2.s01", "L3.s01", "L4.s01"}) TestSupport::WriteFileBytes(sps_ / name, "");
    }
    // Page 0 is Source and page 2 is Relation. The reference points into the window and must not
    // be used after it is destroyed.
    TSetup::FilePage& Source() { return setup_->FilePages[0]; }
    fs::path sps_;
};

TEST_F(SetupFilePages, MovesReachTheProjectAndATypedFolderKeepsTheList) {
    setup_->LoadFromProject(parms_);
    TSetup::FilePage& p = Source();
    ASSERT_EQ(p.DstList->topLevelItemCount(), 1);
    EXPECT_EQ(p.DstList->topLevelItem(0)->text(4), "101");  // first point of the demo's source file
    ASSERT_EQ(p.SrcList->topLevelItemCount(), 6);  // Demo.r01, Demo.x01 and the four L files
    FindItem(p.SrcList, "L2.s01")->setSelected(true);
    FindItem(p.SrcList, "L3.s01")->setSelected(true);
    // Noted before the move, because the item leaves this list and could not be asked for its row
    // afterwards.
    const int row = p.SrcList->indexOfTopLevelItem(FindItem(p.SrcList, "L2.s01"));
    QTest::mouseClick(p.IncludeBtn, Qt::LeftButton);
    EXPECT_EQ(p.DstList->topLevelItemCount(), 3);
    EXPECT_EQ(p.SrcList->currentItem(), p.SrcList->topLevelItem(row));  // the row where the selection began
    EXPECT_EQ(FindItem(p.DstList, "L2.s01")->checkState(0), Qt::Checked);
    EXPECT_EQ(FindItem(p.DstList, "L2.s01")->text(3), "Unknown Format");
    // Each typed character changes the folder box; none of them empties the project list.
    p.Folder->setText("SP");
    // No such folder exists, so there is nothing to offer on the left and nothing to include,
    // while the project's own list stays.
    p.Folder->setText("SPSx");
    EXPECT_EQ(p.DstList->topLevelItemCount(), 3);
    EXPECT_EQ(p.SrcList->topLevelItemCount(), 0);
    EXPECT_FALSE(p.IncludeBtn->isEnabled());
    QTest::mouseClick(setup_->OKBtn, Qt::LeftButton);
    proj_parms_struct back = StoreSaveReload();
    EXPECT_EQ(back.S_Folder, "SPSx");
    EXPECT_EQ(Names(back.S_Files), (std::vector<std::string>{"Demo.s01", "L2.s01", "L3.s01"}));

    // The folder typed back: a refresh (F5) keeps what exists and drops what does not.
    p.Folder->setText("SPS");
    // Removed after the folder was typed back, so only the refresh can notice that the file is
    // gone.
    fs::remove(sps_ / "L3.s01");
    setup_->PageControl->setCurrentIndex(0);
    QTest::keyClick(p.DstList, Qt::Key_F5);
    back = StoreSaveReload();
    EXPECT_EQ(back.S_Folder, "SPS");
    EXPECT_EQ(Names(back.S_Files), (std::vector<std::string>{"Demo.s01", "L2.s01"}));
    // The moved-in files entered the revision list, not forced to a revision.
    EXPECT_NE(std::find(back.Format_List.begin(), back.Format_List.end(), "SPS\\L2.s01=0"), back.Format_List.end());
}

TEST_F(SetupFilePages, ColourTickAndRevisionReachTheProject) {
    setup_->LoadFromProject(parms_);
    setup_->resize(1220, 762);
    setup_->show();
    TSetup::FilePage& p = Source();
    QTreeWidgetItem* demo = p.DstList->topLevelItem(0);
    Gui::ScopedModalRecorder modal;
    modal.Queue(Colour(0x00336699));
    // A press on the colour square of the row opens the colour dialog.
    const QRect cell = p.DstList->visualItemRect(demo);
    // Column 8 holds the colour square. Eight pixels past the column's left edge falls inside it,
    // and the height comes from the row's rectangle.
    const int left = p.DstList->header()->sectionPosition(8) + 8;
    QTest::mouseClick(p.DstList->viewport(), Qt::LeftButton, {}, QPoint(left, cell.center().y()));
    ASSERT_EQ(modal.Asked().size(), 1u);
    // The visibility command works on the selected rows, so the row has to be selected first.
    demo->setSelected(true);
    setup_->FileListPopupMenuVisibleClick(p.DstList, false);

    TSetup::FilePage& x = setup_->FilePages[2];
    x.DstList->setCurrentItem(x.DstList->topLevelItem(0));
    QSignalSpy apply(setup_.get(), &TSetup::applyClicked);
    setup_->FileListPopupMenuSetFormatClick(x.DstList, 2);
    EXPECT_EQ(apply.count(), 1);  // the reopened project reads the file in that revision
    EXPECT_EQ(x.DstList->topLevelItem(0)->text(3), "SPS 2.1");

    const proj_parms_struct back = StoreSaveReload();
    ASSERT_EQ(back.S_Files.size(), 1u);
    EXPECT_EQ(back.S_Files[0].Colour, 0x00336699u);
    EXPECT_FALSE(back.S_Files[0].Visible);
    EXPECT_EQ(back.X_Files[0].Colour, parms_.X_Files[0].Colour);  // relation files keep theirs
    EXPECT_NE(std::find(back.Format_List.begin(), back.Format_List.end(), "SPS\\Demo.x01=2"), back.Format_List.end());
}

TEST_F(SetupFilePages, ProjectListCapsAt4096Files) {
    // The counts below rest on this: 1 + 4093 = 4094 listed files, which leaves two free places.
    ASSERT_EQ(parms_.S_Files.size(), 1u);  // the demo's own
    for (int i = 0; i < 4093; ++i) {
        file_data_struct f;
        f.FileName = "M" + std::to_string(i) + ".s09";  // not on disk: listed all the same
        parms_.S_Files.push_back(f);
    }
    TestSupport::WriteFileBytes(sps_ / "L5.s01", "");
    setup_->LoadFromProject(parms_);
    TSetup::FilePage& p = Source();
    ASSERT_EQ(p.DstList->topLevelItemCount(), 4094);
    // Runs from the end because each removal shifts the rows after it. takeTopLevelItem hands the
    // item over to the caller, hence the delete. What stays is L1 to L5.
    for (int i = p.SrcList->topLevelItemCount() - 1; i >= 0; --i)
        if (!p.SrcList->topLevelItem(i)->text(0).startsWith("L")) delete p.SrcList->takeTopLevelItem(i);
    ASSERT_EQ(p.SrcList->topLevelItemCount(), 5);
    Gui::ScopedModalRecorder modal;
    // Five files are offered for two places: two move, three stay where they were, and the limit
    // is reported once, not once per file.
    QTest::mouseClick(p.IncAllBtn, Qt::LeftButton);
    EXPECT_EQ(p.DstList->topLevelItemCount(), 4096);
    EXPECT_EQ(p.SrcList->topLevelItemCount(), 3);
    ASSERT_EQ(modal.Asked().size(), 1u);
    EXPECT_EQ(modal.Asked()[0].Text, "Maximum files supported is 4096");
}

TEST_F(SetupFilePages, SortByColumnClicks) {
    setup_->LoadFromProject(parms_);
    TSetup::FilePage& p = Source();
    // The list opens in ascending order, so the first click on the name column reverses it and the
    // second restores it.
    setup_->ListColumnClick(p.SrcList, 0);
    EXPECT_EQ(p.SrcList->topLevelItem(0)->text(0), "L4.s01");
    EXPECT_EQ(p.SrcList->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    setup_->ListColumnClick(p.SrcList, 0);
    EXPECT_EQ(p.SrcList->topLevelItem(0)->text(0), "Demo.r01");
}

TEST_F(SetupFilePages, DeleteAsksAndReportsWhatCouldNotBeDeleted) {
    // A folder with something in it takes the place of a file that cannot be deleted: a plain
    // remove fails on it with "not empty", whatever rights the test runs with.
    fs::create_directories(sps_ / "busy.s01");
    TestSupport::WriteFileBytes(sps_ / "busy.s01" / "inside", "x");
    file_data_struct busy;
    busy.FileName = "busy.s01";
    parms_.S_Files.push_back(busy);
    for (const char* name : {"L1.s01", "L2.s01"}) {
        file_data_struct f;
        f.FileName = name;
        parms_.S_Files.push_back(f);
    }
    setup_->LoadFromProject(parms_);
    TSetup::FilePage& p = Source();
    ASSERT_EQ(p.DstList->topLevelItemCount(), 4);
    for (const char* name : {"busy.s01", "L1.s01", "L2.s01"}) FindItem(p.DstList, name)->setSelected(true);
    // NoUpdate moves the current row without touching the selection; a plain setCurrentItem would
    // reduce the three selected rows to one.
    p.DstList->setCurrentItem(FindItem(p.DstList, "L1.s01"), 0, QItemSelectionModel::NoUpdate);
    QSignalSpy apply(setup_.get(), &TSetup::applyClicked);
    Gui::ScopedModalRecorder modal;
    // The first round is cancelled, so the files must still exist and no apply signal may be sent.
    modal.QueueResult(Gui::IDCANCEL);
    setup_->FileListPopupMenuDeleteClick(p.DstList);
    EXPECT_TRUE(fs::exists(sps_ / "L1.s01"));
    EXPECT_EQ(modal.Asked()[0].Text, "3  files will be permanently deleted\n\nConfirm delete?");
    modal.QueueResult(Gui::IDOK);
    setup_->FileListPopupMenuDeleteClick(p.DstList);
    EXPECT_FALSE(fs::exists(sps_ / "L1.s01"));
    EXPECT_FALSE(fs::exists(sps_ / "L2.s01"));
    // Two confirmations and one error report. The failure on busy.s01 does not stop the other two
    // files from being deleted.
    ASSERT_EQ(modal.Asked().size(), 3u);
    EXPECT_NE(modal.Last().Text.find("busy.s01"), std::string::npos);
    // The expected wording is taken from the system's own error text, which differs between
    // platforms.
    EXPECT_NE(modal.Last().Text.find(std::error_code(ENOTEMPTY, std::generic_category()).message()), std::string::npos);
    EXPECT_EQ(modal.Last().Icon, "Error");
    EXPECT_NE(FindItem(p.DstList, "busy.s01"), nullptr);  // still on disk, still listed
    EXPECT_EQ(apply.count(), 1);
}

TEST_F(SetupFilePages, GraphicsFilesAreWorkedOnAtTheirOwnPath) {
    // Outside the project's folders, so a path built from a page's folder and the file name would
    // miss these files.
    const fs::path elsewhere = dir_.Path() / "maps";
    fs::create_directories(elsewhere);
    const std::string coast = (elsewhere / "coast.dxf").string();
    TestSupport::WriteFileBytes(coast, "0\r\nEOF\r\n");
    TestSupport::WriteFileBytes(elsewhere / "notes.txt", "x");
    TestSupport::WriteFileBytes(elsewhere / "points.csv", "1,2");
    setup_->LoadFromProject(parms_);
    Gui::ScopedModalRecorder modal;
    modal.Queue(Path(coast + "\n" + (elsewhere / "notes.txt").string() + "\n" + (elsewhere / "points.csv").string()));
    QTest::mouseClick(setup_->AddGraphicsBtn, Qt::LeftButton);
    ASSERT_EQ(setup_->GDstList->topLevelItemCount(), 2);  // the .txt file is skipped
    setup_->GDstList->setCurrentItem(setup_->GDstList->topLevelItem(0));
    setup_->FileListPopupMenuEditClick(setup_->GDstList);
    EXPECT_NE(FindLogView(QString::fromStdString(coast)), nullptr);
    setup_->FileListPopupMenuSetFormatClick(setup_->GDstList, 2);
    // The revision is filed under the full path, not under a folder and name as for the survey
    // files.
    EXPECT_EQ(setup_->RevisionMap().at(coast), 2);

    const proj_parms_struct back = StoreSaveReload();
    ASSERT_EQ(back.Graphics_Files.size(), 2u);
    EXPECT_EQ(back.Graphics_Files[0].FileName, coast);
    EXPECT_EQ(back.Graphics_Files[0].Colour, 0x00FFFFFFu);
    modal.QueueResult(Gui::IDOK);
    // The first row is still current, so this removes coast.dxf at its own location.
    setup_->FileListPopupMenuDeleteClick(setup_->GDstList);
    EXPECT_FALSE(fs::exists(coast));
}

TEST_F(SetupFilePages, ZipMemberIsEditedWholeThroughAPrivateCopy) {
    // One S and 99 digits give 100 characters, enough to show whether the viewer cuts the record
    // at 87.
    const std::string record = "S" + std::string(99, '1');  // longer than 87 characters
    // The last record has no line end, so the test also covers a final line that simply stops.
    TestSupport::WriteFileBytes(sps_ / "long.s01", record + "\r\nS2");
    ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, (sps_ / "pack.zip").string(), (sps_ / "long.s01").string(),
                                           "long.s01", 0));
    file_data_struct zip;
    zip.FileName = "pack.zip";
    parms_.S_Files.push_back(zip);
    setup_->LoadFromProject(parms_);
    TSetup::FilePage& p = Source();
    p.DstList->setCurrentItem(FindItem(p.DstList, "pack.zip"));
    setup_->FileListPopupMenuEditClick(p.DstList);
    TLogView* view = nullptr;
    // The search takes any viewer, not one with a given title, because the title is itself under
    // test further down.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = dynamic_cast<TLogView*>(w)) view = v;
    ASSERT_NE(view, nullptr);
    const QStringList lines = view->MainLog->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromStdString(record));
    EXPECT_EQ(lines[1], "S2");
    EXPECT_EQ(view->windowTitle().toStdString(), (sps_ / "pack.zip").string() + " > long.s01 (read-only)");
    view->close();
}

TEST_F(SetupFilePages, ExplorerOpensOnlyAnExistingFolder) {
    setup_->LoadFromProject(parms_);
    TestSupport::DesktopRecorder desktop;
    // A reference, so it also shows the folders recorded by the clicks that follow.
    const std::vector<std::string>& opened = desktop.opened;
    Gui::ScopedModalRecorder modal;
    QTest::mouseClick(Source().ExplorerBtn, Qt::LeftButton);
    // Nothing is opened for a missing folder; a message that names it appears instead, which
    // leaves one opened folder and one message in total.
    Source().Folder->setText("nowhere");
    QTest::mouseClick(Source().ExplorerBtn, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    // Compared as paths and not as text, so a different style of separator does not count as a
    // difference.
    EXPECT_EQ(fs::path(opened[0]), sps_);
    ASSERT_EQ(modal.Asked().size(), 1u);
    EXPECT_NE(modal.Asked()[0].Text.find("nowhere"), std::string::npos);
}

}  // namespace
