/*
 * Supplies the two frames that entity windows embed, the dialog listing integrity messages, and
 * the text and date conversions they use. A frame builds its widgets, places itself in its host
 * and then lets ShowEntity fill the widgets from an entity. It keeps that entity as a plain
 * pointer it does not own, so the entity must stay alive until another one is shown or the frame
 * is gone. IsModified compares the widgets with the entity, and StoreEntity writes them back to
 * it.
 */
#include "epsg/gui/EntityFrames.h"

#include <cmath>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/DateUtils.h"
#include "epsg/Entity.h"
#include "epsg/gui/ColumnControls.h"
#include "gui/ComboMediators.h"

namespace Gui {

// Entity texts are UTF-8. The length is passed along, so a zero byte inside the text does not end
// it early.
QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

QDate ToQDate(double day_based) {
    int year = 1899, month = 12, day = 30;
    // The fraction of a day number is the time of day, and floor drops it: 45000.75 and 45000 give
    // the same date.
    Utils::DecodeDate(std::floor(day_based), year, month, day);
    return QDate(year, month, day);
}

// The result carries no time of day. StoreMetaData therefore calls this only for a changed date or
// a new record.
double FromQDate(const QDate& date) { return Utils::EncodeDate(date.year(), date.month(), date.day()); }

namespace {

// Draws a white exclamation mark on red for errors, or a white tick on green. The 24 pixel square
// matches the fixed size of the label that shows it.
QPixmap StatusPixmap(bool errors) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(errors ? QColor(0xd0, 0x20, 0x20) : QColor(0x20, 0xa0, 0x40));
    painter.drawEllipse(QRectF(2, 2, 20, 20));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    if (errors) {
        painter.drawLine(QPointF(12, 6), QPointF(12, 13));
        // The pen's round cap makes this single point a dot three pixels wide.
        painter.drawPoint(QPointF(12, 18));
    } else {
        painter.drawLine(QPointF(7, 12), QPointF(11, 16));
        painter.drawLine(QPointF(11, 16), QPointF(17, 8));
    }
    return pixmap;
}

void PlaceInHost(QWidget* frame, QWidget* host) {
    if (!host)
        return;
    // A host that already has a layout keeps it and the frame is added after what is there; a bare
    // host gets a vertical layout without margins.
    if (!host->layout()) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    host->layout()->addWidget(frame);
}

}  // namespace

TEntityIDFrame::TEntityIDFrame(QWidget* host, bool editable, Domain::EPSG::Entity* entity) : QWidget(host) {
    setObjectName("EntityIDFrame");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(new QLabel("Code:", this), 0, 0);
    EPSGCode = new QLabel(this);
    EPSGCode->setObjectName("EPSGCode");
    QFont bold = EPSGCode->font();
    bold.setBold(true);
    EPSGCode->setFont(bold);
    IntegrityStatus = new QLabel(this);
    IntegrityStatus->setFixedSize(24, 24);
    ReportIntegrityErrors = new QPushButton("Report", this);
    ReportIntegrityErrors->setToolTip("Integrity error details");
    auto* code_row = new QHBoxLayout;
    code_row->addWidget(EPSGCode);
    code_row->addWidget(IntegrityStatus);
    code_row->addWidget(ReportIntegrityErrors);
    code_row->addStretch(1);
    DeprecatedLabel = new QLabel("Deprecated:", this);
    Deprecated = new QComboBox(this);
    Deprecated->setObjectName("Deprecated");
    code_row->addWidget(DeprecatedLabel);
    code_row->addWidget(Deprecated);
    grid->addLayout(code_row, 0, 1);
    NameLabel = new QLabel("Name:", this);
    Name = new QLineEdit(this);
    Name->setObjectName("Name");
    // No length limit: the name columns are unbounded, and dataset names run past 80 characters.
    LongName = new QPlainTextEdit(this);
    LongName->setMaximumHeight(60);
    // Both name fields exist from the start, and the one-line field is the visible one until
    // UseLongName swaps them.
    LongName->hide();
    grid->addWidget(NameLabel, 1, 0);
    grid->addWidget(Name, 1, 1);
    grid->addWidget(LongName, 2, 1);
    grid->setColumnStretch(1, 1);
    deprecated_mediator = std::make_unique<YesNoSingleColumnComboMediator>(Deprecated);
    connect(ReportIntegrityErrors, &QPushButton::clicked, this, &TEntityIDFrame::ReportIntegrityErrorsClick);
    connect(Deprecated, &QComboBox::activated, this, [this] { DeprecatedChange(); });
    PlaceInHost(this, host);
    // Comes last because it uses the widgets and the mediator made above. A null entity leaves the
    // frame blank.
    ShowEntity(entity, editable);
}

