#pragma once
// The REST client of the shop server's "/product-packaging" resource, as far as the session
// needs it: every packaging unit of the shop.
#include "models/product_packaging.h"
#include "services/base_api_service.h"

#include <QList>

class ProductPackagingService final : public BaseApiService
{
public:
    ProductPackagingService();

    // GET "/product-packaging"; with "success" true its "data"."packagings" list, otherwise a
    // failure with the answer's "error" (or "Failed to get packagings"). Failures pass through
    // handleError ("โหลด packaging ทั้งหมด") and reach the caller.
    QCoro::Task<QList<ProductPackaging>> getAllPackagings() const;
};
