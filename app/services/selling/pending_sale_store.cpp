/*
 * Keeps three independent records as JSON texts: the pending sale, the ids of recorded sales, and
 * a restored key with its sale body. Text that does not parse is logged and read as nothing, and
 * it stays in the store until a later write or clear. Adding an id reads the whole list, changes
 * it and writes it back. The restored key serves once: taking a readable record removes it,
 * whether or not the body matches.
 */
#include "services/selling/pending_sale_store.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/failure_text.h"
#include "services/storage/secure_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("PendingSaleStore") };

} // namespace

QString PendingSaleStore::storeKey()
{
    return QStringLiteral("pending_sale");
}

std::optional<PendingSale> PendingSaleStore::load()
{
    // Outside the try, so a failure of the store itself goes to the caller and is not mistaken for
    // a damaged record.
    const std::optional<QString> text = SecureStore::read(storeKey());
    if (!text || text->isEmpty())
        return std::nullopt;
    try {
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
        // Valid JSON of another shape, such as an array, is refused here and handled like text
        // that does not parse.
        if (!document.isObject())
            throw core::JsonError(QStringLiteral("pending sale: not a JSON object"));
        return PendingSale::fromJson(document.object());
    } catch (const std::exception &error) {
        // Whatever a damaged record throws, it never stops the next checkout.
        kLog.failure(QStringLiteral("Unreadable pending sale: ") + describeFailure(error));
    }
    return std::nullopt;
}

void PendingSaleStore::save(const PendingSale &pending)
{
    SecureStore::writeUtf8(storeKey(), QJsonDocument(pending.toJson()).toJson(QJsonDocument::Compact));
}

void PendingSaleStore::clear()
{
    SecureStore::remove(storeKey());
}

namespace {

const QString kRecordedSaleIdsKey = QStringLiteral("recorded_sale_ids");
const QString kRestoredSaleKey = QStringLiteral("restored_sale_key");

// None stands for an absent, empty or unparseable record. Otherwise the caller converts the value
// to the shape it expects, and a wrong shape turns into an empty array or object there.
std::optional<QJsonValue> storedPendingJson(const QString &key)
{
    const std::optional<QString> text = SecureStore::read(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        kLog.failure(QStringLiteral("Unreadable ") + key + QStringLiteral(": ") + error.errorString());
        return std::nullopt;
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

QList<qint64> PendingSaleStore::recordedSaleIds()
{
    QList<qint64> ids;
    for (const QJsonValue &id : storedPendingJson(kRecordedSaleIdsKey).value_or(QJsonArray()).toArray())
        ids.append(id.toInteger());
    return ids;
}

void PendingSaleStore::noteRecordedSale(qint64 id)
{
    QList<qint64> ids = recordedSaleIds();
    // A repeated id causes no write and keeps its old place, so noting it again does not make it
    // newer.
    if (ids.contains(id))
        return;
    ids.append(id);
    // New ids go to the end, so the front holds the oldest. With 500 kept, one more makes 501, and
    // remove(0, 1) drops the first.
    if (ids.size() > kRecordedSaleIds)
        ids.remove(0, ids.size() - kRecordedSaleIds);
    QJsonArray list;
    for (const qint64 kept : std::as_const(ids))
        list.append(kept);
    SecureStore::writeUtf8(kRecordedSaleIdsKey, QJsonDocument(list).toJson(QJsonDocument::Compact));
}

void PendingSaleStore::clearRecordedSales()
{
    SecureStore::remove(kRecordedSaleIdsKey);
}

// There is one slot: keeping another key replaces the earlier key and body together.
void PendingSaleStore::keepRestoredKey(const QString &key, const QJsonObject &body)
{
    const QJsonObject record { { QStringLiteral("key"), key }, { QStringLiteral("body"), body } };
    SecureStore::writeUtf8(kRestoredSaleKey, QJsonDocument(record).toJson(QJsonDocument::Compact));
}

std::optional<QString> PendingSaleStore::takeRestoredKey(const QJsonObject &body)
{
    const QJsonObject record = storedPendingJson(kRestoredSaleKey).value_or(QJsonObject()).toObject();
    if (record.isEmpty())
        return std::nullopt;
    // Removed before the comparison, so a key is handed out at most once. If the removal throws,
    // the key is not handed out at all.
    SecureStore::remove(kRestoredSaleKey);
    const QString key = record.value(u"key").toString();
    // The bodies are compared as JSON objects, by members and values, so the order of members does
    // not matter but a single changed value does.
    if (key.isEmpty() || record.value(u"body").toObject() != body)
        return std::nullopt;
    return key;
}
