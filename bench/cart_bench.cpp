// The cart engine's hot paths: recalculating a large cart (device VAT and the automatic pass over
// 50 switched-on promotions read from the store), as every change does after its pause, and a
// scanned barcode found in the catalogue and added as a new line to a full cart by a price list
// (the pause that follows is not counted: its timer only restarts).
#include "core/console_log.h"
#include "models/promotions/promotion.h"
#include "models/settings/shop_settings.h"
#include "providers/selling/cart_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "services/products/product_catalogue.h"
#include "services/storage/local_database.h"
#include "services/storage/storage_service.h"
#include "store_bench_main.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 50 promotions switched on and valid now, of the automatic types, each with a few conditions
// over the cart's products, groups and categories.
QJsonArray promotions()
{
    QJsonArray list;
    const QDateTime now = QDateTime::currentDateTime();
    // Taken in turn by i % 5, so each type gets ten of the 50 promotions.
    const qint64 types[] = { 2, 3, 4, 6, 7 };
    for (int i = 0; i < 50; ++i) {
        Promotion p;
        p.id = i + 1;
        p.promotionType = types[i % 5];
        // The window runs from a day ago to 30 days ahead, so no promotion starts or expires while
        // the benchmark runs.
        p.startDate = now.addDays(-1);
        p.endDate = now.addDays(30);
        p.createdAt = now.addSecs(-i);
        QJsonArray conditions;
        for (int c = 0; c < 3; ++c) {
            // Promotion 0 names products 1, 2 and 3, and promotion 49 names 148, 149 and 150. With
            // the neighbour product + 1, the ids stay within the 200 products of the benchmarked
            // cart.
            const int product = 1 + (i * 3 + c) % 200;
            // Each condition carries the same set of members whatever the promotion's type. Groups
            // and categories 1 to 3 all occur among the cart's lines.
            conditions.append(QJsonObject { { QStringLiteral("purchase_amount"), 500.0 * (c + 1) },
                { QStringLiteral("discount"), 2.0 + c }, { QStringLiteral("condition_product_id"), product },
                { QStringLiteral("condition_qty"), 2 }, { QStringLiteral("action_product_id"), product + 1 },
                { QStringLiteral("discount_type"), QStringLiteral("percent") },
                { QStringLiteral("discount_amount"), 10 }, { QStringLiteral("condition_product_group_id"), 1 + c },
                { QStringLiteral("condition_product_category_id"), 1 + c },
                { QStringLiteral("product_set"), QJsonArray { product, product + 1 } } });
        }
        p.jsonPromoText = QJsonObject { { QStringLiteral("conditions"), conditions } };
        list.append(p.toJson());
    }
    return list;
}

// Only the recalculation is timed: settings, promotions and lines are prepared once, and no line
// is added or removed between passes, so each pass works on the same input.
void BM_CartRecalculate(benchmark::State &state)
{
    StorageService::saveShopSettings({ ShopSettings(1, QStringLiteral("vat_rate"), {}, QStringLiteral("7")),
        ShopSettings(2, QStringLiteral("price_includes_tax"), {}, QStringLiteral("true")) });
    StorageService::saveList(StorageService::Family::Promotions, promotions());
    CartProvider cart;
    // Lines go straight into the list, not through addProduct, with varied input: prices from
    // 10.25 to 99.25, quantities 1 to 4, and every third line, from the first, without tax.
    for (int i = 0; i < state.range(0); ++i) {
        CartItem item;
        item.productId = i + 1;
        item.productName = QStringLiteral("สินค้า %1").arg(i + 1);
        item.price = 10.25 + i % 90;
        item.quantity = 1 + i % 4;
        item.useTax = i % 3 != 0;
        item.productGroupId = 1 + i % 5;
        item.categoryId = 1 + i % 7;
        cart.items().append(item);
    }
    for (auto _ : state) {
        // The task has to be finished when the call returns. Nothing here runs an event loop, so a
        // suspended calculation would be timed only up to its first wait.
        auto task = cart.recalculateCartImmediate();
        if (!task.isReady())
            state.SkipWithError("the calculation waited");
        benchmark::DoNotOptimize(cart.grandTotal());
    }
    // Read after the last pass; 0 here would show that the promotions gave no discount.
    state.counters["discount_lines"] = double(cart.discounts().size());
}

