/*
 * Loads the packaging units and checks the answer's "success" flag itself instead of using
 * AnswerShape. A refused answer is turned into an AppError inside the try, so it takes the same
 * way through handleError to the caller as a failed request.
 */
#include "services/product_packaging_service.h"

#include "models/record_json.h"
#include "services/api_exceptions.h"

ProductPackagingService::ProductPackagingService()
    : BaseApiService(QStringLiteral("ProductPackagingService"))
{
}

QCoro::Task<QList<ProductPackaging>> ProductPackagingService::getAllPackagings() const
{
    const QString op = QStringLiteral("โหลด packaging ทั้งหมด");
    try {
        logOperation(op);
        const QString path = QStringLiteral("/product-packaging");
        const ApiResponse answer = co_await get(path);
        const QJsonObject body = answer.object();
        // toBool gives false for a missing key or a non-boolean, so "success": "true" as text also
        // counts as a refusal.
        if (body.value(u"success").toBool() != true) {
            const QJsonValue error = body.value(u"error");
            throw AppError(error.isString() ? error.toString() : QStringLiteral("Failed to get packagings"));
        }
        QList<ProductPackaging> units = recordjson::listOf<ProductPackaging>(
            body.value(u"data").toObject().value(u"packagings"), QStringLiteral("data.packagings"));
        logSuccess(op, units.size());
        co_return units;
    } catch (...) {
        handleError(std::current_exception(), op);
        throw;
    }
}
