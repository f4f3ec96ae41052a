/*
 * Exercises the CRS manager window's copy, delete, CRS wizard, transformation wizard and geo file
 * import functions on temporary user and working databases beside the reference one. The fixture
 * owns the databases and hands raw pointers to each form, so the databases normally outlive it;
 * the last test destroys one on purpose. Tests set widgets or select codes through list mediators,
 * call a change handler by hand where needed, press a button, then check the recorded messages and
 * the database contents. Answers must be queued before the action that asks, in the order of the
 * questions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <set>

#include "app/Definitions.h"

#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/db/EPSGPopulator.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/gui/CRSManagerForm.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmGridMediator.h"
#include "epsg/manager/CRSManager.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/epsg/gui/OperationFormFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

namespace {

// Adds both kinds of change notice into one count, so a count of 1 means a single notice of either
// kind. It lives on the stack of a test and must be removed from the database before that scope
// ends.
class NoticeCounter : public EPSG_DB_Observer {
public:
    void OnEntityTypeChanged(EntityType) override { ++count; }
    void OnDatabaseChanged() override { ++count; }
    void OnDatabaseClosed() override {}
    int count = 0;
};

// Uses click() rather than setChecked() so that handlers of the clicked signal run as well. A
// disabled button ignores it, and an index without a button would dereference null.
void Click(const DBRadioGroup& group, int index) {
    group.group->button(index)->click();
}

// Keeps the order of asking, so comparing the whole list also shows that no extra box came up.
std::vector<std::string> Texts(const ScopedModalRecorder& recorder) {
    std::vector<std::string> texts;
    for (const ModalQuestion& q : recorder.Asked()) texts.push_back(q.Text);
    return texts;
}

}  // namespace

// Seeded, empty user and working databases beside the reference database.
class CRSManagerFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        reference = GeoWin::OpenReference();
        GEOWIN_NEED(reference);
        user = EPSG_DB::CreateUser(dir.File("user.db"), dir.Path().string(), false);
        // The name of this folder matters: the inspector title for the working database ends with
        // it, while "Survey" does not appear there.
        std::filesystem::create_directories(dir.Path() / "Database");
        working = EPSG_DB::CreateWorking((dir.Path() / "Database" / "Survey.gpf").string(), dir.Path().string(), false);
        ASSERT_FALSE(user->IsInError());
        ASSERT_FALSE(working->IsInError());
        // Seeding comes after the error checks, which end SetUp early if a database could not be
        // created.
        EPSG_DB_Populator(user.get()).Run();
        EPSG_DB_Populator(working.get()).Run();
    }
    // Passing false gives the form a null working database, the state of a program with no project
    // open. The form receives plain pointers and the fixture keeps ownership.
    std::unique_ptr<TCRSManagerForm> Open(bool with_working = true) {
        return std::make_unique<TCRSManagerForm>(nullptr, &manager, with_working ? working.get() : nullptr,
                                                 user.get(), reference.get());
    }
    bool Has(EPSG_DB& db, EntityType type, int code) { return db.GetDAO(type)->CodeExists(code); }

    TestSupport::TempDir dir;
    // Members are destroyed in reverse order, so the databases close before the temporary folder
    // declared above them goes.
    std::unique_ptr<EPSG_DB> reference, user, working;
    CRSManager manager;
};

TEST_F(CRSManagerFormTest, ViewTitlesAndTheDatabasesWithoutAWorkingOne) {
    auto form = Open();
    EXPECT_EQ(form->InspectorTitle(user.get()), "User Database");
    // The folder holding the working database, not the project's name.
    EXPECT_EQ(form->InspectorTitle(working.get()), "Working Database - Database");
    // rfind with position 0 is a prefix test: it gives 0 only if the title starts with this text,
    // and leaves the version number open.
    EXPECT_EQ(form->InspectorTitle(reference.get()).rfind("EPSG Database version ", 0), 0u);
    EXPECT_EQ(form->GetDefaultDB(), working.get());

    // Without a working database the choices that need one are disabled, and the copy, delete and
    // creation targets fall back to the user database.
    auto bare = Open(false);
    EXPECT_FALSE(bare->InspectWorkingDBButton->isEnabled());
    EXPECT_FALSE(bare->CopyFromRadioGroup.group->button(1)->isEnabled());
    EXPECT_FALSE(bare->CopyToRadioGroup.group->button(1)->isEnabled());
    EXPECT_EQ(bare->GetCopyTargetDB(), user.get());
    EXPECT_EQ(bare->GetDeleteDB(), user.get());
    EXPECT_EQ(bare->GetCRSCreationDB(), user.get());
    EXPECT_FALSE(bare->ImportGeoDB.group->button(1)->isEnabled());
    EXPECT_EQ(bare->GetDefaultDB(), user.get());
}

TEST_F(CRSManagerFormTest, CopyDirectionsNeverTargetTheReference) {
    auto form = Open();
    EXPECT_EQ(form->GetCopySourceDB(), reference.get());
    EXPECT_EQ(form->GetCopyTargetDB(), working.get());
    Click(form->CopyFromRadioGroup, 1);
    EXPECT_EQ(form->GetCopyTargetDB(), working.get());
    // The two groups give way to each other. This source moves the target from working to user,
    // and choosing target 1 below then moves the source to user.
    Click(form->CopyFromRadioGroup, 2);
    EXPECT_EQ(form->GetCopyTargetDB(), user.get());
    Click(form->CopyToRadioGroup, 1);
    EXPECT_EQ(form->GetCopySourceDB(), user.get());
    // Methods list the supported codes whatever "Show deprecated" says.
    Click(form->CopyFromRadioGroup, 0);
    OpForms::Pick(form->CopyEntityTypeList, 1);
    const int methods = form->GetCopyEntityMediator().GetCount();
    // Guards the comparison below, which two empty lists would also pass.
    EXPECT_GT(methods, 10);
    form->ShowDeprecatedOption->click();
    EXPECT_EQ(form->GetCopyEntityMediator().GetCount(), methods);
    // isHidden() reads the widget's own state, so it holds even though the test has not shown the
    // window; isVisible() would also depend on the parents.
    EXPECT_TRUE(form->CopyTransformations->isHidden());
}

// One batch: the working database tells its watchers once, and the copy list keeps its row.
TEST_F(CRSManagerFormTest, CopyingBritishNationalGridNotifiesOnceAndKeepsTheSelection) {
    ScopedModalRecorder recorder;
    auto form = Open();
    form->GetCopyEntityMediator().SelectCode(27700);
    // Called by hand after selecting through the mediator, so the transformation row surely
    // belongs to the code just chosen.
    form->RefreshCopyTransformations();
    EXPECT_TRUE(form->CopyTransformations->isEnabled()) << "a projected CRS lists its base CRS's operations";
    EXPECT_GT(form->GetCopyTransformationsMediator().GetCount(), 5);
    NoticeCounter counter;
    // Watching starts right before the click and stops right after it, so the count covers the
    // copy alone.
    working->AddObserver(&counter);
    form->CopyEntityButton->click();
    working->RemoveObserver(&counter);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Texts(recorder), std::vector<std::string>{"Successfully imported:\n\nCoordinate Reference System: "
                                                        "\"OSGB36 / British National Grid\" ( code 27700 )"});
    EXPECT_EQ(form->GetCopyEntityMediator().GetSelectedCode(), 27700);
    EXPECT_TRUE(Has(*working, EntityType::CoordRefSys, 27700));
    // Nobody asked for the datum: it comes along because the grid's base CRS 4277 uses it.
    EXPECT_TRUE(Has(*working, EntityType::Datum, 6277));
    // The Delete tab shows the working database, refilled by the notice.
    bool listed = false;
    for (const EntitySummary& s : form->GetDeleteEntityMediator().GetItems()) listed |= s.code == 27700;
    EXPECT_TRUE(listed);

    // A compound CRS has no transformation row.
    form->GetCopyEntityMediator().SelectCode(7405);
    form->RefreshCopyTransformations();
    // The count was above 5 for 27700, so this also shows that the old rows are cleared.
    EXPECT_FALSE(form->CopyTransformations->isEnabled());
    EXPECT_EQ(form->GetCopyTransformationsMediator().GetCount(), 0);
}

TEST_F(CRSManagerFormTest, DeletingRefusesUsedEntitiesAndTakesExclusiveComponentsInOneBatch) {
    ScopedModalRecorder recorder;
    // Import returns the code the entity has in the target. Getting 27700 back means the code was
    // kept, which the later lookups rely on.
    ASSERT_EQ(manager.Import(*reference, *working, EntityType::CoordRefSys, 27700), 27700);
    auto form = Open();
    OpForms::Pick(form->DeleteEntityTypeList, 2);  // Datum
    form->GetDeleteEntityMediator().SelectCode(6277);
    // A refusal shows one message and asks nothing. The method is called directly, not through the
    // button, to get its result.
    EXPECT_FALSE(form->DeleteEntityButtonClick());
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text,
              "Datum 6277 Ordnance Survey of Great Britain 1936 cannot be deleted because it is still used by the "
              "following:\n\nCoordinate Reference System: 4277 - OSGB36\n");
    EXPECT_TRUE(Has(*working, EntityType::Datum, 6277));

    OpForms::Pick(form->DeleteEntityTypeList, 1);  // CRS
    form->GetDeleteEntityMediator().SelectCode(27700);
    // The first Yes confirms the CRS with its conversion, the second agrees to the components used
    // by nothing else.
    recorder.QueueResult(IDYES);
    recorder.QueueResult(IDYES);
    NoticeCounter counter;
    working->AddObserver(&counter);
    EXPECT_TRUE(form->DeleteEntityButtonClick());
    working->RemoveObserver(&counter);
    const std::vector<std::string> asked = Texts(recorder);
    // Index 0 is the earlier refusal for the datum, so the two questions of this deletion are at 1
    // and 2.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1],
              "The Coordinate Reference System with code 27700 will be deleted together with:\n\n"
              "its conversion, which nothing else uses:\nCoordinate Operation: 19916 - British National Grid\n\n"
              "Are you sure?");
    EXPECT_EQ(asked[2],
              "The following items are used only by this Coordinate Reference System:\n\n"
              "Coordinate Reference System: 4277 - OSGB36\n"
              "Datum: 6277 - Ordnance Survey of Great Britain 1936\n"
              "Ellipsoid: 7001 - Airy 1830\nPrime Meridian: 8901 - Greenwich\n"
              "\nDo you wish to delete these as well?");
    // Several entities of different types are deleted, yet one batch gives one notice.
    EXPECT_EQ(counter.count, 1);
    for (auto [type, code] : std::vector<std::pair<EntityType, int>>{{EntityType::CoordRefSys, 27700},
                                                                     {EntityType::CoordRefSys, 4277},
                                                                     {EntityType::Datum, 6277},
                                                                     {EntityType::Ellipsoid, 7001},
                                                                     {EntityType::PrimeMeridian, 8901}})
        EXPECT_FALSE(Has(*working, type, code)) << code;
}

// Something takes the datum while the questions are up: its deletion fails, and the whole batch,
// the CRS included, is rolled back.
TEST_F(CRSManagerFormTest, AFailedComponentDeletionRollsTheCRSBack) {
    ASSERT_EQ(manager.Import(*reference, *working, EntityType::CoordRefSys, 27700), 27700);
    auto form = Open();
    OpForms::Pick(form->DeleteEntityTypeList, 1);
    form->GetDeleteEntityMediator().SelectCode(27700);
    std::vector<std::string> asked;
    // A plain recorder can only answer; this responder also changes the database while a question
    // is up. It holds references to locals of the test, so the previous one must be put back
    // before they go.
    ModalResponder previous = SetModalResponder([&](const ModalQuestion& question) {
        asked.push_back(question.Text);
        // Matches only the question about components, which comes after the form has worked out
        // that nothing else uses the datum. The CRS added here makes that finding out of date.
        if (question.Text.find("used only by this") != std::string::npos) {
            auto crs = std::make_shared<CoordRefSys>();
            crs->coord_ref_sys_code = 4000001;
            crs->coord_ref_sys_name = "Late user";
            crs->coord_ref_sys_kind = 3;
            crs->datum_code = 6277;
            crs->coord_sys_code = 6422;
            EXPECT_TRUE(working->GetCoordRefSysDAO()->Add(crs));
        }
        // Yes to everything, so the deletion is stopped by the database and not by an answer.
        return ModalAnswer{IDYES, {}, {}};
    });
    // The result is kept so that the responder can be restored before the assertions, one of which
    // may leave the test early.
    const bool deleted = form->DeleteEntityButtonClick();
    SetModalResponder(std::move(previous));
    EXPECT_FALSE(deleted);
    // Two questions, then the message that the datum could not be deleted.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].rfind("Unable to delete Datum: 6277", 0), 0u) << asked[2];
    // The CRS itself had no new user, so finding it still here shows the rollback of work that
    // could have succeeded alone.
    EXPECT_TRUE(Has(*working, EntityType::CoordRefSys, 27700));
    EXPECT_TRUE(Has(*working, EntityType::CoordRefSys, 4277));
    EXPECT_TRUE(Has(*working, EntityType::Datum, 6277));
}

// The operations that go with a CRS are named before the question; No keeps everything.
TEST_F(CRSManagerFormTest, DeletingACRSNamesItsOperationsFirst) {
    ScopedModalRecorder recorder;
    // Importing the operation brings its source CRS 4277 too, which is why that CRS can be
    // selected for deletion below.
    ASSERT_EQ(manager.Import(*reference, *working, EntityType::CoordOp, 1314), 1314);
    auto form = Open();
    OpForms::Pick(form->DeleteEntityTypeList, 1);
    form->GetDeleteEntityMediator().SelectCode(4277);
    recorder.QueueResult(IDNO);
    EXPECT_FALSE(form->DeleteEntityButtonClick());
    // No ends the matter at the first question: the one about components is not reached.
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text,
              "The Coordinate Reference System with code 4277 will be deleted together with:\n\n"
              "the operations that start or end at it:\nCoordinate Operation: 1314 - OSGB36 to WGS 84 (6)\n\n"
              "Are you sure?");
    EXPECT_TRUE(Has(*working, EntityType::CoordRefSys, 4277));
    EXPECT_TRUE(Has(*working, EntityType::CoordOp, 1314));
}

// A deletion inside a batch the caller holds open closes only its own level: the caller's stays
// open, and what the deletion did is kept with it.
TEST_F(CRSManagerFormTest, DeletingInsideACallersBatchLeavesItOpen) {
    ScopedModalRecorder recorder;
    ASSERT_EQ(manager.Import(*reference, *working, EntityType::CoordRefSys, 27700), 27700);
    auto form = Open();
    OpForms::Pick(form->DeleteEntityTypeList, 1);
    form->GetDeleteEntityMediator().SelectCode(27700);
    // Opens the caller's level; the deletion opens and closes its own inside it.
    working->BeginUpdate();
    recorder.QueueResult(IDYES);
    // No to the components still lets the CRS go, so the method returns true.
    recorder.QueueResult(IDNO);
    EXPECT_TRUE(form->DeleteEntityButtonClick());
    // A depth of 0 would mean the deletion had closed the caller's batch, and 2 that it had left
    // its own open.
    EXPECT_EQ(working->GetUpdateDepth(), 1) << "the caller's level is still open";
    EXPECT_TRUE(working->EndUpdate());
    // Checked after the outer EndUpdate, to show that closing the caller's level keeps the
    // deletion.
    EXPECT_FALSE(Has(*working, EntityType::CoordRefSys, 27700));

}

namespace {

// The components each page needs, picked from the reference database.
void FillCRSPage(TCRSManagerForm& form, int type) {
    // The database choice comes first, since it refills the list the code is then looked up in. A
    // failed ASSERT here leaves only the lambda, not the caller.
    const auto pick = [&](ColumnComboBox* combo, const DBRadioGroup& group, int code) {
        Click(group, 0);
        form.GetMediator(combo).SelectCode(code);
        ASSERT_EQ(form.GetMediator(combo).GetSelectedCode(), code);
    };
    if (form.GetCRSWizardPage() == 1) {
        form.CRSProjectionName->setText("TM");
        pick(form.CRSProjectionMethod, form.CRSProjectionMethodDB, 9807);
        // Builds the parameter rows for the chosen method; without them the loop below would have
        // nothing to fill.
        form.CRSProjectionMethodChange();
        // Zero is enough here, as Next checks only that a value is present.
        for (int r = 0; r < form.CRSProjectionMethodParameters->rowCount(); ++r)
            form.CRSProjectionMethodParameters->item(r, 1)->setText("0");
        return;
    }
    if (type == 3) {
        pick(form.BaseGeographicCRS, form.BaseGeographicCRSDB, 4277);
        // An existing projection is needed only when no new one is to be defined.
        if (!form.NewProjection->isChecked())
            pick(form.Projection, form.ProjectionDB, 19916);
        pick(form.ProjectedCS, form.ProjectedCSDB, 4400);
    } else if (type == 1) {
        pick(form.GeodeticDatum, form.GeodeticDatumDB, 6277);
        pick(form.GeographicCS, form.GeographicCSDB, 6422);
    }
}

}  // namespace

TEST_F(CRSManagerFormTest, CRSWizardPageSequence) {
    ScopedModalRecorder recorder;
    auto form = Open();
    // The page numbers expected after each Next and each Back. With a new projection type 3 goes
    // 0, 1, 2, 3; with an existing one, or for type 1, the wizard jumps from 0 to 3 and Back
    // returns straight to 0.
    struct Step {
        int type;
        bool new_projection;
        std::vector<int> next_pages;
        std::vector<int> back_pages;
    };
    const Step steps[] = {
        {3, true, {1, 2, 3}, {2, 1, 0}},
        {3, false, {3}, {0}},
        {1, true, {3}, {0}},
    };
    for (const Step& step : steps) {
        // Returns to page 0 with cleared choices, so a step does not depend on the one before it.
        form->CRSWizardCancelButtonClick();
        OpForms::Pick(form->CRSType, step.type);
        form->NewProjection->setChecked(step.new_projection);
        // setChecked emits no clicked signal, so the dependent controls are updated by hand.
        form->UpdateNewProjectionControls();
        std::vector<int> next, back;
        for (size_t i = 0; i < step.next_pages.size(); ++i) {
            FillCRSPage(*form, step.type);
            form->CRSWizardNextButton->click();
            next.push_back(form->GetCRSWizardPage());
        }
        for (size_t i = 0; i < step.back_pages.size(); ++i) {
            form->CRSWizardBackButton->click();
            back.push_back(form->GetCRSWizardPage());
        }
        EXPECT_EQ(next, step.next_pages) << step.type;
        EXPECT_EQ(back, step.back_pages) << step.type;
    }
    // Properly filled pages must pass without any message.
    EXPECT_EQ(Texts(recorder), std::vector<std::string>{});
}

// Next stays on a page whose mandatory fields are empty and names them.
TEST_F(CRSManagerFormTest, CRSWizardNextNamesTheEmptyFieldsOfItsPage) {
    ScopedModalRecorder recorder;
    auto form = Open();
    struct Case {
        int type;
        bool new_projection;
        const char* fields;
    };
    // Type -1 stands for no choice at all. The flag matters just for type 3: with true the missing
    // projection is not named, because it will be defined on page 1.
    const Case cases[] = {
        {-1, true, "CRS type"},
        {0, true, "H. Compound CRS\nV. Compound CRS"},
        {1, true, "Geodetic datum\nCoordinate system"},
        {3, true, "Base geographic CRS\nCoordinate system"},
        {3, false, "Base geographic CRS\nProjection\nCoordinate system"},
        {4, true, "Vertical datum\nCoordinate system"},
        {5, true, "Engineering datum\nCoordinate system"},
    };
    for (const Case& c : cases) {
        form->CRSWizardCancelButtonClick();
        if (c.type >= 0)
            OpForms::Pick(form->CRSType, c.type);
        form->NewProjection->setChecked(c.new_projection);
        form->CRSWizardNextButton->click();
        // The recorder keeps the messages of all cases, so only the last one is compared.
        EXPECT_EQ(recorder.Last().Text, std::string("Please fill in on this page:\n\n") + c.fields) << c.type;
        EXPECT_EQ(form->GetCRSWizardPage(), 0) << c.type;
    }
    // Page 1: the name and the method, then each parameter without a value.
    form->CRSWizardCancelButtonClick();
    OpForms::Pick(form->CRSType, 3);
    FillCRSPage(*form, 3);
    form->CRSWizardNextButton->click();
    ASSERT_EQ(form->GetCRSWizardPage(), 1);
    form->CRSWizardNextButton->click();
    // No parameters are named yet: they depend on a method, and none has been chosen.
    EXPECT_EQ(recorder.Last().Text, "Please fill in on this page:\n\nProjection name\nProjection method");
    FillCRSPage(*form, 3);
    // The helper has put "0" in every row, so blanking the first leaves exactly one name for the
    // message, taken from column 0.
    form->CRSProjectionMethodParameters->item(0, 1)->setText("");
    form->CRSWizardNextButton->click();
    EXPECT_EQ(recorder.Last().Text, "Please fill in on this page:\n\nProjection parameter \"" +
                                        form->CRSProjectionMethodParameters->item(0, 0)->text().toStdString() + "\"");
    EXPECT_EQ(form->GetCRSWizardPage(), 1);
    form->CRSProjectionMethodParameters->item(0, 1)->setText("49");
    form->CRSWizardNextButton->click();
    EXPECT_EQ(form->GetCRSWizardPage(), 2);
}

TEST_F(CRSManagerFormTest, CRSWizardNameWarningsLookInTheChosenDatabase) {
    ScopedModalRecorder recorder;
    // Gives the user database a CRS named "OSGB36", the name typed further down; the working
    // database stays without it.
    ASSERT_EQ(manager.Import(*reference, *user, EntityType::CoordRefSys, 4277), 4277);
    auto form = Open();
    form->CRSName->clear();
    form->CRSWizardNextButton->click();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    // No CRS type has been chosen either, yet just the name is mentioned: the name is checked
    // before the page's mandatory fields.
    EXPECT_EQ(recorder.Last().Text, "Please enter a name for the new CRS");
    EXPECT_EQ(form->GetCRSWizardPage(), 0);

    // The name is in the user database only: creating in the working one does not warn.
    form->CRSName->setText("OSGB36");
    OpForms::Pick(form->CRSType, 1);
    FillCRSPage(*form, 1);
    form->CRSWizardNextButton->click();
    // Still the one message from the empty name, so the move to page 3 raised no warning.
    EXPECT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(form->GetCRSWizardPage(), 3);
    form->CRSWizardBackButton->click();
    // Choice 0 creates in the user database, where the name is taken. The same page now asks, and
    // No keeps the wizard on it.
    Click(form->CRSCreationDBSelection, 0);
    recorder.QueueResult(IDNO);
    form->CRSWizardNextButton->click();
    ASSERT_EQ(recorder.Asked().size(), 2u);
    EXPECT_EQ(recorder.Last().Text, "There is already a CRS with the name \"OSGB36\".\n\nDo you wish to continue?");
    EXPECT_EQ(form->GetCRSWizardPage(), 0);
}

// A projected CRS with a new Transverse Mercator projection, created in the user database with
// components from the reference, projects like PROJ's definition of the same parameters.
TEST_F(CRSManagerFormTest, CreatedProjectedCRSProjectsLikeProj) {
    ScopedModalRecorder recorder;
    auto form = Open();
    // Set before the rest because the database choice decides where Finish creates the CRS and
    // where its name is looked up.
    Click(form->CRSCreationDBSelection, 0);
    form->CRSName->setText("Test Grid");
    OpForms::Pick(form->CRSType, 3);
    Click(form->BaseGeographicCRSDB, 0);
    form->GetMediator(form->BaseGeographicCRS).SelectCode(4277);
    form->GetMediator(form->ProjectedCS).SelectCode(4400);
    ASSERT_EQ(form->GetMediator(form->ProjectedCS).GetSelectedCode(), 4400);
    form->CRSWizardNextButton->click();
    ASSERT_EQ(form->GetCRSWizardPage(), 1);
    form->CRSProjectionName->setText("Test TM");
    ListControlMediator& methods = form->GetMediator(form->CRSProjectionMethod);
    methods.SelectCode(9807);
    ASSERT_EQ(methods.GetSelectedCode(), 9807);
    form->CRSProjectionMethodChange();
    // Keyed by parameter code, so the test does not depend on the order in which the method lists
    // its rows.
    const std::map<int, std::string> values = {
        {8801, "49"}, {8802, "-2"}, {8805, "0.9996012717"}, {8806, "400000"}, {8807, "-100000"}};
    const std::vector<ParmGridRow> rows = GetMethodRows(user.get(), 9807);
    // Equal sizes, together with at(), which throws for an unknown code, make sure that each row
    // gets a value.
    ASSERT_EQ(rows.size(), values.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        form->CRSProjectionMethodParameters->item(static_cast<int>(r), 1)->setText(
            QString::fromStdString(values.at(rows[r].parameter_code)));
        // Plain degrees: the method's default unit is the hemisphere form.
        if (rows[r].parameter_code == 8801 || rows[r].parameter_code == 8802)
            form->GetCRSParmGrid().SetRowUnit(static_cast<int>(r), 9102);
    }
    // A click in a database choice and a change notice refill the lists but keep the typed values.
    Click(form->CRSProjectionExtentDB, 0);
    form->GetMediator(form->CRSProjectionExtent).SelectCode(4390);
    user->NotifyDatabaseChanged();
    working->NotifyEntityTypeChanged(EntityType::CoordOpMethod);
    // Read back through the grid after the refills, by code again, so lost values and values moved
    // to another row would both show.
    for (const auto& [code, option] : form->GetCRSParmGrid().GetParameterValues())
        EXPECT_EQ(option.value, values.at(code)) << code;
    // Two steps: from page 1 over page 2 to page 3.
    form->CRSWizardNextButton->click();
    form->CRSWizardNextButton->click();
    ASSERT_EQ(form->GetCRSWizardPage(), 3);
    Click(form->CRSExtentDB, 0);
    form->GetMediator(form->CRSExtent).SelectCode(4390);
    form->CRSWizardNextButton->click();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "New CRS \"Test Grid\" successfully created in User DB");
    // Success resets the wizard: the name returns to its default and the new projection option is
    // checked again.
    EXPECT_EQ(form->CRSName->text(), "new CRS");
    EXPECT_TRUE(form->NewProjection->isChecked());

    std::vector<EntitySummary> made;
    // The new CRS gets its code on creation, so the test finds it by its exact name and takes the
    // code from the summary.
    user->GetDAO(EntityType::CoordRefSys)->GetSummaries(made, FilterByExactCRSName("Test Grid"));
    ASSERT_EQ(made.size(), 1u);
    const CoordRefSysPtr crs = user->GetCoordRefSysDAO()->Get(made.front().code);
    ASSERT_TRUE(crs);
    EXPECT_EQ(crs->base_crs_code, 4277);
    GeoWin::ExpectTestGridLikeProj(*crs);
}

TEST_F(CRSManagerFormTest, TransformationWizardBinGridMethodSwitchesTheCRSLists) {
    ScopedModalRecorder recorder;
    // The two operations bring their source and target CRSs into the working database, which gives
    // the lists below something to filter.
    ASSERT_EQ(manager.Import(*reference, *working, EntityType::CoordOp, 6918), 6918);
    ASSERT_EQ(manager.Import(*reference, *working, EntityType::CoordOp, 1314), 1314);
    auto form = Open();
    // Collects the kinds of the CRSs a list offers, looking each one up in the working database.
    // An item missing there would be a null dereference, so it suits lists filled from that
    // database.
    const auto kinds = [&](ColumnComboBox* combo) {
        std::set<int> found;
        for (const EntitySummary& s : form->GetMediator(combo).GetItems())
            found.insert(working->GetCoordRefSysDAO()->Get(s.code)->coord_ref_sys_kind);
        return found;
    };
    ListControlMediator& methods = form->GetMediator(form->TransformationMethod);
    methods.SelectCode(9603);  // Geocentric translations
    ASSERT_EQ(methods.GetSelectedCode(), 9603);
    form->TransformationMethodChange();
    for (const int kind : kinds(form->TransformationSourceCRS)) EXPECT_TRUE(kind == 3 || kind == 4) << kind;
    // The loop above would pass on an empty list, so this check gives it meaning.
    EXPECT_FALSE(kinds(form->TransformationSourceCRS).empty());
    const int rows = form->TransformationMethodParameters->rowCount();
    EXPECT_EQ(rows, 3);
    form->TransformationMethodParameters->item(0, 1)->setText("-446.448");
    // The notice makes the form refresh its lists; a typed parameter has to survive that.
    working->NotifyDatabaseChanged();
    EXPECT_EQ(form->TransformationMethodParameters->item(0, 1)->text(), "-446.448");
    methods.SelectCode(9666);
    ASSERT_EQ(methods.GetSelectedCode(), 9666);
    form->TransformationMethodChange();
    // After the change of method the source list holds kind 6 alone and the target list kind 1
    // alone, where the geocentric method offered kinds 3 and 4 as source.
    EXPECT_EQ(kinds(form->TransformationSourceCRS), (std::set<int>{6}));
    EXPECT_EQ(kinds(form->TransformationTargetCRS), (std::set<int>{1}));

    // Steps: the first among all transformations, each next one touching the previous target.
    form->TransformationTypeConcat->click();
    EXPECT_FALSE(form->TransformationStepPanel->isHidden());
    // Deleting with no step in the list must do nothing and leave the count at 0.
    form->TransformationDeleteStepBtnClick();
    EXPECT_EQ(form->GetMediator(form->TransformationStep).GetCount(), 0);
    // Answers the step chooser: Result 1 accepts it and Values holds the index of the chosen
    // entry, here the first.
    ModalAnswer pick;
    pick.Result = 1;
    pick.Values = {0};
    recorder.Queue(pick);
    form->TransformationAddStepBtnClick();
    ASSERT_FALSE(recorder.Asked().empty());
    const std::vector<std::string> first = recorder.Last().Buttons;
    EXPECT_EQ(form->GetMediator(form->TransformationStep).GetCount(), 1);
    EXPECT_GT(form->TransformationMethodParameters->rowCount(), 0);
    // The parameters of an existing step must not be editable. Either way of doing this is
    // accepted: no edit triggers on the table, or cells without the editable flag.
    EXPECT_TRUE(form->TransformationMethodParameters->editTriggers() == QAbstractItemView::NoEditTriggers ||
                !(form->TransformationMethodParameters->item(0, 1)->flags() & Qt::ItemIsEditable));
    EXPECT_NE(methods.GetSelectedCode(), 0);
}

// The Open File button proposes the names a geo file gives, and Import adds its CRS under them.
TEST_F(CRSManagerFormTest, ImportGeoFileProposesNamesAndImports) {
    ScopedModalRecorder recorder;
    auto form = Open();
    const std::string fixture = std::string(VELMOR_FIXTURES_DIR) + "/domain/geo/transverse_mercator.geo";
    // The answer to the file dialog is a path, which the form then shows and reads names from.
    ModalAnswer chosen;
    chosen.Path = fixture;
    recorder.Queue(chosen);
    form->ImportGeoOpenFileButton->click();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Kind, ModalKind::OpenFile);
    EXPECT_EQ(form->ImportGeoPath->text().toStdString(), fixture);
    EXPECT_FALSE(form->ImportGeoGeographicCRS->text().isEmpty());
    EXPECT_FALSE(form->ImportGeoProjectedCRS->text().isEmpty());
    EXPECT_TRUE(form->ImportGeoTransformation->text().startsWith("From "));
    // Replaces a proposed name, so finding "My Grid" afterwards shows that Import takes the text
    // of the field and not the name from the file.
    form->ImportGeoProjectedCRS->setText("My Grid");
    Click(form->ImportGeoDB, 0);
    EXPECT_TRUE(form->ImportGeoImportButtonClick());
    EXPECT_EQ(recorder.Last().Text, "Geo file successfully imported\n\n" + fixture);
    std::vector<EntitySummary> made;
    user->GetDAO(EntityType::CoordRefSys)->GetSummaries(made, FilterByExactCRSName("My Grid"));
    EXPECT_EQ(made.size(), 1u);
}

// A file chosen with Open File that cannot be read says why, in the words Import uses for it, and
// leaves the names empty.
TEST_F(CRSManagerFormTest, ImportGeoFileChooserSaysWhyAFileCannotBeRead) {
    ScopedModalRecorder recorder;
    auto form = Open();
    const std::string missing = dir.File("none.geo");
    const std::string plain = dir.File("plain.txt");
    TestSupport::WriteFileBytes(plain, "not a folder\r\n");
    // A path that treats a regular file as a folder, so opening it fails with the system's "Not a
    // directory" and not as a missing file.
    const std::string underFile = plain + "/survey.geo";
    const std::string wkt = dir.File("grid.prj");
    // The whole text is on one line, so the reader finds no second line, where it expects the X
    // shift.
    TestSupport::WriteFileBytes(wkt, "PROJCS[\"OSGB 1936 / British National Grid\",GEOGCS[\"OSGB 1936\"]]");
    const struct {
        const char* what;
        std::string path, reason;
    } cases[] = {
        {"no such file", missing, "Geodetic parameter file " + missing + " does not exist"},
        {"a name under a regular file", underFile,
         "Unable to read the geodetic parameter file: cannot read " + underFile + ": Not a directory"},
        {"a WKT text", wkt, "Geodetic parameter file " + wkt + ": the X shift (line 2) is missing"},
        {"no name", "", "No geo file was given: choose one with \"...\""},
    };
    const std::string fixture = std::string(VELMOR_FIXTURES_DIR) + "/domain/geo/transverse_mercator.geo";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The names of a good file first: a failed read leaves none of them.
        ASSERT_TRUE(form->ProposeGeoNames(fixture));
        ModalAnswer chosen;
        chosen.Path = c.path;
        recorder.Queue(chosen);
        const std::size_t before = recorder.Asked().size();
        form->ImportGeoOpenFileButton->click();
        // Two entries per case: the file dialog and the warning that follows.
        ASSERT_EQ(recorder.Asked().size(), before + 2);
        EXPECT_EQ(recorder.Last().Title, "Warning");
        EXPECT_EQ(recorder.Last().Text, "Unable to read file:\n\n" + c.path + "\n\n" + c.reason);
        for (const QLineEdit* name : {form->ImportGeoGeographicCRS, form->ImportGeoProjectedCRS,
                                      form->ImportGeoTransformation, form->ImportGeoEllipsoid})
            EXPECT_TRUE(name->text().isEmpty()) << name->text().toStdString();
        // Import works from the same path and must fail with the same reason, under its own
        // opening words.
        EXPECT_FALSE(form->ImportGeoImportButtonClick());
        EXPECT_EQ(recorder.Last().Text, "Unable to import geo file\n\n" + c.path + "\n\n" + c.reason);
    }
}

TEST_F(CRSManagerFormTest, ClosingADatabaseClosesTheWindowAndTellsTheObserver) {
    // A local observer that counts, so a second call for one closing would show as 2. It is
    // declared before the form and outlives it.
    struct Observer : CRSManagerFormObserver {
        void OnManagerFormClosed() override { ++closed; }
        int closed = 0;
    } observer;
    // Created with new because the window deletes itself when it closes. QPointer turns null at
    // that moment, which makes the deletion visible to the test.
    QPointer<TCRSManagerForm> form = new TCRSManagerForm(nullptr, nullptr, working.get(), user.get(), reference.get());
    form->SetObserver(&observer);
    form->show();
    // Destroying the database closes the window and tells the observer right away, while the
    // window object goes only with the deferred deletions sent below.
    working.reset();
    EXPECT_EQ(observer.closed, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}
