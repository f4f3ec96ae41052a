/*
 * Builds the update window in code and fills it from the result of a check made beforehand. The
 * constructor lays out the labels, the notes and the buttons in a state that reports no update;
 * ShowVersionStatus replaces that state, and Execute then runs the dialog or lets a responder
 * answer in the user's place. The button and the responder's answer both end in
 * DownloadButtonClick, which works from the page address kept by the last ShowVersionStatus.
 * ShowVersionStatus therefore has to come before Execute, or the window still says that nothing is
 * new.
 */
#include "main/WebUpdateForm.h"

#include "app/AppInfo.h"
#include "gui/DesktopOpen.h"
#include "gui/FormUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TWebUpdateForm::TWebUpdateForm(QWidget* owner, const std::string& productName) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Nolt Web Update"));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    ProductName = new QLabel(QString::fromStdString(productName), this);
    QFont big = ProductName->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    ProductName->setFont(big);
    ProductName->setAlignment(Qt::AlignCenter);
    layout->addWidget(ProductName);
    auto* versions = new QGridLayout;
    versions->addWidget(new QLabel(QStringLiteral("Current Version:"), this), 0, 0);
    CurrentVersion = new QLabel(QString::fromStdString(Utils::GetVersionText()), this);
    versions->addWidget(CurrentVersion, 0, 1);
    NewVersionStatus = new QLabel(QStringLiteral("No new version is available"), this);
    versions->addWidget(NewVersionStatus, 1, 0);
    NewVersion = new QLabel(this);
    versions->addWidget(NewVersion, 1, 1);
    versions->setColumnStretch(1, 1);
    layout->addLayout(versions);
    layout->addWidget(new QLabel(QStringLiteral("What's New:"), this));
    WhatsNew = new QPlainTextEdit(this);
    WhatsNew->setReadOnly(true);
    WhatsNew->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(WhatsNew, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    DownloadButton = new QPushButton(QStringLiteral("Download page"), this);
    // Stays disabled until ShowVersionStatus has stored a page address to open.
    DownloadButton->setEnabled(false);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(DownloadButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(DownloadButton, &QPushButton::clicked, this, [this] { DownloadButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    Gui::PlaceFormNearMainForm(this, 0, 0);
}

void TWebUpdateForm::ShowVersionStatus(const App::update_check_result& result) {
    // The page is kept for a newer version alone. A later result without one empties the address
    // again, which also disables the button below.
    downloadPage_ = result.NewVersion ? result.Descriptor.DownloadPage : std::string();
    NewVersionStatus->setText(result.NewVersion ? QStringLiteral("A new version is available:")
                                                : QStringLiteral("No new version is available"));
    NewVersion->setText(result.NewVersion ? QString::fromStdString(Utils::FormatVersionText(result.Descriptor.Version))
                                          : QString());
    DownloadButton->setEnabled(!downloadPage_.empty());
    ShowWhatsNew(result.WhatsNew);
}

void TWebUpdateForm::ShowWhatsNew(const std::vector<std::string>& lines) {
    WhatsNew->clear();
    for (const std::string& line : lines) WhatsNew->appendPlainText(QString::fromStdString(line));
    // Appending can leave the view at the end of long notes; with the cursor at the start the
    // first line is in sight.
    WhatsNew->moveCursor(QTextCursor::Start);
}

void TWebUpdateForm::DownloadButtonClick() {
    // Execute can call this from a responder's answer, which does not pass through the disabled
    // button, so the empty address is tested here as well.
    if (downloadPage_.empty()) return;
    Gui::OpenWithDesktop(downloadPage_);
}

void TWebUpdateForm::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = windowTitle().toStdString();
    question.Text = NewVersionStatus->text().toStdString() + " " + NewVersion->text().toStdString();
    // The question is built from the texts the widgets hold now, so a responder sees what the user
    // would see.
    question.Fields.push_back(WhatsNew->toPlainText().toStdString());
    Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
        if (!answer.Values.empty() && answer.Values.front() == 1) DownloadButtonClick();
    });
}
