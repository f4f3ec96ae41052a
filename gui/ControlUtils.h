#pragma once
// Reading numbers and texts from controls, and showing or hiding them.
#include <string>

class QAbstractButton;
class QWidget;

namespace Utils {

// The text of an edit, combo box, label, button or text edit, trimmed; empty for other widgets.
std::string GetControlText(const QWidget* control);
double GetControlDouble(const QWidget* control, double defaultValue);
int GetControlInt(const QWidget* control, int defaultValue);
bool IsChecked(const QAbstractButton* box);
// Either control may be missing.
void SetControlsVisible(QWidget* first, QWidget* second, bool visible);

}  // namespace Utils
