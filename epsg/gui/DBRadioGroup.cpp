/*
 * Builds a titled box of radio buttons whose ids are their positions in the item list, and reads
 * or sets the choice by that index through the button group.
 */
#include "epsg/gui/DBRadioGroup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Gui {

// QButtonGroup gives -1 when no button is checked, the same value as for a group that was not
// made.
int DBRadioGroup::GetIndex() const { return group ? group->checkedId() : -1; }

void DBRadioGroup::SetIndex(int index) {
    // An index without a button is ignored and the present choice stays.
    if (QAbstractButton* button = group ? group->button(index) : nullptr)
        button->setChecked(true);
}

void DBRadioGroup::SetEnabled(int index, bool enabled) {
    if (QAbstractButton* button = group ? group->button(index) : nullptr)
        button->setEnabled(enabled);
}

DBRadioGroup MakeDBRadioGroup(QWidget* parent, const char* title, const std::vector<const char*>& items,
                              bool horizontal) {
    DBRadioGroup made;
    made.box = new QGroupBox(QString::fromUtf8(title), parent);
    // The group and the buttons are children of the box, so Qt deletes them with it. The returned
    // struct only points to them.
    made.group = new QButtonGroup(made.box);
    QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(made.box))
                                    : static_cast<QBoxLayout*>(new QVBoxLayout(made.box));
    for (size_t i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(items[i]), made.box);
        made.group->addButton(button, static_cast<int>(i));
        layout->addWidget(button);
    }
    return made;
}

}  // namespace Gui
