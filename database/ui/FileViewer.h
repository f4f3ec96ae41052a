#pragma once
// The text viewers of the database window: an SPS file as it is on disk, and the logs its tools
// write.
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Loads the file at once, asks to save changes when closed, and frees itself then; onSave is told
// the path of each save.
void OpenFileViewer(QWidget* owner, const std::string& path, const QString& caption,
                    std::function<void(const std::string& path)> onSave);
// A log window with the lines, caret at the start, shown without blocking; frees itself when closed.
void ShowLogLines(QWidget* owner, const QString& caption, const std::vector<std::string>& lines);
