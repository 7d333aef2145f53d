// A scan during a large stock count: one product counted again (merged into its line, moved to
// the top) in a count of 10,000 lines with two packaging units each, as the counting holder does
// it on the UI thread; the whole count's write to the preference store ("counting_cache"), which
// the holder leaves to its worker after every scan; and the window's longest wait while a
// scanner reads ten codes in a second and the count is then flushed to the store.
#include "core/console_log.h"
#include "providers/counting/counting_cache.h"
#include "providers/counting/counting_provider.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"
#include "store_bench_main.h"
#include "ui_stall.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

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

CountingCache largeCount(qint64 lines)
{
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
    return cache;
}

const CountingCacheItem::Quantities kScanned { { std::nullopt, 1.0 } };

// One scan of the product at the bottom of the count: the merge walks the whole count.
void scanBottom(CountingProvider &holder, qint64 &product, qint64 lines)
{
    holder.addProductToCache({}, kScanned, std::nullopt, product, QStringLiteral("สินค้าทดสอบ"));
    product = product == 1 ? lines : product - 1;
}

void BM_CountingScan(benchmark::State &state)
{
    const qint64 lines = state.range(0);
    CountingProvider holder;
    holder.setCache(largeCount(lines));
    QCoro::waitFor(holder.flushStore());
    qint64 product = lines;
    for (auto _ : state)
        scanBottom(holder, product, lines);
    state.SetItemsProcessed(state.iterations());
    QCoro::waitFor(holder.flushStore()); // after the timed loop
}

// The write a scan leaves to the store's worker, from the scan to the stored row.
void BM_CountingCacheWrite(benchmark::State &state)
{
    const qint64 lines = state.range(0);
    CountingProvider holder;
    holder.setCache(largeCount(lines));
    QCoro::waitFor(holder.flushStore());
    qint64 product = lines;
    for (auto _ : state) {
        state.PauseTiming();
        scanBottom(holder, product, lines);
        state.ResumeTiming();
        QCoro::waitFor(holder.flushStore());
    }
    const auto stored = PreferenceStore::value(StorageService::Keys::countingCache);
    if (!stored || stored->toObject().value(u"items").toArray().size() != lines)
        state.SkipWithError("the count was not stored whole");
}

struct ScanRun
{
    CountingProvider holder;
    qint64 product = 0;
};

QCoro::Task<void> scanTenCodes(ScanRun *run, qint64 lines)
{
    using namespace std::chrono_literals;
    for (int i = 0; i < 10; ++i) {
        scanBottom(run->holder, run->product, lines);
        co_await QCoro::sleepFor(100ms);
    }
    co_await run->holder.flushStore();
}

uistall::Job countingScanStall()
{
    constexpr qint64 kLines = 10000;
    auto run = std::make_shared<std::unique_ptr<ScanRun>>();
    return { [run] {
                *run = std::make_unique<ScanRun>();
                (*run)->holder.setCache(largeCount(kLines));
                (*run)->product = kLines;
                QCoro::waitFor((*run)->holder.flushStore());
            },
        [run] { return scanTenCodes(run->get(), kLines); },
        [run] { return (*run)->holder.cache()->items.size() == kLines; } };
}

} // namespace

BENCHMARK(BM_CountingScan)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountingCacheWrite)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    uistall::add("CountingScan", &countingScanStall);
    return runStoreBenchmarks(argc, argv);
}
