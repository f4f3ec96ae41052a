#include "main/ReplayControlForm.h"

TReplayControl* ReplayControl = nullptr;

TReplayControl::TReplayControl(QWidget* parent) : QWidget(parent) {}
