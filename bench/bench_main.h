#pragma once
// The shared entry of the benchmarks that need only Qt's core application object.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

inline int runBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
