#pragma once
// While long work runs on the window thread and pumps events, Esc pressed in any window of the
// program asks it to stop, as the work's Stop button or question does: `stop` sets the flag the
// work tests. Esc in a modal box that is up meanwhile stays that box's own.
#include <QObject>

#include <functional>

class QEvent;

namespace Gui {

class EscapeStop : public QObject {
public:
    explicit EscapeStop(std::function<void()> stop);
    ~EscapeStop() override;
    EscapeStop(const EscapeStop&) = delete;
    EscapeStop& operator=(const EscapeStop&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> stop_;
};

}  // namespace Gui
