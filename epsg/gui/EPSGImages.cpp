/*
 * Draws the icons of the geodetic windows with QPainter and shares them through one counted
 * instance, and connects three databases to their legend and radio buttons. The first
 * ActivateImages draws every list; the ReleaseImages that brings the count down to zero frees
 * them. DBImageMediator holds one activation for its lifetime, so its pictures exist while it
 * does. DBSelectionMediator needs no pictures, but keeps plain pointers to the group and
 * databases, which must outlive it.
 */
#include "epsg/gui/EPSGImages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "epsg/db/EPSG_DB.h"

namespace Gui {

namespace {

// Created on demand, because a QPixmap needs the GUI application to exist first. There is no
// locking, so the calls belong on the GUI thread.
TEPSG_ImagesForm* g_instance = nullptr;
int g_activations = 0;

// The position is the image index in the database lists and must match the order of the hints in
// DBImageMediator.
const QColor kDBColours[] = {QColor(0x1f, 0x5f, 0xa8), QColor(0x2e, 0x8b, 0x3e), QColor(0xc0, 0x7a, 0x10)};

QPixmap Blank(int size) {
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content until it is filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A database drum in the colour of its kind.
QPixmap DrawDatabase(int size, const QColor& colour) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All measures scale with the size: at 96 pixels the margin is 11.52, the drum 72.96 wide,
    // each cap 21.12 high and the outline 4 wide. At 16 pixels the outline would be 0.67, so it is
    // raised to 1.
    const double m = size * 0.12;
    const double w = size - 2 * m;
    const double cap = size * 0.22;
    painter.setPen(QPen(colour.darker(150), std::max(1.0, size / 24.0)));
    painter.setBrush(colour);
    // The order matters: the bottom cap covers the lower edge of the body, and the lighter top
    // cap, painted last, covers the upper edge.
    painter.drawRect(QRectF(m, m + cap / 2, w, size - 2 * m - cap));
    painter.drawEllipse(QRectF(m, size - m - cap, w, cap));
    painter.setBrush(colour.lighter(140));
    painter.drawEllipse(QRectF(m, m, w, cap));
    return pixmap;
}

// The outline runs clockwise from the upper left of the shaft. At 96 pixels the shaft lies between
// y 38.4 and 57.6, and the tip is at x 86.4.
QPixmap DrawArrow(int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    QPainterPath path;
    path.moveTo(size * 0.1, size * 0.4);
    path.lineTo(size * 0.6, size * 0.4);
    path.lineTo(size * 0.6, size * 0.2);
    path.lineTo(size * 0.9, size * 0.5);
    path.lineTo(size * 0.6, size * 0.8);
    path.lineTo(size * 0.6, size * 0.6);
    path.lineTo(size * 0.1, size * 0.6);
    path.closeSubpath();
    painter.drawPath(path);
    return pixmap;
}

// A red cross: the deprecated mark and the integrity-errors mark.
QPixmap DrawCross(int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is 2.3 pixels wide at size 16 and 3.4 at size 24; the minimum of 2 takes effect
    // below 14.
    painter.setPen(QPen(QColor(0xc0, 0x10, 0x10), std::max(2.0, size / 7.0), Qt::SolidLine, Qt::RoundCap));
    const double m = size * 0.22;
    painter.drawLine(QPointF(m, m), QPointF(size - m, size - m));
    painter.drawLine(QPointF(size - m, m), QPointF(m, size - m));
    return pixmap;
}

QPixmap DrawTick(int size, const QColor& colour) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, std::max(2.0, size / 7.0), Qt::SolidLine, Qt::RoundCap));
    // The two strokes share the point at 42% and 78%, where their round caps form a closed corner.
    painter.drawLine(QPointF(size * 0.2, size * 0.55), QPointF(size * 0.42, size * 0.78));
    painter.drawLine(QPointF(size * 0.42, size * 0.78), QPointF(size * 0.82, size * 0.25));
    return pixmap;
}

QPixmap DrawDot(int size, const QColor& colour) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.4));
    return pixmap;
}

QPixmap DrawMagnifier(int size) {
    QPixmap pixmap = Blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), std::max(2.0, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QRectF(size * 0.18, size * 0.18, size * 0.45, size * 0.45));
    // The handle starts just outside the rim of the lens, and the pen width closes the gap.
    painter.drawLine(QPointF(size * 0.58, size * 0.58), QPointF(size * 0.85, size * 0.85));
    return pixmap;
}

}  // namespace

