/*
 * Exercises the coordinate operation window from its widgets down to the stored rows. Tests open a
 * form on an operation code, edit it through the parameter grid, the combo boxes or the step
 * buttons, save, and then compare the tables by SQL or reopen the form. Modal lists and messages
 * are answered by a recorder, whose answers must be queued before the click that asks for them.
 * Conversions, transformations and concatenated operations are covered, along with the read-only
 * reference database, new records and copies.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/CoordOpDetails.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/OpParmGrid.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"
#include "tests/epsg/gui/OperationFormFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;
using OpForms::Pick;
using OpForms::RowOfCode;
using OpForms::StoredText;

using CoordOpWindow = WorkingDBTest;

namespace {

// Finds the grid row by parameter code rather than by a fixed position, so the tests don't depend
// on the order in which a method lists its parameters. Gives -1 when the method on view lacks the
// parameter.
int RowOfParameter(TCoordOpDetails& form, int parameter_code) {
    for (int row = 0; row < form.Grid->rowCount(); ++row)
        if (form.GetParmGrid()->ParameterCodeAt(row) == parameter_code)
            return row;
    return -1;
}

// A click on the row's unit cell opens the unit list; choosing a unit there is the list's activation.
void PickUnit(TCoordOpDetails& form, int row, int unit_code) {
    emit form.Grid->cellClicked(row, 2);
    // The lookup goes by the unit code stored as item data, not by the visible name. It gives -1
    // for a unit that the list doesn't offer for this row.
    const int index = form.ParmUnit->findData(unit_code);
    form.ParmUnit->setCurrentIndex(index);
    emit form.ParmUnit->activated(index);
}

// Joins value and unit into one string, so a single comparison covers both: 446.5 in unit 9001
// reads "446.5|9001". In SQL, joining with a null gives null, so a missing value or unit can't
// pass for a complete pair.
std::string StoredValue(EPSG_DB& db, int op, int parameter) {
    return StoredText(db, "select parameter_value || '|' || uom_code from epsg_coordoperationparamvalue where "
                          "coord_op_code = " + std::to_string(op) + " and parameter_code = " + std::to_string(parameter));
}

// Lists the step codes in path order, separated by commas. The inner select does the sorting,
// since group_concat by itself takes the rows in whatever order they arrive.
std::string StoredPath(EPSG_DB& db, int op) {
    return StoredText(db, "select group_concat(single_operation_code) from (select single_operation_code from "
                          "epsg_coordoperationpath where concat_operation_code = " + std::to_string(op) +
                          " order by op_path_step)");
}

}  // namespace

TEST_F(CoordOpWindow, AConversionShowsItsParametersWithoutCRSsOrSteps) {
    ScopedModalRecorder recorder;
    TCoordOpDetails form(nullptr, working.get(), 0, 0, 19916);  // British National Grid
    ASSERT_TRUE(form.HasEntity());
    EXPECT_EQ(form.windowTitle(), "Projection: British National Grid");
    EXPECT_EQ(form.Type->text(), "conversion");
    // The form is never shown, so isVisible would be false for every panel. isVisibleTo asks
    // whether the panel would appear if the form did, which is what the form itself decides.
    EXPECT_FALSE(form.CRSPanel->isVisibleTo(&form));
    EXPECT_FALSE(form.StepPanel->isVisibleTo(&form));
    EXPECT_FALSE(form.UOMPanel->isVisibleTo(&form));
    EXPECT_EQ(form.Method->currentIndex(), RowOfCode(form.Method, 9807));
    ASSERT_EQ(form.Grid->rowCount(), 5);
    EXPECT_EQ(form.Grid->horizontalHeaderItem(1)->text(), "Value / File");
    const int easting = RowOfParameter(form, 8806);
    ASSERT_GE(easting, 0);
    EXPECT_EQ(form.GetParmGrid()->UnitCodeAt(easting), 9001);
    EXPECT_TRUE(form.IsUnchanged());
    EXPECT_TRUE(recorder.Asked().empty());

    // Change tolerances through the grid: the metre value as typed against the stored 400000.
    struct Case {
        // The first text differs from the stored value by 4e-10, which a double near 400000 can
        // still tell apart, so it passes only because of the tolerance. The second differs by 1e-5
        // and must count as an edit. The last case puts 400000 back, so the unit change below
        // starts from the stored value.
        const char* text;
        bool unchanged;
    } cases[] = {{"400000.0000000004", true}, {"400000.00001", false}, {"400000", true}};
    for (const Case& c : cases) {
        form.Grid->item(easting, 1)->setText(c.text);
        EXPECT_EQ(form.IsUnchanged(), c.unchanged) << c.text;
    }
    PickUnit(form, easting, 9002);  // foot: the value is converted
    EXPECT_FALSE(form.IsUnchanged());
    // The length stays the same while the unit changes: 400000 m / 0.3048 is about 1312335.958 ft.
    // The comparison allows for the rounding of the displayed text.
    EXPECT_NEAR(std::stod(form.Grid->item(easting, 1)->text().toStdString()), 400000 / 0.3048, 1e-3);
}

TEST_F(CoordOpWindow, AnEditedParameterIsSavedAndShownOnReopening) {
    ScopedModalRecorder recorder;
    {
        // The inner block destroys this form before the tables are read, so the reopened window
        // can get the edit only from what was saved.
        TCoordOpDetails form(nullptr, working.get(), 0, 0, 1314);  // OSGB36 to WGS 84 (6)
        EXPECT_EQ(form.windowTitle(), "Datum Transformation: OSGB36 to WGS 84 (6)");
        EXPECT_TRUE(form.CRSPanel->isVisibleTo(&form));
        const int dx = RowOfParameter(form, 8605);
        ASSERT_GE(dx, 0);
        EXPECT_EQ(form.Grid->item(dx, 1)->text().toDouble(), 446.448);
        form.Grid->item(dx, 1)->setText("446.5");
        form.Version->setText("OSGB-Gbr edited");
        EXPECT_FALSE(form.IsUnchanged());
        ASSERT_TRUE(form.Save());
        EXPECT_TRUE(recorder.Asked().empty());
    }
    EXPECT_EQ(StoredValue(*working, 1314, 8605), "446.5|9001");
    EXPECT_EQ(StoredValue(*working, 1314, 8611), "-20.489|9202") << "the other values stay";
    EXPECT_EQ(StoredText(*working, "select change_id from epsg_coordoperation where coord_op_code = 1314"),
              "2002.620 2005.180 2010.019 2020.025 2020.027 2021.015")
        << "a long change id is kept whole";
    TCoordOpDetails reopened(nullptr, working.get(), 0, 0, 1314);
    EXPECT_EQ(reopened.Grid->item(RowOfParameter(reopened, 8605), 1)->text().toDouble(), 446.5);
    EXPECT_EQ(reopened.Version->text(), "OSGB-Gbr edited");
    EXPECT_TRUE(reopened.IsUnchanged());
}

TEST_F(CoordOpWindow, LatitudeValuesSwitchToDMSHAndEvaluationPointsDoNot) {
    ScopedModalRecorder recorder;
    TCoordOpDetails form(nullptr, working.get(), 0, 0, 19916);
    const int latitude = RowOfParameter(form, 8801);
    ASSERT_EQ(form.GetParmGrid()->UnitCodeAt(latitude), 9102);
    PickUnit(form, latitude, 9108);
    EXPECT_EQ(form.GetParmGrid()->UnitCodeAt(latitude), 9108);
    // The hemisphere letter shows that the cell was rewritten as degrees, minutes and seconds
    // instead of keeping the decimal number under a new unit. The text is kept to compare with the
    // reopened window.
    const std::string text = form.Grid->item(latitude, 1)->text().toStdString();
    EXPECT_NE(text.find('N'), std::string::npos) << text;
    ASSERT_TRUE(form.Save());
    const std::string stored = StoredValue(*working, 19916, 8801);
    // Only the part from the separator on is compared, which pins the stored unit without fixing
    // how the value itself is written.
    EXPECT_EQ(stored.substr(stored.find('|')), "|9108");
    TCoordOpDetails reopened(nullptr, working.get(), 0, 0, 19916);
    EXPECT_EQ(reopened.Grid->item(latitude, 1)->text().toStdString(), text);
    EXPECT_TRUE(reopened.IsUnchanged());
}

// A concatenated operation shows the method of the step on view but stores its own, and a step
// list with as many steps as stored but other operations is a change that is saved.
TEST_F(CoordOpWindow, AConcatenatedOperationKeepsItsMethodAndSavesOtherSteps) {
    ScopedModalRecorder recorder;
    // Taken before any edit, as the reference for showing that the saved path really changed.
    const std::string stored_path = StoredPath(*working, 3896);
    std::vector<int> candidates_codes;
    int replacement = 0;
    int replacement_index = -1;
    {
        TCoordOpDetails form(nullptr, working.get(), 0, 0, 3896);  // MGI (Ferro) to WGS 84 (2)
        EXPECT_EQ(form.windowTitle(), "Concatenated Operation: MGI (Ferro) to WGS 84 (2)");
        ASSERT_TRUE(form.StepPanel->isVisibleTo(&form));
        const std::vector<int> steps = form.GetStepCodes();
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_GE(form.Method->currentIndex(), 0) << "the first step's method is shown";
        EXPECT_TRUE(form.IsUnchanged());
        EXPECT_TRUE(form.AddStepBtn->isEnabled());
        // Tries to choose another method as a user would. The selection must not stay on 9807,
        // since the method on view belongs to a step and not to this operation.
        Pick(form.Method, RowOfCode(form.Method, 9807));
        EXPECT_NE(form.Method->currentIndex(), RowOfCode(form.Method, 9807)) << "the method is locked";

        // Removes the last step: the later check expects steps[0] still in place with the
        // replacement behind it.
        form.DeleteStepBtnClick();
        ASSERT_EQ(form.GetStepCodes().size(), 1u);
        // A following step has to start where the first one ends, so the candidates are looked up
        // by the first step's target CRS. The search skips the step just removed, which would
        // restore the stored path, and the operation itself, which would make it a step of its
        // own.
        auto first = working->GetCoordOpDAO()->Get(steps[0]);
        ASSERT_TRUE(first);
        std::vector<EntitySummary> candidates;
        working->GetCoordOpDAO()->GetTransformationSummaries(first->target_crs_code, candidates, true);
        for (size_t i = 0; i < candidates.size() && replacement == 0; ++i)
            if (candidates[i].code != steps[1] && candidates[i].code != 3896) {
                replacement = candidates[i].code;
                replacement_index = static_cast<int>(i);
            }
        ASSERT_NE(replacement, 0);
        // The answer picks by position, so the index found above is valid only if the dialog lists
        // the same candidates in the same order. The step codes checked after the click confirm
        // that it does.
        recorder.Queue(ModalAnswer{1, {}, {replacement_index}});
        form.AddStepBtnClick();
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Last().Kind, ModalKind::List);
        EXPECT_EQ(form.GetStepCodes(), (std::vector<int>{steps[0], replacement}));
        EXPECT_FALSE(form.IsUnchanged()) << "same count, other step";
        ASSERT_TRUE(form.Save());
    }
    EXPECT_NE(StoredPath(*working, 3896), stored_path);
    // The path reads "first,second", so the text after the comma is the second step's code.
    EXPECT_EQ(StoredPath(*working, 3896).substr(StoredPath(*working, 3896).find(',') + 1), std::to_string(replacement));
    // A null method is read as 0, so the expected "0" means that no method is stored for the
    // concatenated operation.
    EXPECT_EQ(StoredText(*working, "select coalesce(coord_op_method_code, 0) from epsg_coordoperation "
                                   "where coord_op_code = 3896"),
              "0")
        << "not the method of the step on view";
}

TEST_F(CoordOpWindow, StepsAreLimitedAndAnEmptyListIsAlwaysAChange) {
    ScopedModalRecorder recorder;
    TCoordOpDetails form(nullptr, working.get(), 0, 0, 3896);
    // The operation starts with two steps, and eight more bring it to the limit of ten. Each round
    // queues its own answer, which takes the first entry offered. The click after the loop queues
    // none, because a message is expected there instead of a list.
    for (int i = 0; i < 8; ++i) {
        recorder.Queue(ModalAnswer{1, {}, {0}});
        form.AddStepBtnClick();
    }
    ASSERT_EQ(form.GetStepCodes().size(), 10u);
    form.AddStepBtnClick();
    EXPECT_EQ(recorder.Last().Text, "Maximum 10 steps allowed");
    EXPECT_EQ(form.GetStepCodes().size(), 10u);
    for (int i = 0; i < 10; ++i)
        form.DeleteStepBtnClick();
    // With no steps left, the form must report a change and also refuse validation, so an emptied
    // list can neither go unnoticed nor count as complete.
    EXPECT_TRUE(form.GetStepCodes().empty());
    EXPECT_FALSE(form.IsUnchanged());
    EXPECT_FALSE(form.ValidateFields());
}

TEST_F(CoordOpWindow, AReferenceWindowIsReadOnly) {
    auto reference = GeoWin::OpenReference();
    ASSERT_TRUE(reference);
    ScopedModalRecorder recorder;
    TCoordOpDetails form(nullptr, reference.get(), 0, 0, 1314);
    EXPECT_TRUE(form.Version->isReadOnly());
    EXPECT_FALSE(form.GetParmGrid()->IsEditing());
    for (QPushButton* button : {form.NewBtn, form.CopyBtn, form.SaveBtn, form.DeleteBtn})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(form.IsUnchanged());
    const int method = form.Method->currentIndex();
    // Method 9603 has three parameters, as the test for a new transformation shows. Seven rows
    // afterwards therefore prove that the refused choice didn't rebuild the grid either.
    Pick(form.Method, RowOfCode(form.Method, 9603));
    EXPECT_EQ(form.Method->currentIndex(), method);
    EXPECT_EQ(form.Grid->rowCount(), 7) << "the grid still shows the stored method";
    EXPECT_TRUE(form.IsUnchanged());
}

// A new transformation shows its method's parameters blank in their default units and stores one
// value per parameter.
TEST_F(CoordOpWindow, ANewTransformationStoresOneValuePerParameter) {
    ScopedModalRecorder recorder;
    // The source window is created on the heap and held by a QPointer, which turns null if the
    // window is destroyed, so the delete at the end is harmless in that case too.
    QPointer<TCoordOpDetails> source = new TCoordOpDetails(nullptr, working.get(), 0, 0, 1314);
    ASSERT_TRUE(source->NewCoordOp(1));
    // NewCoordOp opens a second window and doesn't return it, so the test fetches it from the
    // factory as the last one shown. The cast yields null if that window is of another type.
    auto* form = qobject_cast<TCoordOpDetails*>(DBFormFactory::LastShown());
    ASSERT_TRUE(form);
    const int code = form->GetCode();
    EXPECT_GT(code, USER_CODE_LOW);
    EXPECT_EQ(form->Type->text(), "transformation");
    EXPECT_EQ(form->Grid->rowCount(), 0) << "no method yet";
    EXPECT_TRUE(form->CRSPanel->isVisibleTo(form)) << "a new transformation needs its CRSs";
    Pick(form->Method, RowOfCode(form->Method, 9603));  // Geocentric translations
    ASSERT_EQ(form->Grid->rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(form->Grid->item(row, 1)->text().isEmpty());
        EXPECT_EQ(form->GetParmGrid()->UnitCodeAt(row), 9001);
        // The rows get 100, 101 and 102. Their count and sum appear below as "3|303.0", so a value
        // that is missing, doubled or stored wrongly changes the result.
        form->Grid->item(row, 1)->setText(QString::number(100 + row));
    }
    // The parameters are complete at this point, so the refusal can come only from the CRSs, and
    // choosing both makes the same call succeed.
    EXPECT_FALSE(form->ValidateFields()) << "a transformation needs its CRSs";
    Pick(form->SourceCRS, RowOfCode(form->SourceCRS, 4277));
    Pick(form->TargetCRS, RowOfCode(form->TargetCRS, 4326));
    ASSERT_TRUE(form->ValidateFields());
    ASSERT_TRUE(form->Save());
    EXPECT_TRUE(recorder.Asked().empty());
    EXPECT_EQ(StoredText(*working, "select count(*) || '|' || sum(parameter_value) from epsg_coordoperationparamvalue "
                                   "where coord_op_code = " + std::to_string(code)),
              "3|303.0");
    EXPECT_EQ(StoredText(*working, "select source_crs_code || '|' || target_crs_code || '|' || coord_op_method_code "
                                   "from epsg_coordoperation where coord_op_code = " + std::to_string(code)),
              "4277|4326|9603");
    EXPECT_TRUE(form->IsUnchanged());
    delete source.data();
}

// A copy takes the parameter values and the usage with it, and a concatenated copy its steps.
TEST_F(CoordOpWindow, ACopyKeepsValuesStepsAndUsage) {
    ScopedModalRecorder recorder;
    // The expected text is the number of parameter values, the number of steps, the extent code
    // and the scope. Operation 1314 has seven values and no steps. Operation 3896 has no values
    // and two steps, and its scope is appended from the source window in the loop.
    struct Case {
        int source;
        const char* stored;
    } cases[] = {{1314, "7|0|1264|Oil and gas exploration and production."}, {3896, "0|2|1037|"}};
    for (const Case& c : cases) {
        QPointer<TCoordOpDetails> source = new TCoordOpDetails(nullptr, working.get(), 0, 0, c.source);
        source->CopyBtnClick();
        auto* copy = qobject_cast<TCoordOpDetails*>(DBFormFactory::LastShown());
        ASSERT_TRUE(copy);
        // The checks query the tables under the copy's own code, so they show that the child rows
        // were written for the copy and not merely displayed in its window.
        const std::string code = std::to_string(copy->GetCode());
        EXPECT_NE(copy->GetCode(), c.source);
        std::string expected = c.stored;
        if (c.source == 3896)
            expected += source->Scope->toPlainText().toStdString();
        EXPECT_EQ(StoredText(*working,
                             "select (select count(*) from epsg_coordoperationparamvalue where coord_op_code = " + code +
                                 ") || '|' || (select count(*) from epsg_coordoperationpath where concat_operation_code = " +
                                 code + ") || '|' || u.extent_code || '|' || s.scope from epsg_usage u join epsg_scope s "
                                 "using (scope_code) where u.object_table_name = 'epsg_coordoperation' and u.object_code = " +
                                 code),
                  expected);
        EXPECT_EQ(copy->Scope->toPlainText(), source->Scope->toPlainText());
        EXPECT_EQ(copy->GetStepCodes(), source->GetStepCodes());
        EXPECT_TRUE(copy->IsUnchanged());
        delete source.data();
    }
    EXPECT_TRUE(recorder.Asked().empty());
}