// The mediator's type is complete here but only forward-declared in the header, and its unique_ptr
// needs it complete to delete it.
TEntityIDFrame::~TEntityIDFrame() = default;

void TEntityIDFrame::ShowEntity(Domain::EPSG::Entity* shown, bool is_editable) {
    // Null is ignored and the previous entity stays shown, unlike in TEntityMetaFrame, where null
    // empties the frame.
    if (!shown)
        return;
    entity = shown;
    editable = is_editable;
    EPSGCode->setText(QString::number(entity->GetCode()));
    const int status = entity->GetIntegrityStatus();
    // Status 3 shows the red mark and the Report button, status 1 the green mark alone, and other
    // values hide both.
    IntegrityStatus->setVisible(status == 3 || status == 1);
    IntegrityStatus->setPixmap(StatusPixmap(status == 3));
    ReportIntegrityErrors->setVisible(status == 3);
    Name->setText(ToQString(entity->GetName()));
    LongName->setPlainText(ToQString(entity->GetName()));
    deprecated_mediator->SetValue(entity->meta_data.deprecated);
    DeprecatedLabel->setStyleSheet(entity->meta_data.deprecated ? "color: red;" : "color: black;");
    Name->setReadOnly(!editable);
    LongName->setReadOnly(!editable);
    // A read-only list is not disabled but locked to its current row, which DeprecatedChange goes
    // back to. The lock has to follow SetValue above, or it would hold the row of the entity shown
    // before.
    SetListLock(Deprecated, editable ? LIST_UNLOCKED : Deprecated->currentIndex());
}

bool TEntityIDFrame::IsModified() const {
    if (!entity)
        return false;
    return ShownName() != entity->GetName() || deprecated_mediator->GetValue() != entity->meta_data.deprecated;
}

void TEntityIDFrame::StoreEntity() {
    if (!entity)
        return;
    entity->SetName(ShownName());
    entity->meta_data.deprecated = deprecated_mediator->GetValue();
}

// Hidden controls keep the value ShowEntity gave them, so IsModified and StoreEntity go on
// working. The same holds for HideName.
void TEntityIDFrame::HideDeprecated() {
    DeprecatedLabel->hide();
    Deprecated->hide();
}

// Calling UseLongName after this makes the long field visible again.
void TEntityIDFrame::HideName() {
    NameLabel->hide();
    Name->hide();
    LongName->hide();
}

// Edits are not mirrored between the two name fields, so only the one in use has the current text.
std::string TEntityIDFrame::ShownName() const {
    return FromQString(long_name ? LongName->toPlainText() : Name->text());
}

// ShowEntity fills both fields, but text typed into the one-line field is not carried over, so
// switch before the user can edit.
void TEntityIDFrame::UseLongName() {
    long_name = true;
    Name->hide();
    LongName->show();
}

// Sets the widget's own left margin, which adds to that of its layout. A second call replaces the
// first distance and does not add to it.
void TEntityIDFrame::ShiftRight(int distance) { setContentsMargins(distance, 0, 0, 0); }

