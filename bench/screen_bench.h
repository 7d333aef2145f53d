#pragma once
// What the benchmarks on real screens share: an offscreen application with the program's look and
// its stores in a throw-away home, and the wait for a window just shown to settle before the
// measured step, as a window the user works in has settled.
#include "../tests/common/screen_host.h"
#include "core/console_log.h"
#include "services/storage/local_database.h"
#include "services/storage/secure_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace screenbench {

class App final
{
public:
    App(int &argc, char **argv)
        : m_offscreen(qputenv("QT_QPA_PLATFORM", "offscreen"))
        , m_app(argc, argv)
    {
        qputenv("HOME", m_home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        core::ConsoleLog::setSink([](const QString &) {});
        screentest::applyLook();
    }
    // Runs the registered benchmarks; the stores' process-wide state is dropped at the end.
    int run(int argc, char **argv)
    {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        LocalDatabase::resetForTests();
        SecureStore::resetForTests();
        return 0;
    }

private:
    bool m_offscreen;
    QApplication m_app;
    QTemporaryDir m_home;
};

// Runs the event loop for `ms` milliseconds: the window settled on its first page.
inline void settle(int ms = 300)
{
    QElapsedTimer settled;
    settled.start();
    while (settled.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace screenbench