// A catalogue of 20,000 products with barcodes and two price-list prices, and the stock of each.
QList<QJsonObject> storeCatalogue()
{
    const QDateTime created = QDateTime::currentDateTime();
    QJsonArray rows;
    QList<QJsonObject> stock;
    for (int i = 0; i < 20000; ++i) {
        Product product;
        product.id = i + 1;
        product.name = QStringLiteral("สินค้า %1").arg(i + 1);
        // The number is padded to ten digits, so product 1 gets 8850000000001.
        product.barcode = QStringLiteral("885%1").arg(i + 1, 10, 10, QLatin1Char('0'));
        product.price = 10.0 + i % 500;
        product.categoryId = 1 + i % 20;
        product.imageUrl = QStringLiteral("/uploads/products/%1.jpg").arg(i + 1);
        product.createdAt = created;
        product.updatedAt = created;
        for (int list = 1; list <= 2; ++list) {
            ProductPricelistPrice price;
            // Unique across products: the first has prices 1 and 2, the second 3 and 4.
            price.id = i * 2 + list;
            price.pricelistId = list;
            price.pricelistName = QStringLiteral("ราคา %1").arg(list);
            price.price = product.price - list;
            price.createdAt = created;
            price.updatedAt = created;
            product.pricelistPrices.append(price);
        }
        rows.append(product.toJson());
        stock.append({ { QStringLiteral("product_id"), i + 1 }, { QStringLiteral("current_quantity"), 1000 } });
    }
    StorageService::saveProducts(rows);
    return stock;
}

void BM_CartAddByBarcode(benchmark::State &state)
{
    StockQuantityProvider stock;
    // This call also saves the products, so it must come before the catalogue is loaded.
    stock.loadStockQuantities(storeCatalogue());
    ProductCatalogue catalogue;
    catalogue.load();
    // Declared before the cart, as the stock is, so both outlive the cart whose context points to
    // them.
    QObject screen;
    CartProvider cart;
    cart.setUiContext(CartUiContext { &screen, &stock, {}, {} });
    cart.setSelectedPricelist(2, QStringLiteral("ราคา 2"));
    if (catalogue.products().size() != 20000) {
        state.SkipWithError("the catalogue did not load whole");
        return;
    }
    for (int i = 0; i < state.range(0); ++i)
        cart.addProduct(catalogue.products().at(i));
    QStringList codes;
    // The numbers run from 1000 to 19999, so every code belongs to a stored product: i = 3 gives
    // 23757 % 19000 = 4757, hence product 5757. As 7919 and 19000 share no factor, the 1024 codes
    // all differ.
    for (int i = 0; i < 1024; ++i)
        codes.append(QStringLiteral("885%1").arg(1000 + (i * 7919) % 19000, 10, 10, QLatin1Char('0')));
    int n = 0;
    for (auto _ : state) {
        // The mask takes the index back to 0 after 1023, which works because 1024 is a power of
        // two.
        const Product *product = catalogue.findActiveByBarcode(codes.at(n++ & 1023));
        if (!product) {
            state.SkipWithError("a barcode was not found");
            break;
        }
        cart.addProduct(*product);
        state.PauseTiming();
        if (cart.items().size() != state.range(0) + 1)
            state.SkipWithError("the product was not added as a new line");
        // Taking the new line off again, outside the timing, lets each measured scan meet a cart
        // of the same size.
        cart.items().removeLast();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CartRecalculate)->Arg(200)->Unit(benchmark::kMillisecond);
// Keep the argument below 1000: the cart is filled from the start of the catalogue and the scanned
// codes begin at product 1000, so a larger cart could already hold a scanned product.
BENCHMARK(BM_CartAddByBarcode)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runStoreBenchmarks(argc, argv);
}
