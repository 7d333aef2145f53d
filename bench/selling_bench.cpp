// The counter's scanner road with 100,000 products cached: from the last character of a scan to
// the line in the cart model (the code's checks, the weight-label and packaging tests, the
// catalogue's barcode index and the cart change); the 100 ms end-of-code pause and the cart's
// 300 ms recalculation pause are not part of it.
#include "models/settings/shop_settings.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/scanned_code_resolver.h"
#include "services/storage/storage_service.h"
#include "store_bench_main.h"
#include "stored_catalogue.h"
#include "utils/barcode_keyboard_listener.h"

#include <benchmark/benchmark.h>

namespace {

// A counter without a screen: messages are dropped, lines go straight to the cart.
class BenchCounter final : public QObject, public ScanCounter
{
public:
    QObject *lifetime() override { return this; }
    CartProvider &cart() override { return m_cart; }
    ProductProvider &products() override { return m_products; }
    void showSuccessMessage(const QString &) override { }
    void showWarningMessage(const QString &) override { }
    void showErrorMessage(const QString &) override { }
    void showLoadingMessage() override { }
    void clearMessages() override { }
    void feedback(ScanFeedback) override { }
    void addProductToCart(const Product &p) override { m_cart.addProduct(p); }
    void addProductWithQuantity(const Product &p, double q) override { m_cart.addProductWithQuantity(p, q); }
    bool isWeightScaleEnabled() const override { return false; }
    QCoro::Task<bool> showSerialNumberInputDialog(Product) override { co_return false; }
    QCoro::Task<bool> showWeightDialog(Product) override { co_return false; }
    QCoro::Task<std::optional<Product>> showAutoProductCreationDialog(
        QString, std::optional<QString>, std::optional<double>, bool) override
    {
        co_return std::nullopt;
    }

    CartProvider m_cart;
    ProductProvider m_products;
};

void BM_ScanToLine(benchmark::State &state)
{
    const int count = int(state.range(0));
    benchcatalogue::store(count);
    StorageService::saveShopSettings(
        { ShopSettings(1, QStringLiteral("scale_prefix"), QString(), QStringLiteral("21")) });
    BenchCounter counter;
    counter.m_products.loadProducts(); // from the device cache, without waiting on the server
    counter.m_products.catalogue();
    int i = 0;
    for (auto _ : state) {
        const QString gathered = benchcatalogue::codeOf((i * 7919) % count) + u'\r';
        const qsizetype before = counter.m_cart.items().size();
        auto task = ScannedCodeResolver::onBarcodeScanned(counter, BarcodeKeyboardListener::codeFrom(gathered));
        if (counter.m_cart.items().size() != before + 1) {
            state.SkipWithError("the scan did not add its line at once");
            break;
        }
        ++i;
        if (counter.m_cart.items().size() >= 100) {
            state.PauseTiming();
            counter.m_cart.items().clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ScanToLine)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runStoreBenchmarks(argc, argv);
}
