#pragma once
// The external-process window: the external data file, its format and the options of one process
// mode (0 import data, 1 import bathymetry, 2 tide and bathymetric corrections). Its settings are
// kept per mode beside the project file, written only when the user confirms.
#include "database/ExternalProcess.h"

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class TExternalProcessForm : public QDialog {
public:
    TExternalProcessForm(QWidget* owner, std::string projectPath, std::int32_t mode);

    // Shows the window (or asks the responder: Texts data file, format, delimiter; Values delimited,
    // start record, then the mode's options in the order of the window; mode 2: Values tide,
    // velocity and datum flags, Texts 3 to 6 the velocities and datums). True when confirmed with
    // valid settings, which are then written to the mode's parameter file.
    bool Execute();
    Domain::ExprocParms GetParms() const;
    void SetParms(const Domain::ExprocParms& parms);

    QLineEdit* DataFile;
    QLineEdit* Format;
    QCheckBox* Delimited;
    QLineEdit* Delimiter;
    QSpinBox* StartRecord;
    QCheckBox* ColonAsDelimiter;
    QPlainTextEdit* Description;
    QComboBox* SearchKey;
    QComboBox* Attribute;
    QComboBox* Operation;
    QSpinBox* SearchRadius;
    QCheckBox* InterpolateSources;
    QCheckBox* InterpolateReceivers;
    QCheckBox* DepthsAreReduced;
    QSpinBox* TideInterpLimit;
    QCheckBox* ReplaceSf;
    QCheckBox* ReplacePd;
    QCheckBox* ReadOnlyDataExtent;
    QCheckBox* ApplyTideCorrection;
    QCheckBox* ApplyVelocityCorrection;
    QLineEdit* ExistingVelocity;
    QLineEdit* NewVelocity;
    QCheckBox* ApplyDatumCorrection;
    QLineEdit* ExistingDatum;
    QLineEdit* NewDatum;

private:
    bool Confirm();

    std::string projectPath_;
    std::int32_t mode_;
};
