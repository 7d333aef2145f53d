#pragma once
// The checks every stock move of the stand-in makes before it moves anything: quantities are
// finite and bounded, and a transfer or requisition never takes a location below zero (a sale
// may, as the counter's stock warnings expect). Used by the document, transfer and requisition
// routes.
#include <QHttpServerResponse>
#include <QJsonValue>
#include <QMap>
#include <QSqlQuery>

#include <optional>

namespace standin {

class StockGuard final
{
public:
    StockGuard() = delete;

    // The largest quantity any stock line may carry.
    static constexpr double kMaxQuantity = 1e9;

    // A JSON number that is finite and at most kMaxQuantity in size.
    static bool boundedQuantity(const QJsonValue &value);
    // The product's stock at the location; 0 where it was never held.
    static double onHand(QSqlQuery &query, qint64 location, qint64 product);
    // A 409 naming the first product whose stock at `location` is less than what `taken`
    // (product id → quantity) takes, with what is there; none when the location holds it all.
    static std::optional<QHttpServerResponse> refuseShortfall(
        QSqlQuery &query, qint64 location, const QMap<qint64, double> &taken);
};

} // namespace standin
