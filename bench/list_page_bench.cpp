// The window's longest wait while a very large list page arrives: a 60 MiB page of products read
// by the products page's state, and a 60 MiB page of sales read by the sales list's paged list,
// each from a local server (a child process) over a real socket.
#include "answer_server.h"
#include "config/local_mode_config.h"
#include "product_answers.h"
#include "providers/products/category_provider.h"
#include "providers/products/product_list_state.h"
#include "providers/products/product_provider.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/paged_list.h"
#include "services/api/base_api_service.h"
#include "store_bench_main.h"
#include "ui_stall.h"

#include <memory>

namespace {

// About 60 MiB each (a product is about 900 bytes, a bill of three lines about 1,010).
constexpr int kPageProducts = 70000;
constexpr int kPageSales = 62000;

benchserver::AnswerServer *g_products = nullptr;
benchserver::AnswerServer *g_sales = nullptr;

struct ProductsPage
{
    ProductProvider products;
    CategoryProvider categories;
    SettingsProvider settings;
    ProductListState state { products, categories, settings };
};

QCoro::Task<void> loadProductsPage(ProductListState *state)
{
    co_await state->load();
}

uistall::Job productsPageStall()
{
    auto page = std::make_shared<std::unique_ptr<ProductsPage>>();
    return { [page] {
                LocalModeConfig::setLocalMode(g_products->apiUrl(), QStringLiteral("bench"));
                *page = std::make_unique<ProductsPage>();
            },
        [page] { return loadProductsPage(&(*page)->state); },
        [page] { return (*page)->state.list().records().size() >= kPageProducts * 9 / 10; } };
}

QCoro::Task<void> loadSalesPage(PagedList<Sale> *list)
{
    co_await list->load();
}

struct SalesPage
{
    SalesProvider sales;
    PagedList<Sale> list { [this](PageRequest request) {
        return sales.getSales(std::nullopt, request.page, request.perPage, QStringLiteral("2024-02-01"),
            QStringLiteral("2024-02-29"), std::nullopt);
    } };
};

uistall::Job salesListStall()
{
    auto page = std::make_shared<std::unique_ptr<SalesPage>>();
    return { [page] {
                LocalModeConfig::setLocalMode(g_sales->apiUrl(), QStringLiteral("bench"));
                *page = std::make_unique<SalesPage>();
            },
        [page] { return loadSalesPage(&(*page)->list); },
        [page] { return (*page)->list.records().size() == kPageSales; } };
}

} // namespace

int main(int argc, char **argv)
{
    benchserver::AnswerServer products([] { return benchanswers::productPage(kPageProducts); });
    benchserver::AnswerServer sales([] { return benchanswers::salesPage(kPageSales); });
    g_products = &products;
    g_sales = &sales;
    BaseApiService::storeToken(QStringLiteral("bench-token"));
    uistall::add("ProductsPage", &productsPageStall);
    uistall::add("SalesList", &salesListStall);
    return runStoreBenchmarks(argc, argv);
}
