/*
 * Drives the window for a coordinate reference system on a real database and checks what it shows,
 * what it stores and when it asks. The tests open TCRSDetails by CRS code, change its controls as
 * a user would and save, close or copy; the outcome is then read through SQL or from a second
 * window. ScopedModalRecorder catches the message boxes, so it has to exist before the action that
 * raises one, and a chosen answer must be queued beforehand. A newly opened window must report
 * itself unchanged, or it would ask about edits nobody made.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/CRSDetails.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EntityFrames.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"
#include "tests/epsg/gui/OperationFormFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;
using OpForms::Pick;
using OpForms::RowOfCode;
using OpForms::StoredText;

using CRSWindow = WorkingDBTest;

namespace {

// Gives kind, coordinate system, datum, base CRS and conversion as one text. In SQL a NULL joined
// to a text makes the whole text NULL, so coalesce turns missing references into 0.
std::string StoredCRS(EPSG_DB& db, int code) {
    return StoredText(db, "select coord_ref_sys_kind || '|' || coalesce(coord_sys_code, 0) || '|' || "
                          "coalesce(datum_code, 0) || '|' || coalesce(base_crs_code, 0) || '|' || "
                          "coalesce(projection_conv_code, 0) from epsg_coordinatereferencesystem "
                          "where coord_ref_sys_code = " + std::to_string(code));
}

}  // namespace

TEST_F(CRSWindow, TheKindDecidesWhatIsShown) {
    TCRSDetails projected(nullptr, working.get(), 0, 0, 27700);  // British National Grid
    ASSERT_TRUE(projected.HasEntity());
    EXPECT_EQ(projected.windowTitle(), "Coordinate Ref Sys: OSGB36 / British National Grid");
    EXPECT_EQ(projected.Type->currentText(), "projected");
    // The form is never shown here, so isVisible would be false for every panel. isVisibleTo tells
    // whether the panel would appear once the form does.
    EXPECT_TRUE(projected.ProjectionPanel->isVisibleTo(&projected));
    EXPECT_TRUE(projected.CSPanel->isVisibleTo(&projected));
    EXPECT_FALSE(projected.DatumPanel->isVisibleTo(&projected));
    EXPECT_FALSE(projected.Transformations->isVisibleTo(&projected));
    // Rows are looked up by code, because an entry's position in the list depends on what the
    // dataset holds.
    EXPECT_EQ(projected.SourceCRS->currentIndex(), RowOfCode(projected.SourceCRS, 4277));
    EXPECT_EQ(projected.Projection->currentIndex(), RowOfCode(projected.Projection, 19916));
    EXPECT_EQ(projected.ExtentLabel->text(), "Extent:");
    EXPECT_TRUE(projected.IsUnchanged());

    TCRSDetails geographic(nullptr, working.get(), 0, 0, 4277);  // OSGB36
    EXPECT_TRUE(geographic.DatumPanel->isVisibleTo(&geographic));
    EXPECT_FALSE(geographic.ProjectionPanel->isVisibleTo(&geographic));
    ASSERT_TRUE(geographic.Transformations->isVisibleTo(&geographic));
    // Searches every cell for the operation code as text, so the test does not depend on which
    // column holds it or how the rows are sorted.
    bool lists_1314 = false;
    for (int row = 0; row < geographic.Transformations->GetModel()->rowCount(); ++row)
        for (int column = 0; column < geographic.Transformations->GetModel()->columnCount(); ++column)
            lists_1314 |= geographic.Transformations->GetModel()->index(row, column).data().toString() == "1314";
    EXPECT_TRUE(lists_1314) << "OSGB36 to WGS 84 (6) starts at OSGB36";
    EXPECT_EQ(geographic.Transformations->GetItemIndex(), -1);
    EXPECT_EQ(geographic.Scope->toPlainText(), "Geodesy.");
    EXPECT_TRUE(geographic.IsUnchanged());
}

// Switching a projected CRS to vertical shows the datum row and stores the vertical parts only.
TEST_F(CRSWindow, AKindSwitchIsSavedAndShownOnReopening) {
    ScopedModalRecorder recorder;
    {
        TCRSDetails form(nullptr, working.get(), 0, 0, 27700);
        // Row 7 of the type list is vertical, as the stored text below confirms.
        Pick(form.Type, 7);
        EXPECT_FALSE(form.ProjectionPanel->isVisibleTo(&form));
        EXPECT_TRUE(form.DatumPanel->isVisibleTo(&form));
        EXPECT_FALSE(form.IsUnchanged());
        // The switch alone leaves the form without a datum, which a vertical CRS needs, so
        // validation refuses it until one is picked.
        EXPECT_FALSE(form.ValidateFields()) << "no datum chosen yet";
        Pick(form.Datum, RowOfCode(form.Datum, 5101));
        form.GetIDFrame()->Name->setText("Newlyn height (edited)");
        ASSERT_TRUE(form.Save());
        EXPECT_TRUE(recorder.Asked().empty());
    }
    // The base CRS 4277 and the conversion 19916 were set before the switch and must now be stored
    // as 0. The coordinate system 4400 stays, as the test does not touch it.
    EXPECT_EQ(StoredCRS(*working, 27700), "vertical|4400|5101|0|0");
    // The first form is gone by now, so the new one shows what was saved and not what was left in
    // the old controls.
    TCRSDetails reopened(nullptr, working.get(), 0, 0, 27700);
    EXPECT_EQ(reopened.GetIDFrame()->Name->text(), "Newlyn height (edited)");
    EXPECT_EQ(reopened.Type->currentText(), "vertical");
    EXPECT_EQ(reopened.Datum->currentIndex(), RowOfCode(reopened.Datum, 5101));
    EXPECT_TRUE(reopened.IsUnchanged());
}

// "Geodesy." is the scope of some 1500 objects: editing it for one CRS asks first.
TEST_F(CRSWindow, EditingASharedScopeAsksWhetherToChangeItForAll) {
    struct Case {
        int answer;
        const char* other_scope_after;
    } cases[] = {{IDNO, "Geodesy."}, {IDYES, "Geodesy for all."}};
    for (const Case& c : cases) {
        // Answering Yes rewrites the shared scope, so each answer starts on a new working
        // database. The swap leaves the former one in the temporary, which is destroyed at the end
        // of the statement.
        GeoWin::WorkingFromReference(dir, "case.db").swap(working);
        ASSERT_TRUE(working);
        ScopedModalRecorder recorder;
        {
            TCRSDetails form(nullptr, working.get(), 0, 0, 4277);
            form.Scope->setPlainText(c.answer == IDYES ? "Geodesy for all." : "Geodesy of OSGB36 only.");
            // Queued before Save, because the question is raised and answered inside that call.
            recorder.QueueResult(c.answer);
            // Saving succeeds with both answers. No gives the new text to this CRS alone, while
            // Yes rewrites the common scope, so ED50 then shows the new text too.
            ASSERT_TRUE(form.Save());
            ASSERT_EQ(recorder.Asked().size(), 1u);
            EXPECT_NE(recorder.Last().Text.find("The scope \"Geodesy.\" is shared by"), std::string::npos);
            EXPECT_EQ(recorder.Last().Buttons, (std::vector<std::string>{"Yes", "No"}));
        }
        TCRSDetails reopened(nullptr, working.get(), 0, 0, 4277);
        EXPECT_EQ(reopened.Scope->toPlainText(), c.answer == IDYES ? "Geodesy for all." : "Geodesy of OSGB36 only.");
        TCRSDetails other(nullptr, working.get(), 0, 0, 4230);  // ED50, same scope
        EXPECT_EQ(other.Scope->toPlainText(), c.other_scope_after) << "answer " << c.answer;
        EXPECT_EQ(recorder.Asked().size(), 1u) << "an unchanged scope asks nothing";
    }
}

TEST_F(CRSWindow, AScopeOfItsOwnIsRewrittenWithoutAQuestion) {
    // These statements prepare a scope, 49001, that is given to CRS 4277 alone, so there is no
    // other user to ask about.
    working->GetConnection()->Execute("update epsg_usage set scope_code = 1027 where object_table_name = "
                                      "'epsg_coordinatereferencesystem' and object_code = 4230");
    working->GetConnection()->Execute("insert into epsg_scope (scope_code, scope, data_source, revision_date, deprecated) "
                                      "values (49001, 'Own scope.', 'USER', '2024-01-01', 0)");
    working->GetConnection()->Execute("update epsg_usage set scope_code = 49001 where object_table_name = "
                                      "'epsg_coordinatereferencesystem' and object_code = 4277");
    // The SQL above bypasses the access objects. Without this call, entities already cached could
    // still show the former scope.
    working->ClearCaches();
    ScopedModalRecorder recorder;
    TCRSDetails form(nullptr, working.get(), 0, 0, 4277);
    ASSERT_EQ(form.Scope->toPlainText(), "Own scope.");
    form.Scope->setPlainText("Own scope, edited.");
    ASSERT_TRUE(form.Save());
    EXPECT_TRUE(recorder.Asked().empty());
    // The text changes under the same code 49001: a scope with a single user is edited in place,
    // not replaced by a new one.
    EXPECT_EQ(StoredText(*working, "select scope from epsg_scope where scope_code = 49001"), "Own scope, edited.");
}

TEST_F(CRSWindow, AFailedUsageSaveIsReported) {
    // Makes every update of a usage row fail. The extent is kept in the usage, so picking another
    // one forces such an update during Save.
    working->GetConnection()->Execute(
        "create trigger refuse before update on epsg_usage begin select raise(abort, 'refused'); end");
    ScopedModalRecorder recorder;
    TCRSDetails form(nullptr, working.get(), 0, 0, 27700);
    Pick(form.Extent, RowOfCode(form.Extent, 1262));
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(recorder.Asked().size(), 1u);
    // rfind with position 0 can match only at the start of the text, so this checks the prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(recorder.Last().Text.rfind("UNABLE TO SAVE DATA", 0), 0u);
}

TEST_F(CRSWindow, ClosingOrBrowsingWithUnsavedEditsAsksFirst) {
    ScopedModalRecorder recorder;
    // Allocated on the heap because closing releases the window itself. QPointer turns null if the
    // object is destroyed meanwhile.
    QPointer<TCRSDetails> form = new TCRSDetails(nullptr, working.get(), 0, 0, 4277);
    form->show();
    form->Scope->setPlainText("Edited, not saved.");
    recorder.QueueResult(IDCANCEL);
    form->close();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_NE(recorder.Last().Text.find("has been edited and not saved"), std::string::npos);
    EXPECT_FALSE(form->IsReleased()) << "Cancel keeps the window";
    recorder.QueueResult(IDCANCEL);
    // Browsing to the next CRS would drop the edits just as closing does, so it raises the
    // question again, and Cancel keeps the window once more.
    form->NextBtn->click();
    EXPECT_EQ(recorder.Asked().size(), 2u);
    EXPECT_FALSE(form->IsReleased());
    recorder.QueueResult(IDNO);
    form->close();
    EXPECT_TRUE(form->IsReleased()) << "No discards the edits";
    // Reads the scope through the usage, as the form would: after No the database must still hold
    // the former text.
    EXPECT_EQ(StoredText(*working, "select s.scope from epsg_usage u join epsg_scope s using (scope_code) where "
                                   "u.object_table_name = 'epsg_coordinatereferencesystem' and u.object_code = 4277"),
              "Geodesy.");
    // Released does not mean destroyed, as the object could still be queried above. If it has gone
    // by now, data() is null and the delete does nothing.
    delete form.data();
}

TEST_F(CRSWindow, AReferenceWindowIsReadOnly) {
    auto reference = GeoWin::OpenReference();
    ASSERT_TRUE(reference);
    TCRSDetails form(nullptr, reference.get(), 0, 0, 27700);
    EXPECT_TRUE(form.Scope->isReadOnly());
    for (QPushButton* button : {form.NewBtn, form.CopyBtn, form.SaveBtn, form.DeleteBtn})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // A pick in a read-only window is undone, not just left unsaved. The panels must not follow
    // the attempted type either, so the projection stays visible and the form unchanged.
    Pick(form.Type, 7);
    EXPECT_EQ(form.Type->currentText(), "projected") << "a locked list returns to its entry";
    EXPECT_TRUE(form.ProjectionPanel->isVisibleTo(&form));
    Pick(form.SourceCRS, RowOfCode(form.SourceCRS, 4326));
    EXPECT_EQ(form.SourceCRS->currentIndex(), RowOfCode(form.SourceCRS, 4277));
    EXPECT_TRUE(form.IsUnchanged());
}

TEST_F(CRSWindow, ACopyKeepsTheExtentAndSharesTheScope) {
    ScopedModalRecorder recorder;
    QPointer<TCRSDetails> source = new TCRSDetails(nullptr, working.get(), 0, 0, 4277);
    source->CopyBtnClick();
    // The copy opens in a window of its own, which the factory remembers as the last one shown.
    // The cast gives null for any other kind of form.
    auto* copy = qobject_cast<TCRSDetails*>(DBFormFactory::LastShown());
    ASSERT_TRUE(copy);
    // The copy gets a code above USER_CODE_LOW, away from the code of its source.
    EXPECT_GT(copy->GetCode(), USER_CODE_LOW);
    // The copy's usage row is already stored when the window appears, with the extent and the very
    // scope code of the source. No second scope is created, so editing the text later concerns a
    // shared scope.
    EXPECT_EQ(StoredText(*working, "select extent_code || '|' || scope_code from epsg_usage where object_table_name = "
                                   "'epsg_coordinatereferencesystem' and object_code = " +
                                       std::to_string(copy->GetCode())),
              "4390|1027");
    EXPECT_EQ(copy->Scope->toPlainText(), "Geodesy.");
    EXPECT_EQ(copy->Datum->currentIndex(), RowOfCode(copy->Datum, 6277));
    EXPECT_TRUE(copy->IsUnchanged());
    EXPECT_TRUE(recorder.Asked().empty());
    delete source.data();
}
