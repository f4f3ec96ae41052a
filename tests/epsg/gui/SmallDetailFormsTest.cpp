// The detail windows of prime meridians, parameters, extents, coordinate systems, methods, axes and
// axis names, on a working database that holds the v10.019 reference rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QToolButton>

#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/CoordAxisDetails.h"
#include "epsg/gui/CoordAxisNameDetails.h"
#include "epsg/gui/CoordOpMethodDetails.h"
#include "epsg/gui/CoordSysDetails.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ExtentDetails.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/gui/ParmDetails.h"
#include "epsg/gui/PrimeMeridianDetails.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

namespace {

// The result is null when the factory gives no window or one of another class, so callers check it
// before use. They also own the window, since it is opened without a parent.
template <class Form>
Form* Open(EPSG_DB* db, EntityType type, int code) {
    return qobject_cast<Form*>(DBFormFactory::CreateForm(type, nullptr, code, 0, 0, db));
}

// Closes the window answering Yes to the close question; true when it asked.
bool CloseSaving(DBForm* form, ScopedModalRecorder& recorder) {
    // The recorder is shared by several windows, so the count before closing is kept and only a
    // rise in it means that this window asked.
    const std::size_t asked = recorder.Asked().size();
    // The answer must be queued first, because the question comes up inside close() and the call
    // waits for it.
    recorder.QueueResult(IDYES);
    QPointer<DBForm> watched = form;
    form->close();
    // Closing leaves the deletion to the event loop. Without this flush the window would still
    // exist and the QPointer would not be null yet.
    GeoWin::Flush();
    EXPECT_TRUE(watched.isNull());
    return recorder.Asked().size() > asked;
}

}  // namespace

using DetailForms = WorkingDBTest;

// Each case opens a window on a working database, edits one field, closes with Yes and opens the
// same code again, so the value has gone through the database and back. The last two cases are for
// windows that accept typing but store nothing: they close without a question and show the old
// text again.
TEST_F(DetailForms, EditsAreStoredThroughTheCloseQuestionAndShownOnReopening) {
    struct Case {
        const char* what;
        EntityType type;
        int code;
        // Both functions cast to the window class without a check, so the entity type in the same
        // row must be the one that opens that class.
        std::function<void(DBForm&)> edit;
        std::function<std::string(DBForm&)> shown;
        bool asks;
        // What the reopened window shows, which may differ from what was typed: " down " comes
        // back as "down", and "two" as "0" because it is not a number.
        std::string expected;
    } cases[] = {
        {"prime meridian longitude", EntityType::PrimeMeridian, 8903,
         [](DBForm& f) { static_cast<TPrimeMeridianDetails&>(f).GLon->setText("2.6"); },
         [](DBForm& f) { return static_cast<TPrimeMeridianDetails&>(f).GLon->text().toStdString(); }, true, "2.6"},
        {"coordinate system type", EntityType::CoordSys, 6422,
         [](DBForm& f) { static_cast<TCoordSysDetails&>(f).Type->setCurrentIndex(4); },
         [](DBForm& f) { return static_cast<TCoordSysDetails&>(f).Type->currentText().toStdString(); }, true,
         "spherical"},
        {"axis orientation, blanks dropped", EntityType::CoordAxis, 114,
         [](DBForm& f) { static_cast<TCoordAxisDetails&>(f).Orientation->setText(" down "); },
         [](DBForm& f) { return static_cast<TCoordAxisDetails&>(f).Orientation->text().toStdString(); }, true,
         "down"},
        {"axis order not a number", EntityType::CoordAxis, 2,
         [](DBForm& f) { static_cast<TCoordAxisDetails&>(f).Order->setText("two"); },
         [](DBForm& f) { return static_cast<TCoordAxisDetails&>(f).Order->text().toStdString(); }, true, "0"},
        {"axis name description", EntityType::CoordAxisName, 9906,
         [](DBForm& f) { static_cast<TCoordAxisNameDetails&>(f).Description->setPlainText("Edited"); },
         [](DBForm& f) { return static_cast<TCoordAxisNameDetails&>(f).Description->toPlainText().toStdString(); },
         true, "Edited"},
        {"a parameter stores nothing", EntityType::CoordOpParm, 8801,
         [](DBForm& f) { static_cast<TParmDetails&>(f).Description->setPlainText("Edited"); },
         [](DBForm& f) {
             // Eight characters of the long stored description are enough to tell it from
             // "Edited".
             return static_cast<TParmDetails&>(f).Description->toPlainText().left(8).toStdString();
         },
         false, "The lati"},
        {"a method stores nothing", EntityType::CoordOpMethod, 9807,
         [](DBForm& f) { static_cast<TCoordOpMethodDetails&>(f).Reversible->setCurrentIndex(0); },
         [](DBForm& f) { return static_cast<TCoordOpMethodDetails&>(f).Reversible->currentText().toStdString(); },
         false, "Yes"},
    };
    ScopedModalRecorder recorder;
    for (const Case& c : cases) {
        DBForm* form = DBFormFactory::CreateForm(c.type, nullptr, c.code, 0, 0, working.get());
        ASSERT_NE(form, nullptr) << c.what;
        ASSERT_TRUE(form->HasEntity()) << c.what;
        EXPECT_TRUE(form->IsEditable()) << c.what;
        c.edit(*form);
        EXPECT_EQ(CloseSaving(form, recorder), c.asks) << c.what;
        // Drops the entities held in memory, so the reopened window reads what was stored and not
        // the object that was just edited.
        working->ClearCaches();
        DBForm* reopened = DBFormFactory::CreateForm(c.type, nullptr, c.code, 0, 0, working.get());
        ASSERT_TRUE(reopened && reopened->HasEntity()) << c.what;
        EXPECT_EQ(c.shown(*reopened), c.expected) << c.what;
        // Loading a value and formatting it for the fields must not look like an edit, or closing
        // an untouched window would ask to save.
        EXPECT_TRUE(reopened->IsUnchanged()) << c.what;
        // Deleted directly, not closed, so no close question is involved and the next case starts
        // with no window left open.
        delete reopened;
    }
    // A store that failed with an error message would show up here even if the close question
    // itself went as expected.
    for (const auto& question : recorder.Asked())
        EXPECT_NE(question.Icon, "Error") << question.Text;
}

