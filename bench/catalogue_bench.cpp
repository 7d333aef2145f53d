// The counter's catalogue with 100,000 products (and its load and search with 300,000 and
// 1,000,000): loading the cached rows into records with their barcode index (against reading and
// parsing the same bytes, nothing else), a barcode look-up, a three-letter search of the grid, and
// one edited product written into the cache.
#include "core/console_log.h"
#include "providers/products/product_provider.h"
#include "services/products/product_cache_store.h"
#include "services/storage/local_database.h"
#include "services/storage/storage_service.h"
#include "store_bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const kWords[] = { "Coke", "Pepsi", "Water", "Chips", "Noodle", "Rice", "Soap", "Milk", "Tea", "Beer" };

// Stores `count` products in the cache form, each with two price-list prices, written as the
// fetch writes them: batch by batch in one transaction.
void generateCatalogue(int count)
{
    const QDateTime created = QDateTime::fromString(QStringLiteral("2024-01-01T08:00:00.000Z"), Qt::ISODate);
    ProductCacheStore::Writer writer;
    QList<QByteArray> rows;
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        Product product;
        product.id = i + 1;
        product.name = QStringLiteral("%1 %2 สินค้า").arg(QLatin1String(kWords[i % 10])).arg(i + 1);
        product.barcode = QStringLiteral("885%1").arg(i, 10, 10, QLatin1Char('0'));
        product.price = 10.0 + i % 500;
        product.cost = 6.5 + i % 300;
        product.categoryId = 1 + i % 20;
        product.categoryName = QStringLiteral("หมวด %1").arg(product.categoryId);
        product.userId = 1;
        product.isActive = i % 50 != 0;
        product.createdAt = created;
        product.updatedAt = created;
        for (int list = 1; list <= 2; ++list) {
            ProductPricelistPrice price;
            price.id = i * 2 + list;
            price.pricelistId = list;
            price.pricelistName = QStringLiteral("ราคา %1").arg(list);
            price.price = product.price - list;
            price.createdAt = created;
            price.updatedAt = created;
            product.pricelistPrices.append(price);
        }
        rows.append(QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact));
        ids.append(product.id);
        if (rows.size() == 10000 || i + 1 == count) {
            writer.append(rows, ids);
            rows.clear();
            ids.clear();
        }
    }
    writer.commit();
}

// The catalogue is generated once, in a child process, before this process opens the device
// database: the generator's hundreds of megabytes of JSON objects then never count in this
// process's peak memory nor leave its heap fragmented for the loads measured after it.
void storeCatalogue(int count)
{
    static int stored = -1;
    if (stored == count)
        return;
    const pid_t child = fork();
    if (child == 0) {
        generateCatalogue(count);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("the catalogue could not be generated");
    stored = count;
}

void BM_CatalogueLoadBaseline(benchmark::State &state)
{
    storeCatalogue(int(state.range(0)));
    for (auto _ : state) {
        const QList<QByteArray> rows = ProductCacheStore::loadRows();
        for (const QByteArray &row : rows)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(row));
    }
}

// The process's resident memory now, in bytes.
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() * 1024.0;
    }
    return 0;
}

void BM_CatalogueLoad(benchmark::State &state)
{
    storeCatalogue(int(state.range(0)));
    resetPeakResident();
    double perProduct = 0;
    for (auto _ : state) {
        const double before = residentBytes();
        ProductCatalogue catalogue;
        catalogue.load();
        if (catalogue.products().size() != state.range(0))
            state.SkipWithError("the catalogue did not load whole");
        benchmark::DoNotOptimize(catalogue.findActiveByBarcode(QStringLiteral("8850000000001")));
        // The catalogue in memory, records, barcode index and search form together, as the first
        // load finds it (later ones reuse the memory the last one freed).
        if (perProduct == 0)
            perProduct = (residentBytes() - before) / double(state.range(0));
    }
    state.counters["peak_rss_mb"] = peakResidentMb();
    state.counters["bytes_per_product"] = perProduct;
}

void BM_BarcodeLookup(benchmark::State &state)
{
    storeCatalogue(int(state.range(0)));
    ProductCatalogue catalogue;
    catalogue.load();
    QStringList codes;
    for (int i = 0; i < 1024; ++i)
        codes.append(QStringLiteral("885%1").arg((i * 7919) % int(state.range(0)) + 1, 10, 10, QLatin1Char('0')));
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(catalogue.findActiveByBarcode(codes.at(n++ & 1023)));
}

void BM_FilterProducts(benchmark::State &state)
{
    storeCatalogue(int(state.range(0)));
    ProductProvider provider;
    provider.loadProducts(); // a fresh cache, no server asked: read on a worker, taken in after
    QElapsedTimer waited;
    waited.start();
    while (provider.products().size() != state.range(0) && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (provider.products().size() != state.range(0))
        state.SkipWithError("the catalogue did not load whole");
    provider.setSearchQuery(QStringLiteral("pep"));
    // The filter's answer as positions in the catalogue, as a view reads it; the copies of the
    // records the older call makes are counted apart.
    for (auto _ : state)
        benchmark::DoNotOptimize(provider.filteredPositions());
    QElapsedTimer copying;
    copying.start();
    benchmark::DoNotOptimize(provider.filteredProducts());
    state.counters["records_ms"] = double(copying.nsecsElapsed()) / 1e6;
}

void BM_ProductCacheUpdate(benchmark::State &state)
{
    storeCatalogue(int(state.range(0)));
    ProductProvider provider;
    Product edited = provider.catalogue().products().at(int(state.range(0)) / 2);
    for (auto _ : state) {
        edited.price += 1;
        provider.catalogue().upsert(edited);
    }
}

} // namespace

BENCHMARK(BM_CatalogueLoadBaseline)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueLoad)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarcodeLookup)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterProducts)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductCacheUpdate)->Arg(100000)->Unit(benchmark::kMillisecond);
// The large shops: each size is stored once, before its own runs.
BENCHMARK(BM_CatalogueLoad)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueLoad)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarcodeLookup)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterProducts)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runStoreBenchmarks(argc, argv);
}
