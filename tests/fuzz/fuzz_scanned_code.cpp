// A scanned code read as the counter reads it, before any product search: a weight label for the
// shop's "scale_prefix" (its kilogram and gram fields read only when all ASCII digits, else 0), a
// packaging unit's barcode from the packaging cache in the device store (resolved to the unit that
// carries it), or neither (a plain code, searched as a product barcode next).
// Input (as tests/fuzz/regressions/README.md says): a text is a code read with the prefix "20";
// a JSON object {"code": ..., "units": [...], "prefix": ...} is a scan with those units cached.
// Units of odd product ids have their product loaded (ids divisible by 3 without a barcode).
#include "fuzz_support.h"

#include "core/json_reader.h"
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "providers/selling/scanned_code_resolver.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

ORDELO_FUZZ_INIT

namespace {

// A weight field: its number when every character is an ASCII digit, else 0.
int digitsField(QStringView field)
{
    int value = 0;
    for (const QChar c : field) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

void checkScale(const QString &code, const QString &prefix)
{
    const std::optional<ScannedCodeResolver::ScaleLabel> label = ScannedCodeResolver::parseScaleBarcode(code, prefix);
    const bool fits = code.size() == 13 && !prefix.isEmpty() && prefix.size() <= 3 && code.startsWith(prefix);
    fuzz::check(label.has_value() == fits, "a weight label is 13 characters after a prefix of 1 to 3", code);
    if (!label)
        return;
    const qsizetype p = prefix.size();
    fuzz::check(label->productBarcode == code.mid(p, 5), "a label's product is the 5 characters after the prefix");
    const double weight
        = digitsField(QStringView(code).mid(p + 5, 2)) + digitsField(QStringView(code).mid(p + 7, 3)) / 1000.0;
    fuzz::check(label->weight == weight, "a label's weight is its digit fields, a field not all digits 0",
        code + QStringLiteral(" -> ") + QString::number(label->weight));
}

void storeCache(const QList<ProductPackaging> &units)
{
    // The cache as the store keeps it: the units of each product under its id.
    QJsonObject cache;
    for (const ProductPackaging &unit : units) {
        const QString id = QString::number(unit.productId);
        QJsonArray list = cache.value(id).toArray();
        list.append(unit.toJson());
        cache.insert(id, list);
    }
    PreferenceStore::setValue(StorageService::Keys::productPackagingCache,
        QString::fromUtf8(QJsonDocument(cache).toJson(QJsonDocument::Compact)));
}

void checkPackaging(const QString &code, const QList<ProductPackaging> &units, const QList<Product> &loaded)
{
    storeCache(units);
    const std::optional<ScannedCodeResolver::PackagingCode> found
        = ScannedCodeResolver::parsePackagingBarcode(code, loaded);
    const QString wanted = code.trimmed();
    bool carried = false;
    bool matches = false;
    for (const ProductPackaging &unit : units) {
        if (code.isEmpty() || !unit.barcode || unit.barcode->isEmpty() || *unit.barcode != wanted)
            continue;
        carried = true;
        if (!found || found->packagingId != unit.id)
            continue;
        for (const Product &product : loaded)
            matches = matches
                || (product.id == unit.productId && product.barcode.value_or(QString()) == found->productBarcode
                    && found->quantity == ScannedCodeResolver::wholeQuantity(unit.quantityPerPackage));
    }
    if (!carried)
        fuzz::check(!found, "a code no cached unit carries is a plain code", code);
    if (!found)
        return;
    fuzz::check(matches, "a packaging code is the unit that carries the barcode, with its product and quantity", code);
    // The unit sold is the one scanned, even beside another of the same whole quantity.
    const std::optional<ProductPackaging> sold = ScannedCodeResolver::packagingUnitFor(*found, units);
    const auto sameId = [&](const ProductPackaging &unit) { return unit.id == *found->packagingId; };
    for (const ProductPackaging &unit : units)
        if (sameId(unit) && unit.isActive && std::count_if(units.begin(), units.end(), sameId) == 1)
            fuzz::check(sold && sold->id == unit.id && sold->productId == unit.productId, "the scanned unit is sold",
                code + QStringLiteral(" -> ") + (sold ? sold->name : QStringLiteral("none")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytesOf(data, size);
    const QJsonDocument document = QJsonDocument::fromJson(input);
    if (!document.isObject()) {
        const QString code = QString::fromUtf8(input).trimmed();
        checkScale(code, QStringLiteral("20"));
        checkPackaging(code, {}, {});
        return 0;
    }
    const QJsonObject scan = document.object();
    const QString code = scan.value(u"code").toString();
    checkScale(code, scan.value(u"prefix").toString(QStringLiteral("20")));
    QList<ProductPackaging> units;
    QList<Product> loaded;
    for (const QJsonValue &element : scan.value(u"units").toArray()) {
        try {
            units.append(ProductPackaging::fromJson(element.toObject()));
        } catch (const core::JsonError &) {
            continue;
        }
        const qint64 id = units.last().productId;
        if (id % 2 == 0 || std::any_of(loaded.begin(), loaded.end(), [id](const Product &p) { return p.id == id; }))
            continue;
        Product product;
        product.id = id;
        if (id % 3 != 0)
            product.barcode = QStringLiteral("P") + QString::number(id);
        loaded.append(product);
    }
    checkPackaging(code, units, loaded);
    return 0;
}
