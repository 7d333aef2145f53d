#pragma once
// The cart's lines: a product's line at the effective price (merged into the product's first
// plain line, or a new one), lines with serial numbers, package units, the edits of a line, and
// the checks a new line passes first (a price of 0 or more, the counter's stock on hand when
// the shop locks products out of stock). Every change starts the cart's recalculation pause.
// A part of CartProvider, which owns it.
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "models/sales/sale.h"

#include <QString>
#include <QStringList>
#include <optional>

class CartHost;
class CartPricing;
struct CartState;

class CartLines final
{
public:
    CartLines(CartHost &host, CartState &state, CartPricing &pricing);

    // False when refused (a price or the stock check), the cart unchanged.
    bool addProduct(const Product &product, double quantity, bool merge);
    void addProductWithSerialNumbers(const Product &product, const QStringList &serialNumbers, double quantity);
    void addItem(qint64 productId, const QString &productName, bool useTax, double price);
    bool addPackageUnit(const Product &product, const ProductPackaging &unit);
    bool addToFirstLineOf(qint64 productId, double quantity);
    bool refusesPrice(const QString &productName, double price);

    void updateQuantity(qint64 productId, double quantity);
    void remove(qint64 productId);
    void updateQuantityAt(qsizetype index, double quantity);
    void removeAt(qsizetype index);
    void updatePackagingAt(qsizetype index, std::optional<double> price, qint64 packagingId,
        std::optional<QString> packagingName, double pricePerPackage, double quantityPerPackage);
    void updateSerialNumbers(qint64 productId, const QStringList &serialNumbers);
    void updateSerialNumbersAt(qsizetype index, const QStringList &serialNumbers);
    void updateOrderNoteAt(qsizetype index, std::optional<QString> note);

private:
    bool _checkStockBeforeAdd(const Product &product, double quantityToAdd);
    bool _stockLockEnabled() const;
    void _changed(); // the recalculation pause restarts, the screens hear of it

    CartHost &m_host;
    CartState &m_state;
    CartPricing &m_pricing;
};
