/*
 * Starts the program, runs its event loop and takes its windows down again, while sending errors
 * from many places to one kind of message box. RunStartup creates and shows the first form and
 * puts the rest on a waiting list, from which CreateWaitingForm makes each one when it is first
 * asked for. Exceptions thrown while an event is delivered are caught in DeliverGuarded, so the
 * loop goes on; those that escape the start or the loop itself end the run with result 1.
 */
#include "main/Startup.h"

#include "app/AppInfo.h"
#include "app/FileAccessError.h"
#include "app/FileUtils.h"
#include "app/MathUtils.h"
#include "database/ui/DatabaseForm.h"
#include "domain/SPSReadHooks.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/SPSFormatDialog.h"
#include "gui/WinParms.h"
#include "gui/canvas/QtThreadPool.h"
#include "main/MainForm.h"
#include "main/ReplayControlForm.h"
#include "map/ui/MapForm.h"
#include "project/ui/SetupForm.h"
#include "qc/ui/QCForm.h"

#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace App {

namespace {

// The SPS readers' messages and revision question in the program's boxes.
class WindowReadHooks : public Domain::SPS::IMessageSink, public Domain::SPS::IRevisionResolver {
public:
    void ShowError(const std::string& message) override { Gui::ShowErrorMessage(message); }
    void ShowWarning(const std::string& message) override { Gui::ShowWarningMessage(message); }
    int AskRevision(const std::string& path, int& revisionForAll) override {
        int revision = 2;
        AskSPSFormatRevision(path, revision, revisionForAll);
        return revision;
    }
};

// A static inside a function is built on first use, so the display can be set or read at any point
// of start-up.
ExceptionDisplay& Display() {
    static ExceptionDisplay display;
    return display;
}

// Pairs a name with a creator that also sets the form's global pointer. The pointer goes back to
// null when the form is destroyed, which lets other code test it before use. The caller owns the
// form; the global only refers to it.
template <class Form>
StartupForm MakeStartupForm(const char* name, Form*& global) {
    return {name, [&global]() -> std::unique_ptr<QWidget> {
                auto form = std::make_unique<Form>();
                global = form.get();
                QObject::connect(form.get(), &QObject::destroyed, [&global] { global = nullptr; });
                return form;
            }};
}

}  // namespace

VelmorApplication::VelmorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelmorApplication::notify(QObject* receiver, QEvent* event) {
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

// An exception counts as an event not handled: it is shown and false is returned. Both
// std::exception and anything else thrown stop here, the latter with no text to show.
bool DeliverGuarded(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    return false;
}

void SetExceptionDisplay(ExceptionDisplay display) { Display() = std::move(display); }

void ShowException(const std::string& message) {
    // Once a display is set it replaces everything below. The standard error line and the plain
    // box serve errors that come before InstallWindowHooks.
    if (Display()) {
        Display()(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    // Put as every other question is, so that a test answers it instead of waiting on a real box.
    if (Gui::HasModalResponder()) {
        Gui::ShowErrorMessage(message);
        return;
    }
    if (qApp)
        QMessageBox::critical(QApplication::activeWindow(), QString::fromStdString(Utils::GetProductName()),
                              QString::fromStdString(message));
}

void InstallWindowHooks() {
    Gui::InstallScreenSizeProvider();
    Utils::SetFileAccessErrorPresenter([](const std::string& text) { return Gui::ShowErrorMessage(text, Gui::MB_OKCANCEL); });
    App::SetFileAccessErrorHandler([](const std::string&, const std::string& message) { Gui::ShowErrorMessage(message); });
    Utils::SetNumericsMessageHandler([](const std::string& message) { Gui::ShowErrorMessage(message); });
    SetExceptionDisplay([](const std::string& message) { Gui::ShowErrorMessage(message); });
    // The readers are given the address of this object, so it is static and outlives this call.
    static WindowReadHooks readHooks;
    Domain::SPS::SetMessageSink(&readHooks);
    Domain::SPS::SetRevisionResolver(&readHooks);
}

std::vector<StartupForm> DefaultStartupForms() {
    // The order matters: RunStartup creates and shows the first entry at once, so TMain has to
    // lead.
    return {MakeStartupForm("TMain", MainForm),         MakeStartupForm("TReplayControl", ReplayControl),
            MakeStartupForm("TMap", MapForm),           MakeStartupForm("TSetup", SetupForm),
            MakeStartupForm("TDatabase", DatabaseForm), MakeStartupForm("TQC", QCForm)};
}

namespace {

// The forms after the first, made when the program first asks for them, and those made so far in
// the order they were made.
struct WaitingForms {
    std::vector<StartupForm> waiting;
    std::vector<std::unique_ptr<QWidget>> created;
};

WaitingForms& Waiting() {
    static WaitingForms forms;
    return forms;
}

}  // namespace

// True only on the call that creates the form, so a caller can wire it exactly once. An unknown
// name and a form already made both give false.
bool CreateWaitingForm(const std::string& name) {
    WaitingForms& forms = Waiting();
    const auto at = std::find_if(forms.waiting.begin(), forms.waiting.end(), [&](const StartupForm& f) { return f.Name == name; });
    if (at == forms.waiting.end()) return false;
    // Out of the list first: a creator that throws is not tried again on every click.
    const StartupForm form = *at;
    forms.waiting.erase(at);
    // If the creator throws, nothing is added to the created list and the exception goes on to the
    // caller.
    forms.created.push_back(form.Create());
    return true;
}

int RunStartup(const std::vector<StartupForm>& forms, const std::function<int()>& runLoop) {
    Gui::BoundQtThreadPool();
    std::unique_ptr<QWidget> first;
    WaitingForms& later = Waiting();
    // Stands as the result unless the loop returns one of its own.
    int result = 1;
    try {
        if (!forms.empty()) {
            // Only copies of the descriptions are stored here; no form but the first is built yet.
            // With an empty list the loop runs without a window.
            later.waiting.assign(forms.begin() + 1, forms.end());
            first = forms.front().Create();
            first->show();
        }
        result = runLoop();
    } catch (const std::exception& e) {
        ShowException(e.what());
        result = 1;
    } catch (...) {
        ShowException("");
        result = 1;
    }
    // The main window goes last, as the framework tears its forms down after the loop.
    later.waiting.clear();
    while (!later.created.empty()) later.created.pop_back();
    // The waiting forms were destroyed newest first, so the main window was still there while each
    // of them went.
    first.reset();
    return result;
}

}  // namespace App
