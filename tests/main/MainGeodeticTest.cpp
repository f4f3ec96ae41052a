// The Setup window's geodetic page: the CRS selection frame over the project's working database,
// and the CRS chosen there saved as the project's.
#include "app/Definitions.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/DatumEntities.h"
#include "epsg/gui/CRSInspectorForm.h"
#include "epsg/gui/CRSInspectorFrame.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/CRSManagerForm.h"
#include "epsg/gui/DatumDetails.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ExtentDetails.h"
#include "gui/MessageBoxes.h"
#include "db/SQLiteWrapper.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/ListMediators.h"
#include "main/MainTestSupport.h"
#include "map/MapTestUtils.h"
#include "map/ui/MapForm.h"
#include "project/ModuleData.h"
#include "project/ui/SetupForm.h"
#include "shapefiles/ShapeFileReader.h"
#include "shapefiles/ShapeFileWriter.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <QStatusBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

int RedPixels(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) red += image.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
    return red;
}

// Rewrites one key of a project file's [PROJECT] section, after DIR; an empty value drops the key.
void SetProjectKey(const std::string& prj, const std::string& key, const std::string& value) {
    const std::string text = TestSupport::ReadFileBytes(prj);
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (line.rfind(key + "=", 0) == 0) continue;
        out += line;
        if (line.rfind("DIR=", 0) == 0 && !value.empty()) out += key + "=" + value + eol;
    }
    TestSupport::WriteFileBytes(prj, out);
}

// The reference database where the scratch installation looks for it.
void InstallReference(MainTest::MainFixture& f, const std::string& reference) {
    const fs::path folder = fs::path(f.dir.File("Databases")) / "EPSG";
    fs::create_directories(folder);
    fs::copy_file(reference, folder / "epsg.db");
}

// Chooses the inspector's first node of the kind, as a click in its tree does; its code, 0 for none.
int ClickNode(Gui::TCRSInspectorFrame* inspector, Domain::EPSG::EntityType type) {
    const auto& nodes = inspector->GetNodes();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].type == type && !nodes[i].isHeading) {
            inspector->CRSTree->setCurrentItem(inspector->GetItem(static_cast<int>(i)));
            return nodes[i].code;
        }
    return 0;
}

// The demo started with Setup wired and shown on its Geodetic page; the page's CRS frame.
Gui::TCRSSelectionFrame* ShowGeodeticPage(MainTest::MainFixture& f, TSetup& setup) {
    SetupForm = &setup;
    f.main->WireOtherForms();
    f.StartDemo();
    setup.resize(1000, 760);
    setup.PageControl->setCurrentWidget(setup.Page(QStringLiteral("Geodetic")));
    setup.show();
    return setup.Page(QStringLiteral("Geodetic"))->findChild<Gui::TCRSSelectionFrame*>();
}

// The CRS manager window the page's "CRS Manager" button opens; null when none opened.
Gui::TCRSManagerForm* OpenManager(Gui::TCRSSelectionFrame* frame) {
    frame->CRSManagerButton->click();
    Gui::TCRSManagerForm* manager = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<Gui::TCRSManagerForm*>(widget)) manager = form;
    return manager;
}

// The CRS manager opened from the geodetic page of the demo started with Setup shown; null when none.
Gui::TCRSManagerForm* ManagerOnGeodeticPage(MainTest::MainFixture& f, TSetup& setup) {
    Gui::TCRSSelectionFrame* frame = ShowGeodeticPage(f, setup);
    return frame ? OpenManager(frame) : nullptr;
}

// A copy of the demo under another folder: a second project of the same installation.
std::string CopyDemo(MainTest::MainFixture& f, const std::string& name) {
    const fs::path folder = f.dir.Path() / name;
    fs::create_directories(folder / "SPS");
    for (const char* file : {"Demo.s01", "Demo.r01", "Demo.x01"}) fs::copy_file(f.demo / "SPS" / file, folder / "SPS" / file);
    fs::copy_file(f.prj, folder / "Demo.prj");
    return (folder / "Demo.prj").string();
}

TEST(MainGeodetic, ChoosingACRSOnTheGeodeticPageAndSavingTheProjectStoresIt) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    // The project's working database holds the reference rows.
    fs::create_directories(f.demo / "Database");
    fs::copy_file(reference, f.demo / "Database" / "Demo.gpf");
    Settings().SetProjectCRSCode(27700);
    SetProjectKey(f.prj, "ProjectCRSCode", "27700");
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
    Gui::TCRSManagerForm* manager = OpenManager(frame);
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

// Each project keeps its own CRS: the code saved in a project file wins over the one the last
// project left in the settings, which only stands in for a file saved without a code.
TEST(MainGeodetic, EachProjectOpensWithItsOwnCRS) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    InstallReference(f, reference);
    const std::string b = CopyDemo(f, "b"), old = CopyDemo(f, "old");
    SetProjectKey(b, "ProjectCRSCode", "27700");
    SetProjectKey(old, "ProjectCRSCode", "");
    Settings().SetProjectCRSCode(2154);

    // The demo names its CRS, which the reference database gives its new working database.
    f.StartDemo();
    const Domain::ModuleData& data = f.main->Session().GetModuleData();
    EXPECT_EQ(data.GetProjectCRSCode(), 32631);
    ASSERT_NE(data.GetEPSGModuleData()->GetProjectedCRS(), nullptr);
    EXPECT_EQ(data.GetEPSGModuleData()->GetProjectedCRS()->GetCode(), 32631);
    ASSERT_TRUE(f.main->SaveProject());
    EXPECT_EQ(Settings().GetProjectCRSCode(), 32631);

    ASSERT_TRUE(f.main->OpenProject(b));
    EXPECT_EQ(data.GetProjectCRSCode(), 27700) << "B keeps its own CRS after A was saved";
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString().find("No project CRS stored"), std::string::npos);
    ASSERT_NE(data.GetEPSGModuleData()->GetProjectedCRS(), nullptr);
    EXPECT_EQ(data.GetEPSGModuleData()->GetProjectedCRS()->GetCode(), 27700);

    ASSERT_TRUE(f.main->OpenProject(old));
    EXPECT_EQ(data.GetProjectCRSCode(), 32631) << "a file without a code takes the application's";
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(),
              "No project CRS stored; using EPSG:32631 from the last project");
    ASSERT_TRUE(f.main->SaveProject());
    EXPECT_NE(TestSupport::ReadFileBytes(old).find("ProjectCRSCode=32631"), std::string::npos);
    EXPECT_TRUE(f.Errors().empty()) << ::testing::PrintToString(f.Errors());
}

