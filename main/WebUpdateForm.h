#pragma once
// The window that tells the user about a newer version: the installed and the new version, the notes
// of the versions since, and the download page to open in the desktop's browser. It downloads and
// installs nothing itself.
#include "main/UpdateCheck.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TWebUpdateForm : public QDialog {
public:
    TWebUpdateForm(QWidget* owner, const std::string& productName);

    // The versions and the notes of a check's outcome.
    void ShowVersionStatus(const App::update_check_result& result);
    void ShowWhatsNew(const std::vector<std::string>& lines);
    // Modal, or answered by the responder (Values {1}: the download page is opened).
    void Execute();
    void DownloadButtonClick();

    QLabel* ProductName;
    QLabel* CurrentVersion;
    QLabel* NewVersionStatus;
    QLabel* NewVersion;
    QPlainTextEdit* WhatsNew;
    QPushButton* DownloadButton;
    QPushButton* CloseButton;

private:
    std::string downloadPage_;
};
