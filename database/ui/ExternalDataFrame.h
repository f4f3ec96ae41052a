#pragma once
// The frame that describes an external data file: the file, its format string (fixed width or
// delimited), the first record to read and, for shapefiles, the attribute fields of line names and
// shot points. A text file's first lines are previewed, and the field that the format characters at
// the caret describe is highlighted in the start record; a side window documents the format letters.
#include "database/ExternalData.h"
#include "gui/LogViewForm.h"

#include <QPointer>
#include <QWidget>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TExternalDataFrame : public QWidget, public TLogViewObserver {
public:
    // The frame fills the parent panel; the description window belongs to the owner window.
    TExternalDataFrame(QWidget* owner, std::string defaultFolder, const Domain::ExdatParms& parms, QWidget* parent);
    ~TExternalDataFrame() override;

    // The parameters now shown; type and the two format switches as given.
    Domain::ExdatParms GetParms() const;
    void SetControls(const Domain::ExdatParms& parms);
    void UpdateControls();
    void LoadPreview();
    void HighlightPreview(bool scroll);
    void LogViewClosed() override;
    void BrowseButtonClick();
    void FormatDescriptionButtonClick();
    bool IsGraphicsFile() const { return graphicsFile_; }
    TLogView* DescriptionWindow() const { return description_; }

    QWidget* FilePanel;
    QLineEdit* DataFile;
    QPushButton* BrowseButton;
    QWidget* ShapeFileOptionsPanel;
    QGroupBox* ShapefileOptionsGroupBox;
    QLabel* DBFieldNameForLineNameLabel;
    QLineEdit* DBFieldNameForLineName;
    QLabel* DBFieldNameForFSPLabel;
    QLineEdit* DBFieldNameForFSP;
    QLabel* DBFieldNameForLSPLabel;
    QLineEdit* DBFieldNameForLSP;
    QLabel* DBFieldNameForSPLabel;
    QLineEdit* DBFieldNameForSP;
    QCheckBox* PolylineEndpointsOnly;
    QLabel* DataPreviewLabel;
    QPlainTextEdit* DataPreview;
    QWidget* FormatOptionsPanel;
    QLabel* FormatLabel;
    QLineEdit* Format;
    QRadioButton* FormatTypeFixedWidth;
    QRadioButton* FormatTypeDelimited;
    QLineEdit* Delimiter;
    QCheckBox* ColonAsDelimiter;
    QLineEdit* StartRecord;
    QToolButton* FormatDescriptionButton;

private:
    QWidget* owner_;
    std::string defaultFolder_;
    Domain::ExdatParms parms_;
    bool updating_ = false;
    bool graphicsFile_ = false;
    QPointer<TLogView> description_;
};