// A CRS only the reference database holds is offered on the geodetic page; picking it copies it into
// the project's working database at once, says so, and the status bar stops saying there is none.
TEST(MainGeodetic, PickingAReferenceCRSCopiesItIntoTheWorkingDatabase) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    InstallReference(f, reference);
    SetProjectKey(f.prj, "ProjectCRSCode", "0");
    auto setup = std::make_unique<TSetup>();
    SetupForm = setup.get();
    f.main->WireOtherForms();
    f.StartDemo();
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(), "No project CRS is set");
    Domain::EPSG::EPSG_DB* working = f.main->Session().GetModuleData().GetWorkingDB();
    ASSERT_NE(working, nullptr);
    ASSERT_FALSE(working->GetCoordRefSysDAO()->CodeExists(32632));

    auto* frame = setup->Page(QStringLiteral("Geodetic"))->findChild<Gui::TCRSSelectionFrame*>();
    ASSERT_NE(frame, nullptr);
    const Gui::ListControlMediator& list = frame->GetListMediator();
    int row = -1;
    for (int i = 0; i < list.GetCount() && row < 0; ++i)
        if (list.GetCode(i) == 32632) row = i;
    ASSERT_GE(row, 0) << "the reference database's CRSs are offered";
    frame->CRSList->setCurrentIndex(row);
    emit frame->CRSList->activated(row);

    EXPECT_TRUE(working->GetCoordRefSysDAO()->CodeExists(32632));
    EXPECT_EQ(frame->GetSelectedCode(), 32632);
    EXPECT_EQ(f.main->Session().GetModuleData().GetProjectCRSCode(), 32632);
    ASSERT_NE(f.main->Session().GetModuleData().GetEPSGModuleData()->GetProjection(), nullptr);
    bool told = false;
    for (const auto& q : f.recorder.Asked())
        told = told || q.Text == "CRS 32632 WGS 84 / UTM zone 32N was copied from the Reference DB into the project's "
                                "Working DB.";
    EXPECT_TRUE(told);
    EXPECT_TRUE(f.Errors().empty()) << ::testing::PrintToString(f.Errors());
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(), "");
    setup.reset();
    SetupForm = nullptr;
}

