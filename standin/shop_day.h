#pragma once
// The shop's calendar days. The shop keeps Thai time (seven hours ahead of UTC, no daylight
// saving) while every instant is stored in UTC, so a "yyyy-MM-dd" the program sends names the
// instants from that day's Thai midnight up to the next one, not the UTC date of the text.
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

    // The shop's time zone.
    static QTimeZone zone();
    // Today in the shop.
    static QDate today();
    // A stored instant ("2024-03-01T16:59:00.000Z" and the like) in the shop's time; invalid when
    // the text is no instant.
    static QDateTime timeOf(const QString &stored);
    // The shop day a stored instant falls on; invalid when the text is no instant.
    static QDate dayOf(const QString &stored);
    // The instant the shop day begins, as stored (UTC text).
    static QString startOf(const QDate &day);
    // A time a request sends, as stored (UTC text): one with a zone is that instant, one without
    // is the shop's wall-clock time; empty when the text is no ISO 8601 date-time.
    static QString storedOf(const QString &sent);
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
