#pragma once
// The detail window of a coordinate system: its type, dimension and axes 1 to 3. Edits are stored
// when the user answers Yes to the close question; a changed axis is stored with the system.
#include <array>
#include <memory>

#include "epsg/CoordSysEntities.h"
#include "epsg/gui/DBForm.h"

class QComboBox;
class QPushButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;
class SingleColumnComboMediator;

class TCoordSysDetails : public DBForm {
    Q_OBJECT
public:
    TCoordSysDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TCoordSysDetails() override;

    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;

    ColumnComboMediator& GetAxisMediator(int index) const { return *axis_mediators[static_cast<std::size_t>(index)]; }

    QComboBox* Type = nullptr;
    QComboBox* Dimension = nullptr;
    std::array<ColumnComboBox*, 3> Axes{};
    std::array<QPushButton*, 3> AxisBtns{};

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The dimension being edited (0 when none is selected).
    int ChosenDimension() const;
    std::array<int, 3> StoredAxisCodes() const;
    bool StoreAxes();

    std::shared_ptr<Domain::EPSG::CoordSys> system;
    std::unique_ptr<SingleColumnComboMediator> type_mediator;
    std::unique_ptr<SingleColumnComboMediator> dimension_mediator;
    std::array<std::unique_ptr<ColumnComboMediator>, 3> axis_mediators;
};

}  // namespace Gui
