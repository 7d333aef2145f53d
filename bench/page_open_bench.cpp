// The window's longest wait while a large page opens on its real screen, as the menu opens it over
// the window already up, until the page has painted its rows: the products page with a 60 MiB page
// of 70,000 products, the sales list with a 60 MiB page of 62,000 bills, and the stock report with
// a location of 100,000 lines, and the report of every location of a shop of a million products
// in two locations. Each answer comes from a local server (a child process) over a real
// socket; the page's other requests get empty lists.
#include "answer_server.h"
#include "config/local_mode_config.h"
#include "core/app_scope.h"
#include "product_answers.h"
#include "providers/stock/stock_location_provider.h"
#include "screen_bench.h"
#include "screens/products/product_list_screen.h"
#include "screens/sales/sales_list_screen.h"
#include "screens/stock/stock_report_screen.h"
#include "services/api/base_api_service.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "ui_stall.h"

#include <QAbstractItemView>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// About 60 MiB each (a product is about 900 bytes, a bill of three lines about 1,010).
constexpr int kPageProducts = 70000;
constexpr int kPageSales = 62000;
constexpr int kStockLines = 100000;
// A shop of a million products in two locations.
constexpr int kLargeShopLines = 1000000;

benchserver::AnswerServer *g_products = nullptr;
benchserver::AnswerServer *g_sales = nullptr;
benchserver::AnswerServer *g_stock = nullptr;
benchserver::AnswerServer *g_allStock = nullptr;

// A location's stock lines, product ids 1 to `lines`, as its report lists them.
void appendStockLines(std::string &body, int lines)
{
    static const char *const kStatuses[] = { "normal", "low_stock", "out_of_stock", "over_stock" };
    char buffer[1024];
    for (int i = 0; i < lines; ++i) {
        const int n = std::snprintf(buffer, sizeof buffer,
            R"(%s{"product_id":%d,"product_name":"%s %d สินค้า","product_barcode":"885%010d","is_weight":%s,)"
            R"("price":%.2f,"cost":%.2f,"current_quantity":%d,"min_stock":5,"max_stock":200,)"
            R"("stock_status":"%s","last_updated":"2026-01-01T08:00:00.000Z"})",
            i == 0 ? "" : ",", i + 1, benchanswers::kWords[i % 10], i + 1, i + 1, i % 7 == 0 ? "true" : "false",
            10.0 + i % 500, 6.5 + i % 300, i % 250, kStatuses[i % 4]);
        body.append(buffer, std::size_t(n));
    }
}

std::string summaryOf(int lines)
{
    return R"("summary":{"total_products":)" + std::to_string(lines)
        + R"(,"products_low_stock":0,"products_out_of_stock":0,"total_value_at_cost":0,"total_value_at_price":0})";
}

// One location's stock report of `lines` lines.
std::string stockReportAnswer(int lines)
{
    std::string body = R"({"success":true,"message":"ok","data":{"location_id":1,"location_name":"คลังหลัก",)"
                       R"("location_description":null,"products":[)";
    body.reserve(std::size_t(lines) * 330 + 512);
    appendStockLines(body, lines);
    body.append(R"(],"pagination":{"current_page":1,"per_page":)" + std::to_string(lines)
        + R"(,"total_pages":1,"total":)" + std::to_string(lines) + R"(,"has_next":false,"has_prev":false},)"
        + summaryOf(lines) + "}}");
    return body;
}

// The report of every location: `locations` locations of `lines` lines each.
std::string allLocationsAnswer(int locations, int lines)
{
    std::string body = R"({"success":true,"data":{"locations":[)";
    body.reserve(std::size_t(locations) * std::size_t(lines) * 330 + 1024);
    for (int l = 1; l <= locations; ++l) {
        body.append(l == 1 ? "{" : ",{");
        body.append(R"("location_id":)" + std::to_string(l) + R"(,"location_name":"คลัง )" + std::to_string(l)
            + R"(","location_description":null,)" + summaryOf(lines) + R"(,"products":[)");
        appendStockLines(body, lines);
        body.append("]}");
    }
    body.append(R"(],"grand_summary":{"total_locations":)" + std::to_string(locations) + "}}}");
    return body;
}

const std::string kStockLocations = R"({"success":true,"message":"ok","data":[{"id":1,"name":"คลังหลัก",)"
                                    R"("address":null,"description":null,"is_active":true,"is_default":true}]})";

// The program's window with its objects made as the program makes them, on a first page.
struct Window
{
    Window()
    {
        AppObjects::registerAll(scope, cache);
        host.show(new QWidget, QStringLiteral("/"));
    }
    core::AppScope scope;
    CacheContext cache;
    screentest::ScreenHost host { QSize(1366, 768) };
};

// Notes when a list or table of the page, holding at least `rows` rows, is painted.
class RowsPainted final : public QObject
{
public:
    RowsPainted(QWidget *page, int rows)
        : m_page(page)
        , m_rows(rows)
    {
        qApp->installEventFilter(this);
    }
    ~RowsPainted() override { qApp->removeEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_painted)
            return false;
        auto *view = qobject_cast<QAbstractItemView *>(watched->parent());
        if (view && view->viewport() == watched && view->model() && view->model()->rowCount() >= m_rows
            && m_page->isAncestorOf(view))
            m_painted = true;
        return false;
    }

