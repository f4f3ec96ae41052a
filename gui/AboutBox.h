#pragma once
// The About box of the Help menu: product and version, build date and the maker's links.
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace App {

struct AboutInfo {
    // Product name and version text, e.g. "Velmor 8.70".
    std::string Title;
    // Whole days since 30 December 1899; 0 or less hides the build-date row.
    int BuildDate = 0;
};

}  // namespace App

namespace Gui {

class TAboutBox : public QDialog {
public:
    TAboutBox(QWidget* owner, const std::string& caption, const App::AboutInfo& info);

    void WebClick();
    void EmailClick();

    QLabel* ApplicationIcon;
    QLabel* Title;
    QLabel* VersionCaption;
    QLabel* Version;
    QLabel* BuildDateCaption;
    QLabel* BuildDate;
    QLabel* WebsiteCaption;
    QLabel* WebLink;
    QLabel* TechnicalSupportCaption;
    QLabel* EmailLink;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

void ShowAboutBox(const std::string& caption, const App::AboutInfo& info);

// The build date in the user's short date format.
std::string FormatBuildDate(int dayNumber);

}  // namespace Gui
