#pragma once
// The detail window of a coordinate operation: a conversion, a transformation or a concatenated
// operation made of steps. It shows source and target CRS, version, extent (or area of use),
// scope, method, coordinate-difference units and either the steps or the parameter grid.
#include <memory>
#include <vector>

#include "epsg/CoordOpEntities.h"
#include "epsg/gui/DBForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;
class CRS_ColumnComboMediator;
class TOpParmGrid;

inline constexpr int MAX_OPERATION_STEPS = 10;

class TCoordOpDetails : public DBForm {
    Q_OBJECT
public:
    TCoordOpDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TCoordOpDetails() override;

    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;

    void ShowUnitsPanel();
    void FillParameterGrid(int op_code, int method_code);
    void SetGridColumnWidths();
    void MethodChange();
    void StepChange();
    void AddStepBtnClick();
    void DeleteStepBtnClick();
    void StepBtnClick();
    // A copy under the next user code with the steps, parameter values and usage of this one.
    void CopyBtnClick();
    void SelectSourceCRSButtonClick();
    void SelectTargetCRSButtonClick();
    // The operation codes of the step list, in order.
    std::vector<int> GetStepCodes() const;
    TOpParmGrid* GetParmGrid() const { return parm_grid; }

    QLineEdit* Type = nullptr;
    QWidget* CRSPanel = nullptr;
    ColumnComboBox* SourceCRS = nullptr;
    QToolButton* SelectSourceCRSButton = nullptr;
    QPushButton* SourceCRSBtn = nullptr;
    ColumnComboBox* TargetCRS = nullptr;
    QToolButton* SelectTargetCRSButton = nullptr;
    QPushButton* TargetCRSBtn = nullptr;
    QLineEdit* Version = nullptr;
    QLabel* ExtentLabel = nullptr;
    ColumnComboBox* Extent = nullptr;
    QPushButton* ExtentBtn = nullptr;
    QPlainTextEdit* Scope = nullptr;
    QWidget* StepPanel = nullptr;
    ColumnComboBox* Step = nullptr;
    QPushButton* StepBtn = nullptr;
    QPushButton* AddStepBtn = nullptr;
    QPushButton* DeleteStepBtn = nullptr;
    ColumnComboBox* Method = nullptr;
    QPushButton* MethodBtn = nullptr;
    QWidget* UOMPanel = nullptr;
    ColumnComboBox* SourceUOM = nullptr;
    QPushButton* SourceUOMBtn = nullptr;
    ColumnComboBox* TargetUOM = nullptr;
    QPushButton* TargetUOMBtn = nullptr;
    QWidget* ParametersPanel = nullptr;
    QTableWidget* Grid = nullptr;
    QComboBox* ParmUnit = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowDetails(Domain::EPSG::EntityType type, int code);
    std::shared_ptr<Domain::EPSG::CoordOp> op;
    std::unique_ptr<CRS_ColumnComboMediator> source_mediator;
    std::unique_ptr<CRS_ColumnComboMediator> target_mediator;
    std::unique_ptr<ColumnComboMediator> extent_mediator;
    std::unique_ptr<ColumnComboMediator> source_uom_mediator;
    std::unique_ptr<ColumnComboMediator> target_uom_mediator;
    std::unique_ptr<ColumnComboMediator> method_mediator;
    std::unique_ptr<ColumnComboMediator> step_mediator;
    TOpParmGrid* parm_grid = nullptr;
};

}  // namespace Gui
