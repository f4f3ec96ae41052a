#pragma once
// The "CRS Inspector" window over one EPSG database: a CRS chosen from a list, through the search
// dialog or by its code, shown and edited in an embedded inspector frame.
#include <memory>
#include <string>

#include "epsg/gui/DBForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Gui {

class ColumnComboBox;
class CRSIntegrity_ColumnComboMediator;
class TCRSInspectorFrame;

class TCRSInspectorForm : public DBForm {
    Q_OBJECT
public:
    TCRSInspectorForm(QWidget* owner, int initial_code, const std::string& caption_suffix, Domain::EPSG::EPSG_DB* db);
    ~TCRSInspectorForm() override;

    void LoadEntity(int) override {}
    void ShowEntity() override;
    void EntityTypeChangedHook(Domain::EPSG::EntityType type) override;
    void DatabaseChangedHook() override;

    void FillCRSList();
    void SelectCRS(int code);
    int GetSelectedCode() const;
    TCRSInspectorFrame* GetInspector() const { return inspector; }
    CRSIntegrity_ColumnComboMediator& GetListMediator() const { return *list_mediator; }

    void CRSListChange();
    void SearchCRSButtonClick();
    void QuickCodeGoButtonClick();
    void ShowDeprecatedClick() { FillCRSList(); }

    QLabel* DBImage = nullptr;
    ColumnComboBox* CRSList = nullptr;
    QToolButton* SearchCRSButton = nullptr;
    QLineEdit* QuickCode = nullptr;
    QPushButton* QuickCodeGoButton = nullptr;
    QCheckBox* ShowDeprecated = nullptr;
    QWidget* CRSPanel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int initial_code;
    TCRSInspectorFrame* inspector = nullptr;
    std::unique_ptr<CRSIntegrity_ColumnComboMediator> list_mediator;
};

}  // namespace Gui
