// A variant preview answer of 1,000 variants (ten colours by ten sizes by ten materials) read
// from its bytes and filled into the preview table's model, as the preview page does with the
// server's answer; the rows a first screen of the table shows are read from the model.
#include "bench_main.h"
#include "models/product_groups/product_group.h"
#include "providers/product_groups/variant_preview_state.h"
#include "screens/product_groups/variant_preview_model.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each variant takes its three values from the decimal digits of i: variant 345 gets value 5 of
// the first attribute, 4 of the second and 3 of the third. With a count of 1,000 each combination
// therefore comes up exactly once.
QByteArray previewAnswer(int count)
{
    ProductGroup group;
    group.id = 1;
    group.name = QStringLiteral("เสื้อโปโล");
    group.basePrice = 250.0;
    group.categoryId = 1;
    group.createdAt = group.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0));
    QJsonArray variants;
    for (int i = 0; i < count; ++i) {
        const QList<std::pair<QString, int>> parts { { QStringLiteral("สี"), i % 10 },
            { QStringLiteral("ไซส์"), (i / 10) % 10 }, { QStringLiteral("วัสดุ"), i / 100 } };
        QJsonArray attributes;
        QString name = group.name;
        for (int a = 0; a < parts.size(); ++a) {
            const QString value = parts.at(a).first + QString::number(parts.at(a).second);
            name += QLatin1Char(' ') + value;
            // Each attribute has its own block of ten value ids, so none is shared between
            // attributes: variant 345 carries the ids 6, 15 and 24.
            attributes.append(QJsonObject { { QStringLiteral("attribute_id"), a + 1 },
                { QStringLiteral("attribute_name"), parts.at(a).first },
                { QStringLiteral("value_id"), a * 10 + parts.at(a).second + 1 },
                { QStringLiteral("value_name"), value } });
        }
        variants.append(QJsonObject { { QStringLiteral("name"), name }, { QStringLiteral("price"), 250.0 + i % 7 },
            { QStringLiteral("cost"), 120.5 }, { QStringLiteral("attributes"), attributes } });
    }
    const QJsonObject data { { QStringLiteral("product_group"), group.toJson() },
        { QStringLiteral("total_variants"), count }, { QStringLiteral("variants"), variants } };
    return QJsonDocument(QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } })
        .toJson(QJsonDocument::Compact);
}

// The answer's bytes are made once, before the loop, so a run counts the parse, the fill, the
// reload and the cell reads but not the making of the answer.
void BM_VariantPreview(benchmark::State &state)
{
    const QByteArray bytes = previewAnswer(int(state.range(0)));
    VariantPreviewState rows;
    // The model is built on rows, so rows is declared first and outlives it.
    VariantPreviewModel model(rows);
    for (auto _ : state) {
        const QJsonObject answer = QJsonDocument::fromJson(bytes).object();
        const ProductGroupPreviewResponse preview
            = ProductGroupPreviewResponse::fromJson(answer.value(QStringLiteral("data")).toObject());
        // The rows are replaced before the model reloads; the reads below then go through the
        // model to the new rows.
        rows.fill(preview);
        model.reload();
        // The cap is 30 rows, or fewer when the model holds fewer.
        for (int r = 0; r < std::min(30, model.rowCount()); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.index(r, c).data());
    }
    state.counters["rows"] = double(model.rowCount());
}

} // namespace

BENCHMARK(BM_VariantPreview)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
