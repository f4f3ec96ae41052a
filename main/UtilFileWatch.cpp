/*
 * Turns file-system notices and viewer saves into two kinds of delayed call, a reload and a
 * refresh. The watcher's signals and NotifySaved do no work themselves: they start one of two
 * single-shot timers. When a timer runs out it calls its handler or, during a hold, leaves a flag
 * that SetHeld later turns back into a timer start. SetWatched supplies the list of loaded files
 * on which NotifySaved and FolderChanged base their choice.
 */
#include "main/UtilFileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>
#include <utility>

TFileChangeWatcher::TFileChangeWatcher(QObject* parent, int delayMs)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
    for (QTimer* timer : {&ReadDataDelay, &UpdateSetupDelay}) {
        timer->setSingleShot(true);
        timer->setInterval(delayMs);
    }
    connect(&ReadDataDelay, &QTimer::timeout, this, [this] { ReadDataDelayTimer(); });
    connect(&UpdateSetupDelay, &QTimer::timeout, this, [this] { UpdateSetupDelayTimer(); });
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& p) { FileChanged(p); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& p) { FolderChanged(p); });
}

void TFileChangeWatcher::SetWatched(const std::vector<std::string>& loadedFiles, const std::vector<std::string>& folders) {
    // Both old sets go first, so that the watch covers just the paths of the latest call. Qt warns
    // when it is given an empty list, hence the tests.
    if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    // Kept whole, with files that do not exist at present: FolderChanged can then take up such a
    // file once it appears in a watched folder.
    loaded_ = loadedFiles;
    QStringList paths;
    for (const std::string& p : loadedFiles)
        if (QFileInfo::exists(QString::fromStdString(p))) paths << QString::fromStdString(p);
    for (const std::string& f : folders)
        if (QFileInfo(QString::fromStdString(f)).isDir()) paths << QString::fromStdString(f);
    paths.removeDuplicates();
    if (!paths.isEmpty()) watcher_->addPaths(paths);
}

bool TFileChangeWatcher::IsLoaded(const std::string& path) const {
    return std::find(loaded_.begin(), loaded_.end(), path) != loaded_.end();
}

void TFileChangeWatcher::NotifySaved(const std::string& path) {
    QTimer& timer = IsLoaded(path) ? ReadDataDelay : UpdateSetupDelay;
    if (!timer.isActive()) timer.start();
}

void TFileChangeWatcher::FileChanged(const QString& path) {
    // A save that writes a new file and renames it over the old one ends the watch on the old
    // file; the new one is watched from here on.
    if (QFileInfo::exists(path) && !watcher_->files().contains(path)) watcher_->addPath(path);
    if (!ReadDataDelay.isActive()) ReadDataDelay.start();
}

void TFileChangeWatcher::FolderChanged(const QString&) {
    // A loaded file replaced by rename shows only as a change of its folder.
    for (const std::string& p : loaded_) {
        const QString path = QString::fromStdString(p);
        if (QFileInfo::exists(path) && !watcher_->files().contains(path)) {
            watcher_->addPath(path);
            if (!ReadDataDelay.isActive()) ReadDataDelay.start();
        }
    }
    // Started even when a loaded file was taken up again above, so one rename can lead to both a
    // reload and a refresh.
    if (!UpdateSetupDelay.isActive()) UpdateSetupDelay.start();
}

void TFileChangeWatcher::SetHeld(bool held) {
    held_ = held;
    if (held_) return;
    // The exchange clears the flag while reading it, so however many expiries fell within the
    // hold, one reload follows.
    if (std::exchange(reloadDue_, false) && !ReadDataDelay.isActive()) ReadDataDelay.start();
    if (std::exchange(refreshDue_, false) && !UpdateSetupDelay.isActive()) UpdateSetupDelay.start();
}

void TFileChangeWatcher::ReadDataDelayTimer() {
    ReadDataDelay.stop();
    if (held_)
        reloadDue_ = true;
    else if (reload_)
        reload_();
}

void TFileChangeWatcher::UpdateSetupDelayTimer() {
    UpdateSetupDelay.stop();
    if (held_)
        refreshDue_ = true;
    else if (refresh_)
        refresh_();
}
