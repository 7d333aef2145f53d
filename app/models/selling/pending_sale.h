#pragma once
// A sale between the cashier's tap and a definite answer from the server, kept on the device so
// that one checkout ends as exactly one sale: the body as posted, the cart it came from (to give
// it back when the sale was not recorded), the "Idempotency-Key" made for it, the cashier and the
// time it was written, then the sale once recorded and each after-effect as it is done (a restart
// runs only those not yet done).
#include "models/selling/held_bill.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

struct PendingSale final
{
    // The steps after a recorded sale, in the order they run; each is noted once done.
    static constexpr const char *kCreditTopUp = "credit_top_up";
    static constexpr const char *kCreditDeduction = "credit_deduction";
    static constexpr const char *kCustomerPackages = "customer_packages";
    static constexpr const char *kPackageUsage = "package_usage";
    static constexpr const char *kStock = "stock";

    QString key; // the "Idempotency-Key": a UUID made on the device
    QJsonObject body; // POST "/sales" exactly as sent
    HeldBill cart; // the cart as it was at the tap
    std::optional<qint64> userId; // the cashier, to find the sale among theirs
    std::optional<qint64> shiftId; // the body's "shift_id", to find the sale in its shift
    std::optional<qint64> terminalId; // this till's terminal, to find a sale made without a shift
    QDateTime createdAt; // UTC, when the record was written
    std::optional<QJsonObject> sale; // the recorded sale, once known
    QStringList done; // after-effects done

    // A new record with a fresh key, written now.
    static PendingSale make(QJsonObject body, HeldBill cart, std::optional<qint64> userId, const QDateTime &now,
        std::optional<qint64> terminalId = std::nullopt);

    bool isRecorded() const { return sale.has_value(); }
    // Whether a sale of the server is this one: created (by the server's clock) no earlier than
    // `notBefore`, by the same cashier where both sides say, in the same shift, with the same
    // total (to the satang) and the same lines (product, quantity and price, in any order). Where
    // either side names no shift, only a sale of this terminal is taken ("pos_terminal_id" on
    // both), or another till's identical sale would settle this one. A sale without a creation
    // time is never taken: it may be older than the record.
    bool matches(const Sale &recorded, const QDateTime &notBefore) const;
    // The earliest creation time, by the server's clock, of a sale that may be this one: when
    // the record was written, moved by the server's clock offset (none measured: `unmeasured`
    // earlier), less a few seconds for the offset's own error.
    QDateTime lookUpStart(std::optional<std::chrono::seconds> clockOffset, std::chrono::seconds unmeasured) const;
    static constexpr std::chrono::seconds kOffsetError { 5 };
    // A recorded sale in the form Sale::fromJson reads back whole (Sale::toJson is the
    // request's form and leaves out the id, the bill number and the names).
    static QJsonObject saleRecord(const Sale &recorded);
    // Whether two bodies of POST "/sales" sell the same: same total and the same lines.
    static bool sameSale(const QJsonObject &a, const QJsonObject &b);
    bool isDone(const char *step) const { return done.contains(QLatin1String(step)); }

    // Throws core::JsonError on a record that is not of this form. A "sale" that Sale::fromJson
    // refuses is read as absent: the record is then settled again by its key.
    static PendingSale fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};
