#pragma once
// What the sales history screens decide about recorded sales: the list's filters and the query
// they make, a sale card's texts, and the detail screen's derived values (which actions a sale
// offers, its customer, the tax row's label, the money received). Stateless except the filter
// value, which the sales list owns.
#include "models/sales/sale.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace saleshistory {

// The sales list's filter (its paging is the list's own).
struct SalesListFilter
{
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    bool mine = true;
    std::optional<QString> billNumber; // never empty

    // The last 7 days (6 days ago to today), the current user's sales.
    static SalesListFilter initial(const QDateTime &now);
    void setBillNumber(const QString &text); // empty: no filter
    // "d MMM yyyy – d MMM yyyy" in Thai, or "เลือกวันที่" while either date is missing.
    QString dateButtonText() const;
    static QString dateText(const QDate &date); // "d MMM yyyy" in Thai
    // "yyyy-MM-dd" of each date, when set.
    std::optional<QString> startText() const;
    std::optional<QString> endText() const;
    // The user id the query carries: the current user's while "mine", none otherwise.
    std::optional<qint64> userIdFor(std::optional<qint64> currentUserId) const;
};

// Status texts of a sale card, matched without regard to case; others in upper case.
QString statusText(const QString &status);
// "completed" and "success" exactly.
bool isSuccessStatus(const QString &status);
// The bill number, or "Bill #" and the id.
QString billTitle(const Sale &sale);
// "d MMM yyyy at HH:mm" in Thai, as the server's text gives the time (no conversion).
QString cardTimeText(const QDateTime &time);

// The detail screen's actions need a status of "completed", "success", "debt" or "partial".
bool hasActionStatus(const Sale &sale);
// Both the customer's id and name are present.
bool hasCustomer(const Sale &sale);
// Not a refund bill, and refund_info missing or refundable.
bool canRefund(const Sale &sale);
double totalReceived(const Sale &sale);
double netCollected(const Sale &sale);
// "MMM dd, yyyy 'at' HH:mm" as the server's text gives the time.
QString detailTimeText(const QDateTime &time);

} // namespace saleshistory