// A project in a CRS whose method the program does not implement opens, and the CRS is named as
// such wherever the user meets it: the status bar when the project opens, a note over its tree on
// the geodetic page and in the CRS manager's inspector, the map where it cannot bring a geographic
// background into it, and a pick of another such CRS on the geodetic page before the project takes
// it. A pick of a CRS the program projects takes the notice away.
TEST(MainGeodetic, ACRSWhoseMethodIsNotImplementedIsNamedWhereverItIsMet) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    const struct {
        int code;
        const char* sentence;
    } cases[] = {
        {3857, "EPSG:3857 uses the method Popular Visualisation Pseudo Mercator (1024), which Velmor does not implement"},
        {5514, "EPSG:5514 uses the method Krovak (North Orientated) (1041), which Velmor does not implement"},
        {4087, "EPSG:4087 uses the method Equidistant Cylindrical (1028), which Velmor does not implement"},
        {6933, "EPSG:6933 uses the method Lambert Cylindrical Equal Area (9835), which Velmor does not implement"},
        {3993, "EPSG:3993 uses the method Guam Projection (9831), which Velmor does not implement"},
    };
    const auto referenceDB = Domain::EPSG::EPSG_DB::CreateReference(reference, std::string());
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.code);
        const std::string sentence = c.sentence;
        MainTest::MainFixture f;
        InstallReference(f, reference);
        SetProjectKey(f.prj, "ProjectCRSCode", std::to_string(c.code));
        auto map = std::make_unique<TMap>();
        MapForm = map.get();
        auto setup = std::make_unique<TSetup>();
        Gui::TCRSSelectionFrame* frame = ShowGeodeticPage(f, *setup);
        ASSERT_NE(frame, nullptr);
        const Domain::ModuleData& data = f.main->Session().GetModuleData();
        const auto status = [&] { return f.main->statusBar()->currentMessage().toStdString(); };
        const auto note = [](Gui::TCRSInspectorFrame* inspector) {
            return inspector->MethodNoteLabel->isHidden() ? std::string() : inspector->MethodNoteLabel->text().toStdString();
        };
        const auto warned = [&](const std::string& text) {
            for (const auto& q : f.recorder.Asked())
                if (q.Icon == "Warning" && q.Text == text) return true;
            return false;
        };
        const auto pick = [&](int code) {
            const Gui::ListControlMediator& list = frame->GetListMediator();
            int row = -1;
            for (int i = 0; i < list.GetCount() && row < 0; ++i)
                if (list.GetCode(i) == code) row = i;
            ASSERT_GE(row, 0) << code << " is offered";
            frame->CRSList->setCurrentIndex(row);
            emit frame->CRSList->activated(row);
        };

        // Opened: the project keeps the CRS and says what it lacks.
        EXPECT_EQ(data.GetProjectCRSCode(), c.code);
        EXPECT_EQ(data.GetEPSGModuleData()->GetProjection(), nullptr);
        EXPECT_EQ(status(), sentence);
        ASSERT_NE(frame->GetInspector(), nullptr);
        EXPECT_EQ(note(frame->GetInspector()), sentence);
        EXPECT_FALSE(warned(sentence)) << "an open tells the status bar, not a box";
        if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
            f.main->grab().save(QString::fromStdString((fs::path(keep) / "main-method-status.png").string()));

        // A geographic background on the CRS's own datum, added and applied: the map cannot draw it
        // and says why.
        const Domain::EPSG::CoordRefSysPtr crs = referenceDB->GetCoordRefSysDAO()->Get(c.code);
        ASSERT_TRUE(crs && crs->base_crs);
        const std::string shp = (f.dir.Path() / "coast.shp").string();
        MapTest::Shape square;
        MapTest::AddSquare(square, 10.0, 50.0, 0.01, true);
        MapTest::WriteShapefile(shp, SHPT_POLYGON, {square});
        ASSERT_TRUE(App::Shapefiles::ShapeFileWriter::WritePrjFile(shp, Domain::EPSG::MakePrjSummary(*crs->base_crs), false));
        f.recorder.Queue(Gui::ModalAnswer{1, shp, {}});
        setup->AddGraphicsBtn->click();
        setup->ApplyBtn->click();
        f.main->MapBtn->click();
        QApplication::processEvents();
        ASSERT_EQ(map->Controller().Graphics().Count(), 1u);
        EXPECT_FALSE(map->Controller().Graphics().File(0).loaded);
        const std::string told = "Some background graphics could not be read:\n\nShapefile coordinates have not been "
                                 "converted: " + shp + "\n\nthe project's CRS \"" + crs->GetName() + "\" (EPSG " +
                                 std::to_string(c.code) + ") has no projection: " + sentence + "\n";
        EXPECT_EQ(f.recorder.Last().Text.rfind(told, 0), 0u) << f.recorder.Last().Text;
        map->close();

        // A CRS the program projects, picked: nothing to tell, and the notice goes.
        const std::size_t asked = f.recorder.Asked().size();
        pick(32631);
        EXPECT_EQ(data.GetProjectCRSCode(), 32631);
        EXPECT_EQ(f.recorder.Asked().size(), asked + 1) << "only that it was copied";
        EXPECT_EQ(status(), "");
        EXPECT_EQ(note(frame->GetInspector()), "");

        // The CRS manager's inspector of the working database names the one and not the other.
        Gui::TCRSManagerForm* manager = OpenManager(frame);
        ASSERT_NE(manager, nullptr);
        manager->InspectWorkingDBButton->click();
        Gui::TCRSInspectorForm* inspectorForm = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<Gui::TCRSInspectorForm*>(widget); form && form->isVisible()) inspectorForm = form;
        ASSERT_NE(inspectorForm, nullptr);
        const auto inspect = [&](int code) {
            inspectorForm->QuickCode->setText(QString::number(code));
            inspectorForm->QuickCodeGoButton->click();
            return note(inspectorForm->GetInspector());
        };
        EXPECT_EQ(inspect(32631), "");
        EXPECT_EQ(inspect(c.code), sentence);
        if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
            inspectorForm->grab().save(QString::fromStdString((fs::path(keep) / "inspector-method-note.png").string()));
        inspectorForm->close();
        manager->close();

        // Another such CRS, which only the reference database holds, picked: told before it is copied
        // in and the project takes it, then taken all the same.
        const auto& next = cases[(k + 1) % std::size(cases)];
        ASSERT_FALSE(data.GetWorkingDB()->GetCoordRefSysDAO()->CodeExists(next.code));
        int codeWhenTold = -1;
        Gui::ModalResponder recorder = Gui::SetModalResponder(nullptr);
        Gui::SetModalResponder([&](const Gui::ModalQuestion& q) {
            if (q.Text == next.sentence) codeWhenTold = data.GetProjectCRSCode();
            return recorder(q);
        });
        pick(next.code);
        Gui::SetModalResponder(recorder);
        EXPECT_TRUE(warned(next.sentence));
        EXPECT_EQ(codeWhenTold, 32631);
        EXPECT_EQ(data.GetProjectCRSCode(), next.code);
        EXPECT_EQ(status(), next.sentence);
        EXPECT_EQ(note(frame->GetInspector()), next.sentence);
        if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
            setup->grab().save(QString::fromStdString((fs::path(keep) / "setup-method-note.png").string()));
        f.main.reset();
        map.reset();
        MapForm = nullptr;
        setup.reset();
        SetupForm = nullptr;
    }
}

