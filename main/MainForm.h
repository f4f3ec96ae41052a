#pragma once
#include <QMainWindow>

// The application's main window; created first at start-up, so closing it ends the program.
class TMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TMain* MainForm;
