#pragma once
// The rules of the purchase order form's three line dialogs, without widgets: the product picker
// (which products it offers, its search, its quantity input and its answer), the new-product
// dialog for a scanned code the catalogue lacks (its fields' first texts and rules, and the
// product record they make) and the line editor (PurchaseOrderLineEdit: the quantity and price
// shown in a packaging unit and kept per base unit, the switch between units, the saved figures).
// A figure the editor rounded for showing (15.996 pieces are 1.33 packs of 12) is never
// multiplied back: saved untouched, or switched between units untouched, the line keeps its exact
// base quantity. Units of 0 or less per package are not offered.
#include "models/products/product.h"
#include "models/products/product_packaging.h"
#include "models/purchasing/purchase_order.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace purchaseorderlines {

// ---- The product picker
// The active products whose type is general (1) or raw material (5), in the list's order.
QList<Product> offeredProducts(const QList<Product> &products);
// Those of `offered` whose name holds the text, letter case aside; all for an empty text.
QList<Product> matching(const QList<Product> &offered, const QString &text);
// What the quantity field keeps of a typed text: digits only, or for a weighed product digits
// with one point and at most three decimals.
QString pickerQuantityText(const QString &typed, bool isWeight);
// A finite number in the text, or 0.
double numberOf(const QString &text);
// The picked line's quantity and unit cost, none unless both are above 0.
struct Picked
{
    double quantity = 0;
    double unitCost = 0;
};
std::optional<Picked> picked(const QString &quantityText, const QString &costText);

// ---- The new product of a scanned code
// What the outside barcode database told of the code.
struct LookedUp
{
    std::optional<QString> name;
    std::optional<QString> barcode;
    std::optional<double> price;
    std::optional<double> cost;
    std::optional<qint64> categoryId;
};
// The fields as they open.
struct NewProductFields
{
    QString barcode;
    QString name;
    QString price;
    QString cost;
    QString quantity = QStringLiteral("1");
    std::optional<qint64> categoryId;
};
NewProductFields newProductFields(const QString &code, const std::optional<LookedUp> &lookedUp);
// Each rule's message, none when the field passes.
std::optional<QString> checkNewName(const QString &text);
std::optional<QString> checkNewPrice(const QString &text);
std::optional<QString> checkNewCost(const QString &text);
std::optional<QString> checkNewQuantity(const QString &text);
// The product record the fields make (id 0, a general active product) and the quantity ordered.
Product newProduct(const NewProductFields &fields, const QDateTime &now);
double newProductQuantity(const QString &text);

} // namespace purchaseorderlines

class PurchaseOrderLineEdit final
{
public:
    // What the editor hands back: the quantity in base units and the cost of one base unit, and
    // the packaging unit it was entered in (an empty name and zeros for none).
    struct Saved
    {
        double quantity = 0;
        double unitCost = 0;
        QString packagingName;
        double pricePerPackage = 0;
        double quantityPerPackage = 0;
        friend bool operator==(const Saved &, const Saved &) = default;
    };

    // A line of the order: quantity in base units, unit price per base unit, and the packaging unit
    // it was entered in.
    explicit PurchaseOrderLineEdit(PurchaseOrderItem line);

    const PurchaseOrderItem &line() const { return m_line; }
    const QList<ProductPackaging> &packagings() const { return m_packagings; }
    std::optional<qint64> selectedId() const { return m_selected; }
    const QString &quantityText() const { return m_quantityText; }
    const QString &priceText() const { return m_priceText; }
    double baseQuantity() const { return m_base; }

    // The product's units and its catalogue cost per base unit: the line's own unit (by name) is
    // selected when it is there.
    void setPackagings(const QList<ProductPackaging> &units, double baseUnitCost);
    // What the user typed into the quantity field, kept to digits with one point and three decimals.
    void typeQuantity(const QString &text);
    void typePrice(const QString &text);
    // None: the base unit again, at the catalogue cost and with the line's saved quantity.
    void choose(std::optional<qint64> packagingId);

    QString quantityLabel() const; // "จำนวน" or "จำนวน (<unit>)"
    QString quantitySuffix() const; // "kg", "ชิ้น" or the unit's name
    QString quantityNote() const; // under the field; empty for none
    QString priceLabel() const; // "ราคาต่อหน่วย" or "ราคาต่อ <unit>"
    QString priceNote() const; // "ราคาต่อ 1 <unit>"; empty for none

    // The figures to save; none while the quantity or the price is not above 0.
    std::optional<Saved> save() const;

private:
    const ProductPackaging *selected() const;
    bool quantityTouched() const { return m_quantityText != m_written; }
    void showLineQuantity();
    void showQuantity(QString text);

    PurchaseOrderItem m_line;
    QList<ProductPackaging> m_packagings;
    std::optional<qint64> m_selected;
    double m_baseUnitCost = 0;
    QString m_quantityText;
    QString m_written; // the quantity text the editor wrote last: while shown, m_base is exact
    QString m_priceText;
    double m_base = 0;
};
