#pragma once
// The pieces the stand-in's books tests (conservation, money, the week of records) build their
// requests from: an admin's JSON call, sale lines and payments of the demo shop's methods.
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace bookstest {

// The demo shop's payment methods; the pay-later one is seeded with the demo's debts.
constexpr qint64 kCash = 1;
constexpr qint64 kTransfer = 2;
constexpr qint64 kPayLater = 4;

// A request signed in as the admin, with `body` as JSON (none when empty).
inline StandinClient::Result call(StandinClient &client, const standin::StandinServer &shop, const QByteArray &verb,
    const QString &path, const QJsonObject &body = {})
{
    return client.signedCall(
        shop, verb, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact));
}

inline QJsonObject saleLine(qint64 product, double quantity, double price)
{
    return { { QStringLiteral("product_id"), product }, { QStringLiteral("quantity"), quantity },
        { QStringLiteral("price"), price } };
}

inline QJsonObject paidBy(qint64 method, double amount)
{
    return { { QStringLiteral("method_id"), method }, { QStringLiteral("amount"), amount } };
}

} // namespace bookstest
