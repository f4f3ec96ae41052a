#pragma once
// The Options window: the settings rows and OK / Cancel. The caller reads IsOk and GetSettings
// after the modal run and stores what it needs.
#include <QDialog>

#include "app/Definitions.h"

class QPushButton;

namespace Gui {

class TApplicationSettingsFrame;

class TApplicationSettingsForm : public QDialog {
public:
    TApplicationSettingsForm(QWidget* owner, const App::ApplicationSettings& settings);

    bool IsOk() const { return ok_; }
    App::ApplicationSettings GetSettings() const;
    // Runs the window modally, or through the modal responder; the result is IsOk().
    bool Execute();

    void OKBtnClick();
    void CancelBtnClick();
    // Closing is refused while OK is pressed and the entries do not pass the checks.
    void done(int result) override;
    // Esc and the close box act as Cancel.
    void reject() override { CancelBtnClick(); }

    QWidget* ApplicationSettingsPanel;
    TApplicationSettingsFrame* Frame;
    QWidget* ButtonsPanel;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    bool ok_ = false;
};

}  // namespace Gui
