/*
 * Holds the stock figure of each known product in a map in memory, with a JSON copy in
 * SecureStore. Loading records replaces the whole map, and deductions lower single figures; both
 * then write the whole map again. loadFromStorage brings the copy back unless it is stale or
 * unreadable, in which case memory and copy are both cleared. A failed write is logged and leaves
 * the figures in memory as they are.
 */
#include "providers/stock_quantity_provider.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api_exceptions.h"
#include "services/cache_age.h"
#include "services/secure_store.h"
#include "services/storage_service.h"

#include <QJsonDocument>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

const core::Logger kLog { QStringLiteral("StockQuantityProvider") };
const QString &key()
{
    return StorageService::Keys::stockQuantities;
}

// The stored copy's JSON text, written by hand into one buffer: a sale saves the whole map of a
// location that may hold 100,000 products, and building a QJsonObject of it (or a small string
// per entry) first costs several times the write.
QByteArray encode(const QHash<qint64, double> &quantities, qint64 timestamp)
{
    // The writes below do not check for room, so this bound must cover the longest entry: 20
    // characters of id, 2 quotes, a colon, a comma and 24 characters of double make 48, within 56.
    // The fixed 64 covers the frame: 13 and 9 characters of names, up to 20 of timestamp and 2
    // closing braces make 44. A change of the format needs both sums done again.
    constexpr qsizetype kEntryRoom = 24 + 32; // a quoted id, a colon, a shortest double and a comma
    QByteArray text(64 + quantities.size() * kEntryRoom, Qt::Uninitialized);
    char *out = text.data();
    const auto put = [&out](std::string_view part) {
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    };
    char *const end = text.data() + text.size();
    // Product 7 with 2.5 left at time 5 gives {"timestamp":5,"data":{"7":2.5}}.
    put("{\"timestamp\":");
    out = std::to_chars(out, end, timestamp).ptr;
    put(",\"data\":{");
    bool first = true;
    for (auto it = quantities.constBegin(); it != quantities.constEnd(); ++it) {
        if (!first)
            *out++ = ',';
        first = false;
        *out++ = '"';
        out = std::to_chars(out, end, it.key()).ptr;
        put("\":");
        // JSON has no infinity or NaN; one such figure written as it is would make the whole copy
        // unreadable, so 0 stands in for it.
        out = std::to_chars(out, end, std::isfinite(it.value()) ? it.value() : 0.0).ptr;
    }
    put("}}");
    // Cuts off the unused end of the buffer, which was never initialized.
    text.truncate(out - text.data());
    return text;
}

} // namespace

StockQuantityProvider::StockQuantityProvider(QObject *parent)
    : core::ChangeNotifier(parent)
{
}

void StockQuantityProvider::loadStockQuantities(const QList<QJsonObject> &records)
{
    m_error.reset();
    notifyListeners();
    try {
        // A new map, swapped in only when every record read: a failed fill never replaces (or
        // saves over) the figures already held.
        QHash<qint64, double> fresh;
        fresh.reserve(records.size());
        for (const QJsonObject &record : records) {
            const core::JsonReader reader(record, QStringLiteral("stock quantity"));
            const std::optional<qint64> id = reader.maybeInt(QStringLiteral("product_id"));
            const std::optional<double> quantity = reader.maybeDouble(QStringLiteral("current_quantity"));
            // A record that lacks either value is passed over without failing the load, and its
            // product then has no figure at all.
            if (!id || !quantity)
                continue;
            // For an id that comes twice, the later record wins.
            fresh.insert(*id, *quantity);
        }
        m_quantities = std::move(fresh);
        // Handles its own failure, so a write that did not succeed sets no m_error and the new
        // figures stay in use.
        _saveToStorage();
        kLog.named(QStringLiteral("Loaded %1 stock quantities").arg(m_quantities.size()));
    } catch (...) {
        m_error = QStringLiteral("Failed to load stock quantities: ") + describeCurrentFailure();
        kLog.given(QStringLiteral("❌ StockQuantityProvider: ") + *m_error);
    }
    notifyListeners();
}

// None means that no figure is known, which is not the same as a known 0.
std::optional<double> StockQuantityProvider::getStockQuantity(qint64 productId) const
{
    const auto found = m_quantities.constFind(productId);
    if (found == m_quantities.constEnd())
        return std::nullopt;
    return *found;
}

// Changes memory only; the caller saves and notifies, which lets a whole sale share one write. A
// product without a figure is not added, and the result may fall below 0.
std::optional<double> StockQuantityProvider::lower(qint64 productId, double quantity)
{
    const auto found = m_quantities.find(productId);
    if (found == m_quantities.end())
        return std::nullopt;
    *found -= quantity;
    return *found;
}

