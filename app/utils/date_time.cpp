/*
 * Reads ISO date texts into QDateTime and writes dates and times back as text. Both parseIso
 * overloads first let QuickIso walk the characters, and only when it declines does
 * parseIsoByPattern trim the text and match the regular expression. The two readings have to agree
 * on each text QuickIso takes, so a change to one needs the same change in the other. Texts with a
 * zone are computed in UTC, those without go through core::Clock. The writers answer an empty text
 * for an invalid value.
 */
#include "utils/date_time.h"

#include "core/clock.h"

#include <QRegularExpression>
#include <QTime>

namespace datetime {

namespace {

const QRegularExpression &isoPattern()
{
    // Groups 1 to 3 are the date, 4 to 7 hour, minute, second and fraction, 8 the "Z", 9 to 11 the
    // sign, hours and minutes of an offset. parseIsoByPattern reads them by number, so another
    // capturing group would shift those after it. The zone sits inside the optional time part: a
    // date alone cannot carry one.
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

// The common forms read straight from their characters, with the pattern's results: ASCII text
// without blanks around it, in the pattern's shape. Anything else (blanks to trim, other digits,
// a shape the pattern refuses) is not taken and goes to the pattern.
template <class View> class QuickIso final
{
public:
    explicit QuickIso(View text)
        : m_text(text)
    {
    }

    // False when the text is not taken; else `out` is the pattern's result (possibly invalid).
    bool read(QDateTime &out)
    {
        int year = 0, month = 0, day = 0;
        // Each step moves m_at forward and the first mismatch ends the chain. A refused read
        // leaves m_at in mid-text, so a reader serves for one call only.
        if (!number(4, year) || !take('-') || !number(2, month) || !take('-') || !number(2, day))
            return false;
        if (atEnd()) {
            const QDate date(year, month, day);
            // An impossible day such as "2024-02-30" has the right shape, so it is taken and
            // answered as invalid; the pattern would say the same.
            out = date.isValid() ? core::Clock::at(date) : QDateTime();
            return true;
        }
        if (!take('T') && !take('t') && !take(' '))
            return false;
        int hour = 0, minute = 0, second = 0, msec = 0;
        if (!number(2, hour) || !take(':') || !number(2, minute))
            return false;
        if (take(':')) {
            if (!number(2, second))
                return false;
            if (take('.') || take(',')) {
                int digits = 0;
                // Counting goes on to a tenth digit so that a fraction longer than nine digits can
                // be told apart and refused below. Only the first three digits reach msec.
                while (!atEnd() && isDigit(at()) && digits < 10) {
                    if (digits < 3)
                        msec = msec * 10 + (at() - '0');
                    ++digits;
                    ++m_at;
                }
                if (digits == 0 || digits > 9)
                    return false;
                // Scales a short fraction to milliseconds: ".5" leaves msec 5 after one digit, and
                // two passes make it 500; ".05" needs one pass and gives 50.
                for (int i = digits; i < 3; ++i)
                    msec *= 10;
            }
        }
        // The pattern also allows one blank before the zone. A single blank at the very end is
        // accepted here too, as the pattern's trimming would drop it.
        take(' ');
        enum class Zone { None, Utc, Offset } zone = Zone::None;
        int sign = 1, offsetHours = 0, offsetMinutes = 0;
        if (take('Z') || take('z')) {
            zone = Zone::Utc;
        } else if (!atEnd() && (at() == '+' || at() == '-')) {
            sign = at() == '-' ? -1 : 1;
            ++m_at;
            if (!number(2, offsetHours))
                return false;
            zone = Zone::Offset;
            // The minutes may be missing ("+07"), joined ("+0700") or after a colon ("+07:00").
            // Once anything follows the hours, two digits are required, so "+07:" is refused.
            if (!atEnd()) {
                take(':');
                if (!number(2, offsetMinutes))
                    return false;
            }
        }
        if (!atEnd())
            return false;
        const QDate date(year, month, day);
        const QTime time(hour, minute, second, msec);
        // QTime does the range check: number() lets "25:00" or a second of 60 through, and both
        // end here as invalid.
        if (!date.isValid() || !time.isValid()) {
            out = QDateTime();
            return true;
        }
        switch (zone) {
        case Zone::None:
            out = core::Clock::at(date, time);
            break;
        case Zone::Utc:
            out = QDateTime(date, time, Qt::UTC);
            break;
        case Zone::Offset:
            // A positive offset is ahead of UTC and must be subtracted: "10:00+07:00" adds -25200
            // seconds and gives 03:00 UTC.
            if (offsetHours > 23 || offsetMinutes > 59)
                out = QDateTime();
            else
                out = QDateTime(date, time, Qt::UTC).addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
            break;
        }
        return true;
    }

private:
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    bool atEnd() const { return m_at >= m_text.size(); }
    static char16_t unit(QChar c) { return c.unicode(); }
    static char16_t unit(char c) { return char16_t(static_cast<unsigned char>(c)); } // bytes past ASCII match nothing
    // Has no bounds check of its own; callers test atEnd() first.
    char16_t at() const { return unit(m_text[m_at]); }
    bool take(char c)
    {
        if (atEnd() || at() != char16_t(c))
            return false;
        ++m_at;
        return true;
    }
    // Reads exactly `count` digits, leading zeros included. On failure the digits already read
    // stay consumed.
    bool number(int count, int &value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (atEnd() || !isDigit(at()))
                return false;
            value = value * 10 + (at() - u'0');
            ++m_at;
        }
        return true;
    }

    View m_text;
    qsizetype m_at = 0;
};

} // namespace

QDateTime parseIsoByPattern(const QString &text)
{
    // Trimming comes first because the pattern is anchored at both ends and would refuse
    // surrounding blanks.
    const QRegularExpressionMatch m = isoPattern().match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(capturedInt(m, 1), capturedInt(m, 2), capturedInt(m, 3));
    if (!date.isValid())
        return {};
    if (!m.hasCaptured(4))
        return core::Clock::at(date);

    int msec = 0;
    // Two zeros are added before cutting to three digits: "5" becomes "500", and "1234567" becomes
    // "123", cut and not rounded.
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
        // The offset carries its own sign here and is negated when applied: "-05:30" is -19800, so
        // 19800 seconds are added to reach UTC.
        const int offset = (hours * 3600 + minutes * 60) * (m.captured(9) == u"-" ? -1 : 1);
        return QDateTime(date, time, Qt::UTC).addSecs(-offset);
    }
    return core::Clock::at(date, time);
}

