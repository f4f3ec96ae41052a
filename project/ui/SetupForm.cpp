#include "project/ui/SetupForm.h"

TSetup* SetupForm = nullptr;

TSetup::TSetup(QWidget* parent) : QMainWindow(parent) {}
