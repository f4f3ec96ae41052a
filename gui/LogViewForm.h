#pragma once
// The window in which every tool shows a report, an error list or a file, with find, replace, a line
// filter, open, save as and print. Shown modeless; it frees itself when closed unless told to hide.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/LogText.h"

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace Gui {
class TFindReplaceDialog;
}

class TLogViewObserver {
public:
    virtual ~TLogViewObserver() = default;
    virtual void LogViewClosed() = 0;
};

// The state the save dialog keeps between uses.
struct LogSaveDialogState {
    std::string InitialFolder;
    std::string FileName;
    int FilterIndex = 1;
    std::string DefaultExt;
};

class TLogView : public QWidget {
public:
    static constexpr const char* SAVE_FILTER =
        "Text Files (*.txt)|*.txt|Log Files (*.log)|*.LOG|Rich Text Files (*.rtf)|*.rtf|All Files (*.*)|*.*";

    explicit TLogView(QWidget* owner);
    TLogView(QWidget* owner, const std::string& fileName, bool plainText);
    TLogView(QWidget* owner, const std::string& fileName, bool load, bool askToSave, bool plainText);
    ~TLogView() override;

    void LoadFile(bool load);
    // Loads the file as LoadFile does, but shows its text in steps between the program's events, so
    // that a long file does not hold the program while it is laid out. Until all of it is shown the
    // text can be read and searched, not changed, filtered, printed, saved or replaced by another.
    void LoadFileInSteps();
    bool IsLoading() const { return !pending_.isEmpty(); }
    void SetFileName(const std::string& path);
    void OpenFile(const std::string& path);
    void AddLine(const std::string& text);
    void AddLines(const std::vector<std::string>& lines);
    int GetLineCount() const;
    void SetReadOnly(bool readOnly);
    void MoveCaretToStart();
    void MoveTo(int top, int left);
    void SetReleaseOnClose(bool release);
    void AddObserver(TLogViewObserver* observer);
    void SetPlainText(bool plain) { PlainText = plain; }

    void UpdateStatus();
    void CloseFindDialogs();
    void FindDialogFind(Gui::TFindReplaceDialog* source);
    void ReplaceDialogReplace(bool all);
    void PopupMenuFilterClick();
    void OpenClick();
    void PrintClick();
    bool Save();
    bool SaveAs();
    bool IsModified() const;
    bool IsFilterRunning() const { return filterRunning_; }
    std::string FilterFile() const { return snapshot_.FileName(); }

    // One extension per typed file type of a dialog filter; "*.*" entries are skipped.
    static std::vector<std::string> ReadSaveExtensions(const std::string& filter);
    // Steps 1-4 of preparing the save dialog: folder and name from the file, the file type from the
    // name's extension, the default extension from the file type.
    static void PrepareSaveDialog(LogSaveDialogState& state, const std::string& fileName, const std::string& folder,
                                  const std::vector<std::string>& extensions);
    // The path Save As writes: the chosen one, its extension made the file type's when a typed
    // file type is chosen.
    static std::string SaveAsTarget(const std::string& chosen, const LogSaveDialogState& state,
                                    const std::vector<std::string>& extensions);

    QWidget* MainPanel;
    QPlainTextEdit* MainLog;
    QStatusBar* StatusBar;
    QWidget* HeaderPanel;
    QLineEdit* HeaderLog;
    QWidget* FooterPanel;
    QPushButton* ClearLogButton;
    QMenu* PopupMenu;
    QAction* PreviousItem;
    QAction* NextItem;
    QAction* FindItem;
    QAction* ReplaceItem;
    QAction* FilterItem;
    QAction* SelectAllItem;
    QAction* CopyItem;
    QAction* PasteItem;
    QAction* PrintItem;
    QAction* SaveAsItem;
    QAction* OpenItem;
    QAction* CloseItem;
    Gui::TFindReplaceDialog* FindDialog;
    Gui::TFindReplaceDialog* ReplaceDialog;

    std::string FileName;
    std::string Folder;
    bool AskToSave = false;
    std::vector<std::string> SaveExtensions;
    bool StopRequested = false;
    bool Filtered = false;
    bool ChangedSinceSnapshot = true;
    std::vector<TLogViewObserver*> Observers;
    bool ReleaseOnClose = true;
    int CaretLine = 0;
    bool PlainText = true;
    LogSaveDialogState SaveDialog;
    Gui::TextFileFormat FileFormat;
    // Told the path once a save has chosen it (the main window reloads or refreshes after it).
    std::function<void(const std::string& path)> OnSavePath;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Initialise();
    void Build();
    // Reads the file and shows its text: at once, or in steps between the program's events.
    bool LoadInto(const std::string& path, std::string& error, bool inSteps = false);
    // Loads FileName, telling a file that cannot be read.
    void LoadFileName(bool inSteps);
    // The next step of LoadFileInSteps.
    void ShowNextPart();
    // What the text may not do while it is shown in steps.
    void HoldWhileLoading(bool loading);
    bool WriteTo(const std::string& path, bool richText, std::string& error);
    // The whole text: while a filter is in force, the text as it was before the first filter.
    QString WholeText() const;
    void SetTextKeepingMark(const QString& text);
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);

    Gui::FilterSnapshot snapshot_;
    // "Please wait", seen while the text control is hidden during a filter run.
    QWidget* waitLabel_ = nullptr;
    bool filterRunning_ = false;
    bool closeAfterFilter_ = false;
    bool readOnly_ = false;
    // The text LoadFileInSteps has still to show, from `shown_` on.
    QString pending_;
    qsizetype shown_ = 0;
};
