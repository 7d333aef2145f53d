// A scan during a large stock count: one product counted again (merged into its line, moved to
// the top) in a count of 10,000 lines with two packaging units each, and the whole count written
// to the preference store ("counting_cache"), as the counting holder does after every scan.
#include "core/console_log.h"
#include "models/counting_cache.h"
#include "providers/counting_provider.h"
#include "store_bench_main.h"

#include <benchmark/benchmark.h>

namespace {

ProductPackaging benchPackaging(qint64 id, qint64 product, double perPackage)
{
    ProductPackaging unit;
    unit.id = id;
    unit.productId = product;
    unit.name = QStringLiteral("แพ็ค %1").arg(perPackage);
    unit.quantityPerPackage = perPackage;
    unit.pricePerPackage = perPackage * 10;
    unit.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    unit.updatedAt = unit.createdAt;
    unit.productName = QStringLiteral("สินค้าทดสอบ %1").arg(product);
    unit.barcode = QStringLiteral("885%1").arg(id, 10, 10, QLatin1Char('0'));
    return unit;
}

void BM_CountingScan(benchmark::State &state)
{
    const qint64 lines = state.range(0);
    CountingCache cache(std::nullopt, QStringLiteral("นับสต็อกทั้งร้าน"), {}, QDateTime::currentDateTime());
    cache.items.reserve(lines);
    for (qint64 product = 1; product <= lines; ++product) {
        CountingCacheItem item;
        item.productId = product;
        item.productName = QStringLiteral("สินค้าทดสอบ %1").arg(product);
        item.productBarcode = QStringLiteral("885%1").arg(product, 10, 10, QLatin1Char('0'));
        item.availablePackagings
            = { benchPackaging(product * 2, product, 6), benchPackaging(product * 2 + 1, product, 24) };
        item.quantities = { { std::nullopt, 3.0 }, { product * 2, 1.0 } };
        cache.items.append(item);
    }
    CountingProvider holder;
    holder.setCache(cache);
    const CountingCacheItem::Quantities scanned { { std::nullopt, 1.0 } };
    qint64 product = lines;
    for (auto _ : state) {
        // The line the scan names lies at the bottom each time: the merge walks the whole count.
        holder.addProductToCache({}, scanned, std::nullopt, product, QStringLiteral("สินค้าทดสอบ"));
        product = product == 1 ? lines : product - 1;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_CountingScan)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runStoreBenchmarks(argc, argv);
}
