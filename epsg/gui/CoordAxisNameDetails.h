#pragma once
// The detail window of a coordinate axis name and its description. Edits are stored when the user
// answers Yes to the close question.
#include <memory>

#include "epsg/CoordSysEntities.h"
#include "epsg/gui/DBForm.h"

class QPlainTextEdit;

namespace Gui {

class TCoordAxisNameDetails : public DBForm {
    Q_OBJECT
public:
    TCoordAxisNameDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TCoordAxisNameDetails() override;

    void LoadEntity(int code) override;
    void ShowEntity() override;
    bool IsUnchanged() override;
    bool SaveEntity() override;

    QPlainTextEdit* Description = nullptr;

private:
    std::shared_ptr<Domain::EPSG::CoordAxisName> name;
};

}  // namespace Gui
