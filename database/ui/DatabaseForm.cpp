#include "database/ui/DatabaseForm.h"

TDatabase* DatabaseForm = nullptr;

TDatabase::TDatabase(QWidget* parent) : QMainWindow(parent) {}
