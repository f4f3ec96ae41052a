#pragma once
// The "Export Table" dialog: the fields to write, the file, its type and whether a title row
// comes first. One instance keeps its choices from one export to the next.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TExportTableParms : public QDialog {
public:
    explicit TExportTableParms(QWidget* owner);

    // New field names; a tick stays with its position.
    void SetFields(const std::vector<std::string>& names);
    std::vector<bool> Ticked() const;
    void SetAllTicked(bool ticked);
    // Shows the dialog (or asks the responder: Path the file, Values[0] 1 for CSV, Values[1] 1 for
    // the title row). True for OK.
    bool Execute();

    QListWidget* FieldList;
    QPushButton* SelectAll;
    QPushButton* SelectNone;
    QCheckBox* HeaderRow;
    QRadioButton* CSVFile;
    QRadioButton* TextFile;
    QLineEdit* FileName;
    QPushButton* BrowseBtn;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;
    // The folder of the last file chosen or written, where a bare file name goes; empty until then.
    std::string Folder;

private:
    void BrowseBtnClick();
};
