#pragma once
// The REST client of the stock counts saved on the server ("/countings") and their lines. Made by
// CountingProvider, which owns it. Every failure goes through handleError with the operation's
// Thai name and is thrown on; a record that cannot be read fails the operation the same way.
#include "models/counting/counting.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

// The first page of countings: the records and the server's page object as it came.
struct CountingPage final
{
    QList<Counting> countings;
    QJsonObject pagination;
};

class CountingService final : public BaseApiService
{
public:
    CountingService();

    // GET "/countings", page 1 of 20, "status" only when given.
    QCoro::Task<CountingPage> getCountings(std::optional<int> status = std::nullopt) const;
    QCoro::Task<Counting> getCounting(qint64 id) const;
    QCoro::Task<Counting> createCounting(QString name) const;
    QCoro::Task<Counting> updateCounting(qint64 id, QString name) const;
    QCoro::Task<void> deleteCounting(qint64 id) const;
    // "qty" always goes as a real (5 as 5.0).
    QCoro::Task<CountingItem> addCountingItem(qint64 countingId, qint64 productId, double qty) const;
    QCoro::Task<CountingItem> updateCountingItem(qint64 countingId, qint64 itemId, double qty) const;
    QCoro::Task<void> deleteCountingItem(qint64 countingId, qint64 itemId) const;
};