void TEntityIDFrame::DeprecatedChange() {
    const int lock = GetListLock(Deprecated);
    // On a locked list the user can still pick a row, and the pick is undone here by going back to
    // the row stored as the lock.
    if (lock != LIST_UNLOCKED)
        deprecated_mediator->SetItemIndex(lock);
}

void TEntityIDFrame::ReportIntegrityErrorsClick() {
    if (!entity)
        return;
    auto* details = new TIntegrityCheckDetailsForm(this, entity);
    // The dialog is not modal and nobody keeps a pointer to it, so it deletes itself when closed.
    // It holds the same plain entity pointer as this frame.
    details->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    details->move(corner.x() + 20, corner.y() + 20);
    details->show();
}

TEntityMetaFrame::TEntityMetaFrame(QWidget* host, bool editable, Domain::EPSG::Entity* entity) : QWidget(host) {
    setObjectName("EntityMetaFrame");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 4);
    MetaDataDropDown = new QToolButton(this);
    MetaDataDropDown->setText("Record Metadata");
    MetaDataDropDown->setCheckable(true);
    MetaDataDropDown->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    MetaDataDropDown->setArrowType(Qt::RightArrow);
    MetaDataDropDown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    outer->addWidget(MetaDataDropDown);
    EntityMetaPanel = new QWidget(this);
    auto* grid = new QGridLayout(EntityMetaPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    Remarks = new QPlainTextEdit(EntityMetaPanel);
    Remarks->setMaximumHeight(70);
    InformationSource = new QPlainTextEdit(EntityMetaPanel);
    InformationSource->setMaximumHeight(50);
    DataSource = new QLineEdit(EntityMetaPanel);
    DataSource->setMaxLength(40);
    RevisionDate = new QDateEdit(EntityMetaPanel);
    RevisionDate->setDisplayFormat("yyyy-MM-dd");
    RevisionDate->setCalendarPopup(true);
    ChangeIdLabel = new QLabel("Change ID:", EntityMetaPanel);
    ChangeId = new QLineEdit(EntityMetaPanel);
    ChangeId->setMaxLength(254);  // the column's width: stored ids run past 50 characters
    grid->addWidget(new QLabel("Remarks:", EntityMetaPanel), 0, 0, Qt::AlignTop);
    grid->addWidget(Remarks, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Information\nSource:", EntityMetaPanel), 1, 0, Qt::AlignTop);
    grid->addWidget(InformationSource, 1, 1, 1, 3);
    grid->addWidget(new QLabel("Data Source:", EntityMetaPanel), 2, 0);
    grid->addWidget(DataSource, 2, 1);
    grid->addWidget(new QLabel("Revision Date:", EntityMetaPanel), 2, 2);
    grid->addWidget(RevisionDate, 2, 3);
    grid->addWidget(ChangeIdLabel, 3, 0);
    grid->addWidget(ChangeId, 3, 1);
    grid->setColumnStretch(1, 1);
    outer->addWidget(EntityMetaPanel);
    // The panel starts closed, in step with the unchecked button and its right-pointing arrow;
    // from then on the toggled handler changes panel and arrow together.
    EntityMetaPanel->hide();
    connect(MetaDataDropDown, &QToolButton::toggled, this, [this](bool open) {
        EntityMetaPanel->setVisible(open);
        MetaDataDropDown->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    PlaceInHost(this, host);
    ShowEntity(entity, editable);
}

void TEntityMetaFrame::ShowEntity(Domain::EPSG::Entity* shown, bool is_editable) {
    entity = shown;
    editable = is_editable;
    // Default metadata stands in for a missing entity, so the lines below blank the fields without
    // a branch of their own.
    const Domain::EPSG::EntityMetaData meta = entity ? entity->meta_data : Domain::EPSG::EntityMetaData();
    Remarks->setPlainText(ToQString(meta.remarks));
    InformationSource->setPlainText(ToQString(meta.information_source));
    DataSource->setText(ToQString(meta.data_source));
    ChangeId->setText(ToQString(meta.change_id));
    RevisionDate->setDate(ToQDate(meta.revision_date));
    // Without an entity the fields collect the metadata of a new record, so they accept input
    // whatever the editable flag says.
    const bool writable = !entity || editable;
    Remarks->setReadOnly(!writable);
    InformationSource->setReadOnly(!writable);
    DataSource->setReadOnly(!writable);
    ChangeId->setReadOnly(!writable);
    // Disabling the control shuts off its calendar popup along with typing.
    RevisionDate->setEnabled(writable);
}

// Also lets go of the entity: afterwards IsModified returns false and StoreEntity does nothing,
// while StoreMetaData still reads the fields.
void TEntityMetaFrame::Clear() { ShowEntity(nullptr, editable); }

bool TEntityMetaFrame::IsModified() const {
    if (!entity)
        return false;
    const auto& meta = entity->meta_data;
    // Dates are compared as calendar days, so a stored date with a time of day does not count as
    // edited merely because the control cannot show the time.
    return FromQString(Remarks->toPlainText()) != meta.remarks ||
           FromQString(InformationSource->toPlainText()) != meta.information_source ||
           FromQString(DataSource->text()) != meta.data_source || FromQString(ChangeId->text()) != meta.change_id ||
           RevisionDate->date() != ToQDate(meta.revision_date);
}

// Writes to the record it is given, which need not belong to the shown entity; that is how
// metadata entered without an entity gets into a new one.
void TEntityMetaFrame::StoreMetaData(Domain::EPSG::EntityMetaData& meta) const {
    meta.remarks = FromQString(Remarks->toPlainText());
    meta.information_source = FromQString(InformationSource->toPlainText());
    meta.data_source = FromQString(DataSource->text());
    // An unreadable stored date that the user left alone is written back as it was.
    if (!(entity && RevisionDate->date() == ToQDate(meta.revision_date))) {
        // Reached for a changed date, and for any date when no entity is shown. The date chosen
        // now replaces the unreadable text, which is cleared with it.
        meta.revision_date = FromQDate(RevisionDate->date());
        meta.unreadable_revision_date.clear();
    }
    meta.change_id = FromQString(ChangeId->text());
}

void TEntityMetaFrame::StoreEntity() {
    if (entity)
        StoreMetaData(entity->meta_data);
}

// The hidden field keeps its text, so StoreMetaData writes the change ID back as it was shown.
void TEntityMetaFrame::HideChangeId() {
    ChangeIdLabel->hide();
    ChangeId->hide();
}

void TEntityMetaFrame::ShiftRight(int distance) { setContentsMargins(distance, 0, 0, 0); }

// The entity must not be null, since its name and messages are read at once;
// ReportIntegrityErrorsClick checks this before opening the dialog. The messages are copied into
// the memo here and do not follow later changes of the entity.
TIntegrityCheckDetailsForm::TIntegrityCheckDetailsForm(QWidget* owner, Domain::EPSG::Entity* entity)
    : QDialog(owner), entity(entity) {
    resize(780, 294);
    setWindowTitle(ToQString("Integrity errors for " + entity->GetEntityTypeName() + " " + entity->GetCodeText()));
    auto* layout = new QVBoxLayout(this);
    DetailsMemo = new QPlainTextEdit(this);
    DetailsMemo->setReadOnly(true);
    QStringList lines;
    for (const std::string& message : entity->GetIntegrityErrors())
        lines << ToQString(message);
    DetailsMemo->setPlainText(lines.join('\n'));
    layout->addWidget(DetailsMemo);
    auto* buttons = new QHBoxLayout;
    ReloadButton = new QPushButton("Reload From EPSG Reference Database", this);
    CloseButton = new QPushButton("&Close", this);
    buttons->addWidget(ReloadButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(ReloadButton, &QPushButton::clicked, this, &TIntegrityCheckDetailsForm::ReloadButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void TIntegrityCheckDetailsForm::ReloadButtonClick() {
    if (entity)
        entity->NotifyObserver();
}

}  // namespace Gui
