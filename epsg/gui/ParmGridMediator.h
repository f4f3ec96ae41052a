#pragma once
// The parameter grid of the CRS manager's wizards: one row per parameter of an operation method,
// with its name, its value (a number or a grid file) and its unit, picked in a drop-down of all units.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QStyledItemDelegate>

#include "epsg/CoordOpEntities.h"
#include "epsg/EntityOptions.h"

class QMenu;
class QTableWidget;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

struct ParmGridRow {
    int parameter_code = 0;
    std::string name;
    std::string value;
    int unit_code = 0;
    std::string unit_name;
};

// The rows of a method's parameters with their default units, and an operation's stored values
// placed on them by parameter code (a value for a parameter the method lacks is left out).
std::vector<ParmGridRow> GetMethodRows(Domain::EPSG::EPSG_DB* db, int method_code);
std::vector<ParmGridRow> GetOperationRows(Domain::EPSG::EPSG_DB* db, int operation_code);

// The unit cells' editor: a column drop-down of every unit of the database.
class UnitComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    UnitComboDelegate(QObject* parent, Domain::EPSG::EPSG_DB* db, std::vector<int>* unit_codes);
    void SetDatabase(Domain::EPSG::EPSG_DB* db) { database = db; }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Domain::EPSG::EPSG_DB* database;
    std::vector<int>* unit_codes;
};

class ParmGridMediator : public QObject {
    Q_OBJECT
public:
    ParmGridMediator(QTableWidget* grid, Domain::EPSG::EPSG_DB* db);
    ~ParmGridMediator() override;

    void SetDatabase(Domain::EPSG::EPSG_DB* db);
    void SetReadOnly(bool read_only);
    void ShowEmpty();
    void ShowMethodParameters(int method_code);
    void ShowOperationParameters(int operation_code);
    std::map<int, Domain::EPSG::ParmOptions> GetParameterValues() const;
    // The names of the parameters shown without a value.
    std::vector<std::string> GetEmptyParameterNames() const;
    // A unit picked for a parameter row (0 the first) by its code.
    void SetRowUnit(int row, int unit_code);
    const std::vector<int>& GetUnitCodes() const { return unit_codes; }

    void ParameterDetailsClick();
    void UnitDetailsClick();
    QMenu* GetPopupMenu() const { return popup.get(); }

private:
    void ShowRows(const std::vector<ParmGridRow>& rows);
    QTableWidget* grid;
    Domain::EPSG::EPSG_DB* database;
    std::vector<int> unit_codes;
    std::vector<int> parameter_codes;
    bool read_only = false;
    std::unique_ptr<QMenu> popup;
    UnitComboDelegate* delegate;
};

}  // namespace Gui
