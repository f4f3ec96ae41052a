// The program entry: application object, the start-up windows, the message loop.
#include "main/Startup.h"

#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    try {
        App::VelmorApplication app(argc, argv);
        // Numbers in files and on screen always use "."; Qt has just applied the user's locale.
        setlocale(LC_NUMERIC, "C");
        QApplication::setApplicationName("Velmor");
        QApplication::setApplicationDisplayName("Velmor");
        App::InstallWindowHooks();
        return App::RunStartup(App::DefaultStartupForms(), [] { return QApplication::exec(); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Velmor: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Velmor: unexpected failure at start-up\n");
    }
    return 1;
}
