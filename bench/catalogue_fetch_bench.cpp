// The whole catalogue fetched as the counter fetches it when its cache is empty: a 100,000-product
// answer from a local server over a real socket, read by the product service, kept by the product
// holder and stored in the device cache. The server runs in a child process that builds its
// answer there, so neither its bytes nor its time count in this process.
#include "config/local_mode_config.h"
#include "providers/product_provider.h"
#include "services/storage_service.h"
#include "store_bench_main.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kProducts = 100000;
const char *const kWords[] = { "Coke", "Pepsi", "Water", "Chips", "Noodle", "Rice", "Soap", "Milk", "Tea", "Beer" };

// The answer of "/api/products/all" for `count` products, in the shop server's own shape: the
// keys the counter does not keep (sku, stock, unit, the price entries' product id) included.
std::string catalogueAnswer(int count)
{
    std::string body = R"({"success":true,"message":"ok","data":[)";
    body.reserve(std::size_t(count) * 800 + 64);
    char buffer[2048];
    const char *stamp = "2024-01-01T08:00:00.000Z";
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        const int category = 1 + i % 20;
        const double price = 10.0 + i % 500 + (i % 4) * 0.25;
        int n = std::snprintf(buffer, sizeof buffer,
            R"(%s{"id":%d,"name":"%s %d สินค้า","barcode":"885%010d","sku":"SKU-%d","price":%.2f,"cost":%.2f,)"
            R"("min_stock":0,"max_stock":null,"use_tax":true,"category_id":%d,"category_name":"หมวด %d","user_id":1,)"
            R"("description":null,"image_url":null,"is_active":%s,"product_type":1,"has_bom":false,)"
            R"("has_package":false,"is_weight":false,"is_serial":false,"product_group_id":null,)"
            R"("stock_quantity":%d.0,"unit":"ชิ้น","created_at":"%s","updated_at":"%s","pricelist_prices":[)",
            i == 0 ? "" : ",", id, kWords[i % 10], id, i, id, price, 6.5 + i % 300, category, category,
            i % 50 != 0 ? "true" : "false", i % 1000, stamp, stamp);
        body.append(buffer, std::size_t(n));
        for (int list = 1; list <= 2; ++list) {
            n = std::snprintf(buffer, sizeof buffer,
                R"(%s{"id":%d,"product_id":%d,"pricelist_id":%d,"pricelist_name":"ราคา %d","price":%.2f,)"
                R"("created_at":"%s","updated_at":"%s"})",
                list == 1 ? "" : ",", i * 2 + list, id, list, list, price - list, stamp, stamp);
            body.append(buffer, std::size_t(n));
        }
        body.append("]}");
    }
    body.append("]}");
    return body;
}

bool writeAll(int socket, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(socket, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Answers every request on the listening socket with the catalogue, one connection at a time.
[[noreturn]] void serveCatalogue(int listener, int count)
{
    const std::string body = catalogueAnswer(count);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, std::size_t(n));
        }
        if (writeAll(client, head.data(), head.size()))
            writeAll(client, body.data(), body.size());
        ::shutdown(client, SHUT_WR);
        while (::read(client, buffer, sizeof buffer) > 0) { }
        ::close(client);
    }
}

// The server's child process, started before this process opens anything.
class CatalogueServer final
{
public:
    explicit CatalogueServer(int count)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener, 4) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("the catalogue server could not listen");
        m_port = ntohs(address.sin_port);
        m_child = ::fork();
        if (m_child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            serveCatalogue(listener, count);
        }
        ::close(listener);
        if (m_child < 0)
            qFatal("the catalogue server could not start");
    }
    ~CatalogueServer()
    {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    CatalogueServer(const CatalogueServer &) = delete;
    CatalogueServer &operator=(const CatalogueServer &) = delete;

    QString apiUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port); }

private:
    pid_t m_child = -1;
    quint16 m_port = 0;
};

CatalogueServer *g_server = nullptr;

// How one awaited task ended.
struct Settled
{
    bool done = false;
    std::exception_ptr failure;
};

QCoro::Task<void> settle(QCoro::Task<void> task, std::shared_ptr<Settled> settled, QEventLoop *loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        settled->failure = std::current_exception();
    }
    settled->done = true;
    loop->quit();
}

// Runs the task to its end on an event loop; false when it failed or did not end within the limit
// (QCoro::waitFor would wait for ever on a task that failed).
bool runToEnd(QCoro::Task<void> task, std::chrono::milliseconds limit)
{
    QEventLoop loop;
    auto settled = std::make_shared<Settled>();
    QCoro::Task<void> watching = settle(std::move(task), settled, &loop);
    if (!settled->done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return settled->done && !settled->failure;
}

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
        if (!runToEnd(provider->loadProducts(), 120s)) {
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

} // namespace

BENCHMARK(BM_CatalogueFetch)->Arg(kProducts)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    CatalogueServer server(kProducts);
    g_server = &server;
    return runStoreBenchmarks(argc, argv);
}
