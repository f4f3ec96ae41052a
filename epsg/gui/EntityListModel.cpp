/*
 * Feeds entity rows to Qt views as a flat table, making the text, colour, icon and tooltip of a
 * cell from its stored row when a view asks. AddColumn defines the columns by kind, and Append and
 * RemoveRows change the rows. Those changes sit between Qt's begin and end calls, without which
 * attached views and their indexes would fall out of step. Icons are cached by image index until
 * SetLook selects a look anew.
 */
#include "epsg/gui/EntityListModel.h"

#include <algorithm>

#include <QBrush>
#include <QColor>

#include "epsg/gui/EPSGImages.h"
#include "epsg/gui/ListMediatorRules.h"

namespace Gui {

EntityListModel::EntityListModel(QObject* parent) : QAbstractTableModel(parent) {}

void EntityListModel::AddColumn(int kind) {
    const int column = static_cast<int>(kinds.size());
    beginInsertColumns(QModelIndex(), column, column);
    kinds.push_back(kind);
    endInsertColumns();
}

void EntityListModel::SetLook(bool integrity, int tooltip_column) {
    integrity_images = integrity;
    deprecated_tooltip_column = tooltip_column;
    // The same index means another icon in the other image list, so cached ones must go. No change
    // signal is sent, so set the look before rows are on view.
    images.clear();
}

void EntityListModel::Append(Row row) {
    const int at = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), at, at);
    rows.push_back(std::move(row));
    endInsertRows();
}

void EntityListModel::RemoveRows(int first, int count) {
    const int size = static_cast<int>(rows.size());
    if (first < 0 || count <= 0 || first >= size)
        return;
    // A count past the end is cut to the rows there are: with 10 rows, first 8 and count 5, last
    // is min(10, 13) - 1 = 9, and rows 8 and 9 go.
    const int last = std::min(size, first + count) - 1;
    beginRemoveRows(QModelIndex(), first, last);
    rows.erase(rows.begin() + first, rows.begin() + last + 1);
    // Erasing keeps the vector's capacity; swapping with a new vector gives the memory of a long
    // list back.
    if (rows.empty())
        std::vector<Row>().swap(rows);
    endRemoveRows();
}

const std::string& EntityListModel::Text(int row, int column) const {
    static const std::string none;
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0)
        return none;
    const std::vector<std::string>& texts = rows[static_cast<std::size_t>(row)].texts;
    // A row may hold fewer texts than there are columns, and the cells beyond them read as empty.
    // The returned reference is good only until the rows change.
    return static_cast<std::size_t>(column) < texts.size() ? texts[static_cast<std::size_t>(column)] : none;
}

int EntityListModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a table, so Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
}

int EntityListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kinds.size());
}

QIcon EntityListModel::Image(int image) const {
    const TEPSG_ImagesForm* form = TEPSG_ImagesForm::Instance();
    if (!form || image < 0)
        return QIcon();
    if (static_cast<std::size_t>(image) >= images.size())
        images.resize(static_cast<std::size_t>(image) + 1);
    QIcon& icon = images[static_cast<std::size_t>(image)];
    // A null icon marks a slot not fetched yet. If the form gives a null icon, it is asked again
    // next time.
    if (icon.isNull())
        icon = form->GetIcon(integrity_images ? EPSGImageList::IntegrityStatus16 : EPSGImageList::Entity16, image);
    return icon;
}

QVariant EntityListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows.size()) || index.column() >= static_cast<int>(kinds.size()))
        return QVariant();
    const Row& row = rows[static_cast<std::size_t>(index.row())];
    const int kind = kinds[static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const std::string& text = Text(index.row(), index.column());
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::ForegroundRole:
        return kind == COLUMN_CODE ? QVariant(QBrush(QColor(Qt::blue))) : QVariant();
    case Qt::DecorationRole:
        return kind == COLUMN_IMAGE && row.image >= 0 ? QVariant(Image(row.image)) : QVariant();
    case Qt::ToolTipRole:
        return row.deprecated && index.column() == deprecated_tooltip_column ? QVariant(QStringLiteral("Deprecated"))
                                                                              : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags EntityListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace Gui
