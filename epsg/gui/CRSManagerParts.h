#pragma once
// The builders of controls that the CRS manager window's tabs share.
#include <string>
#include <vector>

#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace Gui {

class TEntityMetaFrame;

namespace CRSManagerParts {

// The widgets side by side without margins; the one at stretch_index takes the spare width.
QWidget* Row(QWidget* parent, const std::vector<QWidget*>& widgets, int stretch_index = 0);
QPushButton* DotsButton(const QString& hint = QString());
QToolButton* SearchButton();
QPlainTextEdit* ScopeBox(QWidget* parent);
QTableWidget* ParameterGrid(QWidget* parent);
TEntityMetaFrame* NewMetaFrame(QWidget* host, const char* name);

}  // namespace CRSManagerParts

}  // namespace Gui
