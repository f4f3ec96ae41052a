/*
 * Drives the ellipsoid window through saving, copying and deleting, on a working database and on a
 * locked reference one. Results are checked in the form, in the table by SQL and in the messages
 * caught by the modal recorder. Triggers and a substitute users check force the refusals that
 * ordinary data would not produce.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/gui/EllipsoidDetails.h"
#include "epsg/gui/EntityFrames.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

using EllipsoidWindow = WorkingDBTest;

TEST_F(EllipsoidWindow, AnEllipsoidGivenByItsAxesKeepsThemWhenSaved) {
    ScopedModalRecorder recorder;
    // Clarke 1866 is defined by a and b.
    auto form = std::make_unique<TEllipsoidDetails>(nullptr, working.get(), 0, 0, 7008);
    ASSERT_TRUE(form->HasEntity());
    // Comp_f marks the flattening as calculated and Comp_b the semi-minor axis. For an ellipsoid
    // given by a and b only the first may show.
    EXPECT_TRUE(form->Comp_f->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Comp_b->isVisibleTo(form.get()));
    EXPECT_FALSE(form->InvFlattening->text().isEmpty()) << "the derived flattening is shown";
    // The calculated flattening fills a field on loading, and that must not count as an edit.
    EXPECT_TRUE(form->IsUnchanged());
    form->GetIDFrame()->Name->setText("Clarke 1866 (edited)");
    ASSERT_TRUE(form->Save());
    EXPECT_TRUE(recorder.Asked().empty()) << "a save that stored the row reports no failure";
    // The middle column is a comparison, which SQLite returns as 1 when the flattening is null or
    // 0. Both ways of storing no flattening therefore pass.
    const std::string row = [&] {
        auto result = working->GetConnection()->Query(
            "select ellipsoid_name, coalesce(inv_flattening, 0) = 0, semi_minor_axis from epsg_ellipsoid "
            "where ellipsoid_code = 7008");
        return result ? result->ColumnText(0) + "|" + result->ColumnText(1) + "|" + result->ColumnText(2)
                      : std::string();
    }();
    EXPECT_EQ(row, "Clarke 1866 (edited)|1|6356583.8") << "no flattening stored, b kept";
    EXPECT_TRUE(form->Comp_f->isVisibleTo(form.get())) << "still marked as derived after the save";
}

TEST_F(EllipsoidWindow, ReferenceWindowsAreLockedAndCopiesGetAUserCode) {
    // A window on the reference database must offer no way to change it: the field is read-only
    // and all four buttons are disabled.
    auto reference = GeoWin::OpenReference();
    ASSERT_TRUE(reference);
    TEllipsoidDetails locked(nullptr, reference.get(), 0, 0, 7030);
    EXPECT_TRUE(locked.SMA->isReadOnly());
    for (QPushButton* button : {locked.NewBtn, locked.CopyBtn, locked.SaveBtn, locked.DeleteBtn})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();

    ScopedModalRecorder recorder;
    QPointer<TEllipsoidDetails> source = new TEllipsoidDetails(nullptr, working.get(), 0, 0, 7030);
    source->move(50, 60);
    // Passing an entity makes the new window a copy of it, so the name carries over, while the
    // code and the data source become the user's own.
    ASSERT_TRUE(source->CreateEntity(EntityType::Ellipsoid, source->GetEntity()));
    QPointer<DBForm> copy = DBFormFactory::LastShown();
    ASSERT_FALSE(copy.isNull());
    EXPECT_GT(copy->GetCode(), USER_CODE_LOW);
    EXPECT_EQ(copy->GetEntity()->GetName(), "WGS 84");
    EXPECT_EQ(copy->GetEntity()->meta_data.data_source, "USER");
    // The copy opens 20 pixels right and down, here at (70, 80), so it does not cover its source
    // exactly.
    EXPECT_EQ(copy->pos(), source->pos() + QPoint(20, 20));
    delete source.data();
    EXPECT_TRUE(copy.isNull()) << "a window opened from another goes with it";
}

TEST_F(EllipsoidWindow, DeleteChecksUsersFirstAndReportsAFailure) {
    // Takes the place of the real lookup and reports a user for 7030 only, so one delete is
    // blocked by it and the delete of 7001 goes on to the database.
    struct Users final : EntityUsersCheck {
        std::vector<std::string> FindUsers(EPSG_DB*, EntityType, int code) override {
            if (code == 7030)
                return {"Datum: 6326 - World Geodetic System 1984"};
            return {};
        }
    } users;
    SetEntityUsersCheck(&users);
    ScopedModalRecorder recorder;
    QPointer<TEllipsoidDetails> used = new TEllipsoidDetails(nullptr, working.get(), 0, 0, 7030);
    used->DeleteEntityClick();
    // One message means the users check ended the delete before any confirmation was asked.
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Icon, "Error");
    EXPECT_NE(recorder.Last().Text.find("still used by the following:\n\nDatum: 6326"), std::string::npos);
    EXPECT_TRUE(working->GetEllipsoidDAO()->CodeExists(7030));
    EXPECT_FALSE(used->IsReleased());

    // Makes the delete fail only after the user has confirmed it, which is the second way a delete
    // can end without removing the row.
    working->GetConnection()->Execute(
        "create trigger refuse before delete on epsg_ellipsoid begin select raise(abort, 'refused'); end");
    QPointer<TEllipsoidDetails> unused = new TEllipsoidDetails(nullptr, working.get(), 0, 0, 7001);
    recorder.QueueResult(6);  // Yes, delete
    unused->DeleteEntityClick();
    // The recorder keeps counting across both windows: the error for 7030, then the confirmation
    // and the failure for 7001.
    ASSERT_EQ(recorder.Asked().size(), 3u);
    EXPECT_EQ(recorder.Asked()[1].Text, "This record will be permanently deleted\n\n CONFIRM DELETE?");
    EXPECT_EQ(recorder.Asked()[2].Text.rfind("UNABLE TO DELETE DATA", 0), 0u) << "a failed delete is reported";
    EXPECT_FALSE(unused->IsReleased());
    // The check was registered by the address of a local object, so it must be cleared before that
    // object goes out of scope.
    SetEntityUsersCheck(nullptr);
    delete used.data();
    delete unused.data();
}
