#pragma once
// The detail window of an extent (or, in a database of the older model, an area of use): its name,
// description, ISO codes and bounding box, the box drawn as a red outline on a world map. Every
// field is read-only and nothing is stored. The NADCON grid files of the databases folder are listed
// too: one chosen shows the area its header gives in the bounds and on the map.
#include <memory>

#include <QImage>

#include "epsg/AreaEntities.h"
#include "epsg/gui/DBForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace Gui {

class TExtentDetailsForm : public DBForm {
    Q_OBJECT
public:
    TExtentDetailsForm(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TExtentDetailsForm() override;

    void LoadEntity(int code) override;
    void ShowEntity() override;
    // Draws the box of the bound edits on a clean copy of the world map, so an earlier outline
    // never stays behind.
    void DrawExtentOnMap();
    const QImage& GetMapPicture() const { return picture; }
    // Entry 0 the record's own bounds, then one per grid file (hidden when there is none).
    void NadconGridListChange(int index);

    QWidget* MainPanel = nullptr;
    QLabel* DescriptionLabel = nullptr;
    QLineEdit* Description = nullptr;
    QLineEdit* ISO_A2 = nullptr;
    QLineEdit* ISO_A3 = nullptr;
    QLineEdit* ISO_N = nullptr;
    QLineEdit* BoundN = nullptr;
    QLineEdit* BoundW = nullptr;
    QLineEdit* BoundE = nullptr;
    QLineEdit* BoundS = nullptr;
    QLabel* BoundsLabel = nullptr;
    QLabel* Map = nullptr;
    QLabel* NadconGridLabel = nullptr;
    QComboBox* NadconGridList = nullptr;
    // The grid's columns, rows and values per node.
    QLabel* NadconGridCounts = nullptr;

private:
    void FillNadconGridList();

    std::shared_ptr<Domain::EPSG::Extent> extent;
    std::shared_ptr<Domain::EPSG::Area> area;
    QImage picture;
};

}  // namespace Gui
