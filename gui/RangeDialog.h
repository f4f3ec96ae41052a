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

    // Each edit as a control number (decimal, or hexadecimal after "$", "x" or "0x"), 0 when it holds
    // none; the order is not checked.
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

}  // namespace Gui
