// One product record of the catalogue's answer (the bench answer's, about 750 bytes) read into a
// Product by each reader at hand, 100,000 records a run: QJsonDocument with Product::fromJson
// (the design's parser), simdjson 3's on-demand parser filling the same fields, and the
// program's own row reader, which also makes the record's cache row. The records are cut from
// the answer by the list stream first, outside the measured time.
#include "core/json_list_stream.h"
#include "models/products/product.h"
#include "models/products/product_row_reader.h"
#include "product_answers.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <string>
#include <vector>

namespace {

// The benchmarks take no argument; this constant alone sets how many records one run reads.
constexpr int kRecords = 100000;

// The first caller cuts the records and later callers get the same vector, so the three readers
// work on identical input. Each benchmark calls this before its timed loop, which keeps the
// cutting out of its figure.
const std::vector<std::string> &records()
{
    static const std::vector<std::string> cut = [] {
        std::vector<std::string> all;
        // The callback is handed only a view, so the bytes are copied into a string that no longer
        // depends on the answer's buffer.
        core::JsonListStream list(
            [&all](QByteArrayView record, qint64) { all.emplace_back(record.data(), std::size_t(record.size())); });
        list.take(QByteArrayView(benchanswers::catalogueAnswer(kRecords)));
        list.finish();
        return all;
    }();
    return cut;
}

// fromRawData wraps the record's bytes without copying them, so the string must outlive the parse;
// the vector is static and not changed after it is built, which ensures that.
void BM_RecordParseQJsonDocument(benchmark::State &state)
{
    const std::vector<std::string> &all = records();
    for (auto _ : state) {
        for (const std::string &record : all) {
            const QJsonDocument document
                = QJsonDocument::fromJson(QByteArray::fromRawData(record.data(), qsizetype(record.size())));
            benchmark::DoNotOptimize(Product::fromJson(document.object()));
        }
    }
    // A run's time covers the whole set, while the items rate is per record: a run of 250 ms over
    // 100,000 records means 2.5 microseconds each.
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}

// The view returned by get_string lies in the parser's own string buffer, which the next iterate
// call reuses. Converting to a QString here makes a copy that the product can keep.
QString textOf(simdjson::ondemand::value value)
{
    const std::string_view text = value.get_string();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QString> optionalTextOf(simdjson::ondemand::value value)
{
    // Null has to be tested before the text is asked for, since get_string reports an error on a
    // null. An empty string still comes back as a value, distinct from nullopt.
    if (value.is_null())
        return std::nullopt;
    return textOf(value);
}

QDateTime dateOf(simdjson::ondemand::value value)
{
    // Text that is not an ISO date gives an invalid QDateTime, not an error.
    return QDateTime::fromString(textOf(value), Qt::ISODateWithMs);
}

// simdjson's on-demand parser filling every field a product keeps (no fall-backs, no leniency:
// the parse's cost, not a full reader).
Product simdjsonProduct(simdjson::ondemand::parser &parser, simdjson::padded_string_view record)
{
    // A key missing from the record leaves its field as Product's constructor set it.
    Product product;
    simdjson::ondemand::document document = parser.iterate(record);
    // The on-demand document is read forward once, so each value is converted while the loop
    // stands on it and nothing goes back to an earlier field. A key that no branch names is passed
    // over when the loop advances.
    for (simdjson::ondemand::field field : document.get_object()) {
        const std::string_view key = field.unescaped_key();
        simdjson::ondemand::value value = field.value();
        // Keys are compared one after another, so the position in this chain is part of the
        // measured cost: id matches at once, while pricelist_prices is reached after sixteen
        // failed comparisons.
        if (key == "id")
            product.id = int64_t(value.get_int64());
        else if (key == "name")
            product.name = textOf(value);
        else if (key == "barcode")
            product.barcode = optionalTextOf(value);
        else if (key == "price")
            product.price = double(value.get_double());
        else if (key == "cost")
            product.cost = double(value.get_double());
        else if (key == "min_stock")
            product.minStock = int64_t(value.get_int64());
        else if (key == "category_id")
            product.categoryId = int64_t(value.get_int64());
        else if (key == "category_name")
            product.categoryName = textOf(value);
        else if (key == "user_id")
            product.userId = int64_t(value.get_int64());
        else if (key == "description")
            product.description = optionalTextOf(value);
        else if (key == "image_url")
            product.imageUrl = optionalTextOf(value);
        else if (key == "is_active")
            product.isActive = bool(value.get_bool());
        else if (key == "use_tax")
            product.useTax = bool(value.get_bool());
        else if (key == "product_type")
            product.productType = int64_t(value.get_int64());
        else if (key == "created_at")
            product.createdAt = dateOf(value);
        else if (key == "updated_at")
            product.updatedAt = dateOf(value);
        else if (key == "pricelist_prices") {
            // The nested array uses the same forward cursor as the outer object, so its entries
            // are read in full here before the outer loop moves to its next field.
            for (simdjson::ondemand::object entry : value.get_array()) {
                ProductPricelistPrice price;
                for (simdjson::ondemand::field member : entry) {
                    const std::string_view name = member.unescaped_key();
                    simdjson::ondemand::value v = member.value();
                    if (name == "id")
                        price.id = int64_t(v.get_int64());
                    else if (name == "pricelist_id")
                        price.pricelistId = int64_t(v.get_int64());
                    else if (name == "pricelist_name")
                        price.pricelistName = textOf(v);
                    else if (name == "price")
                        price.price = double(v.get_double());
                    else if (name == "created_at")
                        price.createdAt = dateOf(v);
                    else if (name == "updated_at")
                        price.updatedAt = dateOf(v);
                }
                product.pricelistPrices.append(price);
            }
        }
    }
    return product;
}

// simdjson may read some bytes past the end of its input, so each record is first copied into a
// padded_string. The copies are made before the loop and are not counted in the figure.
void BM_RecordParseSimdjson(benchmark::State &state)
{
    const std::vector<std::string> &all = records();
    std::vector<simdjson::padded_string> padded;
    padded.reserve(all.size());
    for (const std::string &record : all)
        padded.emplace_back(record);
    // One parser serves every record and keeps its buffers between them. It can hold only one
    // document at a time, which is enough because simdjsonProduct returns a product with its own
    // copies before the next record starts.
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        for (const simdjson::padded_string &record : padded)
            benchmark::DoNotOptimize(simdjsonProduct(parser, record));
    }
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}

// The reader and the row buffer are created once and passed to every call, so their construction
// is not part of the time per record.
void BM_RecordParseRowReader(benchmark::State &state)
{
    const std::vector<std::string> &all = records();
    ProductRowReader reader;
    QByteArray row;
    for (auto _ : state) {
        for (const std::string &record : all)
            benchmark::DoNotOptimize(
                reader.readAnswerQuick(QByteArrayView(record.data(), qsizetype(record.size())), row));
    }
    state.SetItemsProcessed(state.iterations() * qint64(all.size()));
}

} // namespace

BENCHMARK(BM_RecordParseQJsonDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordParseSimdjson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordParseRowReader)->Unit(benchmark::kMillisecond);

// This main creates no Qt application object, so code measured in this program must not need one.
BENCHMARK_MAIN();
