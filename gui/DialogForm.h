#pragma once
// The small modal prompt that asks for one or two texts, optionally with a check box, "..." browse
// buttons or a combo box in place of the first text, and the drop-down pick list.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct DialogParms {
    std::string Caption;
    std::string Prompt1;
    std::string Text1;
    std::string Prompt2;
    std::string Text2;
    std::string CheckCaption;
    bool CheckState = false;
    bool HideCancel = false;
    bool YesNoButtons = false;
    std::string ComboPrompt;
    std::vector<std::string> ComboItems;
    int ComboIndex = 0;
    bool ComboEditable = false;
    bool CheckDisablesEdits = false;
    bool PickFolder = false;
    bool Text2FollowsText1 = false;
    std::string OkCaption;
    std::string CancelCaption;
};

// Read whatever button closed the dialog; callers test Ok first.
struct DialogResult {
    bool Ok = false;
    std::string Text1;
    std::string Text2;
    bool CheckState = false;
    int ComboIndex = -1;
    std::string ComboText;
};

// Kinds: 0 one edit; 1 one edit with "..."; 2 label and check box; 3 edit and check box; 4 two edits,
// "..." on the second; 5 two edits; 6 two edits and check box; 7 combo box. Others behave as 0.
class TDialog : public QDialog {
public:
    TDialog(QWidget* owner, int kind, const DialogParms& parms);

    static DialogResult Execute(QWidget* owner, int kind, const DialogParms& parms);
    static DialogResult InputString(QWidget* owner, std::string caption, std::string prompt, std::string text);
    static DialogResult InputStringWithCheck(QWidget* owner, std::string caption, std::string prompt,
                                             std::string text, std::string checkCaption, bool checkState);
    static DialogResult InputTwoStringsWithCheck(QWidget* owner, std::string caption, std::string prompt1,
                                                 std::string text1, std::string prompt2, std::string text2,
                                                 std::string checkCaption, bool checkState);

    // The dialog's answer as it stands; Ok is the caller's to set from the modal result.
    DialogResult ReadResult(bool ok) const;
    int GetRows() const { return Rows; }
    // (edit row height × rows + button row height) × 1.1.
    void UpdateHeight();

    void Text1EditChange();
    void Text2EditKeyDown() { Text2Touched = true; }
    void CheckBoxClick();
    void BrowseForPath(QLineEdit* edit);

    QWidget* Text1Panel;
    QLabel* Prompt1Label;
    QLineEdit* Text1Edit;
    QPushButton* OpenFileButton1;
    QWidget* Text2Panel;
    QLabel* Prompt2Label;
    QLineEdit* Text2Edit;
    QPushButton* OpenFileButton2;
    QWidget* ComboPanel;
    QLabel* ComboLabel;
    QComboBox* ComboBox;
    QWidget* BottomPanel;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QCheckBox* CheckBox;

    static constexpr int DESIGNED_WIDTH = 380;
    static constexpr int ROW_HEIGHT = 60;
    static constexpr int BOTTOM_HEIGHT = 50;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WidenForLabel(const QLabel* label);

    DialogParms Parms;
    int Rows = 1;
    bool Text2Touched = false;
    bool settingHeight_ = false;
};

// Shows the list modally from its constructor; the caller then reads ModalResult (1 OK, 2 Cancel)
// and the list's text, and frees the dialog.
class TDropdownListDlg : public QDialog {
public:
    TDropdownListDlg(QWidget* owner, const std::string& caption, const std::vector<std::string>& items);

    QComboBox* List;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    int ModalResult = 2;
};
