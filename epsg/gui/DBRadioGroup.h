#pragma once
// A radio group of database items (ids 0, 1, ...) in a titled box: the CRS manager's choices of the
// database to copy from, copy to, delete from and create in.
#include <vector>

class QButtonGroup;
class QGroupBox;
class QWidget;

namespace Gui {

struct DBRadioGroup {
    QGroupBox* box = nullptr;
    QButtonGroup* group = nullptr;
    int GetIndex() const;
    void SetIndex(int index);
    void SetEnabled(int index, bool enabled);
};

DBRadioGroup MakeDBRadioGroup(QWidget* parent, const char* title, const std::vector<const char*>& items,
                              bool horizontal = false);

}  // namespace Gui
