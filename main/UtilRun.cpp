/*
 * Holds the main window in a busy state for the lifetime of one object. The constructor saves and
 * disables, the destructor restores, and in between the task calls Progress, which lets events
 * through and then decides whether to go on. Esc only sets StopRequested on the main window; the
 * question is asked later, inside Progress, so a task that seldom reports reacts late.
 */
#include "main/UtilRun.h"

#include "gui/MessageBoxes.h"
#include "main/MainForm.h"
#include "main/UtilFileWatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>
#include <utility>

UtilRun::UtilRun(TMain& main, std::string stopQuestion)
    : main_(main), question_(std::move(stopQuestion)), escape_([&main] { main.StopRequested = true; }) {
    status_ = main_.statusBar()->currentMessage();
    main_.StopRequested = false;
    // Only windows that are enabled and visible now are disabled and noted, so one that was
    // already disabled is not enabled at the end. The QPointers turn null if a window is destroyed
    // meanwhile.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &main_ && window->isEnabled() && window->isVisible()) {
            window->setEnabled(false);
            disabled_.push_back(window);
        }
    main_.menuBar()->setEnabled(false);
    main_.ToolBar->setEnabled(false);
    main_.installEventFilter(this);
    // A reload would free the lines a run may be reading.
    if (main_.FileWatcher) main_.FileWatcher->SetHeld(true);
    main_.ProgressBar->setValue(0);
    main_.ProgressBar->show();
}

UtilRun::~UtilRun() {
    main_.ProgressBar->hide();
    main_.removeEventFilter(this);
    if (main_.FileWatcher) main_.FileWatcher->SetHeld(false);
    main_.statusBar()->showMessage(status_);
    main_.ToolBar->setEnabled(true);
    main_.menuBar()->setEnabled(true);
    for (const QPointer<QWidget>& window : disabled_)
        if (window) window->setEnabled(true);
}

bool UtilRun::Progress(std::int64_t done, std::int64_t total) {
    // The bar is set in thousandths: 250 of 2000 gives 125. A done beyond total stays at 1000, and
    // a total of 0 leaves the bar alone.
    if (total > 0) main_.ProgressBar->setValue(static_cast<int>(std::min<std::int64_t>(done * 1000 / total, 1000)));
    QCoreApplication::processEvents();
    if (stopped_ || main_.ClosePending()) return false;
    if (!main_.StopRequested) return true;
    // Cleared before asking, so that after a No the run goes on and only a new Esc asks again.
    main_.StopRequested = false;
    if (!question_.empty() && Gui::ShowInformationMessage(question_, Gui::MB_YESNO) != Gui::IDYES) return true;
    stopped_ = true;
    return false;
}

bool UtilRun::eventFilter(QObject* watched, QEvent* event) {
    // Named work asks its own question on close (TMain::closeEvent); other runs hold the close off.
    if (watched == &main_ && event->type() == QEvent::Close && main_.RunningWork().empty()) {
        // Both steps are needed: ignore tells Qt the close was refused, and returning true keeps
        // the event from the window's own handler.
        event->ignore();
        return true;
    }
    return false;
}
