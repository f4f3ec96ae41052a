#pragma once
// A modal dialog whose OK first writes the controls back and then checks them: a refused check keeps
// the dialog open (its handler has shown why and moved the focus); Cancel always closes.
#include <QDialog>

class QPushButton;
class QVBoxLayout;

class TCheckedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    virtual void OkBtnClick() = 0;
    virtual bool FormCloseQuery() = 0;

    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    // OK and Cancel at the bottom right of the layout.
    void AddButtons(QVBoxLayout* layout);
};
