#pragma once
// One run of a long task of the main window: hour-glass, progress bar, and everything that could
// change or free its data (the menus, the tool bar, the other windows, closing) held off; all put
// back at the end. Messages are processed at progress reports so that the window repaints and Esc
// can ask to stop.
#include "domain/SPSReadHooks.h"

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
    // An empty question: Esc does not stop the run (closing the window still does).
    UtilRun(TMain& main, std::string stopQuestion);
    ~UtilRun() override;
    bool Progress(std::int64_t done, std::int64_t total) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMain& main_;
    std::string question_;
    QString status_;
    std::vector<QPointer<QWidget>> disabled_;
    Gui::BusyCursor busy_;
};
