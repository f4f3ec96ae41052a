#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QStandardItemModel>

#include "db/SQLiteWrapper.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/DatumDetails.h"
#include "epsg/gui/ListMediators.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

using DatumWindow = WorkingDBTest;

namespace {

void Pick(QComboBox* combo, int row) {
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

int RowOfCode(ColumnComboBox* combo, int code) {
    for (int row = 0; row < combo->count(); ++row)
        if (combo->GetModel()->index(row, 0).data().toInt() == code)
            return row;
    return -1;
}

std::string Stored(EPSG_DB& db, int code) {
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
    EXPECT_FALSE(form.Ellipsoid->isVisibleTo(&form));
    EXPECT_EQ(form.windowTitle(), "Vertical Datum: Ordnance Datum Newlyn");
    Pick(form.Type, 0);
    EXPECT_TRUE(form.Ellipsoid->isVisibleTo(&form));
    EXPECT_TRUE(form.PrimeMeridian->isVisibleTo(&form));
    EXPECT_FALSE(form.ValidateFields());
    recorder.QueueResult(IDNO);
    EXPECT_FALSE(form.Save());
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(recorder.Last().Text, "One or more fields are blank or invalid.\n\nContinue with save?");
    EXPECT_EQ(Stored(*working, 5101), "vertical|0|0") << "nothing stored";

    Pick(form.Ellipsoid, RowOfCode(form.Ellipsoid, 7001));
    Pick(form.PrimeMeridian, RowOfCode(form.PrimeMeridian, 8901));
    ASSERT_TRUE(form.ValidateFields());
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(Stored(*working, 5101), "geodetic|7001|8901");
    EXPECT_EQ(form.windowTitle(), "Geodetic Datum: Ordnance Datum Newlyn");
}

TEST_F(DatumWindow, ASwitchToVerticalStoresNoEllipsoid) {
    ScopedModalRecorder recorder;
    TDatumDetails form(nullptr, working.get(), 0, 0, 6277);  // OSGB36
    EXPECT_TRUE(form.Ellipsoid->isVisibleTo(&form));
    Pick(form.Type, 1);
    EXPECT_FALSE(form.Ellipsoid->isVisibleTo(&form));
    ASSERT_TRUE(form.Save());
    EXPECT_TRUE(recorder.Asked().empty());
    EXPECT_EQ(Stored(*working, 6277), "vertical|0|0");
}
