/*
 * Checks the frame in which an external data file and its format are chosen, and the process
 * window built around it. The frame is filled from a set of parameters and gives them back through
 * GetParms; a change of file, format, start record or caret shows in the preview at once. The
 * process window is made for a project and a mode, starts from the settings saved for that mode,
 * and writes them again when Execute accepts the input. Its dialog is answered from a queue, so
 * the answers have to be queued before Execute is called.
 */
#include "database/ExternalProcess.h"
#include "database/ui/ExternalDataFrame.h"
#include "database/ui/ExternalProcessForm.h"
#include "gui/ModalResponder.h"
#include "support/TestSupport.h"
#include "tests/database/ui/PictureSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The frame is built with pointers to the window, so the window has to be declared first: members
// are built in that order and destroyed in reverse.
struct FrameWindow {
    explicit FrameWindow(const Domain::ExdatParms& parms) : frame(&window, "", parms, &window) {
        window.resize(640, 480);
        window.show();
        // isVisible is true when the parents are shown as well, so the window is put on the screen
        // before a test asks.
        QApplication::processEvents();
    }
    QWidget window;
    TExternalDataFrame frame;
};

TEST(ExternalDataFrame, FileKindDecidesWhatIsShown) {
    TestSupport::TempDir dir;
    struct Case {
        const char* name;
        bool preview;
        bool shapeOptions;
    };
    // The capitals in a.DXF check that the case of the extension does not matter. A shape file
    // gets attribute options, text kinds get preview and format options, and DXF gets neither.
    const std::vector<Case> cases = {{"a.shp", false, true}, {"a.DXF", false, false}, {"a.csv", true, false}, {"a.txt", true, false}};
    FrameWindow w(Domain::ExdatParms{});
    for (const Case& c : cases) {
        // The same text goes into all four, so the extension and not the contents decides. The
        // file has to be there before its name is set, because that loads the preview.
        TestSupport::WriteFileBytes(dir.File(c.name), "1001 294.5\n");
        w.frame.DataFile->setText(QString::fromStdString(dir.File(c.name)));
        EXPECT_EQ(w.frame.DataPreview->isVisible(), c.preview) << c.name;
        EXPECT_EQ(w.frame.FormatOptionsPanel->isVisible(), c.preview) << c.name;
        EXPECT_EQ(w.frame.ShapeFileOptionsPanel->isVisible(), c.shapeOptions) << c.name;
        EXPECT_EQ(w.frame.DataPreview->toPlainText(), c.preview ? "1001 294.5" : "") << c.name;
    }
    // The attribute fields follow the data type.
    for (std::int32_t type : {Domain::TimeOrSP, Domain::Points, Domain::Lines, Domain::Bathymetry}) {
        Domain::ExdatParms p;
        p.Type = type;
        FrameWindow t(p);
        // No shape file is chosen, so the group box is itself out of sight. isVisibleTo asks
        // whether the field would show if the box did, which is the part that depends on the type.
        EXPECT_EQ(t.frame.DBFieldNameForLineName->isVisibleTo(t.frame.ShapefileOptionsGroupBox), type == Domain::Lines) << type;
        EXPECT_EQ(t.frame.DBFieldNameForLSP->isVisibleTo(t.frame.ShapefileOptionsGroupBox), type == Domain::Lines) << type;
        EXPECT_EQ(t.frame.DBFieldNameForSP->isVisibleTo(t.frame.ShapefileOptionsGroupBox), type == Domain::Points) << type;
    }
}

TEST(ExternalDataFrame, ParametersRoundTripAndTabs) {
    Domain::ExdatParms p;
    p.Type = Domain::Lines;
    p.DataFilePath = "/data/nav.txt";
    p.Format = "nnnn ppppp xxxxxxx yyyyyyy";
    p.Delimited = true;
    p.Delimiter = "\t";
    p.StartRecord = 7;
    p.ColonAsDelimiter = true;
    p.DBFieldNameForFSP = "FIRST";
    p.UseLineNames = true;
    FrameWindow w(p);
    // A tab would be invisible in the field, so it is shown as ^t and turned back by GetParms.
    EXPECT_EQ(w.frame.Delimiter->text(), "^t");
    EXPECT_TRUE(w.frame.Delimiter->isEnabled());
    const Domain::ExdatParms back = w.frame.GetParms();
    EXPECT_EQ(back.Type, Domain::Lines);
    EXPECT_EQ(back.DataFilePath, "/data/nav.txt");
    EXPECT_EQ(back.Format, p.Format);
    EXPECT_EQ(back.Delimiter, "\t");
    EXPECT_EQ(back.StartRecord, 7);
    EXPECT_TRUE(back.ColonAsDelimiter);
    EXPECT_EQ(back.DBFieldNameForFSP, "FIRST");
    EXPECT_TRUE(back.UseLineNames);
    // A tab and a semicolon, both as delimiters: the ^t is replaced and the rest of the text is
    // kept.
    w.frame.Delimiter->setText("^t;");
    w.frame.StartRecord->setText("x");
    w.frame.FormatTypeFixedWidth->setChecked(true);
    // Fixed width switches the field off but keeps its text, so the delimiter still comes back. A
    // start record that is no number becomes 0.
    EXPECT_EQ(w.frame.GetParms().Delimiter, "\t;");
    EXPECT_EQ(w.frame.GetParms().StartRecord, 0);
    EXPECT_FALSE(w.frame.Delimiter->isEnabled());
}

