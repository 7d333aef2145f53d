// The package picker of the promotion form over a catalogue of 100,000 products: its candidates
// (every product but the product to sell and the package's 50 rows) worked out and filled into
// its list model, and the lines of a first screen of the list read from it.
#include "bench_main.h"
#include "models/promotions/promotion_picker_model.h"
#include "providers/promotions/promotion_form_state.h"

namespace {

QList<Product> catalogue(int count)
{
    QList<Product> products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        Product p;
        p.id = i + 1;
        p.name = QStringLiteral("สินค้าตัวอย่าง %1").arg(i + 1);
        p.barcode = QStringLiteral("885%1").arg(i + 1, 10, 10, QLatin1Char('0'));
        p.price = 10.0 + i % 500;
        products.append(p);
    }
    return products;
}

void BM_PackageProductPicker(benchmark::State &state)
{
    const QList<Product> products = catalogue(int(state.range(0)));
    // The product to sell and 50 package rows spread over the catalogue.
    QSet<qint64> chosen { 7 };
    for (qint64 row = 0; row < 50; ++row)
        chosen.insert(1000 + row * 1777);
    PromotionPickerModel model;
    for (auto _ : state) {
        QSet<qint64> excluded = chosen; // as the form gathers them for each opening
        model.setProducts(
            products, PromotionFormState::candidates(products, excluded), PromotionPickerModel::Detail::Barcode);
        for (int r = 0; r < std::min(12, model.rowCount()); ++r) {
            benchmark::DoNotOptimize(model.index(r).data(Qt::DisplayRole));
            benchmark::DoNotOptimize(model.index(r).data(PromotionPickerModel::DetailRole));
        }
    }
    state.counters["candidates"] = double(model.rowCount());
}

} // namespace

BENCHMARK(BM_PackageProductPicker)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