// The geodetic page as a user meets it on the demo: the datum's window in the inspector keeps the
// stored datum when a save fails, the extent's world map shows the countries, and deleting the CRS
// names the conversion that goes with it.
// Utilities > Export to Shape File writes the points in the project's CRS with a ".prj" that names
// it, for GDAL and for this program's own reading, and says where the files went.
TEST(MainGeodetic, ExportedShapefilesCarryTheProjectsCRSInTheirPrj) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    InstallReference(f, reference);
    f.StartDemo();
    ASSERT_EQ(f.main->Session().GetModuleData().GetProjectCRSCode(), 32631);
    const fs::path folder = f.dir.Path() / "export";
    fs::create_directories(folder);
    const std::string input = (folder / "line.s01").string();
    fs::copy_file(f.demo / "SPS" / "Demo.s01", input);
    f.recorder.Queue({1, input, {}});
    f.main->MainMenuUtilitiesExporttoShapeFile->trigger();
    EXPECT_TRUE(f.Errors().empty()) << f.Errors()[0];
    EXPECT_EQ(f.recorder.Last().Icon, "Information");
    EXPECT_EQ(f.recorder.Last().Text,
              "Shape file written:\n\n" + input + ".shp\n\nwith its .shx, .dbf, .cpg and .prj files.");
    const std::string prj = (folder / "line.s01.prj").string();
    ASSERT_TRUE(fs::exists(prj));

    // Read back as a background file of the project: taken as it stands, in the project's CRS.
    App::Shapefiles::ShapeFileReader reader(input + ".shp", extents_struct());
    EXPECT_EQ(reader.Projection.projected_crs.code, 32631);
    EXPECT_TRUE(f.main->Session().GetModuleData().PrjIsProjectGrid(reader.Projection, reader.AngularUnitFactor));
    if (TestSupport::CommandOutput("command -v ogrinfo").empty()) GTEST_SKIP() << "ogrinfo (gdal-bin) not installed";
    const std::string info = TestSupport::CommandOutput("ogrinfo -ro -so -al '" + input + ".shp' 2>&1");
    EXPECT_EQ(info.find("SRS (unknown)"), std::string::npos) << info;
    EXPECT_NE(info.find("PROJCRS[\"WGS 84 / UTM zone 31N\""), std::string::npos) << info;
    EXPECT_NE(info.find("ID[\"EPSG\",32631]"), std::string::npos) << info;
}

