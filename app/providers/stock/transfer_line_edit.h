#pragma once
// The editable line of the transfer form and the rules of its edit dialog, without widgets: the
// quantity shown in a packaging unit and kept in base units, the switch between units, and the
// saved line. A figure the dialog rounded for showing (25 pieces are 2.08 packs of 12) is never
// multiplied back: saved untouched, the line keeps its exact quantity. Units of 0 or less per
// package are not offered.
#include "models/products/product_packaging.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

// One line of the transfer form, in base units (pieces, or kilograms for weighed goods).
struct StockTransferItemData
{
    qint64 productId = 0;
    QString productName;
    QString productBarcode;
    bool isWeight = false;
    double quantity = 0.0;
    std::optional<QString> notes;
    std::optional<QString> packagingName;
    std::optional<double> pricePerPackage;
    std::optional<double> quantityPerPackage;

    bool hasPackaging() const { return packagingName && !packagingName->isEmpty(); }
    friend bool operator==(const StockTransferItemData &, const StockTransferItemData &) = default;
};

class TransferLineEdit final
{
public:
    explicit TransferLineEdit(StockTransferItemData line);

    const StockTransferItemData &line() const { return m_line; }
    const QList<ProductPackaging> &packagings() const { return m_packagings; }
    std::optional<qint64> selectedId() const;
    const QString &quantityText() const { return m_text; }
    double baseQuantity() const { return m_base; }

    // The product's cached units: the line's own unit (by name) is selected when it is there.
    void setPackagings(const QList<ProductPackaging> &units);
    // What the user typed, kept to digits with one point and three decimals.
    void type(const QString &text);
    // None: the base unit again, showing the line's stored quantity.
    void choose(std::optional<qint64> packagingId);

    QString quantityLabel() const; // "จำนวน" or "จำนวน (<unit>)"
    QString suffix() const; // "kg", "ชิ้น" or the unit's name
    QString guidance() const; // under the field; empty for none
    static QString unitText(const ProductPackaging &unit); // "<name> (<n> ชิ้น)"
    // The same texts for a quantity entered in `unit` (none: the base unit), for every editor of
    // a line in packaging units.
    static QString quantityLabelIn(const ProductPackaging *unit);
    static QString suffixIn(const ProductPackaging *unit, bool isWeight);
    static QString guidanceIn(const ProductPackaging *unit, bool isWeight);

    // The saved line, or the refusal "กรุณาระบุจำนวนที่ถูกต้อง".
    std::variant<StockTransferItemData, QString> save(const QString &notes) const;

    static QString filter(const QString &text);

private:
    const ProductPackaging *selected() const;
    double typed() const; // the text as a number, 0 when it does not read
    void showLineQuantity();
    void show(QString text);

    StockTransferItemData m_line;
    QList<ProductPackaging> m_packagings;
    std::optional<qint64> m_selected;
    QString m_text;
    QString m_written; // the text the edit itself wrote last: while shown, m_base is exact
    double m_base = 0.0;
};
