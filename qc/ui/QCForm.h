#pragma once
#include <QMainWindow>

// Created once at start-up; lives until the application ends.
class TQC : public QMainWindow {
    Q_OBJECT
public:
    explicit TQC(QWidget* parent = nullptr);
};

extern TQC* QCForm;
