/*
 * Opens text in TLogView windows, one loaded from a path with a save callback and one filled with
 * given lines; both are shown without blocking and release themselves on close, so no pointer is
 * kept.
 */
#include "database/ui/FileViewer.h"

#include "gui/LogViewForm.h"

void OpenFileViewer(QWidget* owner, const std::string& path, const QString& caption,
                    std::function<void(const std::string& path)> onSave) {
    auto* viewer = new TLogView(owner, path, true, true, true);
    viewer->setWindowTitle(caption);
    viewer->OnSavePath = std::move(onSave);
    viewer->SetReleaseOnClose(true);
    viewer->show();
    viewer->raise();
}

void ShowLogLines(QWidget* owner, const QString& caption, const std::vector<std::string>& lines) {
    auto* log = new TLogView(owner);
    log->setWindowTitle(caption);
    log->AddLines(lines);
    log->MoveCaretToStart();
    log->SetReleaseOnClose(true);
    log->show();
}
