#pragma once
// The small always-on-top window that drives the replay: Start/Stop, Pause/Resume, Step and the SP
// interval. Its buttons have no handlers of their own; the main window takes their clicks.
#include <QWidget>

class QLineEdit;
class QPushButton;

// Created once at start-up; lives until the application ends.
class TReplayControl : public QWidget {
    Q_OBJECT
public:
    explicit TReplayControl(QWidget* parent = nullptr);

    QPushButton* StartBtn;
    QPushButton* PauseBtn;
    QPushButton* StepBtn;
    QLineEdit* SPInterval;
};

extern TReplayControl* ReplayControl;
