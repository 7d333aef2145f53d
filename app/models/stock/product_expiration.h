#pragma once
// Expiry lots as "/product-expirations" answers them: one lot of a product with its expiry date,
// the report of the lots expiring within a window of days, the entry a bulk creation takes, and
// the whole days left to a lot's expiry with the band they fall in.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct ProductExpiration final
{
    qint64 id = 0;
    QString lotNumber;
    qint64 productId = 0;
    std::optional<QString> productName;
    std::optional<QString> productBarcode;
    QDateTime expirationDate; // a date alone is local midnight of that day
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<qint64> daysUntilExpiration; // the server's count

    // A missing required key, a value of another kind or a date that does not parse throws
    // core::JsonError.
    static ProductExpiration fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    friend bool operator==(const ProductExpiration &, const ProductExpiration &) = default;
};

struct ExpiringProductsReport final
{
    qint64 daysFilter = 0;
    qint64 count = 0;
    QList<ProductExpiration> items;

    static ExpiringProductsReport fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One lot of a bulk creation.
struct ExpirationEntry final
{
    QString lotNumber;
    qint64 productId = 0;
    QDateTime expirationDate;
};

struct BulkExpirationResult final
{
    int success = 0;
    int failed = 0;
    QStringList errors;
};

namespace expiry {

enum class Band { expired, critical, warning, normal };
// Whole days from `now` to the expiry, cut toward zero: the day of expiry is 0 all day long and
// turns to -1 only once a full day has passed since its start.
qint64 daysUntil(const QDateTime &expiration, const QDateTime &now);
// The days a report row shows: the server's count when it gave one, else daysUntil.
qint64 reportDays(const ProductExpiration &lot, const QDateTime &now);
// Below 0 expired; 0 to 7 critical; 8 to 30 warning; above 30 normal.
Band bandOf(qint64 days);
// The calendar date the lot is sent with: the local date of the chosen time, "yyyy-MM-dd".
QString dateText(const QDateTime &expiration);

} // namespace expiry
