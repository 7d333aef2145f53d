#pragma once
// The REST client of the shop server's transfers ("/stock-transfers"), which answer with a
// boolean "success", the payload under "data" and an "error" text. A call counts only when
// "success" is true. Its own failures are AppErrors whose text is "Exception: " and the message:
// the answer's "error" or the operation's English fallback, and for a transport failure a text of
// its own kind (time-out, no connection, 403, 404, a 422's "errors" one per line, else the body's
// "error" or "message"). Keeps no state; its holder is its only caller.
#include "models/shared/pagination.h"
#include "models/stock/stock_transfer.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

struct StockTransferPage
{
    QList<StockTransfer> transfers;
    Pagination pagination;
};

class StockTransferService final : public BaseApiService
{
public:
    StockTransferService();

    static constexpr int kPageSize = 20;

    QCoro::Task<StockTransferPage> getStockTransfers(int page, std::optional<QString> status) const;
    QCoro::Task<StockTransfer> getStockTransferById(qint64 id) const;
    QCoro::Task<StockTransfer> createStockTransfer(CreateStockTransferRequest request) const;
    QCoro::Task<void> updateStockTransfer(qint64 id, UpdateStockTransferRequest request) const;
    QCoro::Task<void> deleteStockTransfer(qint64 id) const;
    // Under the "Idempotency-Key" given, so a confirmation sent again after a lost answer moves
    // the goods once.
    QCoro::Task<void> confirmStockTransfer(qint64 id, QString idempotencyKey) const;
    QCoro::Task<QString> getNextTransferNumber() const;

    // The message a transport failure is reported with (without "Exception: ").
    static QString transportMessage(const ApiFailure &failure);
};
