#pragma once
// The rows of the Options window over an App::ApplicationSettings record: which rows show is the
// record's choice; the frame reads the record back and checks it, and stores nothing itself.
// Starting the program with the desktop session is not offered here: it has no meaning on this
// platform, so that value always comes back as it was given.
#include <QWidget>
#include <memory>

#include "app/Definitions.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Gui {

class SingleColumnComboMediator;

class TApplicationSettingsFrame : public QWidget {
public:
    TApplicationSettingsFrame(QWidget* owner, QWidget* parent, const App::ApplicationSettings& settings);
    ~TApplicationSettingsFrame() override;

    App::ApplicationSettings GetSettings() const;
    // Shows an error and returns false when the window must stay open.
    bool Validate() const;
    void UpdateThresholdVisibility();
    void BrowseDatabasesFolderClick();

    QGroupBox* OptionsGroup;
    QWidget* UpdatesPanel;
    QComboBox* UpdateCheckFrequencySelection;
    QWidget* DatabasesPanel;
    QLineEdit* DatabasesPath;
    QPushButton* BrowseDatabasesFolder;
    QWidget* AppDataPanel;
    QCheckBox* UseAppDataPath;
    QWidget* LaunchOnStartupPanel;
    QCheckBox* RunApplicationAtWindowsStartup;
    QWidget* DiskUsagePanel;
    QCheckBox* DiskSpaceWarningActive;
    QLabel* DiskSpaceWarningThresholdLabel;
    QLineEdit* DiskSpaceWarningThreshold;

private:
    App::ApplicationSettings settings_;
    std::unique_ptr<SingleColumnComboMediator> frequency_;
};

}  // namespace Gui
