/*
 * Declares a DBForm window that holds its entity by shared pointer and reaches the unit drop-down
 * through a mediator; LoadEntity has to set the entity before ShowEntity has anything to display.
 */
#pragma once
// The detail window of a prime meridian: its Greenwich longitude in its own unit, and that unit.
#include <memory>

#include "epsg/DatumEntities.h"
#include "epsg/gui/DBForm.h"

class QLineEdit;
class QPushButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;

class TPrimeMeridianDetails : public DBForm {
    Q_OBJECT
public:
    TPrimeMeridianDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TPrimeMeridianDetails() override;

    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;

    // These widgets are created with Body as parent, so Qt deletes them with it; they must not be
    // deleted here.
    QLineEdit* GLon = nullptr;
    ColumnComboBox* UOM = nullptr;
    QPushButton* UOMBtn = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Null when there is no database or the code loads nothing.
    std::shared_ptr<Domain::EPSG::PrimeMeridian> meridian;
    std::unique_ptr<ColumnComboMediator> uom_mediator;
};

}  // namespace Gui
