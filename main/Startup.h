#pragma once
// Program start-up: the application object, the windows that live as long as it does, and the
// display of exceptions that escape an event handler or the start-up itself.
#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace App {

// Catches what an event handler throws, so that no exception crosses the event loop.
class VelmorApplication : public QApplication {
public:
    VelmorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Delivers one event; what the delivery throws is shown, and the event counts as not handled.
bool DeliverGuarded(const std::function<bool()>& deliver);

// How an escaped exception is shown: an error box unless a test installs a recorder.
using ExceptionDisplay = std::function<void(const std::string& message)>;
void SetExceptionDisplay(ExceptionDisplay display);
void ShowException(const std::string& message);

// Puts the window kit behind the logic tier's hooks: the desktop size, the file-access error box,
// the numerics error box, the SPS readers' messages and revision question and the display of escaped
// exceptions.
void InstallWindowHooks();

struct StartupForm {
    std::string Name;
    std::function<std::unique_ptr<QWidget>()> Create;
};

// TMain, TReplayControl, TMap, TSetup, TDatabase, TQC, in that order; each creator also sets the
// window's global pointer.
std::vector<StartupForm> DefaultStartupForms();

// Bounds Qt's thread pool (Gui::BoundQtThreadPool) before any window draws, creates the first form,
// shows it, runs the loop and destroys the forms after it. The others wait until the program first
// asks for them (CreateWaitingForm), so the main window paints without building windows it does not
// show. An exception while the first form is made or the loop runs is shown and ends the program
// with 1.
int RunStartup(const std::vector<StartupForm>& forms, const std::function<int()>& runLoop);

// Creates the waiting form of that name; false when none of that name waits (made already, or the
// window was built elsewhere, as tests do).
bool CreateWaitingForm(const std::string& name);

}  // namespace App
