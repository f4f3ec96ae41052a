#pragma once
// The small modal dialogs of the database window's tools: instrument codes and renumbering.
#include "app/EightBitText.h"
#include "database/LineEditing.h"

#include <QDialog>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TInstrumentCodeProcess : public QDialog {
public:
    // The codes typed are taken in the bytes of the files of that form (Utils::Utf8ToEightBit).
    TInstrumentCodeProcess(QWidget* owner, Database::instrument_code_parms_struct* parms, Utils::TextForm form);
    // Shows the dialog (or asks the responder: Values[0] the action, Texts[0] the search code,
    // Texts[1] the replacement lines); true when accepted and valid.
    bool Execute();
    void ActionClick();

    QButtonGroup* Action;
    QLineEdit* SpecifyCode;
    QLabel* Info;
    QWidget* ReplacePanel;
    QPlainTextEdit* ReplaceWith;

private:
    // The refusal or the confirmation; true when the values may be taken.
    bool Validate();
    std::vector<std::string> ReplaceLines() const;
    Database::instrument_code_parms_struct* parms_;
    Utils::TextForm form_;
};

class TRenumberLines : public QDialog {
public:
    explicit TRenumberLines(QWidget* owner);
    // Responder: Values[0] the Process item, Texts[0] the increment.
    bool Execute();

    QButtonGroup* Process;
    QLineEdit* Increment;
};
