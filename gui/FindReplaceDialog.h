#pragma once
// The modeless find dialog and its replace variant that text windows open over their text.
#include <QDialog>
#include <functional>

#include "gui/LogText.h"

class QAction;
class QCheckBox;
class QMenu;
class QPlainTextEdit;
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

// The entries both log viewers' menus hold in the same order: "Find", "Replace", "Filter", a
// separator, "Select All", "Copy", "Paste" and a separator. The last three act on the text.
struct TextMenuEntries {
    QAction* Find;
    QAction* Replace;
    QAction* Filter;
    QAction* SelectAll;
    QAction* Copy;
    QAction* Paste;
};
TextMenuEntries AddTextMenuEntries(QMenu* menu, QPlainTextEdit* text);

}  // namespace Gui
