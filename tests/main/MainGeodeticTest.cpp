// The Setup window's geodetic page: the CRS selection frame over the project's working database,
// and the CRS chosen there saved as the project's.
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/gui/CRSManagerForm.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/ListMediators.h"
#include "main/MainTestSupport.h"
#include "project/ui/SetupForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(MainGeodetic, ChoosingACRSOnTheGeodeticPageAndSavingTheProjectStoresIt) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    // The project's working database holds the reference rows.
    fs::create_directories(f.demo / "Database");
    fs::copy_file(reference, f.demo / "Database" / "Demo.gpf");
    Settings().SetProjectCRSCode(27700);
    auto setup = std::make_unique<TSetup>();
    SetupForm = setup.get();
    f.main->WireOtherForms();
    f.StartDemo();

    auto* frame = setup->Page(QStringLiteral("Geodetic"))->findChild<Gui::TCRSSelectionFrame*>();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetSelectedCode(), 27700);
    const Gui::ListControlMediator& list = frame->GetListMediator();
    int row = -1;
    for (int i = 0; i < list.GetCount() && row < 0; ++i)
        if (list.GetCode(i) == 32631) row = i;
    ASSERT_GE(row, 0);
    frame->CRSList->setCurrentIndex(row);
    emit frame->CRSList->activated(row);
    EXPECT_EQ(f.main->Session().GetModuleData().GetProjectCRSCode(), 32631);
    EXPECT_EQ(Settings().GetProjectCRSCode(), 27700) << "stored by the save, not before";

    ASSERT_TRUE(f.main->SaveProject());
    EXPECT_EQ(Settings().GetProjectCRSCode(), 32631);
    // Opened again, the project has that CRS and the page shows it.
    ASSERT_TRUE(f.main->OpenProject(f.prj));
    EXPECT_EQ(f.main->Session().GetModuleData().GetProjectCRSCode(), 32631);
    ASSERT_NE(f.main->Session().GetModuleData().GetEPSGModuleData()->GetProjectedCRS(), nullptr);
    EXPECT_EQ(f.main->Session().GetModuleData().GetEPSGModuleData()->GetProjectedCRS()->GetCode(), 32631);
    EXPECT_EQ(frame->GetSelectedCode(), 32631);
    EXPECT_TRUE(f.Errors().empty());

    // The page's CRS Manager button opens the manager window over the project's databases.
    ASSERT_TRUE(frame->CRSManagerButton->isEnabled());
    frame->CRSManagerButton->click();
    Gui::TCRSManagerForm* manager = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<Gui::TCRSManagerForm*>(widget)) manager = form;
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        manager->grab().save(QString::fromStdString((fs::path(keep) / "crs-manager.png").string()));

    setup->resize(900, 640);
    setup->PageControl->setCurrentWidget(setup->Page(QStringLiteral("Geodetic")));
    setup->grab().save(QString::fromStdString(f.dir.File("geodetic.png")));
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        setup->grab().save(QString::fromStdString((fs::path(keep) / "setup-geodetic.png").string()));
    setup.reset();
    SetupForm = nullptr;
}

}  // namespace