TEST(MainGeodetic, TheGeodeticWindowsOfTheDemoCRS) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    InstallReference(f, reference);
    auto setup = std::make_unique<TSetup>();
    Gui::TCRSSelectionFrame* frame = ShowGeodeticPage(f, *setup);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetSelectedCode(), 32631);
    Gui::TCRSInspectorFrame* inspector = frame->GetInspector();
    ASSERT_NE(inspector, nullptr);
    auto click = [&](Domain::EPSG::EntityType type) { return ClickNode(inspector, type); };

    // The datum: a save the database refuses leaves the shared entity as stored.
    const int datum_code = click(Domain::EPSG::EntityType::Datum);
    ASSERT_EQ(datum_code, 6326);
    auto* datum = qobject_cast<Gui::TDatumDetails*>(inspector->GetCurrentForm());
    ASSERT_NE(datum, nullptr);
    Domain::EPSG::EPSG_DB* working = f.main->Session().GetModuleData().GetWorkingDB();
    const auto cached = working->GetDatumDAO()->Get(datum_code);
    const std::string name = cached->GetName();
    working->GetConnection()->ExecuteUTF8(
        "create trigger refuse before update on epsg_datum begin select raise(abort, 'refused'); end;");
    datum->GetIDFrame()->Name->setText("Edited");
    inspector->SaveButton->click();
    EXPECT_EQ(f.recorder.Last().Text.rfind("UNABLE TO SAVE DATA", 0), 0u) << f.recorder.Last().Text;
    EXPECT_EQ(working->GetDatumDAO()->Get(datum_code)->GetName(), name);
    working->GetConnection()->ExecuteUTF8("drop trigger refuse;");
    datum->GetIDFrame()->Name->setText(QString::fromStdString(name));

    // The extent: the world map has land under its graticule.
    ASSERT_NE(click(Domain::EPSG::EntityType::Extent), 0);
    auto* extent = qobject_cast<Gui::TExtentDetailsForm*>(inspector->GetCurrentForm());
    ASSERT_NE(extent, nullptr);
    const QImage map = extent->GetMapPicture();
    ASSERT_FALSE(map.isNull());
    int land = 0;
    for (int y = 0; y < map.height(); y += 4)
        for (int x = 0; x < map.width(); x += 4) land += map.pixelColor(x, y) == QColor(238, 232, 212) ? 1 : 0;
    const int samples = (map.height() / 4) * (map.width() / 4);
    EXPECT_GT(land, samples / 6) << "about a quarter of the Mercator picture is land";
    EXPECT_LT(land, samples / 2);
    EXPECT_NE(map.pixelColor(300, 240), QColor(238, 232, 212)) << "the Gulf of Guinea is sea";
    // At Setup's size the world is shown whole, with the extent's red box: no part of the picture
    // lies outside what the page shows.
    EXPECT_GT(RedPixels(map), 0) << "drawn without World Mercator in the working database";
    const QPixmap shown = extent->Map->pixmap();
    ASSERT_FALSE(shown.isNull());
    QRect picture(QPoint(0, 0), shown.size());
    picture.moveCenter(extent->Map->contentsRect().center());
    EXPECT_TRUE(extent->Map->visibleRegion().contains(picture))
        << "picture " << shown.width() << "x" << shown.height() << " in a map of " << extent->Map->width() << "x"
        << extent->Map->height() << ", visible " << extent->Map->visibleRegion().boundingRect().width() << "x"
        << extent->Map->visibleRegion().boundingRect().height();
    EXPECT_GE(shown.width(), 250) << "large enough to read";
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS")) {
        setup->grab().save(QString::fromStdString((fs::path(keep) / "setup-extent.png").string()));
        map.save(QString::fromStdString((fs::path(keep) / "extent-map.png").string()));
    }

    // The project's own CRS is not deleted from the working database it reads it from: the refusal
    // names the project, before any question.
    Gui::TCRSManagerForm* manager = OpenManager(frame);
    ASSERT_NE(manager, nullptr);
    auto deleteCRS = [&](int code) {
        manager->PageControl->setCurrentIndex(2);
        manager->DeleteFromRadioGroup.SetIndex(1);
        manager->DeleteEntityTypeList->setCurrentIndex(1);
        emit manager->DeleteEntityTypeList->activated(1);
        manager->GetDeleteEntityMediator().SelectCode(code);
        ASSERT_EQ(manager->GetDeleteEntityMediator().GetSelectedCode(), code);
        manager->DeleteEntityButton->click();
    };
    const std::size_t before = f.recorder.Asked().size();
    deleteCRS(32631);
    ASSERT_EQ(f.recorder.Asked().size(), before + 1);
    EXPECT_EQ(f.recorder.Last().Icon, "Error");
    EXPECT_EQ(f.recorder.Last().Text, "Coordinate Reference System 32631 WGS 84 / UTM zone 31N cannot be deleted "
                                      "because it is still used by the following:\n\nProject: Demo - " +
                                          f.prj + "\n");
    EXPECT_TRUE(working->GetCoordRefSysDAO()->CodeExists(32631));
    // Nor the geographic CRS it is based on, which the project holds too: the project comes first
    // among its users.
    deleteCRS(4326);
    EXPECT_EQ(f.recorder.Last().Icon, "Error");
    EXPECT_EQ(f.recorder.Last().Text.rfind("Coordinate Reference System 4326 WGS 84 cannot be deleted because it is "
                                           "still used by the following:\n\nProject: Demo - " + f.prj + "\n",
                                           0),
              0u)
        << f.recorder.Last().Text;
    EXPECT_TRUE(working->GetCoordRefSysDAO()->CodeExists(4326));

    // A CRS the project does not use, copied in through the Copy Data tab, is asked about, naming the
    // conversion only it uses; No keeps it.
    manager->PageControl->setCurrentIndex(1);
    manager->CopyFromRadioGroup.SetIndex(0);
    manager->CopyToRadioGroup.SetIndex(1);
    manager->CopyEntityTypeList->setCurrentIndex(2);
    emit manager->CopyEntityTypeList->activated(2);
    manager->GetCopyEntityMediator().SelectCode(32632);
    manager->CopyEntityButton->click();
    ASSERT_TRUE(working->GetCoordRefSysDAO()->CodeExists(32632)) << f.recorder.Last().Text;
    f.recorder.QueueResult(Gui::IDNO);
    deleteCRS(32632);
    EXPECT_EQ(f.recorder.Last().Text,
              "The Coordinate Reference System with code 32632 will be deleted together with:\n\n"
              "its conversion, which nothing else uses:\nCoordinate Operation: 16032 - UTM zone 32N\n\n"
              "Are you sure?");
    EXPECT_TRUE(working->GetCoordRefSysDAO()->CodeExists(32632));

    // In the manager's inspector of the working database, the ellipsoid window opened from the
    // CRS's datum refuses to delete the ellipsoid that datum uses, and names the user.
    manager->InspectWorkingDBButton->click();
    Gui::TCRSInspectorForm* inspectorForm = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<Gui::TCRSInspectorForm*>(widget); form && form->isVisible()) inspectorForm = form;
    ASSERT_NE(inspectorForm, nullptr);
    inspectorForm->QuickCode->setText(QStringLiteral("32631"));
    inspectorForm->QuickCodeGoButton->click();
    inspector = inspectorForm->GetInspector();
    ASSERT_EQ(click(Domain::EPSG::EntityType::Datum), 6326);
    auto* managerDatum = qobject_cast<Gui::TDatumDetails*>(inspector->GetCurrentForm());
    ASSERT_NE(managerDatum, nullptr);
    managerDatum->EllipsoidBtn->click();
    QPointer<Gui::DBForm> ellipsoid = Gui::DBFormFactory::LastShown();
    ASSERT_FALSE(ellipsoid.isNull());
    ASSERT_EQ(ellipsoid->GetCode(), 7030);
    ASSERT_TRUE(ellipsoid->DeleteBtn->isEnabled());
    ellipsoid->DeleteBtn->click();
    EXPECT_EQ(f.recorder.Last().Icon, "Error");
    const std::string refusal = f.recorder.Last().Text;
    EXPECT_EQ(refusal.rfind("Ellipsoid code 7030 cannot be deleted because it is still used by the following:\n\n", 0), 0u)
        << refusal;
    EXPECT_NE(refusal.find("\nDatum: 6326 - World Geodetic System 1984 ensemble\n"), std::string::npos) << refusal;
    EXPECT_TRUE(working->GetEllipsoidDAO()->CodeExists(7030));
    delete ellipsoid.data();

    // The CRS's own window there refuses too, naming the project.
    ASSERT_EQ(click(Domain::EPSG::EntityType::CoordRefSys), 32631);
    Gui::DBForm* crsWindow = inspector->GetCurrentForm();
    ASSERT_NE(crsWindow, nullptr);
    ASSERT_TRUE(crsWindow->DeleteBtn->isEnabled());
    crsWindow->DeleteBtn->click();
    EXPECT_EQ(f.recorder.Last().Icon, "Error");
    EXPECT_NE(f.recorder.Last().Text.find("cannot be deleted because it is still used by the following:\n\nProject: Demo - " +
                                          f.prj + "\n"),
              std::string::npos)
        << f.recorder.Last().Text;
    EXPECT_TRUE(working->GetCoordRefSysDAO()->CodeExists(32631));
    inspectorForm->close();
    setup.reset();
    SetupForm = nullptr;
}

