/*
 * Checks the options window and the colour key by driving their real controls. Settings go into a
 * TApplicationSettingsForm through its constructor, are edited in its Frame and come back from
 * GetSettings; OK runs the checks and either hides the form or leaves it up with an error, which a
 * ScopedModalRecorder catches instead of a window. The recorder also answers the folder picker and
 * Execute, so an answer is queued before the call that uses it. The colour key tests compare shown
 * text, stored value, layout and mouse clicks.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/Definitions.h"
#include "gui/ApplicationSettingsForm.h"
#include "gui/ApplicationSettingsFrame.h"
#include "gui/ColourKey.h"
#include "gui/ModalResponder.h"
#include "tests/support/TestSupport.h"

namespace {

// The folder passed in must exist; otherwise OK would stop at the folder check and the threshold
// would not be what is tested.
App::ApplicationSettings DiskRow(const std::string& folder) {
    App::ApplicationSettings s;
    s.DatabasesFolder = folder;
    s.DiskUsagePanelVisible = true;
    return s;
}

TEST(OptionsWindowTest, ThresholdAndFolderChecks) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    struct Case {
        const char* threshold;
        bool ticked;
        bool passes;
        int stored;
    };
    // Only a ticked warning is checked, and only against the upper limit: 100 is refused, 99 and
    // -5 pass, and 250 passes because the box is unticked. Text that is no number, such as abc, is
    // stored as 0.
    const Case cases[] = {{"100", true, false, 100}, {"99", true, true, 99}, {"abc", true, true, 0},
                          {"-5", true, true, -5},    {"250", false, true, 250}};
    for (const Case& c : cases) {
        // A new recorder for each case, so Asked() starts empty and shows whether this OK raised a
        // message.
        Gui::ScopedModalRecorder recorder;
        Gui::TApplicationSettingsForm form(nullptr, DiskRow(folder));
        form.Frame->DiskSpaceWarningActive->setChecked(c.ticked);
        // setChecked sends no signal when the state does not change, so the update is called
        // directly to bring the edit in line with the tick.
        form.Frame->UpdateThresholdVisibility();
        // The form has not been shown yet, so isVisible() would be false for each control;
        // isHidden() reads the control's own flag.
        EXPECT_EQ(form.Frame->DiskSpaceWarningThreshold->isHidden(), !c.ticked);
        form.Frame->DiskSpaceWarningThreshold->setText(c.threshold);
        form.show();
        form.OKBtn->click();
        EXPECT_EQ(form.isVisible(), !c.passes) << c.threshold;
        // IsOk tells which button was pressed last, not whether the form accepted the values.
        // After a refused OK it is true while the form is still up, and Cancel then turns it
        // false.
        EXPECT_EQ(form.IsOk(), true);
        EXPECT_EQ(recorder.Asked().empty(), c.passes) << c.threshold;
        if (!c.passes) {
            EXPECT_EQ(recorder.Last().Text, "Please enter a disk warning threshold less than 100%");
            EXPECT_EQ(recorder.Last().Icon, "Error");
            form.CancelBtn->click();
            EXPECT_FALSE(form.isVisible());
            EXPECT_FALSE(form.IsOk());
        }
        // GetSettings reads the controls whatever the outcome, so the refused and cancelled case
        // still gives 100.
        EXPECT_EQ(form.GetSettings().DiskSpaceWarningThreshold, c.stored);
        EXPECT_EQ(form.GetSettings().DiskSpaceWarningActive, c.ticked);
    }

    Gui::ScopedModalRecorder recorder;
    Gui::TApplicationSettingsForm form(nullptr, App::ApplicationSettings{});
    // The folder check and its message use the text as typed, so the two trailing spaces make the
    // path fail. GetSettings trims them, which is why it returns the plain folder below.
    form.Frame->DatabasesPath->setText(QString::fromStdString(folder + "  "));
    form.show();
    form.OKBtn->click();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "Unable to find database directory:\n\n" + folder + "  ");
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.GetSettings().DatabasesFolder, folder);
    form.Frame->DatabasesPath->setText(QString::fromStdString(folder));
    form.OKBtn->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.IsOk());
}

TEST(OptionsWindowTest, RowsFrequencyAndUntouchedValues) {
    App::ApplicationSettings given;
    // The list has five entries, so 7 is out of range; the selection falls back to the first one,
    // Always, and reads back as 0.
    given.UpdateCheckFrequency = 7;
    given.UseAppDataPath = true;
    given.RunApplicationAtWindowsStartup = true;
    given.DiskSpaceWarningActive = false;
    given.DiskSpaceWarningThreshold = 42;
    given.LaunchOnStartupPanelVisible = true;
    Gui::TApplicationSettingsForm form(nullptr, given);
    Gui::TApplicationSettingsFrame& f = *form.Frame;
    EXPECT_EQ(form.windowTitle(), "Options");
    EXPECT_EQ(f.UpdateCheckFrequencySelection->count(), 5);
    EXPECT_EQ(f.UpdateCheckFrequencySelection->currentText(), "Always");
    EXPECT_FALSE(f.DatabasesPanel->isHidden());
    EXPECT_TRUE(f.AppDataPanel->isHidden());
    EXPECT_TRUE(f.DiskUsagePanel->isHidden());
    // The hidden box is still visible to itself, so its edit follows its tick alone.
    EXPECT_TRUE(f.DiskSpaceWarningThreshold->isHidden());
    // Values of hidden rows must survive the round trip unchanged: the app data flag and the
    // threshold of 42 come back although their panels are not shown.
    const App::ApplicationSettings back = form.GetSettings();
    EXPECT_EQ(back.UpdateCheckFrequency, 0);
    EXPECT_TRUE(back.UseAppDataPath);
    EXPECT_TRUE(back.RunApplicationAtWindowsStartup);
    EXPECT_FALSE(back.DiskSpaceWarningActive);
    EXPECT_EQ(back.DiskSpaceWarningThreshold, 42);

    f.UpdateCheckFrequencySelection->setCurrentIndex(2);
    EXPECT_EQ(form.GetSettings().UpdateCheckFrequency, 2);
    // An index of -1 is a combo box with nothing selected, and it is passed on as it is, not
    // replaced by the first entry.
    f.UpdateCheckFrequencySelection->setCurrentIndex(-1);
    EXPECT_EQ(form.GetSettings().UpdateCheckFrequency, -1);

    App::ApplicationSettings shown;
    shown.AppDataPanelVisible = true;
    Gui::TApplicationSettingsForm withAppData(nullptr, shown);
    withAppData.Frame->UseAppDataPath->setChecked(true);
    EXPECT_TRUE(withAppData.GetSettings().UseAppDataPath);
    EXPECT_TRUE(withAppData.Frame->LaunchOnStartupPanel->isHidden());

    // The start-up row, shown, gives its box back; hidden, the value it was given.
    EXPECT_FALSE(f.LaunchOnStartupPanel->isHidden());
    EXPECT_TRUE(f.RunApplicationAtWindowsStartup->isChecked());
    f.RunApplicationAtWindowsStartup->setChecked(false);
    EXPECT_FALSE(form.GetSettings().RunApplicationAtWindowsStartup);
    // The start-up panel is hidden in these settings, so unticking its box below has no effect and
    // the given true comes back.
    shown.RunApplicationAtWindowsStartup = true;
    Gui::TApplicationSettingsForm hiddenRow(nullptr, shown);
    hiddenRow.Frame->RunApplicationAtWindowsStartup->setChecked(false);
    EXPECT_TRUE(hiddenRow.GetSettings().RunApplicationAtWindowsStartup);
}

TEST(OptionsWindowTest, ThroughTheResponderAndTheFolderButton) {
    TestSupport::TempDir dir;
    Gui::ScopedModalRecorder recorder;
    Gui::TApplicationSettingsForm form(nullptr, App::ApplicationSettings{});
    // The fields used are the result code, the chosen path and a list of numbers for controls. The
    // picked path lands in the edit and also gives the first Execute a folder that exists.
    recorder.Queue(Gui::ModalAnswer{1, dir.Path().string(), {}});
    form.Frame->BrowseDatabasesFolder->click();
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::PickFolder);
    EXPECT_EQ(recorder.Last().Title, "Select Databases Folder");
    EXPECT_EQ(form.Frame->DatabasesPath->text().toStdString(), dir.Path().string());

    // The 3 is applied to the frequency list, so GetSettings returns it as the selected index.
    recorder.Queue(Gui::ModalAnswer{1, "", {3}});
    EXPECT_TRUE(form.Execute());
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::Options);
    EXPECT_EQ(form.GetSettings().UpdateCheckFrequency, 3);

    Gui::ModalAnswer bad{1, "", {}};
    // Texts fill the path edit. The answer says OK, yet Execute returns false because the folder
    // check still runs; its message is asked after the options window and is therefore the last
    // one recorded.
    bad.Texts = {dir.File("missing")};
    recorder.Queue(bad);
    EXPECT_FALSE(form.Execute());
    EXPECT_EQ(recorder.Last().Text, "Unable to find database directory:\n\n" + dir.File("missing"));
}

TEST(ColourKeyTest, ValueTextsAndReadBack) {
    struct Case {
        float value;
        const char* text;
    };
    // One decimal is kept, and a zero decimal is dropped. -3.25 is exact in binary, so it is a
    // true tie and goes to the even digit, -3.2.
    for (const Case& c : {Case{12.0f, "12"}, Case{12.5f, "12.5"}, Case{12.34f, "12.3"}, Case{0.0f, "0"},
                          Case{100.0f, "100"}, Case{-3.25f, "-3.2"}, Case{10.0f, "10"}})
        EXPECT_EQ(TColourKey::FormatKeyValue(c.value), c.text) << c.value;

    // Declared before the keys, so it is destroyed after them and they can still free their
    // controls inside it.
    QWidget form;
    TColourKey shown(&form, 0, &form, 26, 10, 10, false);
    shown.SetColourAndValue(0x0000FF, 12.34f);
    EXPECT_EQ(shown.ValueLabel->text(), "12.3");
    // A key without an edit keeps the full value; only its label is rounded to 12.3.
    EXPECT_FLOAT_EQ(shown.Value, 12.34f);
    EXPECT_EQ(shown.Swatch->BrushColour(), 0x0000FFu);

    TColourKey edited(&form, 0, &form, 14, 15, 15, true);
    // The different text makes sure that the next call changes the edit. That change is read back,
    // so Value becomes the rounded 12.3 and not 12.34.
    edited.ValueEdit->setText("5");
    edited.SetColourAndValue(0x00FF00, 12.34f);
    EXPECT_EQ(edited.ValueEdit->text(), "12.3");
    EXPECT_FLOAT_EQ(edited.Value, 12.3f) << "read back from the edit";
    // 12.31 also formats as 12.3. Setting the same text sends no change signal, so nothing is read
    // back and Value keeps the full 12.31.
    edited.SetColourAndValue(0x00FF00, 12.31f);
    EXPECT_FLOAT_EQ(edited.Value, 12.31f) << "the edit already showed that text";

    struct Typed {
        const char* text;
        float value;
    };
    // The number at the start counts and the rest is ignored, so 7.5x gives 7.5. Text without a
    // number gives 0, while leading spaces and exponents are accepted.
    for (const Typed& t : {Typed{"7.5x", 7.5f}, Typed{"x", 0.0f}, Typed{"", 0.0f}, Typed{" 2e1", 20.0f}}) {
        edited.ValueEdit->clear();
        QTest::keyClicks(edited.ValueEdit, t.text);
        EXPECT_FLOAT_EQ(edited.Value, t.value) << t.text;
    }
}

TEST(ColourKeyTest, LayoutVisibilityAndTheOwnersMouseHandler) {
    QWidget form;
    // The top, 26, is passed before the left, 78, the reverse of QRect's order.
    TColourKey map(&form, 3, &form, 26, 78, 10, false);
    EXPECT_EQ(map.Swatch->geometry(), QRect(78, 26, 10, 10));
    EXPECT_EQ(map.MarkLabel->x(), 78 + 10 + 5);
    EXPECT_EQ(map.ValueLabel->x(), 78 + 10 + 15);
    EXPECT_EQ(map.ValueLabel->y(), map.MarkLabel->y());
    EXPECT_EQ(map.ValueLabel->width(), 35);
    // The mark is centred on the swatch and then raised by one pixel: a label 16 high would sit at
    // 26 - 3 - 1 = 22.
    EXPECT_EQ(map.MarkLabel->y(), 26 + (10 - map.MarkLabel->sizeHint().height()) / 2 - 1);
    EXPECT_EQ(map.NumberLabel, nullptr);
    EXPECT_EQ(map.ValueEdit, nullptr);
    map.SetVisible(false);
    EXPECT_TRUE(map.Swatch->isHidden());
    EXPECT_TRUE(map.MarkLabel->isHidden());
    EXPECT_TRUE(map.ValueLabel->isHidden());

    int clicks = 0;
    Qt::MouseButton button = Qt::NoButton;
    TColourKey setup(&form, 0, &form, 14, 15, 15, true,
                     [&](TColourSwatch* sender, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
                         ++clicks;
                         button = b;
                         sender->SetBrushColour(0x123456);
                     });
    EXPECT_EQ(setup.NumberLabel->text(), "1");
    // An editable key has its number label at the left, which moves the swatch 15 to the right,
    // from 15 to 30. Numbers are shown from 1, so key 0 reads 1.
    EXPECT_EQ(setup.Swatch->geometry(), QRect(30, 14, 15, 15));
    EXPECT_EQ(setup.MarkLabel->x(), 15 + 15 + 15 + 5);
    EXPECT_EQ(setup.ValueEdit->x(), 15 + 15 + 30);
    EXPECT_EQ(setup.ValueEdit->width(), 35);
    QTest::mouseClick(setup.Swatch, Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button, Qt::RightButton);
    EXPECT_EQ(setup.Swatch->BrushColour(), 0x123456u);

    // Keys free their controls, also after the parent went first.
    QPointer<QWidget> square;
    {
        auto* parent = new QWidget;
        TColourKey key(nullptr, 1, parent, 0, 0, 10, true);
        square = key.Swatch;
        // Deleting the parent also deletes its child widgets, so the key's destructor, run at the
        // closing brace, finds its controls already gone and must not free them again.
        delete parent;
    }
    EXPECT_TRUE(square.isNull());
}

}  // namespace
