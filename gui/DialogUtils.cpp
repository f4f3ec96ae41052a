/*
 * Turns a remembered path and a default folder into the folder and file name a QFileDialog starts
 * with, then shows the dialog or puts the same question to the modal responder. The choosing
 * functions clean copies of their inputs, test them against the disk and hand the result to
 * SetInitial, which sets up the dialog and also records the values as dynamic properties on it.
 * RunFileDialog reads those properties back for the responder, so a dialog has to be prepared
 * before it is run. ExecuteSaveDialog goes through the whole sequence.
 */
#include "gui/DialogUtils.h"

#include <QFileDialog>
#include <QStringList>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/StringUtils.h"
#include "gui/ModalResponder.h"
#include "gui/canvas/ShownText.h"

namespace Gui {

namespace {

namespace fs = std::filesystem;

const char* const INITIAL_FOLDER = "velmorInitialFolder";
const char* const INITIAL_FILE = "velmorInitialFile";
// Keeps the filter in its bar-separated form for the responder; the dialog itself gets only the
// converted name filters.
const char* const FILTER_TEXT_PROPERTY = "velmorFilter";

bool HasForbiddenCharacter(const std::string& path) {
    // Read as unsigned so that the bytes of non-ASCII UTF-8 characters, 128 and up, don't turn
    // negative and count as control characters.
    for (unsigned char c : path)
        if (c < 32 || c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?') return true;
    return false;
}


std::string FolderPart(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    if (at == std::string::npos) return {};
    // A separator in first place is the root and stays: "/a.txt" gives "/", while "/data/a.txt"
    // gives "/data".
    return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

bool IsFolder(const std::string& path) {
    // The error_code overloads report a failed lookup as false instead of throwing.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
}

// One forbidden character empties the whole string instead of being cut out, so a damaged path
// counts as no path and the default folder takes over.
void CleanInputs(std::string& path, std::string& defaultFolder) {
    if (HasForbiddenCharacter(path)) path.clear();
    if (HasForbiddenCharacter(defaultFolder)) defaultFolder.clear();
    // A relative default is resolved against the working directory; an empty one must stay empty,
    // as that means there is no default.
    if (!defaultFolder.empty()) defaultFolder = fs::absolute(defaultFolder).string();
    // Control characters were refused above, so only blanks are trimmed here.
    path = Utils::Trim(path);
    defaultFolder = Utils::Trim(defaultFolder);
}

std::string DefaultIfThere(const std::string& defaultFolder) { return IsFolder(defaultFolder) ? defaultFolder : ""; }

void SetInitial(QFileDialog& dialog, const std::string& folder, const std::string& file) {
    dialog.setProperty(INITIAL_FOLDER, QString::fromStdString(folder));
    dialog.setProperty(INITIAL_FILE, QString::fromStdString(file));
    // With no folder the directory is left alone, so the dialog keeps its own starting place.
    if (!folder.empty()) dialog.setDirectory(QString::fromStdString(folder));
    dialog.selectFile(QString::fromStdString(file));
}

}  // namespace

std::string GetFileNamePart(const std::string& path) {
    std::size_t at = path.find_last_of("/\\");
    // A colon is an ordinary character in names here, except after a drive letter.
    if (at == std::string::npos && path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        at = 1;
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string GetDialogFolder(const std::string& pathIn, const std::string& defaultIn) {
    std::string path = pathIn;
    std::string defaultFolder = defaultIn;
    CleanInputs(path, defaultFolder);
    try {
        if (path.empty()) return DefaultIfThere(defaultFolder);
        if (IsFile(path)) return FolderPart(path);
        if (IsFolder(path)) return path;
        // The file may be gone while its folder remains: "/data/run1/out.txt" still gives
        // "/data/run1". Once run1 is gone too, the default folder is tried.
        if (const std::string folder = FolderPart(path); IsFolder(folder)) return folder;
        return DefaultIfThere(defaultFolder);
    } catch (...) {
        return {};
    }
}

DialogFolderAndFile GetDialogFolderAndFile(const std::string& pathIn, const std::string& defaultIn) {
    std::string path = pathIn;
    std::string defaultFolder = defaultIn;
    CleanInputs(path, defaultFolder);
    try {
        if (path.empty()) return {DefaultIfThere(defaultFolder), ""};
        if (IsFolder(path)) return {path, ""};
        if (const std::string folder = FolderPart(path); IsFolder(folder)) return {folder, GetFileNamePart(path)};
        // The proposed name outlives its folder: "/gone/a.txt" with an existing default "/data"
        // gives "/data" and "a.txt".
        return {DefaultIfThere(defaultFolder), GetFileNamePart(path)};
    } catch (...) {
        return {};
    }
}

void SetFileDialogFolder(QFileDialog& dialog, const std::string& path, const std::string& defaultFolder) {
    std::string cut = path;
    // Has to come before GetDialogFolder, because ">" is a forbidden character there and would
    // empty the path: "/d/a.zip >m.txt" is cut to "/d/a.zip", which leads to "/d".
    if (const std::size_t member = cut.find(" >"); member != std::string::npos) cut.erase(member);
    SetInitial(dialog, GetDialogFolder(cut, defaultFolder), "");
}

void SetFileDialogFile(QFileDialog& dialog, const std::string& path, const std::string& defaultFolder) {
    const DialogFolderAndFile choice = GetDialogFolderAndFile(path, defaultFolder);
    SetInitial(dialog, choice.Folder, choice.FileName);
}

void SetFolderDialogFolder(QFileDialog& dialog, const std::string& title, const std::string& folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setWindowTitle(Gui::ShownText(title));
    // Passed as the default with no path, so the folder is used only if it exists itself; its
    // parent is not tried.
    SetInitial(dialog, GetDialogFolder("", folder), "");
}

QStringList ToNameFilters(const std::string& filter) {
    QStringList out;
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        }
        out << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

bool RunFileDialog(QFileDialog& dialog, std::string& chosen) {
    if (HasModalResponder()) {
        ModalQuestion question;
        // Folder mode is tested first, since the accept mode only tells open from save for files.
        if (dialog.fileMode() == QFileDialog::Directory)
            question.Kind = ModalKind::PickFolder;
        else
            question.Kind = dialog.acceptMode() == QFileDialog::AcceptSave ? ModalKind::SaveFile : ModalKind::OpenFile;
        question.Title = dialog.windowTitle().toStdString();
        question.Folder = dialog.property(INITIAL_FOLDER).toString().toStdString();
        question.FileName = dialog.property(INITIAL_FILE).toString().toStdString();
        question.Filter = dialog.property(FILTER_TEXT_PROPERTY).toString().toStdString();
        // Dialogs that did not go through ExecuteSaveDialog have no stored filter text, so their
        // name filters are joined instead.
        if (question.Filter.empty()) question.Filter = dialog.nameFilters().join(QLatin1Char('|')).toStdString();
        const ModalAnswer answer = AskModalResponder(question);
        if (answer.Result != 1) return false;
        chosen = answer.Path;
        return true;
    }
    // The list is tested as well because first() must not be called on an empty one; chosen stays
    // untouched on every false return.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().first().toStdString();
    return true;
}

bool ExecuteSaveDialog(const FileDialogParms& parms, std::string& path) {
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    SetFileDialogFolder(dialog, path, parms.DefaultFolder);
    dialog.setWindowTitle(QString::fromStdString(parms.Title));
    dialog.setProperty(FILTER_TEXT_PROPERTY, QString::fromStdString(parms.Filter));
    if (!parms.Filter.empty()) dialog.setNameFilters(ToNameFilters(parms.Filter));
    if (parms.ProposeFileName) {
        const std::string name = GetFileNamePart(path);
        // Must follow SetFileDialogFolder, which records an empty file name and would wipe this
        // one. Property and selection are set together so that the responder and the real dialog
        // propose the same name.
        dialog.setProperty(INITIAL_FILE, QString::fromStdString(name));
        dialog.selectFile(QString::fromStdString(name));
    }
    std::string chosen;
    if (!RunFileDialog(dialog, chosen)) return false;
    path = chosen;
    return true;
}

}  // namespace Gui
