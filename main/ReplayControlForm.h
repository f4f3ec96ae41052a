#pragma once
#include <QWidget>

// Created once at start-up; lives until the application ends.
class TReplayControl : public QWidget {
    Q_OBJECT
public:
    explicit TReplayControl(QWidget* parent = nullptr);
};

extern TReplayControl* ReplayControl;
