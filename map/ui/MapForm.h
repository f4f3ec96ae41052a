#pragma once
#include <QMainWindow>

// Created once at start-up; lives until the application ends.
class TMap : public QMainWindow {
    Q_OBJECT
public:
    explicit TMap(QWidget* parent = nullptr);
};

extern TMap* MapForm;
