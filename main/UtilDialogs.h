#pragma once
// The small dialog of the Utilities menu: the point range, asked through the modal responder, so
// tests answer it.
#include "main/UtilPointRange.h"

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TPointRange : public QDialog {
public:
    explicit TPointRange(QWidget* owner);
    // Each edit trimmed, read with '.' (0 when no number), and the zip box.
    MainUtil::PointRange GetRange() const;
    // True on OK. Responder: Texts are the two edits, Values[0] the zip box.
    bool Execute();

    QLineEdit* Point1;
    QLineEdit* Point2;
    QCheckBox* ZipOutputFile;
    QPushButton* OKButton;
    QPushButton* CancelButton;
};
