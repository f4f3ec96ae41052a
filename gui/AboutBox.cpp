/*
 * Builds a small dialog of captions, values and two link labels, and runs it modally. The
 * constructor fills the labels from the caller's AboutInfo and the program's version data, and
 * connects the links to handlers that pass a web or mail address to the desktop. ShowAboutBox then
 * reads the finished labels back into a question, so that RunModalDialog gets the same texts as
 * the window shows.
 */
#include "gui/AboutBox.h"

#include <QApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Definitions.h"
#include "app/VersionInfo.h"
#include "gui/DesktopOpen.h"
#include "gui/ModalResponder.h"

namespace Gui {

namespace {

// The href is a mere "#": a click only emits linkActivated, and the caller connects that signal to
// the real action. The text is escaped because the label parses it as rich text.
QLabel* LinkLabel(const std::string& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"#\" style=\"color:blue; text-decoration:underline\">%1</a>")
                       .arg(QString::fromStdString(text).toHtmlEscaped()));
    // With this on, QLabel would open the "#" itself and not emit linkActivated.
    label->setOpenExternalLinks(false);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

}  // namespace

// Day 0 is 30 December 1899, so 1 gives 31 December 1899 and 45292 gives 1 January 2024.
std::string FormatBuildDate(int dayNumber) {
    return QLocale().toString(QDate(1899, 12, 30).addDays(dayNumber), QLocale::ShortFormat).toStdString();
}

TAboutBox::TAboutBox(QWidget* owner, const std::string& caption, const App::AboutInfo& info)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    resize(453, 409);
    const Utils::VersionInfo version;

    ApplicationIcon = new QLabel(this);
    ApplicationIcon->setFixedSize(33, 33);
    ApplicationIcon->setPixmap(QApplication::windowIcon().pixmap(33, 33));
    setWindowTitle(QString::fromStdString(caption));
    Title = new QLabel(QString::fromStdString(info.Title), this);
    // Keeps a title that contains markup characters from being drawn as rich text.
    Title->setTextFormat(Qt::PlainText);
    Title->setAlignment(Qt::AlignCenter);
    QFont heading = Title->font();
    heading.setBold(true);
    heading.setPixelSize(16);
    Title->setFont(heading);

    VersionCaption = new QLabel(QStringLiteral("Version:"), this);
    Version = new QLabel(QString::fromStdString(version.GetProductVersion()), this);
    BuildDateCaption = new QLabel(QStringLiteral("Build date:"), this);
    BuildDate = new QLabel(this);
    WebsiteCaption = new QLabel(QStringLiteral("Website:"), this);
    WebLink = LinkLabel(COMPANY_WEB_TEXT, this);
    WebLink->setToolTip(QString::fromStdString(COMPANY_WEB_ADDRESS));
    TechnicalSupportCaption = new QLabel(QStringLiteral("Technical support:"), this);
    EmailLink = LinkLabel(SUPPORT_EMAIL, this);
    // ShowAboutBox tests this hidden state later to decide whether there is a date to report.
    if (info.BuildDate <= 0) {
        BuildDate->hide();
        BuildDateCaption->hide();
    } else {
        BuildDate->setText(QString::fromStdString(FormatBuildDate(info.BuildDate)));
    }

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    OKButton->setFixedSize(82, 25);

    auto* header = new QHBoxLayout;
    header->addWidget(ApplicationIcon);
    header->addWidget(Title, 1);
    // Rows keep their places when the build date is hidden.
    auto* rows = new QGridLayout;
    rows->setColumnMinimumWidth(0, 140);
    rows->addWidget(VersionCaption, 0, 0);
    rows->addWidget(Version, 0, 1);
    rows->addWidget(BuildDateCaption, 1, 0);
    rows->addWidget(BuildDate, 1, 1);
    rows->addWidget(WebsiteCaption, 3, 0);
    rows->addWidget(WebLink, 3, 1);
    rows->addWidget(TechnicalSupportCaption, 4, 0);
    rows->addWidget(EmailLink, 4, 1);
    // Row 2 holds no widgets; its 100 pixels separate the version rows from the links.
    for (int r = 0; r < 5; ++r) rows->setRowMinimumHeight(r, r == 2 ? 100 : 24);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(rows);
    layout->addStretch();
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(WebLink, &QLabel::linkActivated, this, [this] { WebClick(); });
    connect(EmailLink, &QLabel::linkActivated, this, [this] { EmailClick(); });
}

// Focus is set at each showing, so that the keyboard starts on OK.
void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OKButton->setFocus();
}

void TAboutBox::WebClick() { OpenWithDesktop(COMPANY_WEB_ADDRESS); }

void TAboutBox::EmailClick() { OpenWithDesktop("mailto:" + SUPPORT_EMAIL); }

void ShowAboutBox(const std::string& caption, const App::AboutInfo& info) {
    TAboutBox box(nullptr, caption, info);
    ModalQuestion question;
    question.Kind = ModalKind::About;
    question.Title = caption;
    question.Text = info.Title;
    // Positions are fixed: version, date, website, e-mail. A hidden date leaves an empty entry so
    // the later ones do not shift. isHidden is used because the box is not shown yet, and
    // isVisible would be false for every label.
    question.Fields = {box.Version->text().toStdString(), box.BuildDate->isHidden() ? "" : box.BuildDate->text().toStdString(),
                       COMPANY_WEB_TEXT, SUPPORT_EMAIL};
    RunModalDialog(box, question, nullptr);
}

}  // namespace Gui
