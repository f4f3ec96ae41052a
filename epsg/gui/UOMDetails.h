/*
 * Declares a DBForm window whose controls mirror one UOM entity, with mediators between the two
 * drop-downs and the stored type and target. The conversion label is derived from the two factor
 * fields and is not saved.
 */
#pragma once
// The detail window of a unit of measure: type, target unit and the factors B and C.
#include <memory>

#include "epsg/UOM.h"
#include "epsg/gui/DBForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;
class SingleColumnComboMediator;

class TUOMDetails : public DBForm {
    Q_OBJECT
public:
    TUOMDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TUOMDetails() override;

    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;

    // Connected to both factor fields and also called by ShowEntity.
    void FactorChange();
    void TargetUOMBtnClick();

    QComboBox* Type = nullptr;
    ColumnComboBox* Target = nullptr;
    QPushButton* TargetUOMBtn = nullptr;
    QLineEdit* FactorB = nullptr;
    QLineEdit* FactorC = nullptr;
    QLabel* Conversion = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Not owned: it points to the entity LoadEntity hands to SetEntity, and is null when none was
    // loaded.
    Domain::EPSG::UOM* unit = nullptr;
    std::unique_ptr<SingleColumnComboMediator> type_mediator;
    std::unique_ptr<ColumnComboMediator> target_mediator;
};

}  // namespace Gui
