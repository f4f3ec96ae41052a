#pragma once
// A main window over a scratch copy of the demo project, with its own settings and a recorder that
// answers every modal question.
#include "gui/ModalResponder.h"
#include "main/MainForm.h"
#include "project/Settings.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace MainTest {

namespace fs = std::filesystem;

inline std::string Label(const QLabel* label) { return label->text().toStdString(); }

// Deletes the windows of that class, such as the plots the QC window opens, which are nobody's children.
template <class Window>
void DeleteWindowsOf() {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (dynamic_cast<Window*>(window)) windows.emplace_back(window);
    for (const QPointer<QWidget>& window : windows) delete window.data();
}

// A main window over a scratch copy of the demo, with its own settings and answers.
struct MainFixture {
    TestSupport::TempDir dir;
    Gui::ScopedModalRecorder recorder;
    fs::path demo = dir.Path() / "demo";
    std::string prj = (demo / "Demo.prj").string();
    std::unique_ptr<TMain> main;

    MainFixture() {
        Settings::SetDefaultFilePath(dir.File("Velmor.ini"));
        // The geodetic databases of the scratch installation stay in the scratch folder.
        Settings().SetDatabasesFolder(dir.File("Databases"));
        const fs::path source = TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo";
        fs::create_directories(demo / "SPS");
        fs::copy_file(source / "Demo.prj", prj);
        for (const char* name : {"Demo.s01", "Demo.r01", "Demo.x01"}) fs::copy_file(source / "SPS" / name, demo / "SPS" / name);
        main = std::make_unique<TMain>();
        main->Session().ClearStore();
    }
    ~MainFixture() {
        main.reset();
        Settings::SetDefaultFilePath(std::string());
    }
    void StartDemo() { main->StartProject({prj}, demo.string()); }
    // Shows the main window and lets the start that follows its first paint run (it opens the
    // current project again), so that it does not run later, inside what the test drives.
    void ShowStarted() {
        main->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return main->Started(); }, 30000));
    }
    // The demo names its CRS, which the scratch installation's databases do not hold: a copy saved
    // without one, for tests that are not about the CRS.
    void DropDemoCRS() {
        std::string text = TestSupport::ReadFileBytes(prj);
        const std::string crsLine = "ProjectCRSCode=32631\r\n";
        ASSERT_NE(text.find(crsLine), std::string::npos);
        text.erase(text.find(crsLine), crsLine.size());
        TestSupport::WriteFileBytes(prj, text);
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const auto& q : recorder.Asked())
            if (q.Icon == "Error") texts.push_back(q.Text);
        return texts;
    }
};


}  // namespace MainTest