// Create CRS into the user database, which may hold no methods or coordinate systems: they come
// from the reference database through the wizard's database choices and are copied in with the CRS,
// and Next asks for what its page still lacks. The new CRS projects as PROJ does, and the geodetic
// page offers it for the project.
TEST(MainGeodetic, CreateCRSIntoTheUserDBTakesTheMethodFromTheReferenceAndSetupOffersIt) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    InstallReference(f, reference);
    auto setup = std::make_unique<TSetup>();
    Gui::TCRSSelectionFrame* frame = ShowGeodeticPage(f, *setup);
    ASSERT_NE(frame, nullptr);
    Gui::TCRSManagerForm* manager = OpenManager(frame);
    ASSERT_NE(manager, nullptr);
    manager->PageControl->setCurrentIndex(3);
    const auto click = [](const Gui::DBRadioGroup& group, int index) { group.group->button(index)->click(); };
    click(manager->CRSCreationDBSelection, 0);
    Domain::EPSG::EPSG_DB* user = manager->GetCRSCreationDB();
    ASSERT_NE(user, nullptr);
    ASSERT_TRUE(user->IsUser());
    manager->CRSName->setText(QStringLiteral("Survey Grid"));
    manager->CRSType->setCurrentIndex(3);
    emit manager->CRSType->activated(3);

    // Page 0 names what it lacks and stays.
    const std::size_t before = f.recorder.Asked().size();
    manager->CRSWizardNextButton->click();
    ASSERT_EQ(f.recorder.Asked().size(), before + 1);
    EXPECT_EQ(f.recorder.Last().Text, "Please fill in on this page:\n\nBase geographic CRS\nCoordinate system");
    EXPECT_EQ(manager->GetCRSWizardPage(), 0);
    click(manager->BaseGeographicCRSDB, 0);
    manager->GetMediator(manager->BaseGeographicCRS).SelectCode(4277);
    click(manager->ProjectedCSDB, 0);
    manager->GetMediator(manager->ProjectedCS).SelectCode(4400);
    ASSERT_EQ(manager->GetMediator(manager->ProjectedCS).GetSelectedCode(), 4400);
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        manager->grab().save(QString::fromStdString((fs::path(keep) / "create-crs-page0.png").string()));
    manager->CRSWizardNextButton->click();
    ASSERT_EQ(manager->GetCRSWizardPage(), 1);


    // Page 1: the user database holds no methods; the list starts with the working database's,
    // and the reference database's are a click away. The parameters each need a value.
    Gui::ListControlMediator& methods = manager->GetMediator(manager->CRSProjectionMethod);
    EXPECT_FALSE(user->GetDAO(Domain::EPSG::EntityType::CoordOpMethod)->CodeExists(9807));
    EXPECT_GT(methods.GetCount(), 10);
    click(manager->CRSProjectionMethodDB, 0);
    EXPECT_GT(methods.GetCount(), 10);
    manager->CRSProjectionName->setText(QStringLiteral("Survey TM"));
    methods.SelectCode(9807);
    ASSERT_EQ(methods.GetSelectedCode(), 9807);
    manager->CRSProjectionMethodChange();
    manager->CRSWizardNextButton->click();
    EXPECT_EQ(manager->GetCRSWizardPage(), 1);
    EXPECT_EQ(f.recorder.Last().Text.rfind("Please fill in on this page:\n\nProjection parameter \"", 0), 0u)
        << f.recorder.Last().Text;
    auto referenceDB = Domain::EPSG::EPSG_DB::CreateReference(reference, f.dir.File("Databases"));
    const std::map<int, std::string> values = {
        {8801, "49"}, {8802, "-2"}, {8805, "0.9996012717"}, {8806, "400000"}, {8807, "-100000"}};
    const std::vector<Gui::ParmGridRow> rows = Gui::GetMethodRows(referenceDB.get(), 9807);
    ASSERT_EQ(rows.size(), values.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        manager->CRSProjectionMethodParameters->item(static_cast<int>(r), 1)->setText(
            QString::fromStdString(values.at(rows[r].parameter_code)));
        if (rows[r].parameter_code == 8801 || rows[r].parameter_code == 8802)
            manager->GetCRSParmGrid().SetRowUnit(static_cast<int>(r), 9102);
    }
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        manager->grab().save(QString::fromStdString((fs::path(keep) / "create-crs-page1.png").string()));
    manager->CRSWizardNextButton->click();
    ASSERT_EQ(manager->GetCRSWizardPage(), 2) << f.recorder.Last().Text;
    manager->CRSWizardNextButton->click();
    ASSERT_EQ(manager->GetCRSWizardPage(), 3);
    manager->CRSWizardNextButton->click();
    EXPECT_EQ(f.recorder.Last().Text, "New CRS \"Survey Grid\" successfully created in User DB");

    std::vector<Domain::EPSG::EntitySummary> made;
    user->GetDAO(Domain::EPSG::EntityType::CoordRefSys)->GetSummaries(made, Domain::EPSG::FilterByExactCRSName("Survey Grid"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(user->GetDAO(Domain::EPSG::EntityType::CoordOpMethod)->CodeExists(9807));
    EXPECT_TRUE(user->GetDAO(Domain::EPSG::EntityType::CoordSys)->CodeExists(4400));
    const Domain::EPSG::CoordRefSysPtr crs = user->GetCoordRefSysDAO()->Get(made.front().code);
    ASSERT_TRUE(crs);
    GeoWin::ExpectTestGridLikeProj(*crs);
    manager->close();

    // The geodetic page offers it at once; a pick copies it into the project's working database,
    // says so, and the project projects with it.
    const Gui::ListControlMediator& list = frame->GetListMediator();
    int row = -1;
    for (int i = 0; i < list.GetCount() && row < 0; ++i)
        if (list.GetCode(i) == crs->GetCode()) row = i;
    ASSERT_GE(row, 0) << "the user database's CRS is offered";
    EXPECT_EQ(list.GetName(row), "Survey Grid");
    Domain::EPSG::EPSG_DB* working = f.main->Session().GetModuleData().GetWorkingDB();
    ASSERT_FALSE(working->GetCoordRefSysDAO()->CodeExists(crs->GetCode()));
    frame->CRSList->setCurrentIndex(row);
    emit frame->CRSList->activated(row);
    const int copied = frame->GetSelectedCode();
    ASSERT_TRUE(working->GetCoordRefSysDAO()->CodeExists(copied));
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(copied)->GetName(), "Survey Grid");
    EXPECT_EQ(f.recorder.Last().Text, "CRS " + std::to_string(copied) +
                                          " Survey Grid was copied from the User DB into the project's Working DB.");
    EXPECT_EQ(frame->GetSourceKind(), Domain::EPSG::EPSG_DB_USER);
    EXPECT_EQ(frame->GetSourceCode(), crs->GetCode());
    EXPECT_EQ(f.main->Session().GetModuleData().GetProjectCRSCode(), copied);
    ASSERT_NE(f.main->Session().GetModuleData().GetEPSGModuleData()->GetProjection(), nullptr);
    EXPECT_TRUE(f.Errors().empty()) << ::testing::PrintToString(f.Errors());
    setup.reset();
    SetupForm = nullptr;
}

