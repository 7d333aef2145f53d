// The whole catalogue fetched as the counter fetches it when its cache is empty: a 100,000-product
// answer from a local server over a real socket, read by the product service, kept by the product
// holder and stored in the device cache. The server runs in a child process that builds its
// answer there, so neither its bytes nor its time count in this process.
#include "answer_server.h"
#include "config/local_mode_config.h"
#include "product_answers.h"
#include "providers/products/product_provider.h"
#include "services/storage/storage_service.h"
#include "store_bench_main.h"
#include "ui_stall.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kProducts = 100000;
benchserver::AnswerServer *g_server = nullptr;

void BM_CatalogueFetch(benchmark::State &state)
{
    using namespace std::chrono_literals;
    LocalModeConfig::setLocalMode(g_server->apiUrl(), QStringLiteral("bench"));
    std::unique_ptr<ProductProvider> provider;
    resetPeakResident();
    for (auto _ : state) {
        state.PauseTiming();
        provider.reset();
        StorageService::clearProducts(); // an empty cache: the holder asks the server
        provider = std::make_unique<ProductProvider>();
        state.ResumeTiming();
        if (!uistall::runToEnd(provider->loadProducts(), 120s)) {
            state.SkipWithError("the catalogue was not fetched");
            break;
        }
        if (provider->products().size() != state.range(0)) {
            state.SkipWithError("the catalogue did not arrive whole");
            break;
        }
    }
    state.counters["peak_rss_mb"] = peakResidentMb();
    provider.reset();
    ProductCatalogue stored;
    stored.load();
    if (stored.products().size() != state.range(0))
        state.SkipWithError("the catalogue was not stored whole");
}

// The least the same fetch can cost: the same bytes read from the same server, parsed by
// QJsonDocument, and one row per product (its object as compact JSON) inserted with one prepared
// statement in one transaction into a table of the cache's shape. No product code.
void BM_CatalogueFetchBaseline(benchmark::State &state)
{
    using namespace std::chrono_literals;
    QTemporaryDir folder;
    const QString connection = QStringLiteral("baseline");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(folder.filePath(QStringLiteral("baseline.db")));
        if (!db.open()) {
            state.SkipWithError("no database");
            return;
        }
        QSqlQuery setup(db);
        setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        setup.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        setup.exec(QStringLiteral(
            "CREATE TABLE product_cache (position INTEGER PRIMARY KEY, id INTEGER, json BLOB NOT NULL)"));
        setup.exec(QStringLiteral("CREATE INDEX product_cache_id ON product_cache(id)"));
        QNetworkAccessManager network;
        const QUrl url(g_server->apiUrl() + QStringLiteral("/products/all?with=pricelist_prices"));
        qsizetype stored = 0;
        for (auto _ : state) {
            QNetworkReply *reply = network.get(QNetworkRequest(url));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(120s, &loop, &QEventLoop::quit);
            loop.exec();
            const QByteArray body = reply->readAll();
            reply->deleteLater();
            const QJsonArray products = QJsonDocument::fromJson(body).object().value(u"data").toArray();
            db.transaction();
            QSqlQuery clear(db);
            clear.exec(QStringLiteral("DELETE FROM product_cache"));
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO product_cache (position, id, json) VALUES (?, ?, ?)"));
            for (qsizetype i = 0; i < products.size(); ++i) {
                const QJsonObject product = products.at(i).toObject();
                insert.bindValue(0, i);
                insert.bindValue(1, product.value(u"id").toInteger());
                insert.bindValue(2, QJsonDocument(product).toJson(QJsonDocument::Compact));
                insert.exec();
            }
            db.commit();
            stored = products.size();
        }
        if (stored != state.range(0))
            state.SkipWithError("the catalogue did not arrive whole");
    }
    QSqlDatabase::removeDatabase(connection);
}

// The same fetch as the counter makes it, measured by the window's longest wait.
uistall::Job catalogueFetchStall()
{
    LocalModeConfig::setLocalMode(g_server->apiUrl(), QStringLiteral("bench"));
    auto provider = std::make_shared<std::unique_ptr<ProductProvider>>();
    return { [provider] {
                provider->reset();
                StorageService::clearProducts();
                *provider = std::make_unique<ProductProvider>();
            },
        [provider] { return (*provider)->loadProducts(); },
        [provider] { return (*provider)->products().size() == kProducts; } };
}

} // namespace

BENCHMARK(BM_CatalogueFetch)->Arg(kProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueFetchBaseline)->Arg(kProducts)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchserver::AnswerServer server([] { return benchanswers::catalogueAnswer(kProducts); });
    g_server = &server;
    uistall::add("CatalogueFetch", &catalogueFetchStall);
    return runStoreBenchmarks(argc, argv);
}
