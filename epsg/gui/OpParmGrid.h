#pragma once
// The parameter grid of the coordinate operation window: one row per parameter of the method in
// view with the operation's value (a number in a unit, or a file reference) and the unit. Values are
// placed by parameter code; switching a row's unit converts its value; the window compares the rows
// with the stored values and rebuilds the values from them when it saves.
#include <memory>
#include <vector>

#include <QObject>

class QComboBox;
class QEvent;
class QPoint;
class QMenu;
class QTableWidget;
class QWidget;

namespace Domain::EPSG {
class CoordOp;
class CoordOpParmVal;
class EPSG_DB;
}

namespace Gui {

class DBForm;

class TOpParmGrid : public QObject {
    Q_OBJECT
public:
    // The grid and the unit list belong to the window; the menu is the grid's own.
    TOpParmGrid(QTableWidget* grid, QComboBox* unit_list, DBForm* form);
    ~TOpParmGrid() override;

    // The method's parameters with the values stored for the operation and that method (blank
    // values in default units when it holds none).
    void FillParameterGrid(int op_code, int method_code);
    void SetGridColumnWidths();
    void SetEditing(bool editing);
    bool IsEditing() const { return editing; }
    // The unit list from every unit of the database.
    void RefreshUnits();

    // Whether the rows still hold the operation's stored values for the method.
    bool ValuesUnchanged(const Domain::EPSG::CoordOp& op, int method_code) const;
    // The values to store for the operation, one per parameter of the method.
    std::vector<std::shared_ptr<Domain::EPSG::CoordOpParmVal>> BuildValues(int op_code, int method_code) const;

    int ParameterCodeAt(int row) const;
    int UnitCodeAt(int row) const;

    // Handlers.
    void GridClick(int row, int column);
    void GridDblClick(int row);
    void ShowUnitList();
    void HideUnitList();
    void ParmUnitChange();
    void ParmTypeDetailsClick();
    void UnitofMeasureDetailsClick();
    void GridPopupMenuPopup(const QPoint& point);

    QMenu* GridPopupMenu = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Domain::EPSG::EPSG_DB* Database() const;
    void SetRowUnit(int row, int unit_code);
    QTableWidget* grid;
    QComboBox* unit_list;
    QWidget* viewport = nullptr;  // kept: it is still sent events while the grid is taken down
    DBForm* form;
    bool editing = false;
    int op_code = 0;
    int method_code = 0;
    int previous_unit = 0;  // the unit the current row had before the last switch
};

}  // namespace Gui
