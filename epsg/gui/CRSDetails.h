#pragma once
// The detail window of a coordinate reference system: its kind and, by kind, its coordinate
// system and datum, base CRS and projection, or horizontal and vertical parts; its extent (or area
// of use), scope and the operations that start or end at it.
#include <memory>

#include "epsg/CoordRefSys.h"
#include "epsg/gui/DBForm.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;
class ColumnListBox;
class ColumnListBoxMediator;
class CRS_ColumnComboMediator;
class SingleColumnComboMediator;

class TCRSDetails : public DBForm {
    Q_OBJECT
public:
    TCRSDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TCRSDetails() override;

    void OnEmbedded() override;
    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;
    virtual void ShowPanelsForKind();

    // A copy under the next user code with the usage (extent and scope) of this one.
    void CopyBtnClick();
    void SelectSourceCRSButtonClick();
    void SelectHCompoundCRSButtonClick();
    void SelectVCompoundCRSButtonClick();
    void TransformationsDblClick();

    QComboBox* Type = nullptr;
    QLabel* ExtentLabel = nullptr;
    ColumnComboBox* Extent = nullptr;
    QPushButton* ExtentBtn = nullptr;
    QWidget* CSPanel = nullptr;
    ColumnComboBox* CoordSys = nullptr;
    QPushButton* CoordSysBtn = nullptr;
    QWidget* DatumPanel = nullptr;
    ColumnComboBox* Datum = nullptr;
    QPushButton* DatumBtn = nullptr;
    QWidget* ProjectionPanel = nullptr;
    ColumnComboBox* SourceCRS = nullptr;
    QToolButton* SelectSourceCRSButton = nullptr;
    QPushButton* SourceCRSBtn = nullptr;
    ColumnComboBox* Projection = nullptr;
    QPushButton* ProjectionBtn = nullptr;
    QWidget* CompoundPanel = nullptr;
    ColumnComboBox* HCompoundCRS = nullptr;
    QToolButton* SelectHCompoundCRSButton = nullptr;
    QPushButton* HCompoundCRSBtn = nullptr;
    ColumnComboBox* VCompoundCRS = nullptr;
    QToolButton* SelectVCompoundCRSButton = nullptr;
    QPushButton* VCompoundCRSBtn = nullptr;
    QLabel* TransformationsLabel = nullptr;
    ColumnListBox* Transformations = nullptr;
    QPlainTextEdit* Scope = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDetails(Domain::EPSG::EntityType type, const ColumnComboMediator& list);
    std::shared_ptr<Domain::EPSG::CoordRefSys> crs;
    std::unique_ptr<SingleColumnComboMediator> type_mediator;
    std::unique_ptr<ColumnComboMediator> extent_mediator;
    std::unique_ptr<ColumnComboMediator> projection_mediator;
    std::unique_ptr<ColumnComboMediator> datum_mediator;
    std::unique_ptr<ColumnComboMediator> cs_mediator;
    std::unique_ptr<CRS_ColumnComboMediator> source_mediator;
    std::unique_ptr<CRS_ColumnComboMediator> horizontal_mediator;
    std::unique_ptr<CRS_ColumnComboMediator> vertical_mediator;
    std::unique_ptr<ColumnListBoxMediator> operations_mediator;
};

}  // namespace Gui
