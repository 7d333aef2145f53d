#pragma once
// The REST client of the shop server's count sheets ("/stock-adjustments"): the first page of 20
// sheets, one sheet, its create, change, delete and confirmation, the next number to show, and the
// stock of one product at one location. Keeps no state; its holder is its only caller.
#include "models/stock/stock_adjustment.h"
#include "models/stock/stock_location.h"
#include "services/api/base_api_service.h"

#include <QCoroTask>
#include <optional>

class StockAdjustmentService final : public BaseApiService
{
public:
    StockAdjustmentService();

    // Every operation but getProductStock passes its failures through handleError with its Thai
    // operation name, and a reply it cannot read fails the same way.
    QCoro::Task<StockAdjustmentList> getStockAdjustments(std::optional<QString> status) const;
    QCoro::Task<StockAdjustment> getStockAdjustmentById(qint64 id) const;
    QCoro::Task<StockAdjustment> createStockAdjustment(StockAdjustment adjustment) const;
    QCoro::Task<StockAdjustment> updateStockAdjustment(qint64 id, StockAdjustment adjustment) const;
    QCoro::Task<void> deleteStockAdjustment(qint64 id) const;
    // Sends no body, only the id and the "Idempotency-Key" given: the server confirms the sheet
    // as it last stored it, once.
    QCoro::Task<StockAdjustment> confirmStockAdjustment(qint64 id, QString idempotencyKey) const;
    QCoro::Task<QString> getNextAdjustmentNumber() const;
    // None on any failure (printed), a reply without "data" included; never throws.
    QCoro::Task<std::optional<StockLocationProduct>> getProductStock(qint64 locationId, qint64 productId) const;
};
