#pragma once
// What creating a product for a scanned code the catalogue lacks decides: the checks of its
// fields, the device's categories it may go in, the product it makes of the fields, and its
// creation: stored on the server, the code registered in the outside barcode database when that
// did not know it, the catalogue reloaded. The creation goes on to its end even when the dialog
// that started it is closed.
#include "models/products/category.h"
#include "models/products/product.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class ProductProvider;

namespace scannedproduct {

// The first failing field's message, or none.
std::optional<QString> checkName(const QString &text);
std::optional<QString> checkPrice(const QString &text);
std::optional<QString> checkCost(const QString &text);
std::optional<QString> firstProblem(
    const QString &name, const QString &barcode, const QString &price, const QString &cost);
// A finite amount of at least 0 in the text; none otherwise.
std::optional<double> amountOf(const QString &text);

// The stored categories by id; none when the store cannot be read.
QList<Category> loadCategories();

// The product the fields make (they passed firstProblem).
Product draft(const QString &name, const QString &barcode, const QString &price, const QString &cost,
    const Category &category, const QDateTime &now);

// Creates `product`; `knownOutside` when the outside database already knows the code,
// `priceText` the price as entered, for it. The stored product; a failure is thrown.
QCoro::Task<Product> create(QPointer<ProductProvider> products, Product product, QString priceText, bool knownOutside);

} // namespace scannedproduct
