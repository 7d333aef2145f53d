// The stock report of two locations (50,000 lines each, and 500,000 each for the large shop): a new
// keyword filtering every location's lines with the filtered totals (the holder loaded once from a
// local server over a real socket); the answer read into records as it streams, with each line's
// diagnostic console block written by the program's console to a null device, beside a bare parse
// of the same answer; and what that console block costs when the console goes to a file. (The
// window's wait while the report opens is measured on its screen by bench_page_open_bench.)
#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "models/stock/stock_location_report.h"
#include "providers/stock/stock_report_provider.h"
#include "services/api/base_api_service.h"
#include "services/stock/stock_answer_streams.h"
#include "store_bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kLinesPerLocation = 50000;
constexpr int kLargeShopLines = 1000000;
const char *const kWords[] = { "Coke", "Pepsi", "Water", "Chips", "Noodle", "Rice", "Soap", "Milk", "Tea", "Beer" };

// Line `i` of a location, its product `id`.
QJsonObject stockLine(int i, int id)
{
    static const char *const kStatuses[] = { "normal", "low_stock", "out_of_stock", "over_stock" };
    return QJsonObject { { QStringLiteral("product_id"), id },
        { QStringLiteral("product_name"),
            QStringLiteral("%1 %2 สินค้า").arg(QString::fromLatin1(kWords[i % 10])).arg(id) },
        { QStringLiteral("product_barcode"), QStringLiteral("885%1").arg(id, 10, 10, QLatin1Char('0')) },
        { QStringLiteral("is_weight"), i % 7 == 0 }, { QStringLiteral("price"), 10.0 + i % 500 },
        { QStringLiteral("cost"), 6.5 + i % 300 }, { QStringLiteral("current_quantity"), double(i % 250) },
        { QStringLiteral("min_stock"), 5 }, { QStringLiteral("max_stock"), 200 },
        { QStringLiteral("stock_status"), QString::fromLatin1(kStatuses[i % 4]) },
        { QStringLiteral("last_updated"), QStringLiteral("2026-01-01T08:00:00.000Z") } };
}

QJsonObject locationHead(int location)
{
    return QJsonObject { { QStringLiteral("location_id"), location },
        { QStringLiteral("location_name"), QStringLiteral("คลัง %1").arg(location) },
        { QStringLiteral("location_description"), QString() } };
}

// The whole answer of "/stock-locations/all/products" for two locations of `lines` / 2 lines
// each, written line by line as the server sends it (a million lines never stand as one JSON
// value here).
QByteArray allLocationsAnswer(int lines = 2 * kLinesPerLocation)
{
    const int perLocation = lines / 2;
    QByteArray body(R"({"success":true,"data":{"locations":[)");
    for (int location = 1; location <= 2; ++location) {
        QByteArray head = QJsonDocument(locationHead(location)).toJson(QJsonDocument::Compact);
        head.chop(1);
        body += (location > 1 ? "," : "") + head + R"(,"products":[)";
        for (int i = 0; i < perLocation; ++i) {
            if (i > 0)
                body += ',';
            body += QJsonDocument(stockLine(i, (location - 1) * perLocation + i + 1)).toJson(QJsonDocument::Compact);
        }
        body += "]}";
    }
    return body + "]}}";
}

// The answer read as the program reads it off the network: as it streams, in chunks.
AllStockLocationReport readAsItStreams(const QByteArray &body)
{
    constexpr qsizetype kChunk = 64 * 1024;
    StockReportStream stream(QStringLiteral("/stock-locations/all/products"));
    for (qsizetype at = 0; at < body.size(); at += kChunk)
        stream.take(QByteArrayView(body).sliced(at, std::min(kChunk, body.size() - at)));
    stream.finish();
    return stream.takeReport();
}

