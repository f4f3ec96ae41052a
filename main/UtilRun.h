#pragma once
// One run of a long task of the main window: hour-glass, progress bar, and everything that could
// change or free its data (the menus, the tool bar, the other windows, closing) held off; all put
// back at the end. Messages are processed at progress reports so that the window repaints and Esc,
// in any of the program's windows, can ask to stop.
#include "domain/SPSReadHooks.h"
#include "gui/EscapeStop.h"

#include <QCursor>  // before the busy cursor, which takes one

#include "gui/BusyCursor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class TMain;

class UtilRun : public QObject, public Domain::SPS::IReadProgress {
public:
    // Esc asks the question first and stops on Yes; with an empty question it stops at once.
    UtilRun(TMain& main, std::string stopQuestion);
    ~UtilRun() override;
    // False from the stop on, for the rest of the run.
    bool Progress(std::int64_t done, std::int64_t total) override;
    bool Stopped() const { return stopped_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMain& main_;
    std::string question_;
    QString status_;
    std::vector<QPointer<QWidget>> disabled_;
    Gui::BusyCursor busy_;
    Gui::EscapeStop escape_;
    bool stopped_ = false;
};