TEST(DetailFormsOnReference, EveryWindowIsReadOnly) {
    auto reference = GeoWin::OpenReference();
    GEOWIN_NEED(reference);
    ScopedModalRecorder recorder;
    const std::pair<EntityType, int> opened[] = {
        {EntityType::PrimeMeridian, 8903}, {EntityType::CoordOpParm, 8801}, {EntityType::Extent, 1262},
        {EntityType::CoordSys, 4400},      {EntityType::CoordOpMethod, 9807}, {EntityType::CoordAxis, 1},
        {EntityType::CoordAxisName, 9906},
    };
    for (const auto& [type, code] : opened) {
        std::unique_ptr<DBForm> form(DBFormFactory::CreateForm(type, nullptr, code, 0, 0, reference.get()));
        ASSERT_TRUE(form && form->HasEntity()) << code;
        EXPECT_FALSE(form->IsEditable()) << code;
        for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
            // The window is not shown, so isVisible() would be false for each field. isVisibleTo()
            // tells whether the field would appear with its window, which leaves out the fields
            // that are hidden on purpose.
            if (edit->isVisibleTo(form.get())) {
                EXPECT_TRUE(edit->isReadOnly()) << code << " " << edit->objectName().toStdString();
            }
        }
        for (QPlainTextEdit* memo : form->findChildren<QPlainTextEdit*>())
            EXPECT_TRUE(memo->isReadOnly()) << code;
        // Closing after typing asks nothing: a reference window stores nothing.
        if (auto* name = form->GetIDFrame()->Name)
            name->setText("typed");
        // No flush follows, because the unique_ptr still owns the window and deletes it at the end
        // of the pass; a flush could delete it first and leave the pointer dangling.
        form->close();
    }
    EXPECT_TRUE(recorder.Asked().empty());
}