// Answers every request on loopback with `body` as a JSON answer.
class OneAnswerServer final : public QTcpServer
{
public:
    explicit OneAnswerServer(QByteArray body)
        : m_body(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
};

QCoro::Task<void> loadEveryLocation(StockReportProvider *holder, bool *finished)
{
    co_await holder->loadAllStockLocationReport();
    *finished = true;
}

void BM_StockReportFilter(benchmark::State &state)
{
    OneAnswerServer server(allLocationsAnswer());
    if (!server.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("no loopback port");
        return;
    }
    LocalModeConfig::setLocalMode(
        QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort()), QStringLiteral("bench"));
    BaseApiService::storeToken(QStringLiteral("bench-token"));
    StockReportProvider report;
    bool done = false;
    loadEveryLocation(&report, &done);
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!report.allStockReport() || report.filteredProducts().size() != 2 * kLinesPerLocation) {
        state.SkipWithError("the report did not load");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        // A keyword not typed before: every location's lines filtered again, then the totals.
        // A report this large is filtered on a worker: the figure runs until the lines filtered land.
        const quint64 asked = report.filteredGeneration() + 1;
        report.setSearchKeyword(
            QString::fromLatin1(kWords[round % 10]).toLower() + u' ' + QString::number(1 + round % 9));
        while (report.filteredGeneration() == asked)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        benchmark::DoNotOptimize(report.filteredSummary());
        ++round;
    }
    state.counters["shown"] = double(report.filteredProducts().size());
}

// Runs `work` with the program's console (stderr) going to `path`: a file, as when its lines are
// kept in a log, or the null device, so that only the console's own work counts, not the disk's.
template <class Work> void withConsoleTo(const QString &path, Work &&work)
{
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    std::fflush(stderr);
    const int console = ::dup(STDERR_FILENO);
    ::dup2(target.handle(), STDERR_FILENO);
    core::ConsoleLog::setSink(nullptr);
    work();
    std::fflush(stderr);
    core::ConsoleLog::setSink([](const QString &) {});
    ::dup2(console, STDERR_FILENO);
    ::close(console);
}

void BM_StockReportRead(benchmark::State &state)
{
    const QByteArray body = allLocationsAnswer(int(state.range(0)));
    withConsoleTo(QStringLiteral("/dev/null"), [&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(readAsItStreams(body));
    });
}

// The console block's own cost with the console to a file: each run reads the answer twice, its
// lines once to the null device and once to a file, and counts the difference.
void BM_StockReportConsole(benchmark::State &state)
{
    const QByteArray body = allLocationsAnswer(int(state.range(0)));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("console.log"));
    for (auto _ : state) {
        QElapsedTimer took;
        qint64 toNull = 0;
        qint64 toFile = 0;
        withConsoleTo(QStringLiteral("/dev/null"), [&] {
            took.start();
            benchmark::DoNotOptimize(readAsItStreams(body));
            toNull = took.nsecsElapsed();
        });
        withConsoleTo(file, [&] {
            took.start();
            benchmark::DoNotOptimize(readAsItStreams(body));
            toFile = took.nsecsElapsed();
        });
        state.SetIterationTime(double(std::max<qint64>(0, toFile - toNull)) / 1e9);
        state.counters["read_to_file_ms"] = double(toFile) / 1e6;
    }
    state.counters["log_mb"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0) / double(state.iterations());
}

// The least reading the same answer can cost: its bytes parsed by QJsonDocument, nothing more.
void BM_StockReportReadBaseline(benchmark::State &state)
{
    const QByteArray body = allLocationsAnswer(int(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument parsed = QJsonDocument::fromJson(body);
        benchmark::DoNotOptimize(parsed.isObject());
    }
    state.counters["answer_mb"] = double(body.size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_StockReportFilter)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockReportRead)->Arg(100000)->Arg(kLargeShopLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockReportReadBaseline)->Arg(100000)->Arg(kLargeShopLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockReportConsole)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockReportConsole)->Arg(kLargeShopLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runStoreBenchmarks(argc, argv);
}
