#include "main/MainForm.h"

#include "app/AppInfo.h"

#include <QApplication>
#include <QCloseEvent>

TMain* MainForm = nullptr;

TMain::TMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromStdString(Utils::MakeApplicationCaption()));
}

void TMain::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) QApplication::quit();
}