std::optional<double> StockQuantityProvider::deductStock(qint64 productId, double quantity)
{
    try {
        const std::optional<double> left = lower(productId, quantity);
        if (!left)
            return std::nullopt;
        _saveToStorage();
        notifyListeners();
        return left;
    } catch (...) {
        kLog.given(QStringLiteral("❌ Error deducting stock: ") + describeCurrentFailure());
        return std::nullopt;
    }
}

QList<QJsonObject> StockQuantityProvider::deductMultipleStocks(const QList<QJsonObject> &entries)
{
    QList<QJsonObject> warnings;
    bool changed = false;
    try {
        for (const QJsonObject &entry : entries) {
            const core::JsonReader reader(entry, QStringLiteral("stock deduction"));
            const std::optional<qint64> id = reader.maybeInt(QStringLiteral("productId"));
            const std::optional<double> quantity = reader.maybeDouble(QStringLiteral("quantity"));
            if (!id || !quantity)
                continue;
            // A product listed twice is lowered twice, and each step is checked for a warning on
            // its own.
            const std::optional<double> left = lower(*id, *quantity);
            if (!left)
                continue;
            changed = true;
            // Warns from kWarningFloor up to and including 0. With 5 in stock, selling 3 leaves 2
            // and adds no warning; a figure below the floor adds none either.
            if (*left >= kWarningFloor && *left <= 0.0) {
                warnings.append(QJsonObject { { QStringLiteral("productId"), *id },
                    { QStringLiteral("productName"),
                        reader.maybeString(QStringLiteral("productName")).value_or(QStringLiteral("Unknown Product")) },
                    { QStringLiteral("remainingStock"), *left } });
            }
        }
    } catch (...) {
        kLog.given(QStringLiteral("❌ Error deducting multiple stocks: ") + describeCurrentFailure());
    }
    if (changed) {
        // One write for the whole sale: the deductions already made are kept even when a later
        // entry failed.
        _saveToStorage();
        notifyListeners();
    }
    return warnings;
}

void StockQuantityProvider::_saveToStorage()
{
    try {
        // The time is that of this write, so a deduction also renews the age that loadFromStorage
        // checks, not just a fresh load of records.
        SecureStore::write(key(), QString::fromUtf8(encode(m_quantities, core::Clock::nowMsecsSinceEpoch())));
    } catch (...) {
        kLog.given(QStringLiteral("❌ Error saving stock quantities: ") + describeCurrentFailure());
    }
}

void StockQuantityProvider::loadFromStorage()
{
    try {
        const std::optional<QString> stored = SecureStore::read(key());
        if (!stored)
            return;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
        // A text that does not parse gives an empty document, so it ends here as well and the
        // handler below clears the copy.
        if (!doc.isObject())
            throw core::JsonError(QStringLiteral("the stored stock quantities are no JSON object"));
        const core::JsonReader reader(doc.object(), QStringLiteral("stock_quantities"));
        const QJsonValue stamp = doc.object().value(u"timestamp");
        const std::optional<qint64> saved = stamp.isDouble() ? core::JsonReader::toInteger(stamp) : std::nullopt;
        if (CacheAge::isStale(CacheCopy::StockQuantities, saved)) {
            kLog.named(QStringLiteral("Stored stock quantities are older than 24 hours, clearing"));
            clearCache();
            return;
        }
        const std::optional<QJsonObject> data = reader.maybeObject(QStringLiteral("data"));
        if (!data)
            return;
        QHash<qint64, double> loaded;
        loaded.reserve(data->size());
        for (auto it = data->constBegin(); it != data->constEnd(); ++it) {
            bool ok = false;
            const qint64 id = it.key().toLongLong(&ok);
            // One bad entry rejects the whole copy, because a partly read map would pass off
            // missing products as unknown. The entries go into a separate map until all are read.
            if (!ok || !it.value().isDouble())
                throw core::JsonError(QStringLiteral("a stored stock entry is unreadable: ") + it.key());
            loaded.insert(id, it.value().toDouble());
        }
        m_quantities = std::move(loaded);
        kLog.named(QStringLiteral("Loaded %1 stock quantities from storage").arg(m_quantities.size()));
        notifyListeners();
    } catch (...) {
        kLog.given(QStringLiteral("❌ Error loading stock quantities: ") + describeCurrentFailure());
        clearCache(); // its own failure reaches the caller
    }
}

void StockQuantityProvider::clearCache()
{
    // Memory is emptied before the stored copy is removed, so old figures are out of use even when
    // the removal throws.
    m_quantities.clear();
    SecureStore::remove(key());
    notifyListeners();
}
