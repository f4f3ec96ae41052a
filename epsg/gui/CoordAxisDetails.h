#pragma once
// The detail window of a coordinate axis: its axis name, orientation, abbreviation, unit and order
// in its coordinate system. Edits are stored when the user answers Yes to the close question.
#include <memory>

#include "epsg/CoordSysEntities.h"
#include "epsg/gui/DBForm.h"

class QLineEdit;
class QPushButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;

class TCoordAxisDetails : public DBForm {
    Q_OBJECT
public:
    TCoordAxisDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TCoordAxisDetails() override;

    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;
    void EntityTypeChangedHook(Domain::EPSG::EntityType type) override;
    void DatabaseChangedHook() override;

    ColumnComboBox* Name = nullptr;
    QPushButton* NameBtn = nullptr;
    QLineEdit* Orientation = nullptr;
    QLineEdit* Abbreviation = nullptr;
    ColumnComboBox* UOM = nullptr;
    QPushButton* UOMBtn = nullptr;
    QLineEdit* Order = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<Domain::EPSG::CoordAxis> axis;
    std::unique_ptr<ColumnComboMediator> name_mediator;
    std::unique_ptr<ColumnComboMediator> uom_mediator;
};

}  // namespace Gui
