/*
 * Drives a QComboBox that it points to but does not own, so the box must outlive the calls made
 * here. Tags live in the box's own item data, and lookups read them from there each time, so there
 * is no second list to keep in step. The yes/no variant is the same list with two fixed items
 * whose positions stand for the value.
 */
#include "gui/ComboMediators.h"

#include <QComboBox>
#include <QEvent>
#include <QObject>

namespace Gui {

namespace {

class WheelBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true ends the event here, so turning the wheel over the box cannot change its
        // selection.
        if (event->type() == QEvent::Wheel) return true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// With three items, 5 and -2 both give 0, while -1 passes through and clears the selection.
int GetComboIndexFor(int index, int count) { return index < -1 || index >= count ? 0 : index; }

int FindComboTag(const std::vector<int>& tags, int tag) {
    for (std::size_t i = 0; i < tags.size(); ++i)
        if (tags[i] == tag) return static_cast<int>(i);
    return -1;
}

SingleColumnComboMediator::SingleColumnComboMediator(QComboBox* combo) : combo_(combo) {}

SingleColumnComboMediator::~SingleColumnComboMediator() = default;

void SingleColumnComboMediator::DisableMouseWheel() {
    if (wheelBlocker_) return;
    // Owned by the box, so it goes with it.
    wheelBlocker_ = new WheelBlocker(combo_);
    combo_->installEventFilter(wheelBlocker_);
}

void SingleColumnComboMediator::SetItems(std::vector<std::string> items) {
    BeginUpdate();
    Clear();
    for (const std::string& item : items) AddItem(item, 0);
    EndUpdate();
}

void SingleColumnComboMediator::BeginUpdate() {
    // Calls may nest; only the outermost pair switches repainting off and on again.
    if (updateDepth_++ == 0) combo_->setUpdatesEnabled(false);
}

void SingleColumnComboMediator::EndUpdate() {
    // The depth test makes an EndUpdate without a matching BeginUpdate do nothing.
    if (updateDepth_ > 0 && --updateDepth_ == 0) combo_->setUpdatesEnabled(true);
}

void SingleColumnComboMediator::Clear() { combo_->clear(); }

int SingleColumnComboMediator::GetCount() const { return combo_->count(); }

void SingleColumnComboMediator::AddItem(const std::string& text, int tag) {
    combo_->addItem(QString::fromStdString(text), tag);
}

void SingleColumnComboMediator::SetItemIndex(int index) {
    combo_->setCurrentIndex(GetComboIndexFor(index, combo_->count()));
}

void SingleColumnComboMediator::SelectByTag(int tag, int defaultIndex) {
    // The default goes in first, so it simply remains when no item has the tag.
    SetItemIndex(defaultIndex);
    std::vector<int> tags;
    tags.reserve(static_cast<std::size_t>(combo_->count()));
    for (int i = 0; i < combo_->count(); ++i) tags.push_back(combo_->itemData(i).toInt());
    const int found = FindComboTag(tags, tag);
    if (found >= 0) combo_->setCurrentIndex(found);
}

int SingleColumnComboMediator::GetItemIndex() const { return combo_->currentIndex(); }

int SingleColumnComboMediator::GetSelectedTag() const {
    const int index = combo_->currentIndex();
    if (index < 0 || index >= combo_->count()) return -1;
    return combo_->itemData(index).toInt();
}

YesNoSingleColumnComboMediator::YesNoSingleColumnComboMediator(QComboBox* combo)
    : SingleColumnComboMediator(combo) {
    combo_->setMaxVisibleItems(2);
    // The order matters: SetValue and GetValue take index 0 as false and 1 as true.
    SetItems({"No", "Yes"});
}

void YesNoSingleColumnComboMediator::SetValue(bool value) { SetItemIndex(value ? 1 : 0); }

bool YesNoSingleColumnComboMediator::GetValue() const { return GetItemIndex() == 1; }

}  // namespace Gui
