#pragma once
// The shop's clock and calendar days. The shop keeps Thai time (Asia/Bangkok), and the server
// writes and sends every time as the shop's wall-clock time without a zone
// ("2024-03-01T11:06:00.000"), as a shop server does. Texts kept from before (with "Z" or an
// offset) still read as the instants they name, so every comparison goes through instantSql().
// A "yyyy-MM-dd" the program sends names the instants from that day's Thai midnight up to the next.
#include "resource_sql.h"

#include <QDate>
#include <QDateTime>
#include <QHttpServerResponse>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace standin {

class RequestContext;

class ShopDay final
{
public:
    ShopDay() = delete;

    // The shop's time zone: the one seam every time of the server goes through.
    static QTimeZone zone();
    // Now, and today, in the shop.
    static QDateTime now();
    static QDate today();
    // A time as the server stores and sends it: the shop's wall-clock time with milliseconds and
    // no zone.
    static QString text(const QDateTime &time);
    // A stored or sent time ("2024-03-01T11:06:00.000", "2024-03-01 11:06", "...Z", "...+07:00",
    // a bare date) in the shop's zone: a text with a zone is that instant, one without is the
    // shop's wall-clock time; invalid when the text is no ISO 8601 date or date-time.
    static QDateTime timeOf(const QString &stored);
    // The shop day a stored time falls on; invalid when the text is no time.
    static QDate dayOf(const QString &stored);
    // The instant the shop day begins, as a bound for instantSql() comparisons (UTC text).
    static QString startOf(const QDate &day);
    // An instant as a bound for instantSql() comparisons (UTC text).
    static QString boundOf(const QDateTime &time);
    // A time a request sends, as stored (the shop's wall-clock text); empty when the text is no
    // ISO 8601 date-time.
    static QString storedOf(const QString &sent);
    // A stored time as the server sends it: a text kept with a zone (from before) as the shop's
    // wall-clock time, any other text (zone-less, a bare date) as it is.
    static QString sentOf(const QString &stored);
    // An SQL expression of today's shop date ("yyyy-MM-dd"), whatever zone this machine keeps.
    static QString todaySql();
    // An SQL expression of the instant a stored time column names, as a Julian day number, to
    // compare with julianday() of a UTC bound or to order by. `column` is code, never request text.
    static QString instantSql(const QString &column);
};

// The stored instants on the shop days "start_date" .. "end_date" of a request, both included,
// either end left open when the request leaves it out.
class ShopDays final
{
public:
    // The request's range; none when a date it gives is not "yyyy-MM-dd".
    static std::optional<ShopDays> read(const RequestContext &ctx);
    // 400 for a request whose dates read() refused.
    static QHttpServerResponse refusal();
    ShopDays(const std::optional<QDate> &first, const std::optional<QDate> &last);

    // Conditions on `column` (a stored instant) added to `where`.
    void addTo(SqlWhere &where, const QString &column) const;
    // The same conditions as " AND ..." for a WHERE clause written out, their values appended.
    void appendTo(QString &where, QVariantList &values, const QString &column) const;
    bool contains(const QString &stored) const;

private:
    std::optional<QString> m_from; // first instant in range
    std::optional<QString> m_until; // first instant past the range
};

} // namespace standin