private:
    QWidget *m_page;
    int m_rows;
    bool m_painted = false;
};

QCoro::Task<void> openPage(Window *window, QWidget *page, QString route, int rows)
{
    RowsPainted watch(page, rows);
    window->host.show(page, route);
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted()) {
        if (waited.elapsed() > 120000)
            throw std::runtime_error("the page did not show its rows");
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
}

using MakePage = std::function<QWidget *(core::AppScope &)>;

QCoro::Task<void> openAndNote(Window *window, QWidget *page, QString route, int rows, std::shared_ptr<bool> ended)
{
    co_await openPage(window, page, std::move(route), rows);
    *ended = true;
    if (qEnvironmentVariableIsSet("ORDELO_BENCH_ROWS"))
        for (auto *view : page->findChildren<QAbstractItemView *>())
            if (view->isVisible() && view->model())
                std::fprintf(stderr, "%s rows %d\n", qPrintable(view->objectName()), view->model()->rowCount());
}

uistall::Job pageStall(benchserver::AnswerServer **server, MakePage make, QString route, int rows)
{
    auto window = std::make_shared<std::unique_ptr<Window>>();
    auto done = std::make_shared<bool>(false);
    return { [window, server, done] {
                LocalModeConfig::setLocalMode((*server)->apiUrl(), QStringLiteral("bench"));
                *window = std::make_unique<Window>();
                *done = false;
                // The window settled on its first page before the menu is used.
                screenbench::settle();
            },
        [window, make, route, rows, done] {
            return openAndNote(window->get(), make((*window)->scope), route, rows, done);
        },
        [done] { return *done; } };
}

// The report of every location, which the stock report shows when no location can be chosen:
// the page opens on its empty state (the shop's location list is empty), its refresh button asks
// for every location's report, and the job ends when the grouped table's rows are painted.
QCoro::Task<void> openAllLocations(Window *window, QWidget *page, std::shared_ptr<bool> ended)
{
    window->host.show(page, QStringLiteral("/stock-report"));
    // Its location list asked and answered (empty) first, as a user sees it before pressing.
    const StockLocationProvider &locations = window->scope.get<StockLocationProvider>();
    QElapsedTimer asked;
    asked.start();
    bool seen = false;
    while (asked.elapsed() < 20000 && !(seen && !locations.isLoading())) {
        seen = seen || locations.isLoading();
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    auto *refresh = page->findChild<QToolButton *>(QStringLiteral("stockReportRefresh"));
    if (!refresh)
        throw std::runtime_error("the stock report has no refresh button");
    RowsPainted watch(page, 3);
    refresh->click();
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted()) {
        if (waited.elapsed() > 300000)
            throw std::runtime_error("the report of every location did not show its rows");
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    *ended = true;
}

uistall::Job allLocationsStall()
{
    auto window = std::make_shared<std::unique_ptr<Window>>();
    auto done = std::make_shared<bool>(false);
    return { [window, done] {
                LocalModeConfig::setLocalMode(g_allStock->apiUrl(), QStringLiteral("bench"));
                *window = std::make_unique<Window>();
                *done = false;
                screenbench::settle();
            },
        [window, done] { return openAllLocations(window->get(), new StockReportScreen((*window)->scope), done); },
        [done] { return *done; } };
}

} // namespace

int main(int argc, char **argv)
{
    benchserver::AnswerServer products(benchserver::AnswerServer::Routes { [] {
        return std::vector<benchserver::Route> { { "/products", benchanswers::productPage(kPageProducts) } };
    } });
    benchserver::AnswerServer sales(benchserver::AnswerServer::Routes { [] {
        return std::vector<benchserver::Route> { { "/sales", benchanswers::salesPage(kPageSales) } };
    } });
    benchserver::AnswerServer stock(benchserver::AnswerServer::Routes { [] {
        return std::vector<benchserver::Route> { { "/stock-locations/1/products", stockReportAnswer(kStockLines) },
            { "/stock-locations", kStockLocations } };
    } });
    benchserver::AnswerServer allStock(benchserver::AnswerServer::Routes { [] {
        return std::vector<benchserver::Route> { { "/stock-locations/all/products",
                                                     allLocationsAnswer(2, kLargeShopLines) },
            { "/stock-locations", R"({"success":true,"message":"ok","data":[]})" } };
    } });
    g_products = &products;
    g_allStock = &allStock;
    g_sales = &sales;
    g_stock = &stock;
    screenbench::App app(argc, argv);
    BaseApiService::storeToken(QStringLiteral("bench-token"));

    uistall::add("ProductsPage", [] {
        return pageStall(
            &g_products, [](core::AppScope &scope) { return new ProductListScreen(scope); },
            QStringLiteral("/products"), 1);
    });
    uistall::add("SalesList", [] {
        return pageStall(
            &g_sales, [](core::AppScope &scope) { return new SalesListScreen(scope); }, QStringLiteral("/sales"), 1);
    });
    uistall::add("StockReport", [] {
        return pageStall(
            &g_stock, [](core::AppScope &scope) { return new StockReportScreen(scope); },
            QStringLiteral("/stock-report"), 1);
    });
    uistall::add("StockReport/AllLocations/1000000", [] { return allLocationsStall(); });
    return app.run(argc, argv);
}
