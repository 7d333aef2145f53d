#include "shop_day.h"

#include "json_reply.h"
#include "request_context.h"

namespace standin {

namespace {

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
    return QTimeZone(7 * 3600);
}

QDate ShopDay::today()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(zone()).date();
}

QDateTime ShopDay::timeOf(const QString &stored)
{
    const QDateTime instant = QDateTime::fromString(stored, Qt::ISODateWithMs);
    return instant.isValid() ? instant.toTimeZone(zone()) : QDateTime();
}

QDate ShopDay::dayOf(const QString &stored)
{
    return timeOf(stored).date();
}

QString ShopDay::startOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0), zone()).toUTC().toString(Qt::ISODateWithMs);
}

QString ShopDay::storedOf(const QString &sent)
{
    QDateTime time = QDateTime::fromString(sent.trimmed().replace(u' ', u'T'), Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    if (time.timeSpec() == Qt::LocalTime)
        time = QDateTime(time.date(), time.time(), zone());
    return time.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz") + u'Z';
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
    if (last)
        m_until = ShopDay::startOf(last->addDays(1));
}

// julianday() reads the stored text whatever its fraction or zone suffix, so the instants are
// compared, not their spelling.
void ShopDays::addTo(SqlWhere &where, const QString &column) const
{
    if (m_from)
        where.add(QStringLiteral("julianday(") + column + QStringLiteral(") >= julianday(?)"), { *m_from });
    if (m_until)
        where.add(QStringLiteral("julianday(") + column + QStringLiteral(") < julianday(?)"), { *m_until });
}

void ShopDays::appendTo(QString &where, QVariantList &values, const QString &column) const
{
    SqlWhere conditions;
    addTo(conditions, column);
    for (const QString &clause : std::as_const(conditions.clauses))
        where += QStringLiteral(" AND ") + clause;
    values += conditions.values;
}

bool ShopDays::contains(const QString &stored) const
{
    if (!m_from && !m_until)
        return true;
    const QDateTime instant = QDateTime::fromString(stored, Qt::ISODateWithMs);
    return instant.isValid() && (!m_from || instant >= QDateTime::fromString(*m_from, Qt::ISODateWithMs))
        && (!m_until || instant < QDateTime::fromString(*m_until, Qt::ISODateWithMs));
}

} // namespace standin
