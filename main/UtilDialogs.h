#pragma once
// The small dialogs of the Utilities menu: the point range and the bathymetric correction
// parameters. Both are asked through the modal responder, so tests answer them.
#include "main/UtilBathymetry.h"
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

// Tide, velocity and datum corrections with the tide file they read.
class TBathymetryParms : public QDialog {
public:
    explicit TBathymetryParms(QWidget* owner);
    MainUtil::BathyParms GetParms() const;
    std::string GetTideFile() const;
    // True on OK. Responder: Texts tide file, limit, existing and new velocity, existing and new
    // datum; Values the tide, velocity and datum boxes (0 or 1).
    bool Execute();

    QCheckBox* ApplyTide;
    QLineEdit* TideFile;
    QLineEdit* TideLimit;
    QCheckBox* ApplyVelocity;
    QLineEdit* ExistingVelocity;
    QLineEdit* NewVelocity;
    QCheckBox* ApplyDatum;
    QLineEdit* ExistingDatum;
    QLineEdit* NewDatum;
};
