// The counter's stock on hand with a large location: a 30-line sale deducted from a cache of
// 100,000 products, the encrypted store's write of the whole map included.
#include "core/console_log.h"
#include "providers/stock/stock_quantity_provider.h"
#include "services/storage/local_database.h"
#include "services/storage/secure_store.h"
#include "store_bench_main.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The provider is loaded once, before the loop, so each run deducts from what the run before left,
// not from fresh quantities.
void BM_StockDeduction(benchmark::State &state)
{
    const int products = int(state.range(0));
    QList<QJsonObject> records;
    records.reserve(products);
    for (int i = 0; i < products; ++i) {
        // Every fourth product has a half unit: product 9 (i = 8) starts with 8.5, product 10 with
        // 9.
        records.append(QJsonObject { { QStringLiteral("product_id"), i + 1 },
            { QStringLiteral("current_quantity"), double(i % 250) + (i % 4 == 0 ? 0.5 : 0.0) } });
    }
    StockQuantityProvider stock;
    stock.loadStockQuantities(records);
    QList<QJsonObject> sale;
    for (int line = 0; line < 30; ++line) {
        sale.append(QJsonObject { { QStringLiteral("productId"), 1 + (line * 3307) % products },
            { QStringLiteral("quantity"), 1.0 + line % 3 },
            { QStringLiteral("productName"), QStringLiteral("สินค้า") } });
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(stock.deductMultipleStocks(sale));
    // The 30 matches the sale's line count, giving a rate per line.
    state.SetItemsProcessed(state.iterations() * 30);
}

} // namespace

BENCHMARK(BM_StockDeduction)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runStoreBenchmarks(argc, argv);
}
