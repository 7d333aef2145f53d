#pragma once
// The rules of the product and category forms, kept apart from their widgets: each field's check
// (a message for a value it refuses, none for one it accepts), the product record a save sends,
// the text form of amounts in the fields, and when the cached price lists must be fetched again.
#include "models/pricelists/pricelist.h"
#include "models/products/product.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <optional>

namespace productform {

using Check = std::optional<QString>;

// A field's text read as a finite number (blanks around it allowed); none otherwise.
std::optional<double> numberOf(const QString &text);

Check nameError(const QString &name);
Check barcodeError(const QString &barcode, bool isWeight);
Check priceError(const QString &price);
// `price` is the price field's text: the cost may not lie above it when it is a number.
Check costError(const QString &cost, const QString &price);
Check pricelistPriceError(const QString &price);
Check minStockError(const QString &minimum);
// An empty or invalid minimum counts as 0.
Check maxStockError(const QString &maximum, const QString &minimum);
Check categoryError(const std::optional<qint64> &categoryId);
Check categoryNameError(const QString &name);

// An amount as its field shows it: the shortest decimal text with at least one decimal ("35.0").
QString amountText(double value);
// The price field of a price list when a product is edited: its price there when above 0.
QString pricelistFieldText(const Product &product, qint64 pricelistId);

// What the form holds when it saves.
struct Values final
{
    QString name, barcode, price, cost, minStock, maxStock, description;
    bool useTax = false;
    qint64 productType = Product::kGeneral;
    bool isWeight = false;
    bool isSerial = false;
    std::optional<qint64> categoryId;
    QMap<qint64, QString> pricelistTexts; // by price-list id
    QList<ProductPackaging> packagings; // create mode only
};

// The record a save sends: the edited product's id, activity and creation time kept; only the
// price-list prices above 0 of the active lists, in their order.
Product buildProduct(const Values &values, const std::optional<Product> &edited,
    const QList<Pricelist> &activePricelists, const QDateTime &now);

// The cached price lists are fetched again when the list is empty, its age is unknown or its age
// in whole hours is above 24.
bool pricelistsNeedFetch(bool cachedEmpty, std::optional<std::chrono::milliseconds> age);

// The product types the form offers: general and service, and with the bill-of-materials setting
// also produced items and raw materials.
QList<qint64> offeredTypes(bool showBom);

// One row of a product's stock dialog, read from the "stock_levels" entries of its stock answer.
struct StockEntry final
{
    QString locationName; // "N/A" when missing
    double quantity = 0.0; // 0 when missing
    bool isActive = true; // true when missing
};
QList<StockEntry> stockEntries(const QJsonObject &stockAnswer);
// The sum of the quantities, each cut toward zero first (12.6 and 3 make 15).
qint64 totalStock(const QList<StockEntry> &entries);

} // namespace productform
