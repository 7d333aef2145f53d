#pragma once
// The REST client of the shop server's "/product-packaging" resource: every unit of the shop, one
// product's units, and creation, update and deletion of a unit. A reply counts only when its
// "success" is the boolean true. Keeps no state but its client; every user makes its own.
#include "models/products/product_packaging.h"
#include "services/api/base_api_service.h"

#include <QList>

class ProductPackagingService final : public BaseApiService
{
public:
    ProductPackagingService();

    // Each operation: the answer's "data" (a unit, or "data"."packagings" for the lists) when
    // "success" is true; otherwise a failure with the answer's "error" or the operation's own
    // English fallback. Failures pass through handleError and reach the caller.
    QCoro::Task<QList<ProductPackaging>> getAllPackagings() const;
    QCoro::Task<QList<ProductPackaging>> getPackagingByProductId(qint64 productId) const;
    // Sends the product id the unit carries: the caller sets it first.
    QCoro::Task<ProductPackaging> createPackaging(ProductPackaging unit) const;
    QCoro::Task<ProductPackaging> updatePackaging(qint64 id, ProductPackaging unit) const;
    QCoro::Task<void> deletePackaging(qint64 id) const;

private:
    // The body of a successful reply, else AppError with its "error" or the fallback.
    static QJsonObject successful(const ApiResponse &answer, const QString &fallback);
    static QList<ProductPackaging> unitsOf(const ApiResponse &answer, const QString &fallback);
};
