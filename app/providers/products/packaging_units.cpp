/*
 * Sends packaging changes to the server and repeats them in the device cache afterwards. The order
 * matters: a refused request throws before the cache line is reached, so the cache does not take a
 * change the server turned down. save and remove turn exceptions into a text, while load lets them
 * through.
 */
#include "providers/products/packaging_units.h"

#include "services/api/api_exceptions.h"
#include "services/products/packaging_cache_service.h"
#include "services/products/product_packaging_service.h"

namespace packagingunits {

QCoro::Task<QList<ProductPackaging>> load(qint64 productId)
{
    const ProductPackagingService service;
    co_return co_await service.getPackagingByProductId(productId);
}

// Describes the exception in flight, so it has to be called from inside a catch block.
QString failureText()
{
    return QStringLiteral("เกิดข้อผิดพลาด: ") + describeCurrentFailure();
}

QCoro::Task<std::optional<QString>> save(
    qint64 productId, std::optional<ProductPackaging> edited, ProductPackaging unit)
{
    const ProductPackagingService service;
    const PackagingCacheService cache;
    try {
        if (!edited) {
            // Overrides the unit's own product id, which buildUnit sets to 0 when adding.
            const ProductPackaging created = co_await service.createPackaging(unit.copyWith(productId));
            cache.addPackagingToCache(productId, created);
        } else {
            const ProductPackaging updated = co_await service.updatePackaging(edited->id, unit.copyWith(productId));
            cache.updatePackagingInCache(productId, updated);
        }
    } catch (...) {
        co_return failureText();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> remove(qint64 productId, qint64 unitId)
{
    const ProductPackagingService service;
    try {
        co_await service.deletePackaging(unitId);
        PackagingCacheService().removePackagingFromCache(productId, unitId);
    } catch (...) {
        co_return failureText();
    }
    co_return std::nullopt;
}

} // namespace packagingunits
