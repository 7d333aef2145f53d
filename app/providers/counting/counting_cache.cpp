/*
 * Edits the lines of a running count and turns them into the JSON text that is stored. Changes to
 * a line's counts move it to the front. Each line carries a text cell shared with its copies, and
 * a method that alters a line's fields must call forget() on it, or save() would write the old
 * text. save() goes through storedText(), which joins the lines' kept texts into the frame from
 * frameJson() instead of serialising every line again.
 */
#include "providers/counting/counting_cache.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "services/storage/preference_store.h"
#include "services/storage/storage_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QStringList>

namespace {

const core::Logger kLog { QStringLiteral("CountingCache") };

// JSON object keys must be strings, so the base unit, which has no id, is written under "null" and
// packaging 12 under "12".
QString quantityKey(const std::optional<qint64> &packagingId)
{
    return packagingId ? QString::number(*packagingId) : QStringLiteral("null");
}

} // namespace

double CountingCacheItem::totalBaseQuantity() const
{
    double total = 0.0;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
        // The base unit counts as it is. With 3 single units and 2 packages of 12, the total is 3
        // + 2 * 12 = 27.
        if (!it.key()) {
            total += it.value();
            continue;
        }
        for (const ProductPackaging &packaging : availablePackagings) {
            if (packaging.id == *it.key()) {
                total += it.value() * packaging.quantityPerPackage;
                break;
            }
        }
    }
    return total;
}

QJsonObject CountingCacheItem::toJson() const
{
    QJsonObject counts;
    for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
        counts.insert(quantityKey(it.key()), it.value());
    QJsonArray packagings;
    for (const ProductPackaging &packaging : availablePackagings)
        packagings.append(packaging.toJson());
    QJsonObject json;
    // A line without a server id has no "item_id" key at all, whereas a missing barcode is written
    // as an explicit null.
    if (itemId)
        json.insert(QStringLiteral("item_id"), *itemId);
    json.insert(QStringLiteral("product_id"), productId);
    json.insert(QStringLiteral("product_name"), productName);
    json.insert(QStringLiteral("product_barcode"), productBarcode ? QJsonValue(*productBarcode) : QJsonValue());
    json.insert(QStringLiteral("packaging_quantities"), counts);
    json.insert(QStringLiteral("available_packagings"), packagings);
    return json;
}

// The mutex lies beside the text it guards, so copies of a line on different threads lock the same
// one.
struct CountingLineText::Cell
{
    QMutex mutex;
    QString text;
};

CountingLineText::CountingLineText()
    : m_cell(std::make_shared<Cell>())
{
}

void CountingLineText::forget()
{
    // Takes a new cell rather than emptying the old one: copies made earlier still share that
    // cell, and its text still fits their unchanged fields.
    m_cell = std::make_shared<Cell>();
}

QString CountingLineText::textOr(const std::function<QString()> &make) const
{
    QMutexLocker lock(&m_cell->mutex);
    // Empty stands for "not made yet", which works because a line's JSON has at least its braces.
    // `make` runs with the lock held and must not ask for the same line's text, since QMutex is
    // not recursive.
    if (m_cell->text.isEmpty())
        m_cell->text = make();
    return m_cell->text;
}

QString CountingCacheItem::jsonText() const
{
    return storedText.textOr(
        [this] { return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact)); });
}

CountingCache::CountingCache(
    std::optional<qint64> countingId, QString countingName, QList<CountingCacheItem> items, QDateTime lastModified)
    : countingId(countingId)
    , countingName(std::move(countingName))
    , items(std::move(items))
    , lastModified(std::move(lastModified))
{
}

const CountingCacheItem *CountingCache::itemFor(qint64 productId) const
{
    // The pointer returned leads into the list, so it must not be kept across a change to the
    // cache.
    for (const CountingCacheItem &item : items)
        if (item.productId == productId)
            return &item;
    return nullptr;
}

