#pragma once
// The external-process window: the external data frame over the options of one process mode
// (0 import data, 1 import bathymetry, 2 tide and bathymetric corrections). Its settings are kept
// per mode beside the project file, written only when the user confirms.
#include "database/ExternalProcess.h"

#include <QDialog>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TExternalDataFrame;

class TExternalProcessForm : public QDialog {
public:
    TExternalProcessForm(QWidget* owner, std::string projectPath, std::int32_t mode);

    // Shows the window (or asks the responder: Texts data file, format, delimiter; Values delimited,
    // start record, then the mode's options in the order of the window; mode 2: Values tide,
    // velocity and datum flags, Texts 3 to 6 the velocities and datums). True when confirmed with
    // valid settings, which are then written to the mode's parameter file.
    bool Execute();
    // The parameters shown now: the frame's external data, the options from their controls.
    Domain::ExprocParms GetParms() const;
    void LoadControls(const Domain::ExprocParms& parms);
    void SetParms(const Domain::ExprocParms& parms);
    // Velocity and datum edits follow their boxes; the data frame and the time limit follow the tide box.
    void ApplyCorrectionClick();
    // The message that keeps the window open, or empty.
    std::string Check() const;

    TExternalDataFrame* ExternalDataFrame = nullptr;
    // The frame's controls, reached by the callers' tests under their own names.
    QLineEdit* DataFile;
    QLineEdit* Format;
    QRadioButton* Delimited;
    QLineEdit* Delimiter;
    QLineEdit* StartRecord;
    QCheckBox* ColonAsDelimiter;

    QWidget* ApplyTideCorrectionPanel;
    QCheckBox* ApplyTideCorrection;
    QWidget* ExternalDataFramePanel;
    QWidget* OptionsPanel;
    QWidget* InterpolationLimitPanel;
    QLabel* TideInterpLimitLabel;
    QLineEdit* TideInterpLimit;
    QWidget* SearchRadiusPanel;
    QLineEdit* SearchRadius;
    QWidget* VelocityDatumPanel;
    QCheckBox* ApplyVelocityCorrection;
    QLineEdit* ExistingVelocity;
    QLineEdit* NewVelocity;
    QCheckBox* ApplyDatumCorrection;
    QLineEdit* ExistingDatum;
    QLineEdit* NewDatum;
    QWidget* SPSAttributePanel;
    QGroupBox* SearchKey;
    QButtonGroup* SearchKeyGroup;
    QComboBox* Attribute;
    QComboBox* Operation;
    QWidget* XYZDTPanel;
    QCheckBox* InterpolateSources;
    QCheckBox* InterpolateReceivers;
    QCheckBox* ReadOnlyDataExtent;
    QCheckBox* ReplaceSf;
    QCheckBox* ReplacePd;
    QCheckBox* DepthsAreReduced;

private:
    bool Confirm();

    std::string projectPath_;
    std::int32_t mode_;
};