// An axis row names a single coordinate system, so choosing an axis of another system must copy
// its definition and not relink the row. The first half covers a system that already has a row in
// that place, the second one that needs new rows.
TEST_F(DetailForms, AChangedAxisIsStoredWithItsSystemWithoutTakingAnotherSystemsAxis) {
    ScopedModalRecorder recorder;
    // Fetches the axis anew on each call, so the same lambda gives the current state before and
    // after the caches are cleared.
    auto axis = [&](int code) { return working->GetCoordAxisDAO()->Get(code); };
    // 4400 is E, N; axis 42 is the Y (north) of 4499.
    QPointer<TCoordSysDetails> form = Open<TCoordSysDetails>(working.get(), EntityType::CoordSys, 4400);
    ASSERT_TRUE(form);
    // Axis mediators count from 0, so number 2 is the window's Axis 3.
    EXPECT_EQ(form->GetAxisMediator(2).GetItemIndex(), -1) << "a two-axis system leaves Axis 3 empty";
    // With the variable set, pictures of the windows are written to the folder it names; the
    // checks do not depend on them.
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS")) {
        form->grab().save(QString(keep) + "/coordsys.png");
        std::unique_ptr<DBForm> one(DBFormFactory::CreateForm(EntityType::CoordAxis, nullptr, 1, 0, 0, working.get()));
        one->grab().save(QString(keep) + "/axis.png");
        one.reset(DBFormFactory::CreateForm(EntityType::PrimeMeridian, nullptr, 8903, 0, 0, working.get()));
        one->grab().save(QString(keep) + "/meridian.png");
    }
    // Mediator 1 is the second axis. Saving writes the definition of axis 42 into row 2, which
    // 4400 already owns, so row 2 gets the abbreviation "Y" and row 42 remains with 4499.
    form->GetAxisMediator(1).SelectCode(42);
    EXPECT_FALSE(form->IsUnchanged());
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(axis(2)->coord_axis_abbreviation, "Y") << "4400's own second axis takes the definition";
    EXPECT_EQ(axis(2)->coord_sys_code, 4400);
    EXPECT_EQ(axis(42)->coord_sys_code, 4499) << "4499 keeps its axis";
    // Deleting the window resets the QPointer, which is then used again for the next system.
    delete form.data();
    working->ClearCaches();
    EXPECT_EQ(working->GetCoordSysDAO()->Get(4400)->GetName(),
              "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m.")
        << "a name longer than a line is stored whole";

    // A third dimension needs a third axis, which becomes a new axis of the system.
    form = Open<TCoordSysDetails>(working.get(), EntityType::CoordSys, 6499);
    ASSERT_TRUE(form);
    // The list starts at one dimension, so index 2 stands for three, as the stored value confirms
    // further down.
    form->Dimension->setCurrentIndex(2);
    EXPECT_FALSE(form->ValidateFields()) << "axes 2 and 3 are empty";
    // Both choices are axes of 4400 and serve as patterns here: 1 for the second place and 2 for
    // the third.
    form->GetAxisMediator(1).SelectCode(1);
    form->GetAxisMediator(2).SelectCode(2);
    EXPECT_TRUE(form->ValidateFields());
    ASSERT_TRUE(form->Save());
    delete form.data();
    working->ClearCaches();
    auto system = working->GetCoordSysDAO()->Get(6499);
    ASSERT_EQ(system->dimension, 3);
    ASSERT_TRUE(system->axis2 && system->axis3);
    // The new row gets a code from the user range, takes "north" from axis 2 and has order 3 from
    // its place in the system. Axis 2 itself still belongs to 4400.
    EXPECT_GT(system->axis3->GetCode(), USER_CODE_LOW);
    EXPECT_EQ(system->axis3->coord_axis_orientation, "north");
    EXPECT_EQ(system->axis3->coord_axis_order, 3);
    EXPECT_EQ(axis(2)->coord_sys_code, 4400);
    // Neither the failed validation nor the two saves brought up a message.
    EXPECT_TRUE(recorder.Asked().empty());
}

TEST_F(DetailForms, AMethodShowsItsParametersInOrderAndAShortFormula) {
    ScopedModalRecorder recorder;
    std::unique_ptr<TCoordOpMethodDetails> tm(Open<TCoordOpMethodDetails>(working.get(), EntityType::CoordOpMethod, 9807));
    ASSERT_TRUE(tm);
    EXPECT_EQ(tm->windowTitle(), "Coord Operation Method: Transverse Mercator");
    ASSERT_EQ(tm->ParmGrid->rowCount(), 5);
    EXPECT_EQ(tm->ParmGrid->item(0, 0)->text(), "1");
    EXPECT_EQ(tm->ParmGrid->item(0, 1)->text(), "8801");
    EXPECT_EQ(tm->ParmGrid->item(4, 3)->text(), "No");
    // The short text keeps within 50 characters with its closing dots included, while the Formula
    // field holds the whole text.
    EXPECT_LE(tm->FormulaDropDown->text().size(), 50);
    EXPECT_TRUE(tm->FormulaDropDown->text().endsWith("..."));
    EXPECT_GT(tm->Formula->toPlainText().size(), 50);
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        tm->grab().save(QString(keep) + "/method.png");
    // Double-clicking a row opens that parameter's window.
    tm->ParmGrid->setCurrentCell(0, 2);
    // The slot is called directly in place of a mouse event and works on the current row, so the
    // cell has to be set first. Row 0 holds parameter 8801, the code expected of the new window.
    tm->ParmGridDblClick();
    QPointer<DBForm> parameter = DBFormFactory::LastShown();
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->GetCode(), 8801);
    // Destroying the method window must take the parameter window with it; the QPointer shows this
    // without touching a deleted object.
    tm.reset();
    EXPECT_TRUE(parameter.isNull()) << "owned by the window that opened it";

    std::unique_ptr<TCoordOpMethodDetails> bare(Open<TCoordOpMethodDetails>(working.get(), EntityType::CoordOpMethod, 9602));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->ParmGrid->rowCount(), 1) << "a method without parameters shows one empty row";
    // The one row has no items in it, so code that reads this grid must expect a null item.
    EXPECT_EQ(bare->ParmGrid->item(0, 1), nullptr);
}

