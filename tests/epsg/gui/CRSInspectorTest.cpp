/*
 * Drives the CRS inspector, both the frame that can be embedded and the window around it, through
 * live Qt widgets on real databases. A test loads a CRS by code, moves through the tree by method
 * call or by changing the current item, then reads the form, labels and buttons that result.
 * Message boxes go to a modal recorder, which hands out queued answers and keeps the questions, so
 * it is set up first and answers are queued before the step that asks. Edits and deletions are
 * made on the fixture's working database.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <iostream>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "db/SQLiteWrapper.h"
#include "epsg/gui/CRSInspectorForm.h"
#include "epsg/gui/CRSInspectorFrame.h"
#include "epsg/gui/DBForm.h"
#include "epsg/gui/DatumDetails.h"
#include "gui/MessageBoxes.h"
#include "epsg/gui/ListMediators.h"
#include "gui/ModalResponder.h"
#include "tests/epsg/gui/GeoWinFixtures.h"

using namespace Gui;
using namespace Domain::EPSG;

using CRSInspectorTest = WorkingDBTest;

namespace {

// Finds the first match in tree order, or -1. "Transformations" also matches the first heading
// whatever its label says, so callers need not know the heading's exact text.
int NodeOf(const TCRSInspectorFrame& frame, const std::string& label) {
    const TreeNodeList& nodes = frame.GetNodes();
    for (size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k].label == label || (label == "Transformations" && nodes[k].isHeading))
            return static_cast<int>(k);
    return -1;
}

// Deferred deletions normally wait for the event loop, which these tests do not run. A null
// receiver delivers them for every object at once, so the checks that follow see the objects gone.
void DeleteLater() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST_F(CRSInspectorTest, TreeAndDetailsOfBritishNationalGrid) {
    ScopedModalRecorder recorder;
    QWidget host;
    host.resize(900, 600);
    // Declared after its parent, so it is destroyed first; in the other order the host would
    // delete a child that lives on the stack.
    TCRSInspectorFrame frame(&host, nullptr, working.get());
    frame.ShowCRS(27700, false);
    frame.ShowNode(0);
    ASSERT_EQ(frame.GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(frame.GetTree()->topLevelItem(0)->text(0), "CRS: OSGB36 / British National Grid");
    EXPECT_TRUE(frame.GetTree()->topLevelItem(0)->isExpanded());

    const int datum = NodeOf(frame, "Datum");
    // Node 0 is the CRS itself, so a result above 0 rules out both the root and the -1 of a failed
    // search.
    ASSERT_GT(datum, 0);
    frame.ShowNode(datum);
    ASSERT_NE(frame.GetCurrentForm(), nullptr);
    EXPECT_EQ(frame.GetCurrentForm()->GetCode(), 6277);
    EXPECT_EQ(frame.EntityTypeLabel->text(), "Datum:");
    EXPECT_EQ(frame.EntityNameLabel->text(), "Ordnance Survey of Great Britain 1936");
    EXPECT_TRUE(frame.SaveButton->isEnabled());

    // The base CRS has its transformations under the header, listed in the memo.
    const int header = NodeOf(frame, "Transformations");
    ASSERT_GT(header, 0);
    // Leaving edited details asks first; Cancel keeps the form and its edits.
    auto* details = dynamic_cast<TDatumDetails*>(frame.GetCurrentForm());
    ASSERT_NE(details, nullptr);
    details->Origin->setPlainText("Edited origin");
    // Queued before the click, because the question comes up inside setCurrentItem and needs its
    // answer there.
    recorder.QueueResult(IDCANCEL);
    frame.GetTree()->setCurrentItem(frame.GetItem(header));  // a click on the header
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_EQ(frame.GetCurrentForm(), details);
    // After Cancel the tree must go back to the datum row, or the selection and the form would
    // disagree.
    EXPECT_EQ(frame.GetTree()->currentItem(), frame.GetItem(datum));
    EXPECT_EQ(details->Origin->toPlainText(), "Edited origin");
    // No discards the edits, so the move goes through. A heading has no entity form, hence the
    // null form and the disabled Save button.
    recorder.QueueResult(IDNO);
    frame.SelectNode(header);
    EXPECT_EQ(frame.GetCurrentForm(), nullptr);
    EXPECT_FALSE(frame.SaveButton->isEnabled());
    EXPECT_TRUE(frame.DetailsText->toPlainText().startsWith("1195: OSGB36 to WGS 84 (1)"));

    // A code without a CRS empties the tree and keeps the code shown before.
    frame.ShowCRS(999999, true);
    EXPECT_EQ(frame.GetTree()->topLevelItemCount(), 0);
    EXPECT_EQ(frame.GetShownCode(), 27700);
    host.grab().save(QString::fromStdString(dir.File("inspector-frame.png")));
}

// Showing a node edits nothing: the first node of every kind in the tree is unchanged right after
// it is shown embedded (on a working and on the read-only reference database), so moving on asks
// nothing. The coordinate systems' long names once read as edited.
TEST_F(CRSInspectorTest, EveryKindOfNodeIsUnchangedWhenShown) {
    ScopedModalRecorder recorder;
    auto reference = GeoWin::OpenReference();
    const EntityType kinds[] = {EntityType::CoordRefSys,   EntityType::Datum,    EntityType::Ellipsoid,
                                EntityType::PrimeMeridian, EntityType::CoordSys, EntityType::CoordAxis,
                                EntityType::Extent,        EntityType::CoordOp};
    for (EPSG_DB* db : {working.get(), reference.get()}) {
        const char* which = db == working.get() ? "working" : "reference";
        QWidget host;
        host.resize(900, 600);
        TCRSInspectorFrame frame(&host, nullptr, db);
        frame.ShowCRS(27700, false);
        const TreeNodeList& nodes = frame.GetNodes();
        for (const EntityType kind : kinds) {
            // Headings are skipped because they show no form. The search yields an index into the
            // node list, which GetItem then turns into a tree item.
            const auto found = std::find_if(nodes.begin(), nodes.end(),
                                            [kind](const TreeNode& node) { return !node.isHeading && node.type == kind; });
            ASSERT_NE(found, nodes.end()) << "no node of kind " << static_cast<int>(kind);
            frame.GetTree()->setCurrentItem(frame.GetItem(static_cast<int>(found - nodes.begin())));  // a click
            DBForm* form = frame.GetCurrentForm();
            ASSERT_NE(form, nullptr) << found->label << " " << found->code;
            EXPECT_EQ(form->GetCode(), found->code) << found->label;
            EXPECT_TRUE(form->IsUnchanged()) << found->label << " " << found->code << " " << which;
        }
        // The recorder spans both passes, so the second check covers the two databases together.
        EXPECT_TRUE(recorder.Asked().empty()) << which << ": " << recorder.Last().Text;
    }
}

// Forms whose window went, or whose entity left the database, are dropped without a crash.
TEST_F(CRSInspectorTest, StaleFormsAreDropped) {
    ScopedModalRecorder recorder;
    QWidget host;
    TCRSInspectorFrame frame(&host, nullptr, working.get());
    frame.ShowCRS(27700, false);
    const int datum = NodeOf(frame, "Datum");
    frame.ShowNode(datum);
    ASSERT_NE(frame.GetCurrentForm(), nullptr);
    frame.GetCurrentForm()->Release();
    // Finishes the release before the check: the frame must then report no form rather than a
    // dangling pointer.
    DeleteLater();
    EXPECT_EQ(frame.GetCurrentForm(), nullptr);
    frame.ShowNode(datum);
    ASSERT_NE(frame.GetCurrentForm(), nullptr) << "a fresh form replaces the one that went";

    const int ellipsoid = NodeOf(frame, "Ellipsoid");
    ASSERT_GT(ellipsoid, 0);
    frame.ShowNode(ellipsoid);
    ASSERT_NE(frame.GetCurrentForm(), nullptr);
    const int cached = frame.GetCachedFormCount();
    // The datum still refers to ellipsoid 7001, so the row can be deleted only with foreign keys
    // off. The raw SQL bypasses the DAOs, and ClearCaches follows to make the change count.
    working->GetConnection()->Execute("PRAGMA foreign_keys = OFF");
    working->GetConnection()->Execute("delete from epsg_ellipsoid where ellipsoid_code = 7001");
    working->ClearCaches();
    DeleteLater();
    EXPECT_EQ(frame.GetCurrentForm(), nullptr);
    // The datum's form stays cached; just the ellipsoid's is dropped.
    EXPECT_EQ(frame.GetCachedFormCount(), cached - 1);
    EXPECT_EQ(NodeOf(frame, "Ellipsoid"), -1);
    // Looked up again, since removing a node can shift the indexes found earlier.
    frame.ShowNode(NodeOf(frame, "Datum"));
    EXPECT_NE(frame.GetCurrentForm(), nullptr);
}

TEST_F(CRSInspectorTest, FrameIsReadOnlyOnTheReference) {
    ScopedModalRecorder recorder;
    auto reference = GeoWin::OpenReference();
    QWidget host;
    TCRSInspectorFrame frame(&host, nullptr, reference.get());
    frame.ShowCRS(27700, false);
    frame.ShowNode(NodeOf(frame, "Datum"));
    ASSERT_NE(frame.GetCurrentForm(), nullptr);
    // The same steps on a working database leave Save enabled, so the difference comes from the
    // database.
    EXPECT_FALSE(frame.SaveButton->isEnabled());
}

TEST_F(CRSInspectorTest, InspectorWindowCaptionListAndGo) {
    ScopedModalRecorder recorder;
    TCRSInspectorForm form(nullptr, 27700, "Working Database", working.get());
    EXPECT_EQ(form.windowTitle(), "CRS Inspector - Working Database");
    EXPECT_EQ(form.GetSelectedCode(), 27700);
    EXPECT_EQ(form.GetInspector()->GetShownCode(), 27700);
    const int listed = form.GetListMediator().GetCount();

    struct Case {
        const char* typed;
        std::string warning;
        int shown;
    };
    // The cases share one window and run in order: the first two are refused and leave 27700
    // shown, the third moves on to 4277.
    const Case cases[] = {
        {"2008", "CRS with code 2008 is deprecated.", 27700},
        {"0", "Unable to find CRS with code 0", 27700},
        {"4277", "", 4277},
    };
    for (const Case& c : cases) {
        // The recorder keeps earlier questions, so each case compares with the count before its
        // own click.
        const size_t before = recorder.Asked().size();
        form.QuickCode->setText(c.typed);
        form.QuickCodeGoButton->click();
        if (c.warning.empty()) {
            EXPECT_EQ(recorder.Asked().size(), before) << c.typed;
        } else {
            ASSERT_EQ(recorder.Asked().size(), before + 1) << c.typed;
            EXPECT_EQ(recorder.Last().Text, c.warning);
        }
        EXPECT_EQ(form.GetInspector()->GetShownCode(), c.shown) << c.typed;
    }
    // With deprecated entries listed, the code 2008 that was refused above is now accepted.
    form.ShowDeprecated->click();
    EXPECT_GT(form.GetListMediator().GetCount(), listed);
    form.QuickCode->setText("2008");
    form.QuickCodeGoButton->click();
    EXPECT_EQ(form.GetInspector()->GetShownCode(), 2008);

    // Code 0 asks for no particular CRS, so the first list row is selected; the empty database
    // title leaves the caption without a suffix.
    TCRSInspectorForm plain(nullptr, 0, "", working.get());
    EXPECT_EQ(plain.windowTitle(), "CRS Inspector");
    EXPECT_EQ(plain.GetListMediator().GetItemIndex(), 0);
    form.resize(1000, 800);
    form.grab().save(QString::fromStdString(dir.File("inspector-form.png")));
}
