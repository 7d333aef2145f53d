#include "services/storage/pending_write_store.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "services/api/write_failure.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "utils/date_time.h"

#include <QJsonDocument>
#include <QSet>
#include <QUuid>

namespace {

const core::Logger kLog { QStringLiteral("PendingWriteStore") };

QSet<QString> &pendingWriteSlots()
{
    static QSet<QString> running;
    return running;
}

QJsonObject keptPendingWrites()
{
    const std::optional<QString> text = SecureStore::read(PendingWriteStore::storeKey());
    if (!text || text->isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject()) {
        kLog.failure(QStringLiteral("Unreadable pending writes: not a JSON object"));
        return {};
    }
    return document.object();
}

void saveKeptPendingWrites(const QJsonObject &writes)
{
    if (writes.isEmpty())
        SecureStore::remove(PendingWriteStore::storeKey());
    else
        SecureStore::writeUtf8(PendingWriteStore::storeKey(), QJsonDocument(writes).toJson(QJsonDocument::Compact));
}

} // namespace

QString PendingWriteStore::storeKey()
{
    return QStringLiteral("pending_writes");
}

std::optional<PendingWrite> PendingWriteStore::load(const QString &slot)
{
    const QJsonObject record = keptPendingWrites().value(slot).toObject();
    const QString key = record.value(u"key").toString();
    if (key.isEmpty() || !record.value(u"body").isObject())
        return std::nullopt;
    return PendingWrite { slot, key, record.value(u"body").toObject(),
        datetime::parseIso(record.value(u"created_at").toString()) };
}

std::optional<PendingWrite> PendingWriteStore::begin(const QString &slot, const QJsonObject &body)
{
    if (pendingWriteSlots().contains(slot))
        return std::nullopt;
    std::optional<PendingWrite> write = load(slot);
    if (write) {
        kLog.line(core::mark::refresh, QStringLiteral("Sending the kept write again with its key: ") + slot);
    } else {
        write = PendingWrite { slot, QUuid::createUuid().toString(QUuid::WithoutBraces), body,
            core::Clock::now().toUTC() };
        QJsonObject writes = keptPendingWrites();
        writes.insert(slot,
            QJsonObject { { QStringLiteral("key"), write->key }, { QStringLiteral("body"), body },
                { QStringLiteral("created_at"), datetime::toIsoUtc(write->createdAt) } });
        saveKeptPendingWrites(writes);
    }
    pendingWriteSlots().insert(slot);
    return write;
}

void PendingWriteStore::end(const QString &slot, const std::exception_ptr &failure)
{
    pendingWriteSlots().remove(slot);
    if (failure && !WriteFailure::nothingApplied(failure))
        return;
    try {
        QJsonObject writes = keptPendingWrites();
        if (writes.contains(slot)) {
            writes.remove(slot);
            saveKeptPendingWrites(writes);
        }
    } catch (const StoreError &error) {
        // Kept: the next start of the action sends it again, and the server answers it once.
        kLog.failure(QStringLiteral("Settled write not removed: ") + error.message());
    }
}

bool PendingWriteStore::isRunning(const QString &slot)
{
    return pendingWriteSlots().contains(slot);
}

void PendingWriteStore::resetForTests()
{
    pendingWriteSlots().clear();
}
