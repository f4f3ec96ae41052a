#pragma once
// A drop-down list whose items carry an integer tag, and the "No"/"Yes" drop-down over it.
#include <string>
#include <vector>

class QComboBox;
class QObject;

namespace Gui {

// The index a request selects: -1 clears, anything else out of range falls back to 0.
int GetComboIndexFor(int index, int count);
// First index carrying the tag, -1 when none does.
int FindComboTag(const std::vector<int>& tags, int tag);

class SingleColumnComboMediator {
public:
    explicit SingleColumnComboMediator(QComboBox* combo);
    ~SingleColumnComboMediator();
    SingleColumnComboMediator(const SingleColumnComboMediator&) = delete;
    SingleColumnComboMediator& operator=(const SingleColumnComboMediator&) = delete;

    void DisableMouseWheel();
    // Replaces the items; each gets tag 0.
    void SetItems(std::vector<std::string> items);
    void BeginUpdate();
    void EndUpdate();
    void Clear();
    int GetCount() const;
    void AddItem(const std::string& text, int tag);
    void SetItemIndex(int index);
    // Selects the default index, then the first item with the tag when there is one.
    void SelectByTag(int tag, int defaultIndex);
    int GetItemIndex() const;
    // -1 when nothing is selected.
    int GetSelectedTag() const;

protected:
    QComboBox* combo_;

private:
    QObject* wheelBlocker_ = nullptr;
    int updateDepth_ = 0;
};

class YesNoSingleColumnComboMediator : public SingleColumnComboMediator {
public:
    explicit YesNoSingleColumnComboMediator(QComboBox* combo);
    void SetValue(bool value);
    bool GetValue() const;
};

}  // namespace Gui
