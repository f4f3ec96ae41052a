#pragma once
// The question put when the SPS revision of a file cannot be told from its header.
#include <QDialog>
#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Revision 1 = SPS 1.0, 2 = SPS 2.1. remembered is the revision when the user asked not to be
// asked again for files of this kind, else -1.
void AskSPSFormatRevision(const std::string& path, int& revision, int& remembered);

class TSPSFormat : public QDialog {
public:
    TSPSFormat(QWidget* owner, const std::string& path);

    // 1 for "Revision 1.0", 2 for "Revision 2.1", 0 while nothing is chosen (OK stays disabled
    // until a choice is made, so an accepted window always has one).
    int GetRevision() const;
    bool IsDoNotAskChecked() const;

    QLabel* Label;
    QLabel* FileName;
    QGroupBox* FormatRevision;
    QRadioButton* Revision10;
    QRadioButton* Revision21;
    QPushButton* OkButton;
    QCheckBox* DoNotPrompt;

public:
    // The window has no way out but OK.
    void reject() override {}

private:
    QButtonGroup* choice_;
};