void CountingCache::addOrUpdateItem(const CountingCacheItem &item)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).productId == item.productId) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        items.prepend(item);
    } else {
        CountingCacheItem merged = items.at(found);
        // The copy still shares its cell with the stored line, so it gets its own before its
        // counts differ.
        merged.storedText.forget();
        // Adds unit by unit: 2 already counted plus 3 new gives 5, and a unit not counted before
        // starts from 0. Units absent from the new item keep their counts.
        for (auto it = item.quantities.cbegin(); it != item.quantities.cend(); ++it)
            merged.quantities[it.key()] = merged.quantities.value(it.key(), 0.0) + it.value();
        items.removeAt(found);
        items.prepend(std::move(merged));
    }
    lastModified = core::Clock::now();
}

bool CountingCache::replaceQuantities(qint64 productId, const CountingCacheItem::Quantities &quantities)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).productId != productId)
            continue;
        CountingCacheItem replaced = items.takeAt(i);
        // Overwrites instead of adding, so a unit missing from `quantities` loses its earlier
        // count.
        replaced.quantities = quantities;
        replaced.storedText.forget();
        // Taking and prepending shift the indexes, which does no harm because the loop is left
        // right after.
        items.prepend(std::move(replaced));
        lastModified = core::Clock::now();
        return true;
    }
    return false;
}

void CountingCache::removeItem(qint64 productId)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).productId != productId)
            continue;
        const CountingCacheItem removed = items.takeAt(i);
        // Only a line known to the server needs deleting there; one without an id simply
        // disappears. The name is kept too, as the line holding it is gone after this.
        if (removed.itemId) {
            deletedItemIds.append(*removed.itemId);
            deletedItemNames.insert(*removed.itemId, removed.productName);
        }
        break;
    }
    lastModified = core::Clock::now();
}

void CountingCache::setItemId(qint64 productId, qint64 itemId)
{
    for (CountingCacheItem &item : items) {
        if (item.productId == productId) {
            item.itemId = itemId;
            // The id is part of the line's JSON, so the kept text is out of date. The line keeps
            // its place, as its counts did not change.
            item.storedText.forget();
            return;
        }
    }
}

QJsonObject CountingCache::toJson() const
{
    QJsonArray lines;
    for (const CountingCacheItem &item : items)
        lines.append(item.toJson());
    return frameJson(lines);
}

QJsonObject CountingCache::frameJson(const QJsonArray &lines) const
{
    QJsonArray deleted;
    for (const qint64 id : deletedItemIds)
        deleted.append(id);
    return QJsonObject {
        { QStringLiteral("counting_id"), countingId ? QJsonValue(*countingId) : QJsonValue() },
        { QStringLiteral("counting_name"), countingName },
        { QStringLiteral("items"), lines },
        { QStringLiteral("deleted_item_ids"), deleted },
        { QStringLiteral("last_modified"), lastModifiedText(lastModified) },
    };
}

QString CountingCache::lastModifiedText(const QDateTime &time)
{
    return core::Clock::inShop(time).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString CountingCache::storedText() const
{
    // The frame is written with an empty list, into which the lines' kept texts go: a key's text
    // cannot occur inside a JSON string, whose quotes are escaped.
    const QJsonObject frame = frameJson(QJsonArray());
    const QString shell = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    // Relies on the compact format, which puts no space after the colon.
    const QString emptyItems = QStringLiteral("\"items\":[");
    // The position just after the opening bracket: for "items":[] the left part ends with [ and
    // the right part begins with ], and the lines go between them.
    const qsizetype split = shell.indexOf(emptyItems) + emptyItems.size();
    QStringList lines;
    lines.reserve(items.size());
    // Reserves the frame, the lines and one character per line for the commas, so that appending a
    // large count does not reallocate repeatedly.
    qsizetype size = shell.size() + items.size();
    for (const CountingCacheItem &item : items) {
        lines.append(item.jsonText());
        size += lines.constLast().size();
    }
    QString text;
    text.reserve(size);
    text.append(QStringView(shell).left(split));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text.append(u',');
        text.append(lines.at(i));
    }
    text.append(QStringView(shell).mid(split));
    return text;
}

void CountingCache::save() const
{
    PreferenceStore::setObjectText(StorageService::Keys::countingCache, storedText());
    kLog.given(QStringLiteral("💾 Counting cache saved: %1 items").arg(items.size()));
}

void CountingCache::remove()
{
    PreferenceStore::remove(StorageService::Keys::countingCache);
    kLog.given(core::mark::wastebasket, QStringLiteral("Counting cache deleted"));
}
