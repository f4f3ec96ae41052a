/*
 * Wraps the settings frame in a dialog with OK and Cancel, and keeps the outcome in ok_. A button
 * sets ok_ first and closes afterwards, since done() consults the flag to decide whether the
 * entries must pass the frame's checks. Execute runs the window, or applies a ready answer to the
 * same controls, and returns the flag.
 */
#include "gui/ApplicationSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ApplicationSettingsFrame.h"
#include "gui/ModalResponder.h"

namespace Gui {

TApplicationSettingsForm::TApplicationSettingsForm(QWidget* owner, const App::ApplicationSettings& settings)
    : QDialog(owner) {
    setWindowTitle(QStringLiteral("Options"));
    resize(684, 383);
    ApplicationSettingsPanel = new QWidget(this);
    Frame = new TApplicationSettingsFrame(this, ApplicationSettingsPanel, settings);
    ButtonsPanel = new QWidget(this);
    ButtonsPanel->setFixedHeight(53);
    OKBtn = new QPushButton(QStringLiteral("OK"), ButtonsPanel);
    OKBtn->move(208, 16);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), ButtonsPanel);
    CancelBtn->move(368, 16);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(20, 20, 20, 20);
    inner->addWidget(ApplicationSettingsPanel);
    layout->addLayout(inner, 1);
    layout->addWidget(ButtonsPanel);

    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

App::ApplicationSettings TApplicationSettingsForm::GetSettings() const { return Frame->GetSettings(); }

// accept() ends in the overridden done(), which validates only if ok_ is already true.
void TApplicationSettingsForm::OKBtnClick() {
    ok_ = true;
    accept();
}

// ok_ is cleared before closing, so bad entries cannot block a cancel. The base done() is called
// directly because reject() is overridden to come back here.
void TApplicationSettingsForm::CancelBtnClick() {
    ok_ = false;
    QDialog::done(Rejected);
}

// On failed checks it returns without calling the base, which leaves the window open for
// correction.
void TApplicationSettingsForm::done(int result) {
    if (ok_ && !Frame->Validate()) return;
    if (result != Accepted) ok_ = false;
    QDialog::done(result);
}

bool TApplicationSettingsForm::Execute() {
    ModalQuestion question;
    question.Kind = ModalKind::Options;
    question.Title = windowTitle().toStdString();
    question.Fields = {Frame->DatabasesPath->text().toStdString(),
                       Frame->UpdateCheckFrequencySelection->currentText().toStdString()};
    // The answer is read by position: Texts[0] is the folder, Values[0] the row of the frequency
    // list, Values[1] the startup box. Entries that are absent leave their controls as loaded.
    RunModalDialog(*this, question, [this](const ModalAnswer& answer) {
        if (!answer.Texts.empty()) Frame->DatabasesPath->setText(QString::fromStdString(answer.Texts[0]));
        if (!answer.Values.empty()) Frame->UpdateCheckFrequencySelection->setCurrentIndex(answer.Values[0]);
        if (answer.Values.size() > 1) Frame->RunApplicationAtWindowsStartup->setChecked(answer.Values[1] != 0);
        // No window is up to stay open after a failed check: it ends as cancelled.
        if (answer.Result == 1) {
            ok_ = true;
            if (!Frame->Validate()) ok_ = false;
        } else {
            ok_ = false;
        }
    });
    return ok_;
}

}  // namespace Gui
