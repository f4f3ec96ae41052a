#pragma once
#include <QMainWindow>

// Created once at start-up; lives until the application ends.
class TSetup : public QMainWindow {
    Q_OBJECT
public:
    explicit TSetup(QWidget* parent = nullptr);
};

extern TSetup* SetupForm;
