#pragma once
// One plot's numbers as a table: a row per point, a column per series; Copy puts the selected block
// on the clipboard tab separated, Save writes the table as CSV or blank-separated text. The table
// frees itself when closed.
#include <QMainWindow>
#include <string>
#include <vector>

class QTableWidget;

class TDataTable : public QMainWindow {
    Q_OBJECT
public:
    TDataTable(QWidget* owner, std::vector<std::vector<std::string>> rows);

    QTableWidget* Grid = nullptr;
    std::string DefaultFileName;

    // The selected block (or the current cell), tab separated, CR LF after each line.
    std::string SelectionText() const;
    void CopySelectionClick();
    void SaveFileClick();
    // Comma for ".csv", a blank otherwise; false with a message when the file cannot be written.
    bool SaveToFile(const std::string& path, char separator);

private:
    std::vector<std::vector<std::string>> rows_;
};
