#pragma once
// The REST client of the shop server's "/product-expirations": the lots, a lot's creation and
// deletion, and the lots expiring within a window of days. The resource answers with a "success"
// flag; this service makes its own English messages instead of the common Thai ones (the server's
// "error", a refused creation's "errors", "Network error: ..." or the operation's own text) and
// fails with "Exception: " and that message. Keeps no state; its holder makes one.
#include "models/stock/product_expiration.h"
#include "services/api/base_api_service.h"

#include <QDateTime>
#include <QList>

class ProductExpirationService final : public BaseApiService
{
public:
    ProductExpirationService();

    QCoro::Task<QList<ProductExpiration>> getAllProductExpirations() const;
    // The lot's local calendar date is sent. Created is an answer of 201, or of 200 with
    // "success" true (the lot is stored either way).
    QCoro::Task<ProductExpiration> createProductExpiration(
        QDateTime expirationDate, QString lotNumber, qint64 productId) const;
    QCoro::Task<void> deleteProductExpiration(qint64 id) const;
    QCoro::Task<ExpiringProductsReport> getExpiringProducts(int days) const;

    // The message a failure of an operation becomes (without the "Exception: " in front).
    static QString messageOf(const std::exception_ptr &failure, const QString &fallback, bool creation);
};
