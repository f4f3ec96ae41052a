#include "qc/ui/QCForm.h"

TQC* QCForm = nullptr;

TQC::TQC(QWidget* parent) : QMainWindow(parent) {}
