// The product cache's rows read straight from their bytes: whatever the quick reading takes reads
// exactly as QJsonDocument and Product::fromJson read the same row, and a row it leaves to the full
// reader reads, or fails, as that reader does. One reader reads every row of a run, as the
// counter's does at start, so the key order it learns from a row is tried on the next.
#include "fuzz_support.h"

#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/products/product_row_reader.h"

#include <QJsonDocument>

ORDELO_FUZZ_INIT

namespace {

// The full reading: none when the row does not read as a product.
std::optional<Product> reference(const QByteArray &row)
{
    const QJsonDocument document = QJsonDocument::fromJson(row);
    if (!document.isObject())
        return std::nullopt;
    try {
        return Product::fromJson(document.object());
    } catch (const core::JsonError &) {
        return std::nullopt;
    }
}

QString shown(const Product &product)
{
    return QString::fromUtf8(QJsonDocument(product.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ProductRowReader reader;
    const QByteArray row = fuzz::bytesOf(data, size);
    const std::optional<Product> full = reference(row);
    if (const std::optional<Product> quick = reader.readQuick(row)) {
        fuzz::check(full.has_value(), "the quick reading takes only rows the full one reads", shown(*quick));
        fuzz::check(quick->toJson() == full->toJson(), "the quick reading agrees with the full one",
            shown(*quick) + QStringLiteral(" / ") + shown(*full));
    }
    std::optional<Product> read;
    try {
        read = reader.read(row);
    } catch (const core::JsonError &) {
    }
    fuzz::check(read.has_value() == full.has_value(), "a row reads exactly when the full reading reads it");
    if (read)
        fuzz::check(read->toJson() == full->toJson(), "a row reads as the full reading reads it",
            shown(*read) + QStringLiteral(" / ") + shown(*full));
    return 0;
}