TEST(ExternalDataFrame, FormatCaretMarksTheStartRecordsField) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("t.txt"), "header one\nheader two\n2001 306 06 24 09.3 294.5\n2001,12,31,16:24:09.3,294.5\n");
    Domain::ExdatParms p;
    p.DataFilePath = dir.File("t.txt");
    p.Format = "yyyy ddd hh mm ssss xxxxx";
    // Records count from 1, so 3 is the first one after the two header lines.
    p.StartRecord = 3;
    FrameWindow w(p);
    // In fixed width a position in the format is the same position in the record: counted from 0,
    // column 20 holds the first x and the 2 of 294.5. Selecting five characters marks the whole
    // value.
    w.frame.Format->setCursorPosition(20);
    EXPECT_EQ(w.frame.DataPreview->textCursor().selectedText(), "2");
    w.frame.Format->setSelection(20, 5);
    EXPECT_EQ(w.frame.DataPreview->textCursor().selectedText(), "294.5");
    w.frame.FormatTypeDelimited->setChecked(true);
    w.frame.Format->setText("yMdhmsx");
    w.frame.StartRecord->setText("4");
    // In a delimited format one letter stands for one field. Caret position 3 is before the h, the
    // fourth letter, so the fourth field of record 4 is marked.
    w.frame.Format->setCursorPosition(3);
    EXPECT_EQ(w.frame.DataPreview->textCursor().selectedText(), "16:24:09.3");
    w.frame.ColonAsDelimiter->setChecked(true);
    // The colon now splits the time, so the fourth field shrinks to 16. The mark follows the check
    // box without the caret being moved.
    EXPECT_EQ(w.frame.DataPreview->textCursor().selectedText(), "16");
    w.frame.StartRecord->setText("99");  // past the preview: its last line
    // Block numbers count from 0, so 3 is the fourth and last line.
    EXPECT_EQ(w.frame.DataPreview->textCursor().block().blockNumber(), 3);
}

TEST(ExternalDataFrame, DescriptionWindowFollowsItsButton) {
    Domain::ExdatParms p;
    p.Type = Domain::Bathymetry;
    FrameWindow w(p);
    // The window exists from the start but stays hidden until its button is pressed.
    TLogView* description = w.frame.DescriptionWindow();
    ASSERT_NE(description, nullptr);
    EXPECT_FALSE(description->isVisible());
    w.frame.FormatDescriptionButton->click();
    EXPECT_TRUE(description->isVisible());
    EXPECT_NE(description->MainLog->toPlainText().indexOf("X = easting"), -1);
    description->close();
    EXPECT_FALSE(description->isVisible());
    // Closing the window has to release the button too. If it stayed down, the next click would
    // let it up instead of opening the window again.
    EXPECT_FALSE(w.frame.FormatDescriptionButton->isChecked());
    w.frame.FormatDescriptionButton->click();
    EXPECT_TRUE(description->isVisible());
    EXPECT_NE(description->MainLog->toPlainText().indexOf("The following fields are mandatory:"), -1);
}

