/*
 * Checks how a remembered path is turned into a start folder and file name for a dialog, how file
 * names and filter strings are split, and what file dialogs do with the results. The folder tests
 * work on real directories in a temporary folder, because the outcome depends on what exists on
 * disk. The dialog tests create a ScopedModalRecorder first; it notes how a dialog was set up and
 * supplies queued answers, so no user is needed.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <filesystem>
#include <string>

#include "gui/DialogUtils.h"
#include "gui/ModalResponder.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(DialogFolderTest, RememberedPathThatMayHaveVanished) {
    TestSupport::TempDir tmp;
    const std::string lines = tmp.File("lines");
    const std::string fallback = tmp.File("default");
    fs::create_directories(lines);
    fs::create_directories(fallback);
    TestSupport::WriteFileBytes(lines + "/a.s", "x");

    struct Case {
        const char* name;
        std::string path;
        std::string defaultFolder;
        std::string folder;    // GetDialogFolder
        std::string withFile;  // folder of GetDialogFolderAndFile
        std::string fileName;
    };
    // The folder comes from the path if it exists, else from the default if that exists, else it
    // is empty. The file name is kept even when its folder is gone: "gone/b.s" with a good default
    // gives that default and "b.s". A bar or asterisk discards the path altogether, name included,
    // and a default containing a question mark counts as missing.
    const Case cases[] = {
        {"existing file", lines + "/a.s", fallback, lines, lines, "a.s"},
        {"deleted file, folder still there", lines + "/gone.s", fallback, lines, lines, "gone.s"},
        {"folder gone too", tmp.File("gone") + "/b.s", fallback, fallback, fallback, "b.s"},
        {"both gone", tmp.File("gone") + "/b.s", tmp.File("nodefault"), "", "", "b.s"},
        {"existing folder as path", lines, fallback, lines, lines, ""},
        {"empty path", "", fallback, fallback, fallback, ""},
        {"empty path, no default", "", "", "", "", ""},
        {"bar in path", lines + "/a|b.s", fallback, fallback, fallback, ""},
        {"asterisk in path", lines + "/*.s", fallback, fallback, fallback, ""},
        {"blanks around", "  " + lines + "/a.s  ", fallback, lines, lines, "a.s"},
        {"bad default", tmp.File("gone") + "/b.s", fallback + "?", "", "", "b.s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gui::GetDialogFolder(c.path, c.defaultFolder), c.folder) << c.name;
        const Gui::DialogFolderAndFile both = Gui::GetDialogFolderAndFile(c.path, c.defaultFolder);
        EXPECT_EQ(both.Folder, c.withFile) << c.name;
        EXPECT_EQ(both.FileName, c.fileName) << c.name;
    }
}

TEST(DialogFolderTest, FileNamePart) {
    EXPECT_EQ(Gui::GetFileNamePart("/data/line1.s"), "line1.s");
    EXPECT_EQ(Gui::GetFileNamePart("C:\\data\\line1.s"), "line1.s");
    EXPECT_EQ(Gui::GetFileNamePart("C:line1.s"), "line1.s");
    // The colon belongs to the name here, whereas in "C:line1.s" it closes a drive prefix and is
    // cut off with it.
    EXPECT_EQ(Gui::GetFileNamePart("/data/12:30.s"), "12:30.s");
    EXPECT_EQ(Gui::GetFileNamePart("line1.s"), "line1.s");
}

TEST(DialogFolderTest, NameFilters) {
    EXPECT_EQ(Gui::ToNameFilters("SPS files|*.s;*.s?\?|All files|*.*|"),
              (QStringList{"SPS files (*.s *.s?\?)", "All files (*)"}));
    EXPECT_TRUE(Gui::ToNameFilters("").isEmpty());
}

TEST(FileDialogTest, DialogsStartWhereThePathSays) {
    TestSupport::TempDir tmp;
    const std::string data = tmp.File("data");
    fs::create_directories(data);
    Gui::ScopedModalRecorder recorder;
    std::string chosen;

    QFileDialog open;
    // Setting just the folder leaves the file name blank, though the path has text after its last
    // separator. The SetFileDialogFile call further down fills in both.
    Gui::SetFileDialogFolder(open, data + "/lines.zip >line1.s", "");
    Gui::RunFileDialog(open, chosen);
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::OpenFile);
    EXPECT_EQ(recorder.Last().Folder, data);
    EXPECT_EQ(recorder.Last().FileName, "");

    Gui::SetFileDialogFile(open, data + "/new.s", "");
    Gui::RunFileDialog(open, chosen);
    EXPECT_EQ(recorder.Last().Folder, data);
    EXPECT_EQ(recorder.Last().FileName, "new.s");

    QFileDialog folder;
    // There is no default to fall back on here, so a missing folder leaves the start folder empty.
    Gui::SetFolderDialogFolder(folder, "Pick", tmp.File("missing"));
    Gui::RunFileDialog(folder, chosen);
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::PickFolder);
    EXPECT_EQ(recorder.Last().Title, "Pick");
    EXPECT_EQ(recorder.Last().Folder, "");
}

TEST(FileDialogTest, SaveDialogChangesThePathOnlyOnOk) {
    TestSupport::TempDir tmp;
    Gui::ScopedModalRecorder recorder;
    Gui::FileDialogParms parms;
    parms.Title = "Export";
    parms.Filter = "Text files|*.txt|";
    parms.ProposeFileName = true;
    std::string path = tmp.File("report.txt");

    // An answer starts with the modal result, 2 for cancel and 1 for OK, followed by the chosen
    // file. It has to be queued before the dialog runs, as the call takes it while executing.
    recorder.Queue({2, "", {}});
    EXPECT_FALSE(Gui::ExecuteSaveDialog(parms, path));
    EXPECT_EQ(path, tmp.File("report.txt"));
    EXPECT_EQ(recorder.Last().Kind, Gui::ModalKind::SaveFile);
    EXPECT_EQ(recorder.Last().Title, "Export");
    EXPECT_EQ(recorder.Last().Folder, tmp.Path().string());
    EXPECT_EQ(recorder.Last().FileName, "report.txt");
    // The recorder holds the filter in its original form with bars, not the converted name
    // filters.
    EXPECT_EQ(recorder.Last().Filter, "Text files|*.txt|");

    recorder.Queue({1, tmp.File("other.txt"), {}});
    EXPECT_TRUE(Gui::ExecuteSaveDialog(parms, path));
    EXPECT_EQ(path, tmp.File("other.txt"));
}

}  // namespace
