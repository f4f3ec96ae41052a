#pragma once
// The two column controls of the geodetic windows: a drop-down whose list has several columns
// (code, name, kind, images) and a list box with the same columns. Both keep their rows in an
// EntityListModel, so the list mediators drive them alike.
#include <QComboBox>
#include <QTreeView>

namespace Gui {

class EntityListModel;

class ColumnComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColumnComboBox(QWidget* parent = nullptr);
    EntityListModel* GetModel() const { return items; }
    QTreeView* GetView() const { return list_view; }
    // The column whose text the closed box shows after the code column's text.
    void SetDisplayColumns(int code_column, int name_column);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EntityListModel* items;
    QTreeView* list_view;
    int code_column = -1;
    int name_column = 0;
};

class ColumnListBox : public QTreeView {
    Q_OBJECT
public:
    explicit ColumnListBox(QWidget* parent = nullptr);
    EntityListModel* GetModel() const { return items; }
    // -1 when no row is selected.
    int GetItemIndex() const;
    void SetItemIndex(int index);

private:
    EntityListModel* items;
};

// The lock of a list in a detail window: -2 unlocked, else the item index the list keeps.
inline constexpr int LIST_UNLOCKED = -2;
void SetListLock(QWidget* list, int lock);
int GetListLock(const QWidget* list);

}  // namespace Gui
