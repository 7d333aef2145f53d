/*
 * Converts between instants, the shop's wall-clock texts and SQL conditions on stored times.
 * Reading goes through timeOf(), which places a text without a zone in the shop's zone, and text()
 * writes the other way. ShopDays turns a request's two dates into UTC bounds of a half-open range,
 * which serve both SQL conditions and the in-memory test of contains().
 */
#include "shop_day.h"

#include "json_reply.h"
#include "request_context.h"

namespace standin {

namespace {

// The outer optional is empty for a malformed date, the inner one for an absent parameter, so
// read() can refuse the first and leave the range open for the second.
std::optional<std::optional<QDate>> dateParam(const RequestContext &ctx, const QString &key)
{
    if (!ctx.hasQuery(key))
        return std::optional<QDate>();
    const QDate day = QDate::fromString(ctx.queryValue(key), u"yyyy-MM-dd");
    if (!day.isValid())
        return std::nullopt;
    return std::optional<QDate>(day);
}

} // namespace

QTimeZone ShopDay::zone()
{
    static const QTimeZone bangkok = [] {
        const QTimeZone named(QByteArrayLiteral("Asia/Bangkok"));
        // Without the zone database, the same clock: seven hours ahead of UTC, no daylight saving.
        return named.isValid() ? named : QTimeZone(7 * 3600);
    }();
    return bangkok;
}

QDateTime ShopDay::now()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(zone());
}

QDate ShopDay::today()
{
    return now().date();
}

QString ShopDay::text(const QDateTime &time)
{
    return time.toTimeZone(zone()).toString(u"yyyy-MM-ddTHH:mm:ss.zzz");
}

QDateTime ShopDay::timeOf(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    // Ten characters is the length of a bare "yyyy-MM-dd", which stands for the shop's midnight.
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        return day.isValid() ? QDateTime(day, QTime(0, 0), zone()) : QDateTime();
    }
    QString spelled = trimmed;
    if (spelled.size() > 10 && spelled.at(10) == u' ')
        spelled[10] = u'T';
    const QDateTime parsed = QDateTime::fromString(spelled, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return {};
    // No zone: the shop's wall-clock time, whatever zone this machine keeps.
    if (parsed.timeSpec() == Qt::LocalTime)
        return QDateTime(parsed.date(), parsed.time(), zone());
    return parsed.toTimeZone(zone());
}

QDate ShopDay::dayOf(const QString &stored)
{
    // The zone is applied before the date is taken: "2024-03-01T20:00:00Z" is 03:00 on 2 March in
    // the shop, so its day is 2024-03-02.
    return timeOf(stored).date();
}

QString ShopDay::startOf(const QDate &day)
{
    // Seven hours ahead of UTC, 2024-03-01 begins at "2024-02-29T17:00:00.000Z".
    return boundOf(QDateTime(day, QTime(0, 0), zone()));
}

QString ShopDay::boundOf(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString ShopDay::storedOf(const QString &sent)
{
    // A bare date is refused here, though timeOf() would accept it as midnight.
    if (sent.trimmed().size() <= 10)
        return {};
    const QDateTime time = timeOf(sent);
    return time.isValid() ? text(time) : QString();
}

QString ShopDay::sentOf(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    // An offset such as "+07:00" has its sign six characters from the end. The length test keeps
    // that index in range and stops the first hyphen of "2024-03-01" from passing for a sign.
    const bool zoned = trimmed.size() > 10
        && (trimmed.endsWith(u'Z', Qt::CaseInsensitive) || trimmed.at(trimmed.size() - 6) == u'+'
            || trimmed.at(trimmed.size() - 6) == u'-');
    if (!zoned)
        return stored;
    const QDateTime time = timeOf(trimmed);
    return time.isValid() ? text(time) : stored;
}

QString ShopDay::todaySql()
{
    // SQLite's 'now' is UTC, so the shop's offset is added: seven hours give date('now', '+25200
    // seconds').
    const int offset = zone().offsetFromUtc(QDateTime::currentDateTimeUtc());
    const QString signedOffset
        = (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(offset));
    return QStringLiteral("date('now', '") + signedOffset + QStringLiteral(" seconds')");
}

QString ShopDay::instantSql(const QString &column)
{
    // julianday() reads a zone-less text as UTC: the shop's offset takes it back to its instant.
    const double offsetDays = zone().offsetFromUtc(QDateTime::currentDateTimeUtc()) / 86400.0;
    // A zone-less "2024-03-01T07:00:00.000" loses 7/24 of a day and so equals julianday() of
    // "2024-03-01T00:00:00.000Z". Seventeen digits carry the double through the text without loss.
    return QStringLiteral("(julianday(%1) - CASE WHEN %1 LIKE '%Z' OR %1 GLOB '*[+-][0-9][0-9]:[0-9][0-9]'"
                          " THEN 0 ELSE %2 END)")
        .arg(column, QString::number(offsetDays, 'g', 17));
}

std::optional<ShopDays> ShopDays::read(const RequestContext &ctx)
{
    const auto first = dateParam(ctx, QStringLiteral("start_date"));
    const auto last = dateParam(ctx, QStringLiteral("end_date"));
    if (!first || !last)
        return std::nullopt;
    return ShopDays(*first, *last);
}

QHttpServerResponse ShopDays::refusal()
{
    return JsonReply::badRequest(QStringLiteral("start_date และ end_date ต้องเป็นวันที่ yyyy-MM-dd"));
}

ShopDays::ShopDays(const std::optional<QDate> &first, const std::optional<QDate> &last)
{
    if (first)
        m_from = ShopDay::startOf(*first);
    // The bound is the start of the following day, compared with <, so the last day counts to its
    // final millisecond.
    if (last)
        m_until = ShopDay::startOf(last->addDays(1));
}

// The stored texts are compared as the instants they name, whatever their zone suffix.
void ShopDays::addTo(SqlWhere &where, const QString &column) const
{
    if (m_from)
        where.add(ShopDay::instantSql(column) + QStringLiteral(" >= julianday(?)"), { *m_from });
    if (m_until)
        where.add(ShopDay::instantSql(column) + QStringLiteral(" < julianday(?)"), { *m_until });
}

void ShopDays::appendTo(QString &where, QVariantList &values, const QString &column) const
{
    // Reusing addTo() keeps both forms alike. The caller's text must already hold a condition, and
    // its values must match the placeholders so far, since the new ones go at the end.
    SqlWhere conditions;
    addTo(conditions, column);
    for (const QString &clause : std::as_const(conditions.clauses))
        where += QStringLiteral(" AND ") + clause;
    values += conditions.values;
}

bool ShopDays::contains(const QString &stored) const
{
    // With no bounds even an unreadable text is accepted; with one it is not.
    if (!m_from && !m_until)
        return true;
    const QDateTime instant = ShopDay::timeOf(stored);
    return instant.isValid() && (!m_from || instant >= QDateTime::fromString(*m_from, Qt::ISODateWithMs))
        && (!m_until || instant < QDateTime::fromString(*m_until, Qt::ISODateWithMs));
}

} // namespace standin
