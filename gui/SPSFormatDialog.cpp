/*
 * Asks which of two SPS revisions a file has when that could not be detected, and whether to
 * remember the answer. The OK button stays disabled until a revision is clicked.
 * AskSPSFormatRevision runs the dialog or lets a responder click the same controls, then takes
 * both results from the state of those controls.
 */
#include "gui/SPSFormatDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/DialogUtils.h"
#include "gui/ModalResponder.h"

// The customised flags leave a title bar without a close box.
TSPSFormat::TSPSFormat(QWidget* owner, const std::string& path)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("SPS Format Revision"));
    setModal(true);
    resize(480, 231);

    Label = new QLabel(QStringLiteral("The SPS format version number could not be detected for the file:"), this);
    FileName = new QLabel(QString::fromStdString(Gui::GetFileNamePart(path)), this);
    FileName->setAlignment(Qt::AlignCenter);
    FileName->setTextFormat(Qt::PlainText);
    // Fixed, so a long file name cannot widen the dialog.
    FileName->setFixedWidth(433);
    QFont bold = FileName->font();
    bold.setBold(true);
    FileName->setFont(bold);

    FormatRevision = new QGroupBox(QStringLiteral("Specify Format Revision"), this);
    Revision10 = new QRadioButton(QStringLiteral("Revision 1.0"), FormatRevision);
    Revision21 = new QRadioButton(QStringLiteral("Revision 2.1"), FormatRevision);
    auto* columns = new QHBoxLayout(FormatRevision);
    columns->addWidget(Revision10);
    columns->addWidget(Revision21);
    choice_ = new QButtonGroup(this);
    choice_->addButton(Revision10, 1);
    choice_->addButton(Revision21, 2);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    OkButton->setEnabled(false);
    DoNotPrompt = new QCheckBox(QStringLiteral("Do not ask again for files of this type"), this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DoNotPrompt);
    bottom->addStretch();
    bottom->addWidget(OkButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addWidget(FileName, 0, Qt::AlignHCenter);
    layout->addWidget(FormatRevision);
    layout->addStretch();
    layout->addLayout(bottom);

    // idClicked comes from a click, by the user or through click(), and not from setChecked(), so
    // code that picks a revision has to click the button to enable OK.
    connect(choice_, &QButtonGroup::idClicked, OkButton, [this] { OkButton->setEnabled(true); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives 0 while neither button is checked, which happens when the dialog is left by Esc before a
// choice.
int TSPSFormat::GetRevision() const {
    if (Revision10->isChecked()) return 1;
    if (Revision21->isChecked()) return 2;
    return 0;
}

bool TSPSFormat::IsDoNotAskChecked() const { return DoNotPrompt->isChecked(); }

void AskSPSFormatRevision(const std::string& path, int& revision, int& remembered) {
    TSPSFormat window(nullptr, path);
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::SpsRevision;
    question.Title = window.windowTitle().toStdString();
    question.Text = window.Label->text().toStdString();
    question.Fields = {window.FileName->text().toStdString()};
    Gui::RunModalDialog(window, question, [&window](const Gui::ModalAnswer& answer) {
        // Other numbers, or no values at all, click nothing and leave the revision at 0.
        if (!answer.Values.empty() && answer.Values[0] == 1) window.Revision10->click();
        if (!answer.Values.empty() && answer.Values[0] == 2) window.Revision21->click();
        window.DoNotPrompt->setChecked(answer.Values.size() > 1 && answer.Values[1] != 0);
    });
    revision = window.GetRevision();
    // -1 says that nothing is to be remembered: Revision 2.1 gives 2 and 2 with the box checked, 2
    // and -1 without it.
    remembered = window.IsDoNotAskChecked() ? revision : -1;
}
