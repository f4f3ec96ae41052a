#pragma once
// A small modal pick list. Callers fill ListBox, run Execute and read SelectedIndex: the chosen
// entry, -1 when the dialog was cancelled or nothing was chosen.
#include <QDialog>

class QListWidget;
class QPushButton;

class TListDialog : public QDialog {
public:
    explicit TListDialog(QWidget* owner);

    // Runs the dialog modally (or through the responder); 1 for OK, 2 for Cancel.
    int Execute();

    void OKBtnClick();
    void CancelBtnClick();
    // Esc and the close box cancel like the Cancel button.
    void reject() override;

    QListWidget* ListBox;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    int SelectedIndex = 0;
};
