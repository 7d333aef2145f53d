/*
 * Turns answer headers into one process-wide memo, from which later questions about key support
 * and clock difference are answered. noteAnswer fills the memo, honoursKeys and clockOffset read
 * it, and resetForTests empties it. All four hold its mutex throughout, and a plain QMutex is not
 * recursive, so none of them may call another. The stored address list is read on first need and
 * rewritten whole whenever a new address joins.
 */
#include "services/api/keyed_write_servers.h"

#include "core/console_log.h"
#include "services/storage/preference_store.h"

#include <QJsonArray>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

const core::Logger kLog { QStringLiteral("KeyedWriteServers") };

struct KeyedServersMemo
{
    QMutex mutex;
    bool loaded = false;
    QSet<QString> honouring;
    std::optional<qint64> offsetSeconds;
};

KeyedServersMemo &keyedServersMemo()
{
    static KeyedServersMemo m;
    return m;
}

// An HTTP date ("Thu, 17 Dec 2026 05:53:26 GMT"), UTC; invalid when it is not one.
QDateTime httpDateOf(const QByteArray &text)
{
    QString value = QString::fromLatin1(text).trimmed();
    if (value.endsWith(QLatin1String(" GMT")))
        value.chop(4);
    // The C locale keeps English day and month names readable whatever the device's language. The
    // parsed time counts as local until setTimeSpec relabels it as UTC, which keeps the clock
    // reading: 05:53:26 stays 05:53:26.
    QDateTime time = QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    time.setTimeSpec(Qt::UTC);
    return time;
}

// The caller must hold the memo's mutex.
void loadHonouringServers(KeyedServersMemo &m)
{
    if (m.loaded)
        return;
    // Set before the read, so a failed read is logged once and not repeated at every look-up; the
    // set then starts empty.
    m.loaded = true;
    try {
        const std::optional<QJsonValue> stored = PreferenceStore::value(KeyedWriteServers::storeKey());
        for (const QJsonValue &address : stored.value_or(QJsonArray()).toArray())
            m.honouring.insert(address.toString());
    } catch (const std::exception &failure) {
        kLog.failure(
            QStringLiteral("Failed to read the servers that honour keys: ") + QString::fromUtf8(failure.what()));
    }
}

} // namespace

QString KeyedWriteServers::storeKey()
{
    return QStringLiteral("idempotency_key_servers");
}

QString KeyedWriteServers::addressOf(const QString &baseUrl)
{
    const QUrl url(baseUrl);
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(port);
}

void KeyedWriteServers::noteAnswer(
    const QString &baseUrl, const QString &sentKey, const ApiResponse &answer, const QDateTime &receivedAt)
{
    KeyedServersMemo &m = keyedServersMemo();
    const QMutexLocker lock(&m.mutex);
    const QDateTime serverTime = httpDateOf(answer.header("Date"));
    if (serverTime.isValid() && receivedAt.isValid()) {
        // Positive when the server's clock is ahead: a Date ten minutes past receivedAt gives 600,
        // clamped to 300.
        const qint64 offset = receivedAt.toUTC().secsTo(serverTime);
        const qint64 bound = kMaxClockOffset.count();
        m.offsetSeconds = std::clamp(offset, -bound, bound);
    }
    // The clock offset above is learned even from answers that end here. Only an exact echo of the
    // sent key counts as support.
    if (sentKey.isEmpty() || answer.header("Idempotency-Key") != sentKey.toLatin1())
        return;
    loadHonouringServers(m);
    const QString address = addressOf(baseUrl);
    if (m.honouring.contains(address))
        return;
    m.honouring.insert(address);
    QJsonArray list;
    for (const QString &known : std::as_const(m.honouring))
        list.append(known);
    try {
        PreferenceStore::setValue(storeKey(), list);
        kLog.line(core::mark::check, QStringLiteral("Server honours Idempotency-Key: ") + address);
    } catch (const std::exception &failure) {
        // Known for this run all the same; the next start learns it again from an answer.
        kLog.failure(
            QStringLiteral("Failed to keep the servers that honour keys: ") + QString::fromUtf8(failure.what()));
    }
}

bool KeyedWriteServers::honoursKeys(const QString &baseUrl)
{
    KeyedServersMemo &m = keyedServersMemo();
    const QMutexLocker lock(&m.mutex);
    loadHonouringServers(m);
    return m.honouring.contains(addressOf(baseUrl));
}

std::optional<std::chrono::seconds> KeyedWriteServers::clockOffset()
{
    KeyedServersMemo &m = keyedServersMemo();
    const QMutexLocker lock(&m.mutex);
    if (!m.offsetSeconds)
        return std::nullopt;
    return std::chrono::seconds(*m.offsetSeconds);
}

void KeyedWriteServers::resetForTests()
{
    KeyedServersMemo &m = keyedServersMemo();
    const QMutexLocker lock(&m.mutex);
    m.loaded = false;
    m.honouring.clear();
    m.offsetSeconds.reset();
}