// The process window: options by mode, what it hands over and keeps, and what it refuses.
TEST(ExternalProcessWindow, FirstOpeningLimitsAndSavedValues) {
    TestSupport::TempDir dir;
    const std::string project = dir.File("Survey.prj");
    TestSupport::WriteFileBytes(project, "");
    TestSupport::WriteFileBytes(dir.File("bathy.txt"), "1000.0 2000.0 42.0\n");
    Gui::ScopedModalRecorder modal;
    {
        // The inner block ends the first form before its settings are read back, so the later
        // checks rest on the file and not on a live form.
        TExternalProcessForm form(nullptr, project, Domain::ImportBathymetryMode);
        EXPECT_EQ(form.SearchRadius->text(), "0");
        EXPECT_EQ(form.TideInterpLimit->text(), "5");
        EXPECT_TRUE(form.XYZDTPanel->isVisibleTo(&form));
        EXPECT_FALSE(form.SPSAttributePanel->isVisibleTo(&form));
        EXPECT_FALSE(form.VelocityDatumPanel->isVisibleTo(&form));
        EXPECT_TRUE(form.ExternalDataFramePanel->isVisibleTo(&form));
        // The third number becomes the search radius, and 0 is refused with nothing written.
        modal.Queue({1, {}, {0, 1, 0, 1, 0, 0, 2}, {dir.File("bathy.txt"), "XXXXXX YYYYYY ZZZZ", ","}});
        EXPECT_FALSE(form.Execute());
        EXPECT_EQ(modal.Last().Text, "Search radius must be greater than 1");
        EXPECT_FALSE(fs::exists(dir.File("Survey.epb"))) << "refused: nothing written";
        form.ReplacePd->setChecked(true);
        // The radius of 40000 is cut to the upper limit of 32766. The last number becomes the time
        // limit of 2.
        modal.Queue({1, {}, {0, 1, 40000, 1, 0, 0, 2}, {dir.File("bathy.txt"), "XXXXXX YYYYYY ZZZZ", ","}});
        ASSERT_TRUE(form.Execute());
        EXPECT_EQ(form.GetParms().SearchRadius, 32766);
        EXPECT_EQ(form.GetParms().TideInterpLimit, 2);
        EXPECT_EQ(form.GetParms().Type, Domain::Bathymetry);
    }
    Domain::ExprocParms saved;
    ASSERT_TRUE(Domain::ExternalProcessParmsFile(Domain::ImportBathymetryMode, project).Read(saved));
    EXPECT_EQ(saved.SearchRadius, 32766);
    EXPECT_EQ(saved.TideInterpLimit, 2);
    EXPECT_TRUE(saved.ReplacePd);
    saved.Type = Domain::Points;  // the mode decides the type, whatever the file says
    ASSERT_TRUE(Domain::ExternalProcessParmsFile(Domain::ImportBathymetryMode, project).Write(saved));
    TExternalProcessForm again(nullptr, project, Domain::ImportBathymetryMode);
    // The limit shows 5 again although the file holds 2, while the check box and the data file do
    // come back from the settings.
    EXPECT_EQ(again.TideInterpLimit->text(), "5");
    EXPECT_TRUE(again.ReplacePd->isChecked());
    EXPECT_EQ(again.GetParms().Type, Domain::Bathymetry);
    EXPECT_EQ(again.DataFile->text().toStdString(), dir.File("bathy.txt"));
    EXPECT_EQ(again.ExternalDataFrame->DataPreview->toPlainText(), "1000.0 2000.0 42.0");
    // Cancel writes nothing.
    const std::string before = TestSupport::ReadFileBytes(dir.File("Survey.epb"));
    // The radius is changed as well, so a write made in spite of the cancel would show in the
    // bytes.
    modal.QueueResult(2);
    again.SearchRadius->setText("77");
    EXPECT_FALSE(again.Execute());
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("Survey.epb")), before);
}

TEST(ExternalProcessWindow, TideModeShowsTheFrameOnlyForTides) {
    TestSupport::TempDir dir;
    Gui::ScopedModalRecorder modal;
    TExternalProcessForm form(nullptr, dir.File("Survey.prj"), Domain::TideCorrectionMode);
    EXPECT_EQ(form.windowTitle(), "Tide Bathymetric Corrections");
    EXPECT_TRUE(form.ApplyTideCorrectionPanel->isVisibleTo(&form));
    EXPECT_FALSE(form.ApplyTideCorrection->isChecked());
    // With the tide correction off there is no external data to describe, so the frame is hidden.
    // Ticking the corrections below brings up the frame, the limit and the velocities.
    EXPECT_FALSE(form.ExternalDataFramePanel->isVisibleTo(&form));
    EXPECT_FALSE(form.ExistingVelocity->isVisibleTo(&form));
    EXPECT_EQ(form.TideInterpLimitLabel->text(), "Max time difference (secs)");
    form.ApplyTideCorrection->setChecked(true);
    form.ApplyVelocityCorrection->setChecked(true);
    EXPECT_TRUE(form.ExternalDataFramePanel->isVisibleTo(&form));
    EXPECT_TRUE(form.InterpolationLimitPanel->isVisibleTo(&form));
    EXPECT_TRUE(form.ExistingVelocity->isVisibleTo(&form));
    EXPECT_EQ(form.ExistingVelocity->text(), "1500");
    // Without tides no data file is needed.
    modal.Queue({1, {}, {0, 1, 0, 0, 0}, {}});
    // The answer holds no texts, so no data file is named. That Execute still accepts shows that
    // the checks of the file belong to the tide correction.
    EXPECT_TRUE(form.Execute());
}

// The window in each of its modes, a format being typed.
TEST(ExternalProcessWindow, GrabPictures) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("tide.txt"), "2001 306 06 24 09.3 294.5\n2001 306 06 34 09.3 294.7\n");
    Domain::ExprocParms p;
    p.DataFilePath = dir.File("tide.txt");
    p.Format = "yyyy ddd hh mm ssss xxxxx";
    // Settings are kept apart by mode, so this file and format reach the form that is opened for
    // importing data.
    Domain::ExternalProcessParmsFile(Domain::ImportDataMode, dir.File("S.prj")).Write(p);
    for (int mode = 0; mode < 3; ++mode) {
        TExternalProcessForm form(nullptr, dir.File("S.prj"), mode);
        // In tide mode the frame would stay hidden without this tick.
        form.ApplyTideCorrection->setChecked(true);
        form.show();
        form.Format->setFocus();
        // Marks the x field, so the pictures can show the matching part of the record marked in
        // the preview.
        form.Format->setSelection(20, 5);
        QApplication::processEvents();
        DatabaseTest::ExpectDrawnWindow(form, QString("-exproc%1").arg(mode));
    }
}

}  // namespace
