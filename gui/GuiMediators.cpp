/*
 * Fills and serves the Help menu and the recent files menu, and places and shows a hint window.
 * Each menu entry carries a tag that comes back through ItemClick, which opens a file or calls the
 * observer. The recent menu is rebuilt from its list after a change, while the hint window is
 * measured anew at each showing.
 */
#include "gui/GuiMediators.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QScreen>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/AppInfo.h"
#include "app/UserFolders.h"
#include "gui/DesktopOpen.h"
#include "gui/MessageBoxes.h"
#include "gui/canvas/ShownText.h"

namespace Gui {

namespace {

// Menu captions show file names as they stand: an ampersand is not a shortcut mark.
QString MenuCaption(const std::string& text) {
    return Gui::ShownText(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// ---- Help menu

HelpMenuMediator::HelpMenuMediator(std::string documentName, QMenu* helpMenu, Observer* observer,
                                   const HelpMenuOptions& options)
    : documentName_(std::move(documentName)), helpMenu_(helpMenu), observer_(observer) {
    // Whatever the menu held before is dropped, so entries of the caller's own have to be added
    // after the mediator is built.
    helpMenu_->clear();
    if (options.ShowManual) AddItem("Manual", TagManual);
    if (options.ShowCRSManual) AddItem("CRS Manual", TagCRSManual);
    if (options.ShowMultiplotManual) AddItem("Multiplot Manual", TagMultiplotManual);
    AddItem("Release Notes", TagReleaseNotes);
    if (options.ShowOnlineServices) {
        AddItem("-", TagNone);
        AddItem("Online Services", TagOnlineServices);
    }
    AddItem("-", TagNone);
    AddItem("Check For Updates", TagCheckForUpdates);
    AddItem("About", TagAbout);
}

// The caption "-" makes a separator; its TagNone falls to the default branch of ItemClick.
// Connecting with this as context ends the connection when the mediator is destroyed.
void HelpMenuMediator::AddItem(const char* caption, int tag) {
    QAction* action = std::string(caption) == "-" ? helpMenu_->addSeparator() : helpMenu_->addAction(caption);
    action->setData(tag);
    connect(action, &QAction::triggered, this, [this, tag] { ItemClick(tag); });
}

void HelpMenuMediator::ItemClick(int tag) {
    switch (tag) {
        case TagManual: OpenHelpFile("Manual/" + documentName_ + "_Manual.pdf"); break;
        case TagCRSManual: OpenHelpFile("Manual/CRS_Manual.pdf"); break;
        case TagMultiplotManual: OpenHelpFile("Manual/MultiPlot_Manual.pdf"); break;
        case TagReleaseNotes: OpenHelpFile(documentName_ + "_Release.pdf"); break;
        case TagOnlineServices:
            if (observer_) observer_->OnlineServicesRequested();
            break;
        case TagCheckForUpdates:
            if (observer_) observer_->CheckForUpdatesRequested();
            break;
        case TagAbout:
            if (observer_) observer_->ShowAbout();
            break;
        default: break;
    }
}

void HelpMenuMediator::OpenHelpFile(const std::string& relativePath) {
    const std::string path = Utils::FindResource(relativePath);
    // With an error code the test returns false instead of throwing, so a path that cannot be
    // examined ends in the message as well.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        OpenWithDesktop(path);
    else
        ShowErrorMessage("Unable to find file:\n\n" + path, MB_OK);
}

// ---- Recent files menu

RecentMenuMediator::RecentMenuMediator(QMenu* submenu, Observer* observer, int maximum)
    : submenu_(submenu), observer_(observer), list_(maximum) {}

void RecentMenuMediator::SetFiles(const std::vector<std::string>& files) {
    list_.SetFiles(files);
    Update();
}

void RecentMenuMediator::AddFile(const std::string& file) {
    if (list_.AddFile(file)) Update();
}

void RecentMenuMediator::Update() {
    // Deleted later, not now: a rebuild runs from inside the handler of one of these items.
    for (QAction* old : submenu_->actions()) {
        // The old entries leave the menu at once even though their deletion waits; actions that
        // belong to another parent are only taken out.
        submenu_->removeAction(old);
        if (old->parent() == submenu_) old->deleteLater();
    }
    const std::vector<std::string>& files = list_.Files();
    // Entry 0 is the current file and is not offered, so the menu needs two files to be of use.
    // For files a, b and c it shows b and c with tags 1 and 2, their positions in the list.
    submenu_->menuAction()->setEnabled(files.size() >= 2);
    for (std::size_t i = 1; i < files.size(); ++i) {
        QAction* action = submenu_->addAction(MenuCaption(files[i]));
        const int tag = static_cast<int>(i);
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] { ItemClick(tag); });
    }
}

void RecentMenuMediator::ItemClick(int tag) {
    // The list calls back to open the file, and the menu is rebuilt only if Choose reports true.
    // The observer must not be null here.
    if (list_.Choose(tag, [this](const std::string& file) { return observer_->OpenRecentProject(file); }))
        Update();
}

// ---- Hint window

HintRect GetHintRect(int x, int y, int lineCount, int lineHeight, int widestLine, int screenWidth,
                     int screenHeight) {
    // For point (300, 200), two lines of 15 and a widest line of 120, h is 32 and w is 120, giving
    // left 170, top 158, right 295 and bottom 190.
    const int h = std::min(lineCount * lineHeight + 2, screenHeight - 10);
    const int w = std::min(widestLine, screenWidth - 10);
    HintRect r{x - w - 10, y - h - 10, x - 5, y - 10};
    // Cut to what lies on the screen, a hint could not be read.
    if (r.Left < 0) {
        // Keeps the width of w + 5 that the rectangle above has: with x = 50 and w = 120, left -80
        // becomes 0 and right becomes 125.
        r.Left = 0;
        r.Right = w + 5;
    }
    if (r.Top < 0) {
        r.Top = 0;
        r.Bottom = h;
    }
    return r;
}

HintWindowMediator::HintWindowMediator(QWidget* owner)
    : window_(std::make_unique<QLabel>(owner, Qt::ToolTip | Qt::FramelessWindowHint)) {
    // Markup in a hint is shown as typed, not interpreted.
    window_->setTextFormat(Qt::PlainText);
    window_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    window_->setAutoFillBackground(true);
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    window_->setPalette(palette);
}

// Defined here because the header only declares QLabel, and deleting it needs the full type.
HintWindowMediator::~HintWindowMediator() = default;

QWidget* HintWindowMediator::Window() const { return window_.get(); }

void HintWindowMediator::Show(const QPoint& screenPoint, const std::string& text) {
    ShowLines(screenPoint, std::vector<std::string>{text});
}

void HintWindowMediator::ShowLines(const QPoint& screenPoint, const std::vector<std::string>& lines) {
    // A caller may pass the result of Lines, which is lines_ itself; then there is nothing to
    // copy.
    if (&lines != &lines_) lines_ = lines;
    const QFontMetrics metrics(window_->font());
    QString text;
    int widest = 0;
    for (const std::string& line : lines_) {
        const QString qline = Gui::ShownText(line);
        widest = std::max(widest, metrics.horizontalAdvance(qline));
        text += qline + QLatin1Char('\n');
    }
    QScreen* screen = QGuiApplication::screenAt(screenPoint);
    // A point outside every screen falls back to the primary screen, and without one to a fixed
    // size.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize(1920, 1080);
    const HintRect r = GetHintRect(screenPoint.x(), screenPoint.y(), static_cast<int>(lines_.size()),
                                   metrics.height(), widest, size.width(), size.height());
    window_->setText(text);
    window_->setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    window_->show();
}

void HintWindowMediator::Hide() { window_->hide(); }

}  // namespace Gui
