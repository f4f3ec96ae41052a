#pragma once
// The log viewer as part of another window: a text control with find, replace, filter, open, save
// and print, placed in a panel of its owner form.
#include <QWidget>
#include <string>
#include <vector>

#include "gui/LogText.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QStatusBar;

namespace Gui {
class TFindReplaceDialog;
}

class TLogViewFrame : public QWidget {
public:
    TLogViewFrame(QWidget* ownerForm, QWidget* parentPanel, const std::string& filePath,
                  const std::string& documentName);
    ~TLogViewFrame() override;

    void SetEditable(bool editable);
    void SetRichText(bool rich);
    void SetWordWrap(bool wrap);
    void AddLine(const std::string& text);
    void AddLines(const std::vector<std::string>& lines);
    void MoveCaretToStart();
    void Clear();
    void ScrollToEnd();
    void UpdateStatus();
    void SetDialogFilters();

    bool Search(Gui::TFindReplaceDialog* source);
    void ReplaceSelection();
    void ReplaceAll();
    void PopupMenuFilterClick();
    void ApplyFilter(const std::string& phrase, bool caseSensitive);
    void RemoveFilter();
    // Bold, italic or underline of the selection: removed when the selection has it, else added.
    void ToggleStyle(int key);
    void Open();
    bool Save();
    // False when nothing was written, also when the user cancelled.
    bool SaveAs();
    void Print();
    bool IsModified() const;
    bool IsFilterRunning() const { return filterRunning_; }
    std::string FilterFile() const { return snapshot_.FileName(); }
    // The title the print job gets.
    std::string PrintTitle() const;

    QPlainTextEdit* Log;
    QStatusBar* StatusBar;
    QMenu* PopupMenu;
    QAction* FindItem;
    QAction* ReplaceItem;
    QAction* FilterItem;
    QAction* SelectAllItem;
    QAction* CopyItem;
    QAction* PasteItem;
    QAction* OpenItem;
    QAction* SaveItem;
    QAction* SaveAsItem;
    QAction* PrintItem;
    Gui::TFindReplaceDialog* FindDialog;
    Gui::TFindReplaceDialog* ReplaceDialog;

    std::string FilePath;
    std::string DocumentName;
    bool AutoScroll = true;
    bool StopRequested = false;
    bool Filtered = false;
    bool PlainText = true;
    // "Description|pattern|" pairs of the open and save dialogs, and the type they start on.
    std::string DialogFilter;
    int DialogFilterIndex = 1;
    Gui::TextFileFormat FileFormat;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text as the mode has it: rich text with its styles, or plain text in its own format.
    bool WriteFile(const std::string& path, std::string& error);
    void CloseFindDialogs();
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);
    // Asks about unsaved edits; false when the caller must not go on.
    bool QuerySave();
    QString WholeText() const;

    QWidget* ownerForm_;
    Gui::FilterSnapshot snapshot_;
    bool filterRunning_ = false;
    bool editable_ = false;
};
