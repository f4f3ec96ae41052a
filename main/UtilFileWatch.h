#pragma once
// Notices of SPS files changed on disk. A change of a loaded file arms a one-shot timer that reloads
// the store; a change elsewhere in the watched folders (or a save under a name that is not loaded)
// arms a second one that refreshes the Setup window's folder lists. Arming an armed timer neither
// repeats nor postpones its run, so a burst of saves within the delay gives one reload.
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QFileSystemWatcher;

class TFileChangeWatcher : public QObject {
    Q_OBJECT
public:
    explicit TFileChangeWatcher(QObject* parent = nullptr, int delayMs = 1000);

    // The loaded files (full paths) and the folders whose listings the Setup window shows.
    void SetWatched(const std::vector<std::string>& loadedFiles, const std::vector<std::string>& folders);
    // A viewer saved under this path: a loaded file arms the reload, any other the refresh. The
    // path is compared byte for byte.
    void NotifySaved(const std::string& path);

    // While held (long work reads the store), a due reload or refresh waits; it runs one delay after
    // the hold ends.
    void SetHeld(bool held);

    bool IsLoaded(const std::string& path) const;
    void SetReloadHandler(std::function<void()> handler) { reload_ = std::move(handler); }
    void SetRefreshHandler(std::function<void()> handler) { refresh_ = std::move(handler); }

    QTimer ReadDataDelay;
    QTimer UpdateSetupDelay;

private:
    void FileChanged(const QString& path);
    void FolderChanged(const QString& path);
    void ReadDataDelayTimer();
    void UpdateSetupDelayTimer();

    QFileSystemWatcher* watcher_;
    bool held_ = false;
    bool reloadDue_ = false;
    bool refreshDue_ = false;
    std::vector<std::string> loaded_;
    std::function<void()> reload_;
    std::function<void()> refresh_;
};