TEPSG_ImagesForm::TEPSG_ImagesForm() {
    // Each list sits at the numeric value of its enumerator, so a new EPSGImageList value also
    // needs a larger lists array.
    auto& buttons = lists[static_cast<int>(EPSGImageList::Buttons24)];
    buttons = {DrawMagnifier(24), DrawCross(24)};
    auto& db96 = lists[static_cast<int>(EPSGImageList::DB96)];
    auto& db16 = lists[static_cast<int>(EPSGImageList::DB16)];
    auto& db48 = lists[static_cast<int>(EPSGImageList::DB48)];
    for (const QColor& colour : kDBColours) {
        db96.push_back(DrawDatabase(96, colour));
        db16.push_back(DrawDatabase(16, colour));
        db48.push_back(DrawDatabase(48, colour));
    }
    // The arrow follows the three drums, at index 3 of the 96-pixel list only.
    db96.push_back(DrawArrow(96));
    lists[static_cast<int>(EPSGImageList::Entity16)] = {DrawCross(16)};
    lists[static_cast<int>(EPSGImageList::IntegrityStatus16)] = {DrawCross(16), DrawTick(16, QColor(0x20, 0x90, 0x30)),
                                                                 DrawDot(16, QColor(0x80, 0x80, 0x80))};
}

void TEPSG_ImagesForm::ActivateImages() {
    if (!g_instance)
        g_instance = new TEPSG_ImagesForm();
    ++g_activations;
}

void TEPSG_ImagesForm::ReleaseImages() {
    --g_activations;
    // Pointers from Instance and references from GetList are invalid after this deletion. A QIcon
    // already handed out stays usable, as it shares the pixmap data.
    if (g_instance && g_activations <= 0) {
        delete g_instance;
        g_instance = nullptr;
        g_activations = 0;
    }
}

TEPSG_ImagesForm* TEPSG_ImagesForm::Instance() { return g_instance; }

int TEPSG_ImagesForm::ActivationCount() { return g_activations; }

// Without an active instance the button keeps the icon it had. The 24-pixel picture is shown at 16
// by 16.
void TEPSG_ImagesForm::SetButtonImage(QAbstractButton* button, int index) {
    if (!button || !g_instance)
        return;
    button->setIcon(g_instance->GetIcon(EPSGImageList::Buttons24, index));
    button->setIconSize(QSize(16, 16));
}

// The index is not checked here; GetIcon does check it and returns a null icon when it is out of
// range.
const std::vector<QPixmap>& TEPSG_ImagesForm::GetList(EPSGImageList list) const {
    return lists[static_cast<int>(list)];
}

QIcon TEPSG_ImagesForm::GetIcon(EPSGImageList list, int index) const {
    const auto& images = GetList(list);
    if (index < 0 || index >= static_cast<int>(images.size()))
        return QIcon();
    return QIcon(images[static_cast<size_t>(index)]);
}

DBImageMediator::DBImageMediator(QWidget* panel) {
    // This must come before the loop, since AddImage dereferences the instance.
    TEPSG_ImagesForm::ActivateImages();
    const char* hints[] = {"EPSG DB", "User DB", "Working DB"};
    for (int i = 0; i < 3; ++i) {
        images[i] = new QLabel(panel);
        // The left edges are 0, 30 and 60, which leaves 14 pixels between the 16-pixel images. The
        // panel owns the labels, so the destructor only releases the pictures.
        AddImage(images[i], panel, i * 30, hints[i], i);
    }
}

DBImageMediator::~DBImageMediator() { TEPSG_ImagesForm::ReleaseImages(); }

void DBImageMediator::AddImage(QLabel* image, QWidget* panel, int left, const char* hint, int index) {
    image->setParent(panel);
    image->setGeometry(left, 0, 16, 16);
    image->setAlignment(Qt::AlignCenter);
    image->setToolTip(QString::fromUtf8(hint));
    image->setPixmap(TEPSG_ImagesForm::Instance()->GetList(EPSGImageList::DB16)[static_cast<size_t>(index)]);
}

DBSelectionMediator::DBSelectionMediator(QButtonGroup* group, Domain::EPSG::EPSG_DB* db0,
                                         Domain::EPSG::EPSG_DB* db1, Domain::EPSG::EPSG_DB* db2)
    : group(group), databases{db0, db1, db2} {
    // The buttons must already be in the group under the ids 0 to 2; a missing id is skipped. In
    // an exclusive group each setChecked clears the previous choice, so with db0 and db1 given and
    // db2 null, item 1 ends up checked.
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* button = group->button(i);
        if (!button)
            continue;
        button->setEnabled(databases[i] != nullptr);
        if (databases[i])
            button->setChecked(true);
    }
}

int DBSelectionMediator::GetSelectedIndex() const { return group->checkedId(); }

Domain::EPSG::EPSG_DB* DBSelectionMediator::GetSelectedDB() const {
    const int index = group->checkedId();
    // checkedId is -1 when nothing is checked, and a group may hold other ids, so both bounds are
    // tested.
    return index >= 0 && index < 3 ? databases[index] : nullptr;
}

void DBSelectionMediator::SelectKind(int kind) {
    for (int i = 0; i < 3; ++i) {
        if (databases[i] && databases[i]->GetKind() == kind) {
            if (QAbstractButton* button = group->button(i))
                button->setChecked(true);
            return;
        }
    }
}

}  // namespace Gui
