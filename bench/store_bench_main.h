#pragma once
// The shared entry of the benchmarks that use the device stores: the stores live in a throw-away
// home folder, the console is quiet, and the stores' process-wide state is dropped at the end.
#include "core/console_log.h"
#include "services/local_database.h"
#include "services/secure_store.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

inline int runStoreBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    core::ConsoleLog::setSink([](const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LocalDatabase::resetForTests();
    SecureStore::resetForTests();
    return 0;
}
