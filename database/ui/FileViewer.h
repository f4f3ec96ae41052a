#pragma once
// The text viewer in which the database window shows an SPS file as it is on disk.
#include <QString>
#include <string>

class QWidget;

// Loads the file at once, asks to save changes when closed, and frees itself then.
void OpenFileViewer(QWidget* owner, const std::string& path, const QString& caption);
