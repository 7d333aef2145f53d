#pragma once
// The line editor's working copy of one cart line: the edits the cashier makes (quantity by field
// or stepper, unit, price, notes, serial numbers), each checked as it is typed, and their saving to
// the cart in the order that keeps serial numbers and quantity in step. Lives while the editor is
// open; holds no sale state.
#include "models/products/product_packaging.h"
#include "models/sales/sale.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class CartProvider;

class CartLineEdit final
{
public:
    struct UnitOption
    {
        qint64 id = 0;
        QString name;
        double pricePerPackage = 0;
        double quantityPerPackage = 0;
    };

    // The largest quantity (units or kilograms) and unit price a line takes from the editor; a
    // value above is out of range like any other and leaves the previous one.
    static constexpr double kMaxQuantity = 99'999;
    static constexpr double kMaxPrice = 1'000'000'000;

    // `normalPrice`: the product's price in the loaded list, none when it is not there.
    CartLineEdit(CartItem line, qsizetype index, QList<UnitOption> units, std::optional<double> normalPrice);

    const CartItem &line() const { return m_line; }
    bool decimalMode() const { return m_decimal; }
    double quantity() const { return m_quantity; }
    double price() const { return m_price; }
    qint64 packagingId() const { return m_packagingId; }
    const QStringList &serialNumbers() const { return m_serials; }
    const QStringList &notes() const { return m_notes; }
    const QList<UnitOption> &units() const { return m_units; }
    const std::optional<double> &normalPrice() const { return m_normalPrice; }
    double total() const { return m_price * m_quantity; }

    // The field texts the editor starts with.
    QString quantityText() const;
    QString priceText() const;
    // The line's quantity as the card and editor show it: three decimals for weighed and hourly
    // lines, the whole part otherwise.
    static QString quantityLabel(const CartItem &line);

    // Each answers the text the field should now hold when the edit changes it, or none.
    void setQuantityText(const QString &text); // a number above 0 up to kMaxQuantity, else unchanged
    std::optional<QString> stepDown(); // only above 1
    std::optional<QString> stepUp(); // only up to kMaxQuantity
    void setPriceText(const QString &text); // a number from 0 to kMaxPrice, else unchanged
    QString chooseUnit(qint64 packagingId); // the new price text
    QString setSerialNumbers(const QStringList &serials); // the new quantity text
    void toggleNote(const QString &note);
    void removeNote(const QString &note);
    bool addTypedNote(const QString &text); // true when the field should be cleared

    // Applies the edits to the cart; `quantityChanged` is the card's action.
    void save(CartProvider &cart, const std::function<void(double)> &quantityChanged) const;

private:
    CartItem m_line;
    qsizetype m_index;
    QList<UnitOption> m_units;
    std::optional<double> m_normalPrice;
    bool m_decimal;
    double m_quantity;
    double m_price;
    qint64 m_packagingId;
    std::optional<QString> m_packagingName;
    double m_pricePerPackage;
    double m_quantityPerPackage;
    QStringList m_serials;
    QStringList m_notes;
};
