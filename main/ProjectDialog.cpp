/*
 * Collects a project's name, start date and folder, and checks them before the dialog may close.
 * Both constructors build the same widgets and then fill them, and the folder text drives the four
 * read-only sub-folder fields. OK tests the name and folder, settles whether an existing project
 * file may be replaced, then creates the sub-folders; a refusal clears CloseAllowed and leaves the
 * dialog open. Execute takes the same OK and Cancel paths whether a user or a responder answers,
 * and the caller then reads the fields through GetProjectParms.
 */
#include "main/ProjectDialog.h"

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/ReplaceQuestion.h"
#include "project/ProjectPaths.h"

#include <cerrno>
#include <cstring>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <utility>

namespace {

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// An empty path, a path that cannot be read by stat and a plain file all give false. A symbolic
// link to a folder gives true, since stat follows links.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TProjectDialog::TProjectDialog(QWidget* owner, std::string projectsFolder)
    : QDialog(owner), projectsFolder_(std::move(projectsFolder)) {
    Build();
    setWindowTitle(QStringLiteral("New Project"));
    ShowProjectParms(proj_parms_struct());
}

TProjectDialog::TProjectDialog(QWidget* owner, std::string projectsFolder, std::string projectFile,
                               const proj_parms_struct& parms)
    : QDialog(owner), projectsFolder_(std::move(projectsFolder)), projectFile_(std::move(projectFile)) {
    Build();
    setWindowTitle(QStringLiteral("Edit Project"));
    ShowProjectParms(parms);
}

void TProjectDialog::Build() {
    // CustomizeWindowHint drops the default title bar buttons, and only the title itself is asked
    // for again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* main = new QFormLayout;
    ProjectName = new QLineEdit(this);
    StartDate = new QLineEdit(this);
    // A 9 in the mask needs a digit and a 0 may be left out. Unfilled places show as "_", which
    // GetProjectParms later turns into blanks.
    StartDate->setInputMask(QStringLiteral("09/09/9999;_"));
    StartDate->setMaximumWidth(110);
    ProjectDir = new QLineEdit(this);
    ProjectDir->setMinimumWidth(320);
    BrowseProjectBtn = new QPushButton(QStringLiteral("Browse"), this);
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(ProjectDir, 1);
    dirRow->addWidget(BrowseProjectBtn);
    main->addRow(QStringLiteral("Project Name"), ProjectName);
    main->addRow(QStringLiteral("Start of acquisition (dd/mm/yyyy):"), StartDate);
    main->addRow(QStringLiteral("Project Folder"), dirRow);
    layout->addLayout(main);

    auto* folders = new QGroupBox(this);
    auto* dirs = new QFormLayout(folders);
    // These fields are derived from the project folder, so they can be read and copied but not
    // typed into.
    auto makeReadOnly = [this] {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setStyleSheet(QStringLiteral("background: palette(window);"));
        return edit;
    };
    SPSFileDir = makeReadOnly();
    ConfigDir = makeReadOnly();
    DatabaseDir = makeReadOnly();
    ReportDir = makeReadOnly();
    dirs->addRow(QStringLiteral("SPS File Folder"), SPSFileDir);
    dirs->addRow(QStringLiteral("Configuration Folder"), ConfigDir);
    dirs->addRow(QStringLiteral("Database Folder"), DatabaseDir);
    dirs->addRow(QStringLiteral("Report Folder"), ReportDir);
    layout->addWidget(folders);

    auto* buttons = new QDialogButtonBox(this);
    OkBtn = buttons->addButton(QDialogButtonBox::Ok);
    CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
    OkBtn->setDefault(true);
    layout->addWidget(buttons);

    // Typing, Browse and a responder's answer all change ProjectDir through its text, so this one
    // connection keeps the sub-folder fields in step.
    connect(ProjectDir, &QLineEdit::textChanged, this, [this] { UpdateFolderFields(); });
    connect(BrowseProjectBtn, &QPushButton::clicked, this, [this] { BrowseProjectBtnClick(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TProjectDialog::ShowProjectParms(const proj_parms_struct& parms) {
    ProjectName->setText(QString::fromStdString(parms.NAME));
    ProjectDir->setText(QString::fromStdString(parms.DIR));
    StartDate->setText(QString::fromStdString(parms.StartDate));
    // Setting a text equal to the present one sends no textChanged. A new project's empty folder
    // is such a case, so the sub-folders are filled here explicitly.
    UpdateFolderFields();
}

// OkBtnClick creates the folders from the texts set here, so these four names decide the layout on
// disk as well as what the user sees.
void TProjectDialog::UpdateFolderFields() {
    const std::string folder = Text(ProjectDir);
    ConfigDir->setText(QString::fromStdString(Utils::CombinePath(folder, "Configs")));
    SPSFileDir->setText(QString::fromStdString(Utils::CombinePath(folder, "SPSFiles")));
    DatabaseDir->setText(QString::fromStdString(Utils::CombinePath(folder, "Database")));
    ReportDir->setText(QString::fromStdString(Utils::CombinePath(folder, "Reports")));
}

// The record starts fresh, so when a project is edited the caller has to carry over whatever other
// settings it wants to keep.
proj_parms_struct TProjectDialog::GetProjectParms() const {
    proj_parms_struct parms;
    parms.NAME = Text(ProjectName);
    parms.DIR = Text(ProjectDir);
    // The blanks of an unfilled date stay blanks: "  /  /    ".
    parms.StartDate = StartDate->displayText().replace(QLatin1Char('_'), QLatin1Char(' ')).toStdString();
    return parms;
}

void TProjectDialog::BrowseProjectBtnClick() {
    QFileDialog picker(this);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    const std::string current = Text(ProjectDir);
    // The picker gets the typed folder as its start only if that folder exists; a half-typed path
    // is passed on as an empty one.
    Gui::SetFolderDialogFolder(picker, "Select Folder", IsFolder(current) ? current : std::string());
    std::string chosen;
    if (Gui::RunFileDialog(picker, chosen)) ProjectDir->setText(QString::fromStdString(chosen));
}

// Creates the folder named in one field. On failure it shows the system's reason, moves the focus
// to that field and clears CloseAllowed so that OK does not close the dialog.
bool TProjectDialog::CreateProjectFolder(QLineEdit* field) {
    const std::string folder = Text(field);
    if (Utils::ForceDirectory(folder)) return true;
    Gui::ShowErrorMessage("Unable to create " + folder + ": " + std::strerror(errno));
    field->setFocus();
    CloseAllowed = false;
    return false;
}

// Checks run from the cheapest to the one that changes the disk, and each failure returns at once
// with CloseAllowed false.
void TProjectDialog::OkBtnClick() {
    // An earlier refused OK left this false, so each new attempt has to start from true.
    CloseAllowed = true;
    const proj_parms_struct parms = GetProjectParms();
    // The name becomes a file name in the projects folder and the folder the root of the project's
    // files: neither may be empty, and a name may not lead out of the projects folder.
    const char* problem = parms.NAME.empty() ? "Enter a project name"
                          : parms.NAME.find_first_of("/\\") != std::string::npos || parms.NAME == "." ||
                                    parms.NAME == ".."
                              ? "A project name cannot hold \"/\" or \"\\\" or be \".\" or \"..\""
                          : parms.DIR.empty() ? "Enter a project folder"
                                              : nullptr;
    if (problem) {
        Gui::ShowErrorMessage(problem);
        (parms.NAME.empty() || !parms.DIR.empty() ? ProjectName : ProjectDir)->setFocus();
        CloseAllowed = false;
        return;
    }
    // The project file written is the projects folder's file of that name: another project's, or
    // any file there when the open project was read from elsewhere, is replaced only on Yes.
    const std::string path = App::ProjectFilePath(projectsFolder_, parms.NAME);
    // IsSameFile is tested first, so saving an edited project under its own name raises no
    // question. The question comes before the folders are made, so a No leaves none behind.
    if (!Utils::IsSameFile(path, projectFile_) && !Gui::MayReplaceFile(path)) {
        ProjectName->setFocus();
        CloseAllowed = false;
        return;
    }
    // The loop stops at the first folder that fails. Folders made before it stay on disk, and the
    // next OK goes through all four again.
    for (QLineEdit* field : {ConfigDir, SPSFileDir, DatabaseDir, ReportDir})
        if (!CreateProjectFolder(field)) return;
    if (CloseAllowed) accept();
}

void TProjectDialog::CancelBtnClick() {
    CloseAllowed = true;
    reject();
}

// With a responder the outcome comes from the callback, otherwise from the dialog's own result
// code.
bool TProjectDialog::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Prompt;
    question.Title = windowTitle().toStdString();
    // In the order the answer's texts are read.
    question.Fields = {Text(ProjectName), Text(ProjectDir), StartDate->displayText().toStdString()};
    bool accepted = false;
    // The texts are filled in before the result is looked at, so a responder that cancels still
    // changes the fields. A shorter list of texts leaves the remaining fields as they were.
    const int result = Gui::RunModalDialog(*this, question, [this, &accepted](const Gui::ModalAnswer& answer) {
        if (answer.Texts.size() > 0) ProjectName->setText(QString::fromStdString(answer.Texts[0]));
        if (answer.Texts.size() > 1) ProjectDir->setText(QString::fromStdString(answer.Texts[1]));
        if (answer.Texts.size() > 2) StartDate->setText(QString::fromStdString(answer.Texts[2]));
        if (answer.Result != 1) return CancelBtnClick();
        OkBtnClick();
        // OkBtnClick returns nothing, so CloseAllowed tells whether it went through: it is still
        // true only when no check or folder failed.
        accepted = CloseAllowed;
    });
    return Gui::HasModalResponder() ? accepted : result == 1;
}
