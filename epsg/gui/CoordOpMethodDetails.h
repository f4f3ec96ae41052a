#pragma once
// The detail window of an operation method: whether it is reversible, its formula and example, and
// its parameters in order with their sign-reversal rule. It stores nothing.
#include <memory>

#include "epsg/CoordOpEntities.h"
#include "epsg/gui/DBForm.h"

class QAction;
class QComboBox;
class QMenu;
class QTableWidget;
class QTextEdit;
class QToolButton;

namespace Gui {

class YesNoSingleColumnComboMediator;

class TCoordOpMethodDetails : public DBForm {
    Q_OBJECT
public:
    TCoordOpMethodDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TCoordOpMethodDetails() override;

    void LoadEntity(int code) override;
    void ShowEntity() override;
    void SetColumnWidths();
    // The parameter window of the current row (nothing for a row without a code).
    void ParmGridDblClick();
    void ParmGridPopupMenuParameterTypeDetailsClick();

    QComboBox* Reversible = nullptr;
    QToolButton* FormulaDropDown = nullptr;
    QTextEdit* Formula = nullptr;
    QToolButton* ExampleDropDown = nullptr;
    QTextEdit* Example = nullptr;
    QTableWidget* ParmGrid = nullptr;
    QMenu* ParmGridPopupMenu = nullptr;
    QAction* ParmGridPopupMenuParameterTypeDetails = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<Domain::EPSG::CoordOpMethod> method;
    std::unique_ptr<YesNoSingleColumnComboMediator> reversible_mediator;
};

}  // namespace Gui
