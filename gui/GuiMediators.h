#pragma once
// Mediators own the behaviour of one control of a window; the window receives their events through
// the observer classes. They own neither the control nor the observer.
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "gui/RecentFileList.h"

class QLabel;
class QMenu;
class QPoint;
class QWidget;

namespace Gui {

struct HelpMenuOptions {
    bool ShowOnlineServices = false;
    bool ShowManual = true;
    bool ShowCRSManual = false;
    bool ShowMultiplotManual = false;
};

class HelpMenuMediator : public QObject {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void OnlineServicesRequested() = 0;
        virtual void ShowAbout() = 0;
        virtual void CheckForUpdatesRequested() = 0;
    };

    enum Tag { TagNone = 0, TagManual = 1, TagCRSManual = 2, TagMultiplotManual = 3, TagReleaseNotes = 4,
               TagOnlineServices = 5, TagCheckForUpdates = 7, TagAbout = 8 };

    // Fills the menu at once; the manuals' names are formed from the document name.
    HelpMenuMediator(std::string documentName, QMenu* helpMenu, Observer* observer,
                     const HelpMenuOptions& options);

    void ItemClick(int tag);
    // Opens a file below the program's folder, or says that it is missing.
    void OpenHelpFile(const std::string& relativePath);

private:
    void AddItem(const char* caption, int tag);

    std::string documentName_;
    QMenu* helpMenu_;
    Observer* observer_;
};

class RecentMenuMediator : public QObject {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        // True when the entry was opened.
        virtual bool OpenRecentProject(const std::string& file) = 0;
        virtual void RecentFilesChanged() = 0;
    };

    RecentMenuMediator(QMenu* submenu, Observer* observer, int maximum);

    void SetFiles(const std::vector<std::string>& files);
    void AddFile(const std::string& file);
    // The whole list, the current file (entry 0) included; the owner stores it.
    std::vector<std::string> GetFiles() const { return list_.Files(); }
    void Update();
    void ItemClick(int tag);

private:
    QMenu* submenu_;
    Observer* observer_;
    RecentFileList list_;
};

struct HintRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Where a hint of the given text size goes for a screen point: just above and left of the point;
// where that would run off the screen's top or left edge, whole from that edge, over the point.
HintRect GetHintRect(int x, int y, int lineCount, int lineHeight, int widestLine, int screenWidth,
                     int screenHeight);

class HintWindowMediator {
public:
    explicit HintWindowMediator(QWidget* owner);
    ~HintWindowMediator();

    void Show(const QPoint& screenPoint, const std::string& text);
    void ShowLines(const QPoint& screenPoint, const std::vector<std::string>& lines);
    void Hide();

    QWidget* Window() const;
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::unique_ptr<QLabel> window_;
    std::vector<std::string> lines_;
};

}  // namespace Gui
