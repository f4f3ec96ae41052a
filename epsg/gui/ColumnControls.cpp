/*
 * Builds a drop-down and a list box that keep their rows in an EntityListModel and draw them
 * through a QTreeView set up as a flat table without a header. The drop-down composes its closed
 * text from two columns when it paints, and sizes its list just before it opens. Two free
 * functions keep a list's lock as a dynamic property of the widget, so a QWidget can carry one
 * without a field of its own.
 */
#include "epsg/gui/ColumnControls.h"

#include "epsg/gui/EntityListModel.h"

#include <QHeaderView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVariant>

namespace Gui {

namespace {
const char* const kLockProperty = "velmorListLock";
}

ColumnComboBox::ColumnComboBox(QWidget* parent) : QComboBox(parent) {
    items = new EntityListModel(this);
    list_view = new QTreeView(this);
    list_view->setRootIsDecorated(false);
    list_view->setItemsExpandable(false);
    list_view->setAllColumnsShowFocus(true);
    list_view->setUniformRowHeights(true);
    list_view->header()->hide();
    list_view->header()->setStretchLastSection(false);
    list_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setModel(items);
    setView(list_view);
    setMaxVisibleItems(12);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
}

void ColumnComboBox::SetDisplayColumns(int code, int name) {
    code_column = code;
    name_column = name;
    // The base class takes its own text from this one column; the code in front of it exists only
    // in paintEvent.
    setModelColumn(name);
}

// The width is fixed, so long names in the list do not stretch the form; only the height comes
// from the style.
QSize ColumnComboBox::sizeHint() const { return QSize(200, QComboBox::sizeHint().height()); }

QSize ColumnComboBox::minimumSizeHint() const { return QSize(60, QComboBox::minimumSizeHint().height()); }

void ColumnComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const int row = currentIndex();
    // Without a current row, or while code_column is still -1, the text set by initStyleOption
    // stands.
    if (row >= 0 && code_column >= 0) {
        const QString code = items->index(row, code_column).data().toString();
        const QString name = items->index(row, name_column).data().toString();
        // Code "4326" and name "WGS 84" give "4326  WGS 84"; an empty code leaves the name alone,
        // without leading blanks.
        option.currentText = code.isEmpty() ? name : code + QStringLiteral("  ") + name;
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ColumnComboBox::showPopup() {
    // The list is as wide as its columns, at least as wide as the box; a narrow box still shows
    // readable names.
    const int name_width = list_view->columnWidth(name_column);
    if (name_width < 320)
        list_view->setColumnWidth(name_column, 320);
    int total = 0;
    for (int c = 0; c < items->columnCount(); ++c)
        total += list_view->columnWidth(c);
    // The sum already includes the widened name column: 60 for a code and 320 for the name give
    // 384, which a box 200 wide uses and a box 500 wide exceeds. The width must be set before the
    // base class opens the list.
    list_view->setMinimumWidth(std::max(total + 4, width()));
    QComboBox::showPopup();
}

ColumnListBox::ColumnListBox(QWidget* parent) : QTreeView(parent) {
    items = new EntityListModel(this);
    setModel(items);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->hide();
    header()->setStretchLastSection(false);
}

int ColumnListBox::GetItemIndex() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ColumnListBox::SetItemIndex(int index) {
    // An index out of range, such as -1, clears the selection, after which GetItemIndex returns
    // -1.
    if (index < 0 || index >= items->rowCount()) {
        selectionModel()->clearSelection();
        setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex cell = items->index(index, 0);
    // The Rows flag matters: selectedRows, which GetItemIndex reads, reports only rows selected in
    // all their columns.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(cell);
}

void SetListLock(QWidget* list, int lock) {
    if (list)
        list->setProperty(kLockProperty, lock);
}

int GetListLock(const QWidget* list) {
    if (!list)
        return LIST_UNLOCKED;
    const QVariant value = list->property(kLockProperty);
    // The validity test keeps a list that was never locked apart from one locked to item 0, since
    // an invalid QVariant also converts to 0.
    return value.isValid() ? value.toInt() : LIST_UNLOCKED;
}

}  // namespace Gui
