#pragma once
// The rows of the geodetic windows' column controls. A row keeps its texts as the database gave
// them, its image and whether its entity is deprecated; a view's cells are made from them when it
// asks. A list of every CRS of the reference database then costs a few hundred bytes a row, where
// an item object per cell cost more than a kilobyte.
#include <QAbstractTableModel>
#include <QIcon>

#include <string>
#include <vector>

namespace Gui {

class EntityListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        std::vector<std::string> texts;
        int image = -1;  // -1: none
        bool deprecated = false;
    };

    explicit EntityListModel(QObject* parent = nullptr);

    // The kind of each column (epsg/gui/ListMediatorRules.h): codes are shown in blue, an image
    // column shows its row's image.
    void AddColumn(int kind);
    // The image list an image column takes its images from, and the column whose tooltip says
    // "Deprecated" on the rows of deprecated entities (-1: none).
    void SetLook(bool integrity_images, int deprecated_tooltip_column);

    void Append(Row row);
    void RemoveRows(int first, int count);
    // The text of a cell as the row holds it; empty outside the rows and columns.
    const std::string& Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QIcon Image(int image) const;

    std::vector<Row> rows;
    std::vector<int> kinds;
    bool integrity_images = false;
    int deprecated_tooltip_column = -1;
    // The images shown so far, by index: the image list makes a new icon on every call.
    mutable std::vector<QIcon> images;
};

}  // namespace Gui