// The 96-byte header of a NADCON grid file: identifier, program, three counts, the first node and the
// spacings (little-endian, as this host is).
std::string NadconHeader(std::int32_t columns, std::int32_t rows, float minX, float dx, float minY, float dy) {
    std::string bytes(96, '\0');
    bytes.replace(0, 5, "CONUS");
    bytes.replace(56, 6, "NADCON");
    const std::int32_t counts[3] = {columns, rows, 1};
    const float node[5] = {minX, dx, minY, dy, 0.0f};
    std::memcpy(&bytes[64], counts, sizeof counts);
    std::memcpy(&bytes[76], node, sizeof node);
    return bytes;
}

// The extent window lists the NADCON grids of the databases folder; one chosen shows the area of its
// header in the bounds and on the map, and one that is gone or is no grid is named in an error.
TEST(MainGeodetic, TheExtentWindowShowsTheAreaOfANadconGrid) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MainTest::MainFixture f;
    InstallReference(f, reference);
    const fs::path nadcon = fs::path(f.dir.File("Databases")) / "Nadcon";
    fs::create_directories(nadcon);
    TestSupport::WriteFileBytes((nadcon / "conus.las").string(),
                                NadconHeader(273, 121, -131.0f, 0.25f, 20.0f, 0.25f) + std::string(400, 'x'));
    TestSupport::WriteFileBytes((nadcon / "hawaii.LOS").string(), NadconHeader(5, 5, -161.0f, 0.25f, 18.0f, 0.25f));
    TestSupport::WriteFileBytes((nadcon / "prvi.los").string(), "not a grid");
    TestSupport::WriteFileBytes((nadcon / "readme.txt").string(), "grids");
    auto setup = std::make_unique<TSetup>();
    Gui::TCRSSelectionFrame* frame = ShowGeodeticPage(f, *setup);
    ASSERT_NE(frame, nullptr);
    Gui::TCRSInspectorFrame* inspector = frame->GetInspector();
    ASSERT_NE(inspector, nullptr);
    ASSERT_NE(ClickNode(inspector, Domain::EPSG::EntityType::Extent), 0);
    auto* extent = qobject_cast<Gui::TExtentDetailsForm*>(inspector->GetCurrentForm());
    ASSERT_NE(extent, nullptr);
    ASSERT_TRUE(extent->NadconGridList->isVisible());
    QStringList listed;
    for (int i = 0; i < extent->NadconGridList->count(); ++i) listed << extent->NadconGridList->itemText(i);
    EXPECT_EQ(listed, (QStringList{"(the extent's own bounds)", "conus.las", "hawaii.LOS", "prvi.los"}));
    const QString ownNorth = extent->BoundN->text();
    const int ownRed = RedPixels(extent->GetMapPicture());

    const auto choose = [&](int index) {
        extent->NadconGridList->setCurrentIndex(index);
        emit extent->NadconGridList->activated(index);
    };
    choose(1);
    EXPECT_EQ(extent->BoundW->text(), "-131");
    EXPECT_EQ(extent->BoundE->text(), "-63");
    EXPECT_EQ(extent->BoundS->text(), "20");
    EXPECT_EQ(extent->BoundN->text(), "50");
    EXPECT_EQ(extent->NadconGridCounts->text(), "273 columns, 121 rows, 1 value(s) per node");
    EXPECT_EQ(extent->BoundsLabel->text(), "Grid bounds:");
    EXPECT_NE(RedPixels(extent->GetMapPicture()), ownRed) << "the grid's box is drawn in place of the extent's";
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        setup->grab().save(QString::fromStdString((fs::path(keep) / "setup-nadcon.png").string()));
    EXPECT_TRUE(f.Errors().empty());

    // Not a grid, or gone since the list was made: the error names the file.
    choose(3);
    ASSERT_EQ(f.Errors().size(), 1u);
    EXPECT_EQ(f.Errors()[0], "Unable to read Nadcon file:\n\n    " + (nadcon / "prvi.los").string() +
                                 "\n\nIts 96-byte header is missing or describes no grid.");
    fs::remove(nadcon / "hawaii.LOS");
    choose(2);
    ASSERT_EQ(f.Errors().size(), 2u);
    EXPECT_EQ(f.Errors()[1], "Unable to find Nadcon file:\n\n    " + (nadcon / "hawaii.LOS").string());

    // The record's own bounds again.
    choose(0);
    EXPECT_EQ(extent->BoundN->text(), ownNorth);
    EXPECT_EQ(extent->BoundsLabel->text(), "Bounds (WGS 84):");
    EXPECT_TRUE(extent->NadconGridCounts->text().isEmpty());
    setup.reset();
    SetupForm = nullptr;
}


