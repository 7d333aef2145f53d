#pragma once
// The application-wide holder of the expiry lots, created by the application root at its first
// use: the lot list and the report of soon-expiring lots (each load taking only its latest
// request's answer; the loading flag stays on until that one ends), a lot's creation and
// deletion, and the creation of many lots one after another. The management, entry and report
// screens read and change lots only through it; no failure escapes it.
#include "core/change_notifier.h"
#include "models/stock/product_expiration.h"
#include "providers/shared/paged_list.h"
#include "services/stock/product_expiration_service.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ProductExpirationProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductExpirationProvider)

public:
    explicit ProductExpirationProvider(QObject *parent = nullptr);

    const QList<ProductExpiration> &expirations() const { return m_expirations; }
    const std::optional<ExpiringProductsReport> &expiringReport() const { return m_expiringReport; }
    bool isLoading() const { return m_loadingLots || m_loadingReport; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<void> loadAllExpirations();
    QCoro::Task<void> loadExpiringProducts(int days);
    // A new lot goes to the top of the list; false with the error text on a failure.
    QCoro::Task<bool> createProductExpiration(QDateTime expirationDate, QString lotNumber, qint64 productId);
    QCoro::Task<bool> deleteProductExpiration(qint64 id);
    // The entries in order, each after the one before; a failure neither stops the run nor undoes
    // the lots made before it.
    QCoro::Task<BulkExpirationResult> createMultipleExpirations(QList<ExpirationEntry> entries);

private:
    ProductExpirationService m_service;
    QList<ProductExpiration> m_expirations;
    std::optional<ExpiringProductsReport> m_expiringReport;
    LatestRequest m_latestLots;
    LatestRequest m_latestReport;
    bool m_loadingLots = false;
    bool m_loadingReport = false;
    std::optional<QString> m_error;
};
