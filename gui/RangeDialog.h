#pragma once
// Asks for a range of two whole numbers, "From" and "To".
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Gui {

class TSetRangeDialog : public QDialog {
public:
    // Empty labels keep "From" and "To".
    TSetRangeDialog(QWidget* owner, const std::string& caption, const std::string& text,
                    const std::string& fromLabel, const std::string& toLabel, int from, int to);

    // Each edit as a whole number, 0 when it holds none; the order is not checked.
    void GetRange(int& from, int& to) const;

    QLabel* Label;
    QLabel* FromLabel;
    QLineEdit* From;
    QLabel* ToLabel;
    QLineEdit* To;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

// True with the typed numbers on OK; Cancel leaves from and to as they were.
bool ShowSetRangeDialog(const std::string& caption, const std::string& text, const std::string& fromLabel,
                        const std::string& toLabel, int& from, int& to);

// The trimmed text as a whole number (decimal, or hexadecimal after "0x" or "$"), else the default.
int ToIntTrimmed(const std::string& text, int defaultValue);

}  // namespace Gui
