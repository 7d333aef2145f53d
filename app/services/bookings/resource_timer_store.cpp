/*
 * Keeps running timers and unpaid billed times in a single preference value. Changes follow one
 * path: load() parses the value into a Stored, the method edits that copy, and write() replaces
 * the whole value. Entries that load() cannot read are not carried in Stored, so the next write
 * leaves them out.
 */
#include "services/bookings/resource_timer_store.h"

#include "services/storage/preference_store.h"
#include "utils/date_time.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Shares the object with the resource ids; it is not a number, so it cannot collide with one.
const QString kBilled = QStringLiteral("billed");

// Missing fields become 0 or an invalid time without an error; load() decides whether the entry is
// usable.
BilledTime billedOf(const QJsonObject &entry)
{
    BilledTime billed;
    billed.resourceId = entry.value(u"resource_id").toInteger();
    billed.productId = entry.value(u"product_id").toInteger();
    billed.hours = entry.value(u"billed_hours").toDouble();
    billed.start = datetime::parseIso(entry.value(u"start").toString());
    billed.stopped = datetime::parseIso(entry.value(u"stopped").toString());
    return billed;
}

QJsonObject entryOf(const BilledTime &billed)
{
    return { { QStringLiteral("resource_id"), billed.resourceId }, { QStringLiteral("billed_hours"), billed.hours },
        { QStringLiteral("product_id"), billed.productId },
        { QStringLiteral("start"), datetime::toIsoLocal(billed.start) },
        { QStringLiteral("stopped"), datetime::toIsoLocal(billed.stopped) } };
}

void write(const ResourceTimerStore::Stored &stored)
{
    QJsonObject timers;
    for (auto it = stored.running.constBegin(); it != stored.running.constEnd(); ++it)
        timers.insert(QString::number(it.key()), datetime::toIsoLocal(it.value()));
    QJsonArray billed;
    for (const BilledTime &time : stored.billed)
        billed.append(entryOf(time));
    // With nothing billed the key is left out, which load() reads back as an empty list.
    if (!billed.isEmpty())
        timers.insert(kBilled, billed);
    PreferenceStore::setValue(ResourceTimerStore::storeKey(), timers);
}

} // namespace

QString ResourceTimerStore::storeKey()
{
    return QStringLiteral("resource_timers");
}

ResourceTimerStore::Stored ResourceTimerStore::load()
{
    Stored stored;
    const std::optional<QJsonValue> value = PreferenceStore::value(storeKey());
    if (!value)
        return stored;
    // A value of another type is damage, while an absent one above is just an empty store.
    if (!value->isObject()) {
        stored.damaged = true;
        return stored;
    }
    const QJsonObject timers = value->toObject();
    for (const QJsonValue &entry : timers.value(kBilled).toArray()) {
        const BilledTime billed = billedOf(entry.toObject());
        // An entry that is not an object reads as product 0 and fails here too.
        if (billed.productId > 0 && billed.hours > 0)
            stored.billed.append(billed);
        else
            stored.damaged = true;
    }
    for (auto it = timers.constBegin(); it != timers.constEnd(); ++it) {
        // Without this skip the key would fail the number check below and mark every store with
        // bills as damaged.
        if (it.key() == kBilled)
            continue;
        bool ok = false;
        const qint64 id = it.key().toLongLong(&ok);
        const QDateTime start = it.value().isString() ? datetime::parseIso(it.value().toString()) : QDateTime();
        // "7": null is a valid entry for a timer that is not running. "7": 12 or a key such as
        // "abc" counts as damage.
        if (!ok || (!it.value().isNull() && !start.isValid())) {
            stored.damaged = true;
            continue;
        }
        if (start.isValid())
            stored.running.insert(id, start);
    }
    return stored;
}

void ResourceTimerStore::saveRunning(const QMap<qint64, QDateTime> &running)
{
    // Loads first only to keep the billed times; a timer missing from `running` is dropped.
    Stored stored = load();
    stored.running = running;
    write(stored);
}

// The product id and the hours must be above 0, or load() rejects the entry later. Removing a
// timer that is not running does nothing, and earlier bills of the same product stay beside the
// new one.
void ResourceTimerStore::bill(const BilledTime &billed)
{
    Stored stored = load();
    stored.running.remove(billed.resourceId);
    stored.billed.append(billed);
    write(stored);
}

QList<BilledTime> ResourceTimerStore::billed()
{
    return load().billed;
}

void ResourceTimerStore::forgetBilled(const QSet<qint64> &productIds)
{
    Stored stored = load();
    const qsizetype before = stored.billed.size();
    stored.billed.removeIf([&productIds](const BilledTime &kept) { return productIds.contains(kept.productId); });
    // Skips the write when no bill matched.
    if (stored.billed.size() != before)
        write(stored);
}
