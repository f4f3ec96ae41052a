#pragma once
// Preparing open, save and folder dialogs from a remembered path that may no longer exist, and
// running them through the modal responder.
#include <QStringList>
#include <string>

class QFileDialog;

namespace Gui {

struct FileDialogParms {
    std::string Title;
    std::string DefaultFolder;
    // "Description|patterns|" pairs, patterns separated by ";".
    std::string Filter;
    bool ProposeFileName = false;
};

struct DialogFolderAndFile {
    std::string Folder;
    std::string FileName;
};

// The last part of a path; "/" and "\" (from files written on Windows) separate folders.
std::string GetFileNamePart(const std::string& path);

// The folder a dialog starts in: the remembered path's own folder while it exists, else the
// default folder while that exists, else empty (the dialog's own choice).
std::string GetDialogFolder(const std::string& path, const std::string& defaultFolder);
// The same choice of folder, plus the file name the path proposes.
DialogFolderAndFile GetDialogFolderAndFile(const std::string& path, const std::string& defaultFolder);

// An archive-member path ("archive.zip >member") starts the dialog in the archive's folder.
void SetFileDialogFolder(QFileDialog& dialog, const std::string& path, const std::string& defaultFolder);
void SetFileDialogFile(QFileDialog& dialog, const std::string& path, const std::string& defaultFolder);
void SetFolderDialogFolder(QFileDialog& dialog, const std::string& title, const std::string& folder);

// "SPS files|*.s;*.s??|" as the dialog's name filters; "*.*" matches names without a dot too.
QStringList ToNameFilters(const std::string& filter);

// Shows the dialog (or asks the responder); true with the chosen path when the user accepted.
bool RunFileDialog(QFileDialog& dialog, std::string& chosen);
// On OK the path becomes the chosen file; otherwise it stays and the result is false. It asks
// nothing about a file that exists: the caller asks MayReplaceFile (gui/ReplaceQuestion.h) for the
// path it will write, once its extension is added, naming a file of the project as such.
bool ExecuteSaveDialog(const FileDialogParms& parms, std::string& path);

}  // namespace Gui
