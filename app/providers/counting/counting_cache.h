#pragma once
// The count being taken on the device: per product, the counts of each packaging unit (and of
// single base units), the count's name and, once it exists on the server, its counting id. Owned
// by CountingProvider; written to the preference store ("counting_cache") after every change and
// removed when the count is saved or dropped. A line is never changed in place: a change
// replaces it, and the line changed last stands first.
#include "models/products/product_packaging.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A line's stored JSON text, written once and kept with the line: a scan in a large count then
// writes only the changed line anew. Copies of a line share it, also across threads (the count is
// written on a worker from a copy), so the first writer fills it for all; whatever changes a
// line's fields gives it a fresh one (forget()). It takes no part in a comparison of lines.
class CountingLineText final
{
public:
    CountingLineText();
    void forget();
    // The kept text, made by `make` under the lock when none is kept yet.
    QString textOr(const std::function<QString()> &make) const;
    friend bool operator==(const CountingLineText &, const CountingLineText &) { return true; }

private:
    struct Cell;
    std::shared_ptr<Cell> m_cell;
};

struct CountingCacheItem final
{
    // Packaging id -> count of that unit; none is the product's base unit.
    using Quantities = QMap<std::optional<qint64>, double>;

    std::optional<qint64> itemId; // the server's CountingItem id, once the line is saved
    qint64 productId = 0;
    QString productName;
    std::optional<QString> productBarcode;
    Quantities quantities;
    QList<ProductPackaging> availablePackagings;
    CountingLineText storedText; // cleared by every change the cache makes to the line

    // The base-unit count plus each packaging count times its units per package; a packaging
    // that is not among the available ones adds nothing.
    double totalBaseQuantity() const;
    // The count entered for the base unit, 0 when none.
    double baseQuantity() const { return quantities.value(std::nullopt, 0.0); }

    QJsonObject toJson() const;
    // toJson() as compact text, kept until the line changes; safe to call from any thread.
    QString jsonText() const;

    friend bool operator==(const CountingCacheItem &, const CountingCacheItem &) = default;
};

struct CountingCache final
{
    std::optional<qint64> countingId; // none for a count never saved on the server
    QString countingName;
    QList<CountingCacheItem> items;
    QList<qint64> deletedItemIds; // server lines removed here, deleted at the next save
    // The names of those lines, for the message when a deletion fails; not stored.
    QHash<qint64, QString> deletedItemNames;
    QDateTime lastModified;

    CountingCache() = default;
    CountingCache(
        std::optional<qint64> countingId, QString countingName, QList<CountingCacheItem> items, QDateTime lastModified);

    // The line of that product, or null.
    const CountingCacheItem *itemFor(qint64 productId) const;
    // A new product goes on top; a product already counted gets the new counts added unit by
    // unit (its item id, name, barcode and packagings kept) and moves to the top.
    void addOrUpdateItem(const CountingCacheItem &item);
    // Replaces the product's counts with `quantities` and moves its line to the top; false when
    // the cache has no line of it.
    bool replaceQuantities(qint64 productId, const CountingCacheItem::Quantities &quantities);
    // Removes the product's line; a line saved on the server leaves its item id to delete.
    void removeItem(qint64 productId);
    // Records the server's id of a line as it is created, so that a later save updates it.
    void setItemId(qint64 productId, qint64 itemId);

    QJsonObject toJson() const;
    // toJson() as the compact text stored, built from the lines' kept texts; safe on any thread
    // for a copy of the cache.
    QString storedText() const;
    // Writes storedText() under "counting_cache" (one row, written whole or not at all); a store
    // failure reaches the caller.
    void save() const;
    // Removes "counting_cache"; a store failure reaches the caller.
    static void remove();

    // The stored object with these lines.
    QJsonObject frameJson(const QJsonArray &lines) const;

    // "yyyy-MM-ddTHH:mm:ss.zzz", local, without a zone.
    static QString lastModifiedText(const QDateTime &time);

    friend bool operator==(const CountingCache &, const CountingCache &) = default;
};
