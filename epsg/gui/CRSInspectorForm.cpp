/*
 * Lets the user choose a reference system from a list, by search or by typing a code, and shows it
 * in an embedded inspector frame. Search and typed code go through SelectCRS, which moves the list
 * first and then shows whatever the list has selected; a choice in the list itself goes to the
 * frame directly. The list is refilled when reference systems or the database change. The shared
 * images are activated in the constructor and released in the destructor, so the two calls must
 * stay paired.
 */
#include "epsg/gui/CRSInspectorForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGFilters.h"
#include "epsg/gui/CRSInspectorFrame.h"
#include "epsg/gui/ColumnControls.h"
#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/EntitySearchDialog.h"
#include "epsg/gui/ListMediators.h"
#include "epsg/manager/InspectorTree.h"
#include "gui/BusyCursor.h"
#include "gui/ControlUtils.h"
#include "gui/MessageBoxes.h"

namespace Gui {

using namespace Domain::EPSG;

TCRSInspectorForm::TCRSInspectorForm(QWidget* owner, int code, const std::string& suffix, EPSG_DB* db)
    : DBForm(owner, db), initial_code(code) {
    setWindowFlag(Qt::Window, true);
    setModal(false);
    setWindowTitle(suffix.empty() ? QString("CRS Inspector") : QString::fromStdString("CRS Inspector - " + suffix));
    resize(1000, 800);
    // Must come before Instance() is asked for the database picture below.
    TEPSG_ImagesForm::ActivateImages();

    auto* layout = new QVBoxLayout(this);
    auto* controls = new QWidget(this);
    controls->setFixedHeight(65);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(8, 4, 8, 4);
    DBImage = new QLabel(controls);
    DBImage->setFixedSize(48, 48);
    DBImage->setScaledContents(true);
    // Picks the picture by database: 0 for the reference database, 1 for the user database and 2
    // for any other, including none at all.
    const int image = db && db->IsReference() ? 0 : db && db->IsUser() ? 1 : 2;
    if (TEPSG_ImagesForm* images = TEPSG_ImagesForm::Instance())
        DBImage->setPixmap(images->GetList(EPSGImageList::DB48)[static_cast<size_t>(image)]);
    row->addWidget(DBImage);
    row->addWidget(new QLabel("Select CRS:", controls));
    CRSList = new ColumnComboBox(controls);
    CRSList->setObjectName("CRSList");
    CRSList->setMinimumWidth(430);
    CRSList->setMaxVisibleItems(20);
    row->addWidget(CRSList);
    SearchCRSButton = new QToolButton(controls);
    SearchCRSButton->setFixedSize(23, 23);
    row->addWidget(SearchCRSButton);
    row->addSpacing(12);
    row->addWidget(new QLabel("Enter Code:", controls));
    QuickCode = new QLineEdit(controls);
    QuickCode->setFixedWidth(73);
    // The upper bound is the largest 32-bit int, so an accepted code fits the int that the rest of
    // the form uses.
    QuickCode->setValidator(new QIntValidator(0, 2147483647, QuickCode));
    row->addWidget(QuickCode);
    QuickCodeGoButton = new QPushButton("Go", controls);
    QuickCodeGoButton->setFixedSize(QSize(35, 25));
    row->addWidget(QuickCodeGoButton);
    row->addSpacing(12);
    ShowDeprecated = new QCheckBox("Show Deprecated", controls);
    row->addWidget(ShowDeprecated);
    row->addStretch(1);
    layout->addWidget(controls);
    CRSPanel = new QWidget(this);
    auto* panel_layout = new QVBoxLayout(CRSPanel);
    panel_layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(CRSPanel, 1);

    if (owner)
        move(owner->geometry().topLeft() + QPoint(20, 20));

    list_mediator = std::make_unique<CRSIntegrity_ColumnComboMediator>(CRSList, SearchCRSButton);
    inspector = new TCRSInspectorFrame(CRSPanel, nullptr, db);
    connect(CRSList, &QComboBox::activated, this, [this] { CRSListChange(); });
    connect(SearchCRSButton, &QToolButton::clicked, this, [this] { SearchCRSButtonClick(); });
    connect(QuickCode, &QLineEdit::returnPressed, this, [this] { QuickCodeGoButtonClick(); });
    connect(QuickCodeGoButton, &QPushButton::clicked, this, [this] { QuickCodeGoButtonClick(); });
    connect(ShowDeprecated, &QCheckBox::clicked, this, [this] { ShowDeprecatedClick(); });
    // Comes last, as it needs the list mediator and the inspector frame.
    ShowEntity();
}

// The frame goes first, while the rest of the window and the shared images still exist. The
// mediator follows before the base class destroys the list it works on.
TCRSInspectorForm::~TCRSInspectorForm() {
    delete inspector;
    list_mediator.reset();
    TEPSG_ImagesForm::ReleaseImages();
}

void TCRSInspectorForm::ShowEntity() {
    BusyCursor busy;
    FillCRSList();
    SelectCRS(initial_code);
    // The starting code counts once. A later call passes 0 and so selects the first entry of the
    // list.
    initial_code = 0;
}

void TCRSInspectorForm::FillCRSList() {
    EPSG_DB* db = GetDatabase();
    EPSG_DAO* dao = db ? db->GetDAO(EntityType::CoordRefSys) : nullptr;
    if (!dao)
        return;
    BusyCursor busy;
    std::vector<EntitySummary> summaries;
    // Unless the box is checked, the filter decides which systems are listed, so a code may exist
    // in the database and still not be in the list.
    if (ShowDeprecated->isChecked())
        dao->GetAllSummaries(summaries);
    else
        dao->GetSummaries(summaries, SimpleFilter(30));
    // A status is only ever set on a CRS in memory, by an integrity check: one that is not cached has
    // not been checked, and resolving every CRS of the list only to learn that took seconds.
    CoordRefSys_EPSG_DAO* crss = db->GetCoordRefSysDAO();
    for (EntitySummary& summary : summaries)
        if (const CoordRefSysPtr crs = crss->FindCached(summary.code))
            summary.integrity_status = crs->GetIntegrityStatus();
    // The statuses must be filled in before this call, since the list is built from the summaries
    // as they are now.
    list_mediator->SetItems(summaries);
}

int TCRSInspectorForm::GetSelectedCode() const { return list_mediator->GetSelectedCode(); }

// Code 0 stands for the first entry. The code to show is read back from the list, not taken from
// the argument, so frame and list agree: SelectCRS(0) shows the system in row 0.
void TCRSInspectorForm::SelectCRS(int code) {
    if (code != 0)
        list_mediator->SelectCode(code);
    else
        list_mediator->SetItemIndex(0);
    inspector->ShowCRS(GetSelectedCode(), true);
    inspector->ShowNode(0);
}

// The list already has the user's choice. The focus moves on to the inspector, so the next keys no
// longer change the list.
void TCRSInspectorForm::CRSListChange() {
    inspector->ShowCRS(GetSelectedCode(), true);
    inspector->ShowNode(0);
    inspector->setFocus();
}

void TCRSInspectorForm::SearchCRSButtonClick() {
    // The qualifier is needed because the member SelectCRS hides the free function of the same
    // name.
    SelectCRS(Gui::SelectCRS("Select Coordinate Reference System", 0, GetDatabase(), ShowDeprecated->isChecked()));
}

void TCRSInspectorForm::QuickCodeGoButtonClick() {
    // Return is not signalled while the validator finds the text incomplete, but the Go button has
    // no such check, so an empty field can get this far.
    if (QuickCode->text().trimmed().isEmpty())
        return;
    const int code = Utils::GetControlInt(QuickCode, 0);
    // An empty text means the code can be shown. Otherwise the warning is given and the current
    // system stays selected.
    const std::string warning = CheckInspectorCode(GetDatabase(), code, ShowDeprecated->isChecked());
    if (!warning.empty()) {
        ShowWarningMessage(warning, MB_OK);
        return;
    }
    SelectCRS(code);
}

// Changes to other entity types do not affect the list and are ignored.
void TCRSInspectorForm::EntityTypeChangedHook(EntityType type) {
    if (type == EntityType::CoordRefSys)
        FillCRSList();
}

void TCRSInspectorForm::DatabaseChangedHook() { FillCRSList(); }

// The inspector can refuse to close, and then the window stays open and nothing is released.
void TCRSInspectorForm::closeEvent(QCloseEvent* event) {
    if (!inspector->CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Release();
}

}  // namespace Gui
