#include "gui/DesktopOpen.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <utility>

namespace Gui {

namespace {

bool StartXdgOpen(const std::string& target) {
    // An argument vector, so a target can never become part of a command line.
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(target)});
}

DesktopOpener& Opener() {
    static DesktopOpener opener;
    return opener;
}

}  // namespace

void SetDesktopOpener(DesktopOpener opener) { Opener() = std::move(opener); }

bool OpenWithDesktop(const std::string& target) {
    if (Opener()) return Opener()(target);
    return StartXdgOpen(target);
}

}  // namespace Gui