// Without a reference database (none built, or a file that is no database) the CRS manager still
// opens from the geodetic page: its "EPSG DB" source is disabled, and a copy from it or to a missing
// database says the databases cannot be reached; the CRS lists of every source refill without one.
TEST(MainGeodetic, TheCRSManagerCopiesNothingWithoutAReferenceDatabase) {
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "a reference file that is no database" : "no reference file");
        MainTest::MainFixture f;
        if (unreadable) {
            fs::create_directories(fs::path(f.dir.File("Databases")) / "EPSG");
            TestSupport::WriteFileBytes((fs::path(f.dir.File("Databases")) / "EPSG" / "epsg.db").string(),
                                        std::string(4096, 'x'));
        }
        f.DropDemoCRS();
        auto setup = std::make_unique<TSetup>();
        Gui::TCRSManagerForm* manager = ManagerOnGeodeticPage(f, *setup);
        ASSERT_NE(manager, nullptr);
        manager->PageControl->setCurrentIndex(1);
        QAbstractButton* reference = manager->CopyFromRadioGroup.group->button(0);
        EXPECT_FALSE(reference->isEnabled());
        EXPECT_EQ(manager->GetCopySourceDB(), nullptr);
        manager->CopyEntityButton->click();
        EXPECT_EQ(f.recorder.Last().Text, "Error accessing EPSG databases");
        // Each source there is, with the CRS type that reads a CRS and its transformations.
        for (int from = 1; from < 3; ++from) {
            QAbstractButton* choice = manager->CopyFromRadioGroup.group->button(from);
            if (!choice->isEnabled()) continue;
            choice->click();
            ASSERT_NE(manager->GetCopySourceDB(), nullptr);
            if (!manager->GetCopyTargetDB()) {
                manager->CopyEntityButton->click();
                EXPECT_EQ(f.recorder.Last().Text, "Error accessing EPSG databases");
            }
        }
        setup.reset();
        SetupForm = nullptr;
    }
}

// Import Geo File of the CRS manager, opened from the geodetic page, names why each bad file cannot be
// imported: none given, none there, one that cannot be read, and files of other kinds.
TEST(MainGeodetic, ImportGeoFileSaysWhyAFileCannotBeImported) {
    MainTest::MainFixture f;
    f.DropDemoCRS();
    auto setup = std::make_unique<TSetup>();
    Gui::TCRSManagerForm* manager = ManagerOnGeodeticPage(f, *setup);
    ASSERT_NE(manager, nullptr);
    manager->PageControl->setCurrentIndex(5);
    ASSERT_EQ(manager->PageControl->tabText(5), "Import Geo File");
    const std::string missing = f.dir.File("none.geo");
    const std::string folder = f.dir.File("folder.geo");
    fs::create_directories(folder);
    const std::string wkt = f.dir.File("grid.prj");
    TestSupport::WriteFileBytes(wkt, "PROJCS[\"OSGB 1936 / British National Grid\",GEOGCS[\"OSGB 1936\"]]");
    // The same as set out over lines, long enough for every line a .geo file has.
    std::string text = "PROJCS[\"OSGB 1936 / British National Grid\",\n    GEOGCS[\"OSGB 1936\",\n";
    for (int i = 0; i < 30; ++i) text += "        PARAMETER[\"p" + std::to_string(i) + "\",0],\n";
    text += "]\n";
    const std::string pretty = f.dir.File("grid.wkt");
    TestSupport::WriteFileBytes(pretty, text);
    const struct {
        const char* what;
        std::string path, reason;
    } cases[] = {
        {"no name", "", "No geo file was given: choose one with \"...\""},
        {"blanks for a name", "   ", "No geo file was given: choose one with \"...\""},
        {"no such file", missing, "Geodetic parameter file " + missing + " does not exist"},
        {"a folder", folder, "Unable to read the geodetic parameter file: cannot read " + folder + ": Is a directory"},
        {"a one-line text", wkt, "Geodetic parameter file " + wkt + ": the X shift (line 2) is missing"},
        {"a text of many lines", pretty,
         "Geodetic parameter file " + pretty +
             ": the X shift (line 2) is not a number, so this is not a geodetic parameter file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager->ImportGeoPath->setText(QString::fromStdString(c.path));
        const std::size_t before = f.recorder.Asked().size();
        manager->ImportGeoImportButton->click();
        ASSERT_EQ(f.recorder.Asked().size(), before + 1);
        EXPECT_EQ(f.recorder.Last().Title, "Error");
        EXPECT_EQ(f.recorder.Last().Text, "Unable to import geo file\n\n" + c.path + "\n\n" + c.reason);
    }
    setup.reset();
    SetupForm = nullptr;
}

}  // namespace

