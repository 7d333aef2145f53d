/*
 * Keeps writes whose outcome is not yet known in the encrypted store, one record per slot, so that
 * each can be sent again under its first key. A caller opens a slot with begin or resend, sends
 * the returned body with the returned key, and closes the slot with end, which drops the record or
 * keeps it according to the outcome. A set in memory marks the slots being sent; it is not stored,
 * so after a restart the records remain but no slot is running.
 */
#include "services/storage/pending_write_store.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "services/api/write_answer.h"
#include "services/api/write_failure.h"
#include "services/storage/secure_store.h"
#include "services/storage/store_error.h"
#include "utils/date_time.h"

#include <QJsonDocument>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

const core::Logger kLog { QStringLiteral("PendingWriteStore") };

// Neither this set nor the read, change and save of the stored object is locked, so calls must not
// overlap between threads.
QSet<QString> &pendingWriteSlots()
{
    static QSet<QString> running;
    return running;
}

QJsonObject keptPendingWrites()
{
    // Absent, empty and unreadable text all read as no writes, while an exception from SecureStore
    // reaches the caller.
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

PendingWrite pendingWriteFrom(const QString &slot, const QJsonObject &record)
{
    return PendingWrite { slot, record.value(u"key").toString(), record.value(u"body").toObject(),
        datetime::parseIso(record.value(u"created_at").toString()), record.value(u"label").toString() };
}

bool isPendingWriteRecord(const QJsonObject &record)
{
    // Without a key the write could not be repeated as the same one, and without a body there is
    // nothing to send, so such a record counts as absent. An empty body object still passes.
    return !record.value(u"key").toString().isEmpty() && record.value(u"body").isObject();
}

} // namespace

QString PendingWrite::awaitingText() const
{
    const QString lead = QStringLiteral("รอผลจากเซิร์ฟเวอร์");
    return label.isEmpty() ? lead : lead + QStringLiteral(": ") + label;
}

QString PendingWriteStore::keptFirstText()
{
    return QStringLiteral("มีรายการที่รอผลจากเซิร์ฟเวอร์ กรุณาส่งอีกครั้งก่อนบันทึกรายการใหม่");
}

core::ChangeNotifier &PendingWriteStore::changes()
{
    static core::ChangeNotifier notifier;
    return notifier;
}

QList<PendingWrite> PendingWriteStore::kept(const QString &prefix)
{
    QList<PendingWrite> writes;
    const QJsonObject all = keptPendingWrites();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().startsWith(prefix) && isPendingWriteRecord(it.value().toObject()))
            writes.append(pendingWriteFrom(it.key(), it.value().toObject()));
    }
    // Oldest first. QJsonObject iterates in key order and the sort is stable, so records with
    // equal times stay in slot order.
    std::stable_sort(writes.begin(), writes.end(),
        [](const PendingWrite &a, const PendingWrite &b) { return a.createdAt < b.createdAt; });
    return writes;
}

QString PendingWriteStore::storeKey()
{
    return QStringLiteral("pending_writes");
}

std::optional<PendingWrite> PendingWriteStore::load(const QString &slot)
{
    const QJsonObject record = keptPendingWrites().value(slot).toObject();
    if (!isPendingWriteRecord(record))
        return std::nullopt;
    return pendingWriteFrom(slot, record);
}

std::optional<PendingWrite> PendingWriteStore::begin(const QString &slot, const QJsonObject &body, const QString &label)
{
    // An empty result tells the caller not to send, because a send for this slot is already under
    // way.
    if (pendingWriteSlots().contains(slot))
        return std::nullopt;
    std::optional<PendingWrite> write = load(slot);
    // The same body counts as a repeat and reuses the stored key. With {"qty": 2} kept, beginning
    // {"qty": 3} throws and leaves the kept record as it was.
    if (write && write->body != body)
        throw WriteFailure(WriteFailure::Kind::Refused, keptFirstText());
    if (write) {
        kLog.line(core::mark::refresh, QStringLiteral("Sending the kept write again with its key: ") + slot);
    } else {
        write = PendingWrite { slot, QUuid::createUuid().toString(QUuid::WithoutBraces), body,
            core::Clock::now().toUTC(), label };
        QJsonObject writes = keptPendingWrites();
        writes.insert(slot,
            QJsonObject { { QStringLiteral("key"), write->key }, { QStringLiteral("body"), body },
                { QStringLiteral("created_at"), datetime::toIsoUtc(write->createdAt) },
                { QStringLiteral("label"), label } });
        // Saved before the slot is marked and before the caller gets the key: a crash during the
        // send leaves the record to repeat, and a failed save leaves no slot marked as running.
        saveKeptPendingWrites(writes);
    }
    pendingWriteSlots().insert(slot);
    changes().notifyListeners();
    return write;
}

void PendingWriteStore::keep(const QString &slot, const QString &key, const QJsonObject &body, const QString &label)
{
    QJsonObject writes = keptPendingWrites();
    // A complete record already in the slot wins, whatever its body; an incomplete one is
    // replaced.
    if (isPendingWriteRecord(writes.value(slot).toObject()))
        return;
    writes.insert(slot,
        QJsonObject { { QStringLiteral("key"), key }, { QStringLiteral("body"), body },
            { QStringLiteral("created_at"), datetime::toIsoUtc(core::Clock::now().toUTC()) },
            { QStringLiteral("label"), label } });
    saveKeptPendingWrites(writes);
    changes().notifyListeners();
}

std::optional<PendingWrite> PendingWriteStore::resend(const QString &slot)
{
    if (pendingWriteSlots().contains(slot))
        return std::nullopt;
    std::optional<PendingWrite> write = load(slot);
    // Unlike begin, this takes the body from the record and creates nothing, so an empty slot
    // gives an empty result.
    if (!write)
        return std::nullopt;
    kLog.line(core::mark::refresh, QStringLiteral("Sending the kept write again with its key: ") + slot);
    pendingWriteSlots().insert(slot);
    changes().notifyListeners();
    return write;
}

void PendingWriteStore::end(const QString &slot, const std::exception_ptr &failure)
{
    // Released before the outcome is judged, so a write that stays kept can be sent again at once.
    pendingWriteSlots().remove(slot);
    changes().notifyListeners();
    // A null failure means success. Success and a refusal settle the write; after any other
    // failure the outcome is open, so the record and its key stay.
    if (failure && writeAnswerOf(failure) != WriteAnswer::Refused)
        return;
    try {
        QJsonObject writes = keptPendingWrites();
        if (writes.contains(slot)) {
            writes.remove(slot);
            saveKeptPendingWrites(writes);
            changes().notifyListeners();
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
    // Drops only the marks in memory; stored records stay, as after a restart.
    pendingWriteSlots().clear();
}
