// The device cache with a large catalogue: saving and loading 100,000 products, and the cost of a
// small preference written next to that cache (it must not grow with the catalogue).
#include "core/console_log.h"
#include "services/storage/local_database.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "store_bench_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Each value follows from the index alone, so repeated runs store the same data. Index 41 gives id
// 42, barcode 8850000000041, price 51, cost 47.5, category 2 and stock 41. A count of 0 gives an
// empty array.
QJsonArray catalogue(int count)
{
    QJsonArray products;
    for (int i = 0; i < count; ++i) {
        products.append(QJsonObject { { QStringLiteral("id"), i + 1 },
            { QStringLiteral("name"), QStringLiteral("สินค้า %1").arg(i + 1) },
            { QStringLiteral("barcode"), QStringLiteral("885%1").arg(i, 10, 10, QLatin1Char('0')) },
            { QStringLiteral("price"), 10.0 + i % 500 }, { QStringLiteral("cost"), 6.5 + i % 300 },
            { QStringLiteral("category_id"), 1 + i % 20 }, { QStringLiteral("stock_quantity"), i % 90 } });
    }
    return products;
}

void BM_SaveProducts(benchmark::State &state)
{
    // Built before the loop, so the time covers the save and not the making of the rows.
    const QJsonArray products = catalogue(int(state.range(0)));
    for (auto _ : state)
        StorageService::saveProducts(products);
    // Counts products rather than saves, so the rates for 1,000 and 100,000 can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadProducts(benchmark::State &state)
{
    // One untimed save puts the rows in place that every timed load then reads.
    StorageService::saveProducts(catalogue(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(StorageService::loadProductsJson());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PreferenceWriteBesideLargeCache(benchmark::State &state)
{
    StorageService::saveProducts(catalogue(int(state.range(0))));
    // Counts up so that no two writes of one run carry the same value.
    int n = 0;
    for (auto _ : state)
        PreferenceStore::setValue(QStringLiteral("print_settings"), QJsonObject { { QStringLiteral("copies"), ++n } });
}

} // namespace

BENCHMARK(BM_SaveProducts)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProducts)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
// With 0 the stored catalogue is empty, which gives the baseline for the 100,000 case.
BENCHMARK(BM_PreferenceWriteBesideLargeCache)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // This call sets HOME to a temporary folder before any benchmark runs, so the stores should
    // not be touched ahead of it.
    return runStoreBenchmarks(argc, argv);
}
