#pragma once
// The modeless find dialog and its replace variant that text windows open over their text.
#include <QDialog>
#include <functional>

#include "gui/LogText.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Gui {

class TFindReplaceDialog : public QDialog {
public:
    TFindReplaceDialog(QWidget* owner, bool replace);

    bool IsReplace() const { return replace_; }
    QString FindString() const;
    QString ReplaceString() const;
    // Searching down unless "Up" is chosen (the replace variant always searches down).
    TextFindOptions Options() const;
    // Shown modeless, on top, with the find text selected.
    void Open();

    std::function<void()> OnFind;
    std::function<void()> OnReplace;
    std::function<void()> OnReplaceAll;

    QLineEdit* FindText;
    QLabel* ReplaceLabel;
    QLineEdit* ReplaceText;
    QCheckBox* WholeWord;
    QCheckBox* MatchCase;
    QRadioButton* Up;
    QRadioButton* Down;
    QPushButton* FindNextBtn;
    QPushButton* ReplaceBtn;
    QPushButton* ReplaceAllBtn;
    QPushButton* CancelBtn;

private:
    bool replace_;
};

}  // namespace Gui
