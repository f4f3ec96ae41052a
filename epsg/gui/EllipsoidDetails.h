/*
 * Declares the ellipsoid window as a DBForm whose overrides load, show, check and save one entity.
 * They share the private entity pointer and the mediator of the unit list, while the controls are
 * public and null until the constructor makes them.
 */
#pragma once
// The detail window of an ellipsoid: semi-major axis, inverse flattening and semi-minor axis, the
// derived one marked, and its unit.
#include <memory>

#include "epsg/DatumEntities.h"
#include "epsg/gui/DBForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;

class TEllipsoidDetails : public DBForm {
    Q_OBJECT
public:
    TEllipsoidDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TEllipsoidDetails() override;

    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;

    // The controls belong to their Qt parent, which deletes them.
    QLineEdit* SMA = nullptr;
    QLineEdit* InvFlattening = nullptr;
    QLineEdit* SMinA = nullptr;
    QLabel* Comp_a = nullptr;
    QLabel* Comp_f = nullptr;
    QLabel* Comp_b = nullptr;
    ColumnComboBox* UOM = nullptr;
    QPushButton* UOMBtn = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Null when nothing was loaded. Shared, because SaveEntity holds a reference of its own.
    std::shared_ptr<Domain::EPSG::Ellipsoid> ellipsoid;
    std::unique_ptr<ColumnComboMediator> uom_mediator;
};

}  // namespace Gui
