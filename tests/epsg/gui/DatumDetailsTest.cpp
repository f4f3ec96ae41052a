/*
 * Drives the datum window against a working database: a test picks combo rows and types into
 * fields, saves, then reads epsg_datum or epsg_usage by SQL, so the stored result is checked apart
 * from what the form shows. A modal recorder answers the message boxes; an answer has to be queued
 * before the call that asks, and the texts asked are read back afterwards. In the Type combo, row
 * 0 stores as geodetic and row 1 as vertical.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include "epsg/gui/EntityListModel.h"

#include "db/SQLiteWrapper.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/DatumEntities.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/DatumDetails.h"
#include "epsg/gui/EntityFrames.h"
#include "epsg/gui/ListMediators.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"
#include "tests/epsg/gui/OperationFormFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

using DatumWindow = WorkingDBTest;

namespace {

// Reads the code from the model's first column, whatever the combo displays. Text that is not a
// number converts to 0, so a search for code 0 would also match such a row. No match gives -1.
int RowOfFirstColumnCode(ColumnComboBox* combo, int code) {
    for (int row = 0; row < combo->count(); ++row)
        if (combo->GetModel()->index(row, 0).data().toInt() == code)
            return row;
    return -1;
}

// Joins the three columns into one text, such as "geodetic|7001|8901". In SQLite, || with a null
// operand gives null, so without coalesce a vertical datum's missing codes would blank the whole
// text. Null and a stored 0 therefore both read as 0.
std::string StoredDatumRow(EPSG_DB& db, int code) {
    auto result = db.GetConnection()->Query(
        "select datum_type || '|' || coalesce(ellipsoid_code, 0) || '|' || coalesce(prime_meridian_code, 0) "
        "from epsg_datum where datum_code = " + std::to_string(code));
    return result ? result->ColumnText(0) : std::string();
}

}  // namespace

// A vertical datum switched to geodetic shows its ellipsoid and prime meridian again and needs both.
TEST_F(DatumWindow, SwitchingToGeodeticShowsAndRequiresTheEllipsoid) {
    ScopedModalRecorder recorder;
    TDatumDetails form(nullptr, working.get(), 0, 0, 5101);  // Ordnance Datum Newlyn, vertical
    ASSERT_TRUE(form.HasEntity());
    // isVisibleTo tells whether the control would show if the form were shown, so the check works
    // although the test never shows the form.
    EXPECT_FALSE(form.Ellipsoid->isVisibleTo(&form));
    EXPECT_EQ(form.windowTitle(), "Vertical Datum: Ordnance Datum Newlyn");
    OpForms::Pick(form.Type, 0);
    EXPECT_TRUE(form.Ellipsoid->isVisibleTo(&form));
    EXPECT_TRUE(form.PrimeMeridian->isVisibleTo(&form));
    EXPECT_FALSE(form.ValidateFields());
    // The No must be queued before Save, which asks whether to go on with the blank ellipsoid and
    // prime meridian. Answering No makes Save return false before the row changes.
    recorder.QueueResult(IDNO);
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "One or more fields are blank or invalid.\n\nContinue with save?");
    EXPECT_EQ(StoredDatumRow(*working, 5101), "vertical|0|0") << "nothing stored";

    OpForms::Pick(form.Ellipsoid, RowOfFirstColumnCode(form.Ellipsoid, 7001));
    OpForms::Pick(form.PrimeMeridian, RowOfFirstColumnCode(form.PrimeMeridian, 8901));
    ASSERT_TRUE(form.ValidateFields());
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(StoredDatumRow(*working, 5101), "geodetic|7001|8901");
    EXPECT_EQ(form.windowTitle(), "Geodetic Datum: Ordnance Datum Newlyn");
}

// The test leaves both combos as loaded and changes the type alone, so the save itself has to drop
// the two codes. Hidden controls must not count as blank fields either: no question may be asked.
TEST_F(DatumWindow, ASwitchToVerticalStoresNoEllipsoid) {
    ScopedModalRecorder recorder;
    TDatumDetails form(nullptr, working.get(), 0, 0, 6277);  // OSGB36
    EXPECT_TRUE(form.Ellipsoid->isVisibleTo(&form));
    OpForms::Pick(form.Type, 1);
    EXPECT_FALSE(form.Ellipsoid->isVisibleTo(&form));
    ASSERT_TRUE(form.Save());
    EXPECT_TRUE(recorder.Asked().empty());
    EXPECT_EQ(StoredDatumRow(*working, 6277), "vertical|0|0");
}

// A save the database refuses leaves the shared cached datum as it was stored.
TEST_F(DatumWindow, AFailedSaveLeavesTheCachedDatumAsStored) {
    ScopedModalRecorder recorder;
    // Fetched before the form opens, so that the pointer comparison after the failed save can show
    // the cache still hands out this very object.
    const auto cached = working->GetDatumDAO()->Get(6277);
    ASSERT_TRUE(cached);
    // A copy, because the cached object is the one a faulty save would alter; comparing it with
    // itself would prove nothing.
    const std::string name = cached->GetName();
    TDatumDetails form(nullptr, working.get(), 0, 0, 6277);
    // The trigger aborts each update of epsg_datum, so the valid edits below get as far as the
    // database and are refused there.
    working->GetConnection()->ExecuteUTF8(
        "create trigger refuse before update on epsg_datum begin select raise(abort, 'refused'); end;");
    form.GetIDFrame()->Name->setText("Edited name");
    OpForms::Pick(form.Type, 1);
    EXPECT_FALSE(form.Save());
    ASSERT_FALSE(recorder.Asked().empty());
    EXPECT_NE(recorder.Last().Text.find("UNABLE TO SAVE DATA"), std::string::npos);
    // The same object must still be cached with its old fields. This fails if a save writes the
    // edits into the shared datum and does not undo them when the update is refused.
    EXPECT_EQ(working->GetDatumDAO()->Get(6277).get(), cached.get());
    EXPECT_EQ(cached->GetName(), name);
    EXPECT_EQ(cached->datum_type, 0) << "still geodetic";
    EXPECT_EQ(cached->ellipsoid_code, 7001);
}

// A datum made with New and saved keeps the extent chosen for it in a usage row; a long name is
// shown and stored whole.
TEST_F(DatumWindow, ANewDatumGetsItsUsageAndKeepsALongName) {
    ScopedModalRecorder recorder;
    // QPointer turns null when Qt destroys the window, which matters because a window opened from
    // another is deleted along with it.
    QPointer<TDatumDetails> source = new TDatumDetails(nullptr, working.get(), 0, 0, 6277);
    ASSERT_TRUE(source->CreateEntity(EntityType::Datum, nullptr));
    // CreateEntity only reports success; the window it opened comes from the factory. The cast
    // gives null if that window is of another class.
    QPointer<TDatumDetails> made = qobject_cast<TDatumDetails*>(DBFormFactory::LastShown());
    ASSERT_FALSE(made.isNull());
    ASSERT_TRUE(made->IsNew());
    const int code = made->GetCode();
    const std::string long_name(100, 'N');
    made->GetIDFrame()->Name->setText(QString::fromStdString(long_name));
    OpForms::Pick(made->Type, 0);
    OpForms::Pick(made->Ellipsoid, RowOfFirstColumnCode(made->Ellipsoid, 7001));
    OpForms::Pick(made->PrimeMeridian, RowOfFirstColumnCode(made->PrimeMeridian, 8901));
    const int extent = RowOfFirstColumnCode(made->Extent, 1262);  // World
    // A missing extent row gives -1 and stops the test here, before that value is picked as a row.
    ASSERT_GE(extent, 0);
    OpForms::Pick(made->Extent, extent);
    ASSERT_TRUE(made->Save()) << (recorder.Asked().empty() ? "" : recorder.Last().Text);
    // Count and extent are checked as one text: "1|1262" means exactly one usage row, and for the
    // chosen extent. A second row would make it start with 2.
    auto usage = working->GetConnection()->Query(
        "select count(*) || '|' || max(extent_code) from epsg_usage where object_table_name = 'epsg_datum' and "
        "object_code = " + std::to_string(code));
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->ColumnText(0), "1|1262");
    EXPECT_EQ(working->GetDatumDAO()->Get(code)->GetName(), long_name);

    // A second window on the same code shows the name as loaded; a field with a shorter length
    // limit would cut it here.
    TDatumDetails again(nullptr, working.get(), 0, 0, code);
    EXPECT_EQ(again.GetIDFrame()->Name->text().toStdString(), long_name);
    // The opened window goes first, since deleting its source would delete it as well.
    delete made.data();
    delete source.data();
}