QDateTime parseIso(const QString &text)
{
    QDateTime quick;
    if (QuickIso<QStringView>(text).read(quick))
        return quick;
    return parseIsoByPattern(text);
}

QDateTime parseIso(QByteArrayView utf8)
{
    QDateTime quick;
    if (QuickIso<QByteArrayView>(utf8).read(quick))
        return quick;
    // The bytes are converted to a QString only on this slower path; the quick reading works on
    // them directly.
    return parseIsoByPattern(QString::fromUtf8(utf8));
}

QString toIsoUtc(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    // The "Z" is quoted, plain text to the formatter, so the time has to be converted to UTC
    // beforehand for the suffix to be true.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString toIsoLocal(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return core::Clock::inShop(time).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QString toDateParam(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString toDateParam(const QDateTime &time)
{
    // The conversion to shop time must come before date(): one instant can fall on different
    // calendar days in the shop and in UTC.
    return time.isValid() ? toDateParam(core::Clock::inShop(time).date()) : QString();
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatDate(const QDateTime &time)
{
    return time.isValid() ? formatDate(core::Clock::inShop(time).date()) : QString();
}

QString formatTime(const QDateTime &time)
{
    return time.isValid() ? core::Clock::inShop(time).toString(QStringLiteral("HH:mm")) : QString();
}

QString formatDateTime(const QDateTime &time)
{
    return time.isValid() ? core::Clock::inShop(time).toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

int buddhistYear(const QDate &date)
{
    return date.isValid() ? date.year() + 543 : 0;
}

} // namespace datetime