namespace {

// Red pixels in a column of the picture, between two rows.
int RedIn(const QImage& picture, int column, int from_row, int to_row) {
    // Both end rows are included. Only pure red counts, so a pixel blended with the map behind it
    // is left out.
    int red = 0;
    for (int row = from_row; row <= to_row; ++row)
        if (picture.pixelColor(column, row) == QColor(Qt::red))
            ++red;
    return red;
}

}  // namespace

TEST_F(DetailForms, ExtentsAreDrawnOnTheWorldMapAndAnEarlierOutlineIsErased) {
    ScopedModalRecorder recorder;
    // Fiji crosses 180 degrees: two boxes reaching both edges of the map.
    std::unique_ptr<TExtentDetailsForm> form(Open<TExtentDetailsForm>(working.get(), EntityType::Extent, 1094));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Extent: Fiji - onshore");
    EXPECT_TRUE(form->BoundN->isReadOnly()) << "read-only in a working database too";
    // A reference to the window's own picture, used only until the next drawing; later checks take
    // a copy.
    const QImage& fiji = form->GetMapPicture();
    // The middle row stands for the equator. Fiji lies south of it, so the search runs from there
    // down to the bottom.
    const int middle = fiji.height() / 2;
    EXPECT_GT(RedIn(fiji, 0, middle, fiji.height() - 1), 0) << "the western piece starts at the left edge";
    EXPECT_GT(RedIn(fiji, fiji.width() - 1, middle, fiji.height() - 1), 0);
    form->resize(1138, 620);
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        form->grab().save(QString(keep) + "/extent.png");

    // Read-only fields refuse typing but still accept setText, which lets the test move the box to
    // 0 to 10 degrees north and east. The map changes when DrawExtentOnMap is called.
    form->BoundN->setText("10");
    form->BoundS->setText("0");
    form->BoundW->setText("0");
    form->BoundE->setText("10");
    form->DrawExtentOnMap();
    // A copy, because the window draws again below and the two pictures are then compared.
    const QImage moved = form->GetMapPicture();
    EXPECT_EQ(RedIn(moved, 0, middle, moved.height() - 1), 0) << "the earlier outline is gone";
    // Greenwich is in the middle column and forms the west side of the new box, and the box stands
    // on the equator, so its red line is looked for in the 40 rows above the middle.
    EXPECT_GT(RedIn(moved, moved.width() / 2, middle - 40, middle), 0);

    // The map's projection is the program's own: a database without World Mercator draws the same.
    ASSERT_TRUE(working->GetCoordRefSysDAO()->Delete(3395));
    form->DrawExtentOnMap();
    // The whole pictures are compared pixel by pixel, so even a box shifted by one pixel would
    // fail.
    EXPECT_EQ(form->GetMapPicture(), moved);
}

// Two windows on the same database are open at once. Saving the name window must refresh both the
// title and the name list of the axis window, which is neither reopened nor told by the test.
TEST_F(DetailForms, ARenamedAxisNameShowsAtOnceInAnOpenAxisWindow) {
    ScopedModalRecorder recorder;
    std::unique_ptr<TCoordAxisDetails> axis(Open<TCoordAxisDetails>(working.get(), EntityType::CoordAxis, 1));
    std::unique_ptr<TCoordAxisNameDetails> name(
        Open<TCoordAxisNameDetails>(working.get(), EntityType::CoordAxisName, 9906));
    ASSERT_TRUE(axis && name);
    EXPECT_EQ(axis->windowTitle(), "Coordinate Axis: Easting");
    name->GetIDFrame()->Name->setText("Easting (edited)");
    ASSERT_TRUE(name->Save());
    EXPECT_EQ(axis->windowTitle(), "Coordinate Axis: Easting (edited)");
    EXPECT_TRUE(axis->Name->currentText().contains("Easting (edited)")) << axis->Name->currentText().toStdString();
    // The new name belongs to another entity, so the refresh must not count as an edit of the
    // axis; otherwise closing its window would ask to save.
    EXPECT_TRUE(axis->IsUnchanged());
}
