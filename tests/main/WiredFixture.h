#pragma once
// The main window over a scratch copy of the demo with the Setup, map and database windows made and
// wired as at start-up, and what the tests of those windows read back.
#include "database/ui/DatabaseForm.h"
#include "domain/SPSFileData.h"
#include "main/MainTestSupport.h"
#include "map/ui/MapForm.h"
#include "project/ui/SetupForm.h"
#include "tests/database/DatabaseTestSupport.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace MainTest {

// The first five shots of line 5001 carry index 2 and code E2, two of them the point depths 1.2
// and 9.7; every other shot index 1, code E1, depth 5.0.
inline void MarkFirstShots(const fs::path& sourceFile) {
    std::ifstream in(sourceFile, std::ios::binary);
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("S   5001.00", 0) == 0) {
            const int point = std::stoi(line.substr(11, 10));
            if (point <= 105) {
                line[23] = '2';
                line.replace(24, 2, "E2");
            }
            if (point == 101) line.replace(30, 4, " 1.2");
            if (point == 102) line.replace(30, 4, " 9.7");
        }
        out << line << '\n';
    }
    in.close();
    TestSupport::WriteFileBytes(sourceFile.string(), out.str());
}

struct WiredFixture : MainFixture {
    std::unique_ptr<TSetup> setup = std::make_unique<TSetup>();
    std::unique_ptr<TMap> map = std::make_unique<TMap>();
    std::unique_ptr<TDatabase> database = std::make_unique<TDatabase>();
    // prepare changes the scratch project before it is opened.
    explicit WiredFixture(const std::function<void(WiredFixture&)>& prepare = {}) {
        SetupForm = setup.get();
        MapForm = map.get();
        DatabaseForm = database.get();
        MarkFirstShots(demo / "SPS" / "Demo.s01");
        if (prepare) prepare(*this);
        main->WireOtherForms();
        StartDemo();
    }
    ~WiredFixture() {
        main->SetReplayView(nullptr);
        database.reset();
        map.reset();
        setup.reset();
        DatabaseForm = nullptr;
        MapForm = nullptr;
        SetupForm = nullptr;
    }
    static std::vector<std::string> Items(const QListWidget* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->data(Qt::UserRole).toString().toStdString());
        return texts;
    }
    // The user clicks a row of a station list and then "Don't Plot".
    void DontPlot(int list, int row) {
        QListWidget* box = setup->StationLists[static_cast<std::size_t>(list)];
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(row)).center());
        ASSERT_TRUE(box->item(row)->isSelected());
        setup->DontPlotBtn->click();
    }
    // The Map button; the map takes the survey once its window is up.
    void ShowMap() {
        main->MapBtn->click();
        QCoreApplication::processEvents();
    }
    static int Drawn(const std::vector<Domain::SPS::TFileData*>& files) {
        int drawn = 0;
        for (const auto* file : files)
            for (const auto& line : file->lines)
                for (const auto& p : line.points) drawn += p.drawn ? 1 : 0;
        return drawn;
    }
    int DrawnSources() const { return Drawn(map->Controller().Files().sources); }
    int DrawnReceivers() const { return Drawn(map->Controller().Files().receivers); }
};

// An SPS file of the scratch demo read back as the program reads it.
inline Domain::SPS::TFileData ReadBack(char type, const fs::path& path) {
    Domain::SPS::TFileData file;
    EXPECT_TRUE(DatabaseTest::ReadSPS(type, path, file)) << path;
    return file;
}

inline const Domain::SPS::TLineData* LineNamed(const Domain::SPS::TFileData& file, const std::string& number) {
    for (const auto& line : file.lines)
        if (line.name.find(number) != std::string::npos) return &line;
    return nullptr;
}

inline QTreeWidgetItem* LineNode(TDatabase& window, const char* category, const char* line) {
    for (QTreeWidgetItemIterator it(window.Contents); *it; ++it)
        if ((*it)->text(0) == line && (*it)->parent() && (*it)->parent()->parent() &&
            (*it)->parent()->parent()->text(0) == category)
            return *it;
    return nullptr;
}

}  // namespace MainTest
