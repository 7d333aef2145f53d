#pragma once
// The shared entry of the benchmarks that use the device stores: the stores live in a throw-away
// home folder, the console is quiet, and the stores' process-wide state is dropped at the end.
#include "core/console_log.h"
#include "services/storage/local_database.h"
#include "services/storage/secure_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The process's peak resident memory in MB since resetPeakResident (or its start).
inline double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts the peak over, so it measures one benchmark, not the ones before it.
inline void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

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
