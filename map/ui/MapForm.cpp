#include "map/ui/MapForm.h"

TMap* MapForm = nullptr;

TMap::TMap(QWidget* parent) : QMainWindow(parent) {}
