#pragma once
// The application-wide holder of the stock locations, created by the application root at its
// first use: the list of every location (active and not) for the pickers of many screens, backed
// by a 24-hour device copy, and the forwarding of the location screens' calls to the service,
// after which the copy is dropped and the list loaded again.
#include "core/change_notifier.h"
#include "models/shared/pagination.h"
#include "models/stock/stock_location.h"
#include "services/stock/stock_location_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class StockLocationProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StockLocationProvider)

public:
    explicit StockLocationProvider(QObject *parent = nullptr);

    const QList<StockLocation> &stockLocations() const { return m_stockLocations; }
    bool isLoading() const { return m_isLoading; }

    // A fresh, non-empty device copy, else the server's list (then saved). When the server
    // fails, a copy of any age serves; without one the list stays as it was. Never fails.
    QCoro::Task<void> loadStockLocations();
    // None on any failure (no default location, a transport failure).
    QCoro::Task<std::optional<StockLocation>> getDefaultStockLocation();
    // The active locations straight from the server; the list is not touched.
    QCoro::Task<QList<StockLocation>> getAllStockLocations();
    QCoro::Task<PaginationResponse<StockLocation>> getStockLocations(
        std::optional<bool> isActive, int perPage, int page, std::optional<QString> search);
    // Server failures reach the caller and leave the list alone. After the server took the
    // change, the copy is dropped and the list reloaded; a copy that cannot be dropped is only
    // logged (the change was made).
    QCoro::Task<StockLocation> createStockLocation(StockLocation location);
    QCoro::Task<StockLocation> updateStockLocation(qint64 id, StockLocation location);
    QCoro::Task<void> deleteStockLocation(qint64 id);

private:
    void setLoading(bool loading);
    QCoro::Task<void> refreshAfterChange();

    StockLocationService m_service;
    QList<StockLocation> m_stockLocations;
    bool m_isLoading = false;
};
