#pragma once
// The dialog in which the user names a new project or edits the open one: name, start of
// acquisition and project folder, with the four sub-folders the folder will hold. On OK it asks the
// program's replace question before a project file of that name other than the open project's own
// is overwritten, and creates the sub-folders; the caller writes the project file.
#include "project/ProjectParms.h"

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

class TProjectDialog : public QDialog {
public:
    // A new project.
    TProjectDialog(QWidget* owner, std::string projectsFolder);
    // Editing the open project, read from projectFile.
    TProjectDialog(QWidget* owner, std::string projectsFolder, std::string projectFile, const proj_parms_struct& parms);

    // Shows the dialog modally (or asks the responder: its texts fill name, folder and start date,
    // then its result presses OK or Cancel). True when it closed with OK.
    bool Execute();
    // A fresh record holding only the three fields as they stand.
    proj_parms_struct GetProjectParms() const;

    void OkBtnClick();
    void CancelBtnClick();
    void BrowseProjectBtnClick();
    void UpdateFolderFields();

    QLineEdit* ProjectName;
    QLineEdit* StartDate;
    QLineEdit* ProjectDir;
    QPushButton* BrowseProjectBtn;
    QLineEdit* SPSFileDir;
    QLineEdit* ConfigDir;
    QLineEdit* DatabaseDir;
    QLineEdit* ReportDir;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    bool CloseAllowed = true;

private:
    void Build();
    void ShowProjectParms(const proj_parms_struct& parms);
    bool CreateProjectFolder(QLineEdit* field);

    std::string projectsFolder_;
    // The open project's file, which Edit writes again without asking; empty for a new project.
    std::string projectFile_;
};
