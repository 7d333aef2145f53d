// The whole catalogue fetched as the counter fetches it when its cache is empty: an answer of
// 100,000 and of 1,000,000 products from a local server over a real socket, read by the product
// service as it streams, kept by the product holder and stored in the device cache; and the bare
// pipeline of the same fetch that it is held to. The servers run in child processes that build
// their answers there, so neither their bytes nor their time count in this process.
#include "answer_server.h"
#include "config/local_mode_config.h"
#include "product_answers.h"
#include "providers/products/product_provider.h"
#include "services/storage/storage_service.h"
#include "store_bench_main.h"
#include "ui_stall.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <simdjson.h>
#include <string>
#include <string_view>

namespace {

constexpr int kProducts = 100000;
constexpr int kLargeShop = 1000000;
std::map<qint64, std::unique_ptr<benchserver::AnswerServer>> g_servers;

benchserver::AnswerServer &serverFor(qint64 products)
{
    return *g_servers.at(products);
}

void BM_CatalogueFetch(benchmark::State &state)
{
    using namespace std::chrono_literals;
    LocalModeConfig::setLocalMode(serverFor(state.range(0)).apiUrl(), QStringLiteral("bench"));
    std::unique_ptr<ProductProvider> provider;
    resetPeakResident();
    for (auto _ : state) {
        state.PauseTiming();
        provider.reset();
        StorageService::clearProducts(); // an empty cache: the holder asks the server
        provider = std::make_unique<ProductProvider>();
        state.ResumeTiming();
        if (!uistall::runToEnd(provider->loadProducts(), 600s)) {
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

// The whole answer read from a plain socket: the request written, the bytes read until the server
// closes, the head cut off. No Qt.
std::string rawFetch(quint16 port, qint64 products)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (socket < 0 || ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return {};
    const std::string request = "GET /api/products/all?with=pricelist_prices HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    benchserver::writeAll(socket, request.data(), request.size());
    std::string answer;
    answer.reserve(std::size_t(products) * 800);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(socket, buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, std::size_t(n));
    }
    ::close(socket);
    const std::size_t head = answer.find("\r\n\r\n");
    return head == std::string::npos ? std::string() : answer.substr(head + 4);
}

// The members of a product the device cache keeps, and those of a price-list entry.
bool keptByCache(std::string_view key)
{
    static const std::string_view kept[] = { "id", "name", "barcode", "price", "cost", "min_stock", "max_stock",
        "use_tax", "category_id", "category_name", "user_id", "description", "image_url", "is_active", "product_type",
        "has_bom", "has_package", "is_weight", "is_serial", "product_group_id", "created_at", "updated_at",
        "pricelist_prices" };
    return std::find(std::begin(kept), std::end(kept), key) != std::end(kept);
}

bool keptOfPrice(std::string_view key)
{
    return key == "id" || key == "pricelist_id" || key == "pricelist_name" || key == "price" || key == "created_at"
        || key == "updated_at";
}

// One product's cache row: the answer's own text of the members the cache keeps.
std::string cacheRowOf(simdjson::ondemand::object product, int64_t &id)
{
    std::string row(1, '{');
    for (simdjson::ondemand::field field : product) {
        const std::string_view key = field.unescaped_key();
        if (!keptByCache(key))
            continue;
        if (row.size() > 1)
            row += ',';
        row.append("\"").append(key).append("\":");
        if (key == "pricelist_prices") {
            row += '[';
            bool first = true;
            for (simdjson::ondemand::object price : field.value().get_array()) {
                row.append(first ? "{" : ",{");
                first = false;
                bool firstMember = true;
                for (simdjson::ondemand::field member : price) {
                    const std::string_view name = member.unescaped_key();
                    if (!keptOfPrice(name))
                        continue;
                    row.append(firstMember ? "\"" : ",\"").append(name).append("\":");
                    row.append(member.value().raw_json_token());
                    firstMember = false;
                }
                row += '}';
            }
            row += ']';
        } else if (key == "id") {
            id = int64_t(field.value().get_int64());
            row.append(std::to_string(id));
        } else {
            row.append(field.value().raw_json_token());
        }
    }
    row += '}';
    return row;
}

// The least the same fetch can cost on this machine: the same answer read from a plain socket,
// parsed by simdjson, and for each product its cache row (the bytes the product's store writes)
// inserted by one prepared statement per product in one transaction into a table of the cache's
// shape. No holder, no index, no records.
void BM_CatalogueFetchBaseline(benchmark::State &state)
{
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
        const quint16 port = serverFor(state.range(0)).port();
        simdjson::ondemand::parser parser;
        qint64 stored = 0;
        for (auto _ : state) {
            const simdjson::padded_string body(rawFetch(port, state.range(0)));
            db.transaction();
            QSqlQuery clear(db);
            clear.exec(QStringLiteral("DELETE FROM product_cache"));
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral("INSERT INTO product_cache (position, id, json) VALUES (?, ?, ?)"));
            qint64 position = 0;
            simdjson::ondemand::document document = parser.iterate(body);
            for (simdjson::ondemand::object product : document["data"].get_array()) {
                int64_t id = 0;
                const std::string row = cacheRowOf(product, id);
                insert.bindValue(0, position++);
                insert.bindValue(1, qint64(id));
                insert.bindValue(2, QByteArray(row.data(), qsizetype(row.size())));
                insert.exec();
            }
            db.commit();
            stored = position;
        }
        if (stored != state.range(0))
            state.SkipWithError("the catalogue did not arrive whole");
    }
    QSqlDatabase::removeDatabase(connection);
}

// The same fetch as the counter makes it, measured by the window's longest wait.
uistall::Job catalogueFetchStall(qint64 products)
{
    LocalModeConfig::setLocalMode(serverFor(products).apiUrl(), QStringLiteral("bench"));
    auto provider = std::make_shared<std::unique_ptr<ProductProvider>>();
    return { [provider] {
                provider->reset();
                StorageService::clearProducts();
                *provider = std::make_unique<ProductProvider>();
            },
        [provider] { return (*provider)->loadProducts(); },
        [provider, products] { return (*provider)->products().size() == products; } };
}

} // namespace

BENCHMARK(BM_CatalogueFetch)->Arg(kProducts)->Arg(kLargeShop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueFetchBaseline)->Arg(kProducts)->Arg(kLargeShop)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    for (const int products : { kProducts, kLargeShop })
        g_servers[products] = std::make_unique<benchserver::AnswerServer>(
            [products] { return benchanswers::catalogueAnswer(products); });
    uistall::add("CatalogueFetch", [] { return catalogueFetchStall(kProducts); });
    uistall::add("CatalogueFetch/1000000", [] { return catalogueFetchStall(kLargeShop); });
    return runStoreBenchmarks(argc, argv);
}
