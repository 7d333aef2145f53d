/*
 * Checks the texts typed into the product and category forms, then turns them into the record to
 * save. Each check returns a message or nothing and looks at one field, with a second field only
 * where a limit depends on it. buildProduct reports no errors: a text it cannot read becomes 0 or
 * is left out, so the checks have to pass before it is called. The remaining functions fill fields
 * from a product and read the server's stock answer.
 */
#include "providers/products/product_form_rules.h"

#include "utils/number_format.h"

#include <QRegularExpression>

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace productform {

namespace {

std::optional<double> number(const QString &text)
{
    return numberOf(text);
}

// Stock limits are whole numbers: "12.5" gives none here, while numberOf would accept it.
std::optional<qint64> formWholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Check nameError(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Please enter product name");
    if (trimmed.size() < 2)
        return QStringLiteral("Product name must be at least 2 characters");
    return std::nullopt;
}

// A weighed product needs exactly five digits, while another product may leave the barcode empty
// and is only held to 50 characters. The length is tested before the digits, so "12a" is told
// about its length and "12a45" about its characters.
Check barcodeError(const QString &barcode, bool isWeight)
{
    const QString trimmed = barcode.trimmed();
    if (isWeight) {
        if (trimmed.isEmpty())
            return QStringLiteral("สินค้าชั่งน้ำหนักต้องระบุบาร์โค้ด");
        if (trimmed.size() != 5)
            return QStringLiteral("บาร์โค้ดสินค้าชั่งน้ำหนักต้องมี 5 หลักเท่านั้น");
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        if (!digits.match(trimmed).hasMatch())
            return QStringLiteral("บาร์โค้ดสินค้าชั่งน้ำหนักต้องเป็นตัวเลขเท่านั้น");
    }
    if (trimmed.size() > 50)
        return QStringLiteral("บาร์โค้ดต้องไม่เกิน 50 ตัวอักษร");
    return std::nullopt;
}

Check priceError(const QString &price)
{
    if (price.trimmed().isEmpty())
        return QStringLiteral("Please enter price");
    const auto value = number(price);
    if (!value || *value <= 0)
        return QStringLiteral("Please enter a valid price");
    return std::nullopt;
}

// An empty cost is accepted and saved as 0. A cost equal to the price passes; 40 against a price
// of 35 is refused with ฿35.00 in the message. A price that cannot be read sets no limit here,
// since priceError reports it.
Check costError(const QString &cost, const QString &price)
{
    if (cost.trimmed().isEmpty())
        return std::nullopt;
    const auto value = number(cost);
    if (!value || *value < 0)
        return QStringLiteral("กรุณากรอกต้นทุนที่ถูกต้อง");
    const auto priceValue = number(price);
    if (priceValue && *value > *priceValue)
        return QStringLiteral("ต้นทุนต้องไม่สูงกว่าราคาขาย (฿") + numfmt::formatFixed(*priceValue, 2) + QStringLiteral(")");
    return std::nullopt;
}

// Unlike the main price, 0 is accepted: buildProduct then leaves that price list out of the
// record.
Check pricelistPriceError(const QString &price)
{
    if (price.trimmed().isEmpty())
        return std::nullopt;
    const auto value = number(price);
    if (!value || *value < 0)
        return QStringLiteral("กรุณากรอกราคาที่ถูกต้อง");
    return std::nullopt;
}

Check minStockError(const QString &minimum)
{
    if (minimum.trimmed().isEmpty())
        return std::nullopt;
    const auto value = formWholeNumber(minimum);
    if (!value || *value < 0)
        return QStringLiteral("Enter valid number");
    return std::nullopt;
}

Check maxStockError(const QString &maximum, const QString &minimum)
{
    if (maximum.trimmed().isEmpty())
        return std::nullopt;
    const auto value = formWholeNumber(maximum);
    if (!value || *value < 0)
        return QStringLiteral("Enter valid number");
    // Equality passes: with a minimum of 10, a maximum of 10 is accepted and 9 refused.
    if (*value < formWholeNumber(minimum).value_or(0))
        return QStringLiteral("Must be ≥ min stock");
    return std::nullopt;
}

Check categoryError(const std::optional<qint64> &categoryId)
{
    if (!categoryId)
        return QStringLiteral("Please select a category");
    return std::nullopt;
}

Check categoryNameError(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Please enter category name");
    if (trimmed.size() < 2)
        return QStringLiteral("Category name must be at least 2 characters");
    return std::nullopt;
}

QString amountText(double value)
{
    return numfmt::formatShortest(value);
}

// The first entry for the list decides. An empty field and a price of 0 mean the same in both
// directions, as buildProduct sends neither.
QString pricelistFieldText(const Product &product, qint64 pricelistId)
{
    for (const ProductPricelistPrice &entry : product.pricelistPrices) {
        if (entry.pricelistId == pricelistId)
            return entry.price > 0 ? amountText(entry.price) : QString();
    }
    return QString();
}

// Starts from a blank Product, not from a copy of the edited one, so a field that is not set here
// falls back to its default on an edit too. All time stamps come from the one `now` passed in.
Product buildProduct(const Values &values, const std::optional<Product> &edited,
    const QList<Pricelist> &activePricelists, const QDateTime &now)
{
    Product product;
    product.id = edited ? edited->id : 0;
    product.name = values.name.trimmed();
    product.barcode = values.barcode.trimmed();
    product.description = values.description.trimmed();
    product.price = number(values.price).value_or(0.0);
    product.cost = number(values.cost).value_or(0.0);
    product.minStock = formWholeNumber(values.minStock).value_or(0);
    // A blank field leaves maxStock unset, meaning no maximum, whereas a blank minimum is stored
    // as 0.
    if (!values.maxStock.trimmed().isEmpty())
        product.maxStock = formWholeNumber(values.maxStock);
    product.useTax = values.useTax;
    product.productType = values.productType;
    product.isWeight = values.isWeight;
    product.isSerial = values.isSerial;
    product.categoryId = values.categoryId.value_or(0);
    product.categoryName = QString();
    product.userId = 1;
    product.isActive = edited ? edited->isActive : true;
    product.hasBom = false;
    product.hasPackage = false;
    product.createdAt = edited ? edited->createdAt : now;
    product.updatedAt = now;
    for (const Pricelist &list : activePricelists) {
        // A list without a typed text yields an empty string, which reads as no number and is
        // skipped. Texts kept for lists that are not active are never looked up.
        const auto value = number(values.pricelistTexts.value(list.id));
        if (!value || *value <= 0)
            continue;
        ProductPricelistPrice price;
        price.pricelistId = list.id;
        price.pricelistName = list.name;
        price.price = *value;
        price.createdAt = now;
        price.updatedAt = now;
        product.pricelistPrices.append(price);
    }
    // Packagings travel with the record only when the product is created; on an edit the form's
    // packagings are left out.
    if (!edited)
        product.packagings = values.packagings;
    return product;
}

bool pricelistsNeedFetch(bool cachedEmpty, std::optional<std::chrono::milliseconds> age)
{
    if (cachedEmpty || !age)
        return true;
    // The cast drops the part hour: an age of 24 h 59 min counts as 24 and keeps the cache, and 25
    // h is the first that fetches.
    return std::chrono::duration_cast<std::chrono::hours>(*age).count() > 24;
}

QList<qint64> offeredTypes(bool showBom)
{
    if (showBom)
        return { Product::kGeneral, Product::kService, Product::kBom, Product::kRawMaterial };
    return { Product::kGeneral, Product::kService };
}

// Each array element gives a row, even one that is not an object, which gets the defaults. A value
// of the wrong type counts as missing, so a quantity sent as the string "5" becomes 0. A missing
// list gives no rows.
QList<StockEntry> stockEntries(const QJsonObject &stockAnswer)
{
    QList<StockEntry> out;
    for (const QJsonValue &value : stockAnswer.value(QStringLiteral("stock_levels")).toArray()) {
        const QJsonObject entry = value.toObject();
        StockEntry row;
        const QJsonValue name = entry.value(QStringLiteral("location_name"));
        row.locationName = name.isString() ? name.toString() : QStringLiteral("N/A");
        const QJsonValue quantity = entry.value(QStringLiteral("quantity"));
        row.quantity = quantity.isDouble() && std::isfinite(quantity.toDouble()) ? quantity.toDouble() : 0.0;
        const QJsonValue active = entry.value(QStringLiteral("is_active"));
        row.isActive = active.isBool() ? active.toBool() : true;
        out.append(row);
    }
    return out;
}

// Inactive locations are counted too. Cutting comes before adding, so 0.6 and 0.6 make 0, not 1.
// The clamp keeps the conversion to qint64 defined, as a double beyond that type's range has no
// valid result.
qint64 totalStock(const QList<StockEntry> &entries)
{
    qint64 total = 0;
    for (const StockEntry &entry : entries)
        total += qint64(std::trunc(std::clamp(entry.quantity, -1e15, 1e15)));
    return total;
}

} // namespace productform
