#pragma once
// The detail window of an operation parameter: its name and description. It stores nothing.
#include <memory>

#include "epsg/CoordOpEntities.h"
#include "epsg/gui/DBForm.h"

class QPlainTextEdit;

namespace Gui {

class TParmDetails : public DBForm {
    Q_OBJECT
public:
    TParmDetails(QWidget* owner, Domain::EPSG::EPSG_DB* db, int left, int top, int code);
    ~TParmDetails() override;

    void LoadEntity(int code) override;
    void ShowEntity() override;

    QPlainTextEdit* Description = nullptr;

private:
    std::shared_ptr<Domain::EPSG::CoordOpParm> parameter;
};

}  // namespace Gui
