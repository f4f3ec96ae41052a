/*
 * Checks the life of the database entity windows: locking, the save question on closing, moving to
 * a neighbour, creation and release. Edits made in a form's widgets reach the tables only through
 * a save, and changes made through a DAO come back to open windows as notices. A closed window is
 * freed later, so the tests call Flush and then look at a QPointer to see whether it is gone.
 * Questions are answered from a recorder's queue, filled before the close or click. The last tests
 * cover the form factory and the dispatch of notices to observers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/EllipsoidDetails.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/UOMDetails.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

TEST(DBForm, AReferenceDatabaseWindowIsLockedAndClosesWithoutAsking) {
    auto reference = GeoWin::OpenReference();
    GEOWIN_NEED(reference);
    ScopedModalRecorder recorder;
    // Allocated on the heap because closing the window also destroys it. The QPointer turns null
    // at that moment, which is how the test sees it happen.
    QPointer<TUOMDetails> form = new TUOMDetails(nullptr, reference.get(), 0, 0, 9001);
    ASSERT_TRUE(form->HasEntity());
    EXPECT_FALSE(form->IsEditable());
    EXPECT_TRUE(form->FactorB->isReadOnly());
    EXPECT_TRUE(form->GetIDFrame()->Name->isReadOnly());
    // Code can still change the widgets of a locked window, since read-only in Qt stops only the
    // user. The list has to be reset by a call, and the altered factor must not lead to a save
    // question on closing.
    form->Type->setCurrentIndex(2);
    DBForm::RestoreLockedSelection(form->Type);
    EXPECT_EQ(form->Type->currentIndex(), 0) << "a locked list snaps back to the shown entry";
    form->FactorB->setText("2");
    form->close();
    EXPECT_TRUE(recorder.Asked().empty());
    GeoWin::Flush();
    EXPECT_TRUE(form.isNull());
}

using DBFormOnWorking = WorkingDBTest;

TEST_F(DBFormOnWorking, CloseQuestionCancelNoAndYes) {
    const std::string question = "Unit of Measure 9002 \"foot\" has been edited and not saved.\n\n Save now?";
    ScopedModalRecorder recorder;
    QPointer<TUOMDetails> form = new TUOMDetails(nullptr, working.get(), 0, 0, 9002);
    ASSERT_TRUE(form->IsEditable());
    form->GetIDFrame()->Name->setText("foot (edited)");
    // The answer has to be waiting before close is called, since the question is asked and
    // answered during that call.
    recorder.QueueResult(IDCANCEL);
    form->close();
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, question) << "the stored name, not the edited one";
    GeoWin::Flush();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->GetIDFrame()->Name->text(), "foot (edited)") << "Cancel keeps the edits";

    recorder.QueueResult(IDNO);
    form->close();
    GeoWin::Flush();
    EXPECT_TRUE(form.isNull());
    // Drops the cached objects, so the name is read from the table and not from an object that the
    // form may have shared.
    working->ClearCaches();
    EXPECT_EQ(working->GetUOMDAO()->Get(9002)->GetName(), "foot");

    // The pointer became null with the old window and now holds a new one, opened on the same
    // record for the Yes branch.
    form = new TUOMDetails(nullptr, working.get(), 0, 0, 9002);
    form->FactorC->setText("0.5");
    recorder.QueueResult(IDYES);
    form->close();
    GeoWin::Flush();
    EXPECT_TRUE(form.isNull());
    working->ClearCaches();
    EXPECT_DOUBLE_EQ(working->GetUOMDAO()->Get(9002)->factor_c, 0.5);
    form = new TUOMDetails(nullptr, working.get(), 0, 0, 9002);
    EXPECT_EQ(form->FactorC->text(), "0.5") << "reopening shows the stored edit";
    delete form.data();
}

TEST_F(DBFormOnWorking, NextWithUnsavedEditsAsksFirstAndOpensTheNeighbour) {
    ScopedModalRecorder recorder;
    QPointer<TUOMDetails> form = new TUOMDetails(nullptr, working.get(), 0, 0, 9001);
    form->move(40, 50);
    // Moving on replaces the window: the old one is freed and the neighbour opens as a form of its
    // own, so the test has to fetch it from the factory.
    form->NavigateClick(form->NextBtn);
    EXPECT_TRUE(recorder.Asked().empty()) << "nothing edited, nothing asked";
    GeoWin::Flush();
    EXPECT_TRUE(form.isNull());
    QPointer<DBForm> next = DBFormFactory::LastShown();
    ASSERT_FALSE(next.isNull());
    EXPECT_EQ(next->GetCode(), working->GetUOMDAO()->GetNextCode(9001));
    EXPECT_EQ(next->pos(), QPoint(40, 50)) << "the neighbour takes the same place";
    auto* unit = static_cast<TUOMDetails*>(next.data());
    unit->FactorB->setText("7");
    recorder.QueueResult(IDCANCEL);
    unit->NavigateClick(unit->NextBtn);
    ASSERT_EQ(recorder.Asked().size(), 1u);
    GeoWin::Flush();
    ASSERT_FALSE(next.isNull()) << "Cancel keeps the window and its edit";
    EXPECT_EQ(unit->FactorB->text(), "7");
    delete next.data();
}

TEST_F(DBFormOnWorking, AFailingStoreIsReportedAndKeepsTheWindow) {
    // The trigger aborts each update of the unit table, so the save fails inside the database
    // while the form's own checks have nothing to object to.
    working->GetConnection()->Execute(
        "create trigger refuse before update on epsg_unitofmeasure begin select raise(abort, 'refused'); end");
    ScopedModalRecorder recorder;
    QPointer<TUOMDetails> form = new TUOMDetails(nullptr, working.get(), 0, 0, 9002);
    form->FactorB->setText("3");
    recorder.QueueResult(IDYES);
    form->close();
    // The first message is the save question, answered with Yes, and the second is the error that
    // follows.
    ASSERT_EQ(recorder.Asked().size(), 2u);
    EXPECT_EQ(recorder.Asked()[1].Icon, "Error");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(recorder.Asked()[1].Text.rfind("UNABLE TO SAVE DATA", 0), 0u) << recorder.Asked()[1].Text;
    GeoWin::Flush();
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->FactorB->text(), "3");
    delete form.data();
}

TEST_F(DBFormOnWorking, AWindowWhoseEntityIsDeletedElsewhereClosesAtTheNextNotice) {
    auto unit = std::make_shared<UOM>();
    // The code starts at 0 and is read back after Add, which puts the assigned code into the same
    // object.
    unit->uom_code = 0;
    unit->unit_of_meas_name = "chain (test)";
    unit->unit_of_meas_type = 0;
    unit->target_uom_code = 9001;
    unit->factor_b = 20.1168;
    unit->factor_c = 1;
    ASSERT_TRUE(working->GetUOMDAO()->Add(unit));
    const int code = unit->uom_code;
    QPointer<TUOMDetails> form = new TUOMDetails(nullptr, working.get(), 0, 0, code);
    // A second window on another unit shows that the notice releases only the window whose record
    // is gone.
    QPointer<TUOMDetails> other = new TUOMDetails(nullptr, working.get(), 0, 0, 9001);
    ASSERT_TRUE(form->HasEntity());
    ASSERT_TRUE(working->GetUOMDAO()->Delete(code));
    // Release happens during the Delete call, while the window itself is freed only by the Flush
    // that follows. The form can therefore still be asked here.
    EXPECT_TRUE(form->IsReleased());
    EXPECT_FALSE(other->IsReleased());
    GeoWin::Flush();
    EXPECT_TRUE(form.isNull());
    ASSERT_FALSE(other.isNull());
    delete other.data();
}

// In a table of one row the code is first and last at once: both arrows are off.
TEST_F(DBFormOnWorking, NewStoresNothingUntilSaved) {
    ScopedModalRecorder recorder;
    QPointer<TEllipsoidDetails> source = new TEllipsoidDetails(nullptr, working.get(), 0, 0, 7030);
    // Read before the window is made, so it is the code that the new record should receive.
    const int code = working->GetEllipsoidDAO()->GetNextUserCode();
    ASSERT_TRUE(source->CreateEntity(EntityType::Ellipsoid, nullptr));
    QPointer<DBForm> made = DBFormFactory::LastShown();
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made->GetCode(), code);
    EXPECT_TRUE(made->IsNew());
    EXPECT_FALSE(working->GetEllipsoidDAO()->CodeExists(code)) << "shown, not stored";
    // A notice from another save keeps the unsaved record in its window.
    ASSERT_TRUE(working->GetEllipsoidDAO()->Save(working->GetEllipsoidDAO()->Get(7030)));
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made->HasEntity());
    made->close();
    GeoWin::Flush();
    EXPECT_TRUE(made.isNull());
    EXPECT_FALSE(working->GetEllipsoidDAO()->CodeExists(code)) << "closed unedited: nothing stored";

    // The first window was closed without storing anything, so its code is free again and this
    // window gets the same one.
    ASSERT_TRUE(source->CreateEntity(EntityType::Ellipsoid, nullptr));
    QPointer<TEllipsoidDetails> edited = qobject_cast<TEllipsoidDetails*>(DBFormFactory::LastShown());
    ASSERT_FALSE(edited.isNull());
    // A second New while the first is unsaved takes the code after it.
    ASSERT_TRUE(source->CreateEntity(EntityType::Ellipsoid, nullptr));
    QPointer<DBForm> second = DBFormFactory::LastShown();
    ASSERT_TRUE(second);
    // The code before it is held by an open window and not by a stored row, so looking at the
    // table alone would hand out the same code twice.
    EXPECT_EQ(second->GetCode(), code + 1);
    edited->GetIDFrame()->Name->setText("Test ellipsoid");
    edited->SMA->setText("6378000");
    edited->InvFlattening->setText("298");
    edited->UOM->setCurrentIndex(0);
    ASSERT_TRUE(edited->Save()) << (recorder.Asked().empty() ? "" : recorder.Last().Text);
    EXPECT_FALSE(edited->IsNew());
    ASSERT_TRUE(working->GetEllipsoidDAO()->CodeExists(code));
    EXPECT_EQ(working->GetEllipsoidDAO()->Get(code)->GetName(), "Test ellipsoid");
    // Saving one new record must not store the other one still open beside it.
    EXPECT_FALSE(working->GetEllipsoidDAO()->CodeExists(code + 1));

    // A window that reads only stored records gets the new one stored first, as before.
    const int unit = working->GetUOMDAO()->GetNextUserCode();
    ASSERT_TRUE(source->CreateEntity(EntityType::UOM, nullptr));
    ASSERT_TRUE(DBFormFactory::LastShown());
    EXPECT_EQ(DBFormFactory::LastShown()->GetCode(), unit);
    EXPECT_FALSE(DBFormFactory::LastShown()->IsNew());
    EXPECT_TRUE(working->GetUOMDAO()->CodeExists(unit));
    delete source.data();
}

TEST(DBForm, AOneRowTableDisablesBothArrows) {
    TestSupport::TempDir dir;
    auto db = EPSG_DB::CreateWorking(dir.File("one.db"), dir.Path().string(), false);
    ASSERT_FALSE(db->IsInError());
    db->GetConnection()->Execute("delete from epsg_unitofmeasure");
    // The rows were deleted by plain SQL, behind the DAOs' backs, so cached units have to be
    // dropped before the single row is added.
    db->ClearCaches();
    auto unit = std::make_shared<UOM>();
    unit->uom_code = 40001;
    unit->unit_of_meas_name = "only";
    // The unit refers to itself as its target with both factors 1, so it needs no other row in the
    // emptied table.
    unit->target_uom_code = 40001;
    unit->factor_b = unit->factor_c = 1;
    ASSERT_TRUE(db->GetUOMDAO()->Save(unit));
    TUOMDetails form(nullptr, db.get(), 0, 0, 40001);
    EXPECT_FALSE(form.PreviousBtn->isEnabled());
    EXPECT_FALSE(form.NextBtn->isEnabled());
}

TEST(DBFormFactory, CodeZeroAndKindsWithoutAWindowOpenNothing) {
    auto reference = GeoWin::OpenReference();
    GEOWIN_NEED(reference);
    // Three ways to open nothing: code 0, a kind that has no window, and a code that isn't in the
    // database. Each must be reported to the caller by false or null.
    EXPECT_FALSE(DBFormFactory::ShowForm(EntityType::UOM, nullptr, 0, reference.get()));
    EXPECT_EQ(DBFormFactory::CreateForm(EntityType::Usage, nullptr, 1, 0, 0, reference.get()), nullptr);
    EXPECT_FALSE(DBFormFactory::ShowForm(EntityType::UOM, nullptr, 424242, reference.get()));
    GeoWin::Flush();
    QWidget owner;
    owner.move(100, 120);
    ASSERT_TRUE(DBFormFactory::ShowForm(EntityType::UOM, &owner, 9001, reference.get()));
    QPointer<DBForm> shown = DBFormFactory::LastShown();
    ASSERT_FALSE(shown.isNull());
    // The owner stands at (100, 120), so the new window belongs at (120, 140).
    EXPECT_EQ(shown->pos(), QPoint(120, 140)) << "20 pixels down and right of its owner";
}

// An observer that frees another during a notice must not leave the database calling the freed one.
TEST(EPSGDBNotices, AnObserverRemovedDuringDispatchIsNotCalled) {
    // On its first notice a watcher unregisters and deletes its victim, then clears the pointer so
    // that a further notice can't delete it again.
    struct Watcher final : EPSG_DB_Observer {
        EPSG_DB* db = nullptr;
        Watcher* victim = nullptr;
        int calls = 0;
        void OnEntityTypeChanged(EntityType) override {
            ++calls;
            if (victim) {
                db->RemoveObserver(victim);
                delete victim;
                victim = nullptr;
            }
        }
        void OnDatabaseChanged() override {}
        void OnDatabaseClosed() override {}
    };
    EPSG_DB db(EPSG_DB_WORKING, "", "", true, false);
    Watcher first;
    auto* second = new Watcher;
    first.db = &db;
    first.victim = second;
    // The order matters: the first watcher has to be called before the second, so that the second
    // is already freed when its turn would come.
    db.AddObserver(&first);
    db.AddObserver(second);
    db.NotifyEntityTypeChanged(EntityType::UOM);
    EXPECT_EQ(first.calls, 1);
    // The watcher lives on the stack and is destroyed before the database, which was declared
    // earlier, so it is unregistered while both still exist.
    db.RemoveObserver(&first);
}
