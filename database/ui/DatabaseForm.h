#pragma once
#include <QMainWindow>

// Created once at start-up; lives until the application ends.
class TDatabase : public QMainWindow {
    Q_OBJECT
public:
    explicit TDatabase(QWidget* parent = nullptr);
};

extern TDatabase* DatabaseForm;
