#pragma once
// The detail window of a datum: type, origin, epoch, ellipsoid, prime meridian and extent (or area
// of use in a database of the older model).
#include <memory>

#include "epsg/DatumEntities.h"
#include "epsg/gui/DBForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Gui {

class ColumnComboBox;
class ColumnComboMediator;
class SingleColumnComboMediator;

class TDatumDetails : public DBForm {
    Q_OBJECT
public:
    TDatumDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TDatumDetails() override;

    void RefreshLists(Domain::EPSG::EntityType type) override;
    void RefreshAllLists() override;
    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool ValidateFields() override;
    bool SaveEntity() override;
    // The ellipsoid and prime meridian rows follow the type being edited.
    void TypeChange();

    QComboBox* Type = nullptr;
    QPlainTextEdit* Origin = nullptr;
    QLabel* PublicationDateLabel = nullptr;
    QLineEdit* PublicationDate = nullptr;
    QLabel* EllipsoidLabel = nullptr;
    ColumnComboBox* Ellipsoid = nullptr;
    QPushButton* EllipsoidBtn = nullptr;
    QLabel* PrimeMeridianLabel = nullptr;
    ColumnComboBox* PrimeMeridian = nullptr;
    QPushButton* PrimeMeridianBtn = nullptr;
    QLabel* ExtentLabel = nullptr;
    ColumnComboBox* Extent = nullptr;
    QPushButton* ExtentBtn = nullptr;
    QLabel* AnchorEpochLabel = nullptr;
    QLineEdit* AnchorEpoch = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowEllipsoidRows(bool shown);
    std::string AnchorEpochText() const;
    std::shared_ptr<Domain::EPSG::Datum> datum;
    std::unique_ptr<SingleColumnComboMediator> type_mediator;
    std::unique_ptr<ColumnComboMediator> ellipsoid_mediator;
    std::unique_ptr<ColumnComboMediator> meridian_mediator;
    std::unique_ptr<ColumnComboMediator> extent_mediator;
};

}  // namespace Gui
