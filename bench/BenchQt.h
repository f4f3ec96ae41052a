#pragma once
// The offscreen Qt application that drawing benchmarks need for fonts, made once per process.
#include <QGuiApplication>
#include <memory>

inline void EnsureOffscreenApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
}
