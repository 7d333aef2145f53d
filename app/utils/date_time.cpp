#include "utils/date_time.h"

#include <QRegularExpression>
#include <QTime>

namespace datetime {

namespace {

const QRegularExpression &isoPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})" // date
                       "(?:[Tt ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?" // time, seconds, fraction
                       " ?(?:([Zz])|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$")); // zone
    return re;
}

int capturedInt(const QRegularExpressionMatch &m, int group)
{
    return m.captured(group).toInt();
}

} // namespace

QDateTime parseIso(const QString &text)
{
    const QRegularExpressionMatch m = isoPattern().match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(capturedInt(m, 1), capturedInt(m, 2), capturedInt(m, 3));
    if (!date.isValid())
        return {};
    if (!m.hasCaptured(4))
        return QDateTime(date, QTime(0, 0));

    int msec = 0;
    if (m.hasCaptured(7))
        msec = QString(m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(capturedInt(m, 4), capturedInt(m, 5), m.hasCaptured(6) ? capturedInt(m, 6) : 0, msec);
    if (!time.isValid())
        return {};

    if (m.hasCaptured(8))
        return QDateTime(date, time, Qt::UTC);
    if (m.hasCaptured(9)) {
        const int hours = capturedInt(m, 10);
        const int minutes = m.hasCaptured(11) ? capturedInt(m, 11) : 0;
        if (hours > 23 || minutes > 59)
            return {};
        const int offset = (hours * 3600 + minutes * 60) * (m.captured(9) == u"-" ? -1 : 1);
        return QDateTime(date, time, Qt::UTC).addSecs(-offset);
    }
    return QDateTime(date, time);
}

QString toIsoUtc(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString toIsoLocal(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString toDateParam(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString toDateParam(const QDateTime &time)
{
    return time.isValid() ? toDateParam(time.toLocalTime().date()) : QString();
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatDate(const QDateTime &time)
{
    return time.isValid() ? formatDate(time.toLocalTime().date()) : QString();
}

QString formatTime(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("HH:mm")) : QString();
}

QString formatDateTime(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

int buddhistYear(const QDate &date)
{
    return date.isValid() ? date.year() + 543 : 0;
}

} // namespace datetime
