/*
 * Turns packaging calls into HTTP requests and checks each reply in two layers: successful()
 * accepts or refuses the envelope, then unitsOf() or ProductPackaging::fromJson reads what is
 * inside. Each operation is a coroutine that awaits one request and logs success only after the
 * reply was accepted. The handlers share one order: rethrowIfOwnerGone(), then handleError(), then
 * a bare throw that hands the same exception to the caller.
 */
#include "services/products/product_packaging_service.h"

#include "models/shared/record_json.h"
#include "services/api/api_exceptions.h"

namespace {

// Update and delete address a unit through this path: id 7 gives "/product-packaging/7". Creation
// posts to the bare resource instead.
QString unitPath(qint64 id)
{
    return QStringLiteral("/product-packaging/") + QString::number(id);
}

} // namespace

ProductPackagingService::ProductPackagingService()
    : BaseApiService(QStringLiteral("ProductPackagingService"))
{
}

// Throws JsonError when the reply is no JSON object and AppError when the server refused, so code
// after this call can take the envelope as accepted.
QJsonObject ProductPackagingService::successful(const ApiResponse &answer, const QString &fallback)
{
    if (!answer.isJsonObject())
        throw core::JsonError(QStringLiteral("the packaging answer is not a JSON object"));
    const QJsonObject body = answer.object();
    // The comparison covers type as well as value: a missing key, the string "true" and the number
    // 1 all differ from the boolean and are refused.
    if (body.value(u"success") != QJsonValue(true)) {
        // An "error" that is absent or not a string gives way to the fallback.
        const QJsonValue error = body.value(u"error");
        throw AppError(error.isString() ? error.toString() : fallback);
    }
    return body;
}

// Shared by both list reads: checks the envelope first, then steps through "data" to its
// "packagings" list.
QList<ProductPackaging> ProductPackagingService::unitsOf(const ApiResponse &answer, const QString &fallback)
{
    const QJsonObject body = successful(answer, fallback);
    const core::JsonReader reader(body, QStringLiteral("product_packaging answer"));
    return recordjson::listOf<ProductPackaging>(
        core::JsonReader(reader.requireObject(QStringLiteral("data")), QStringLiteral("data"))
            .requireArray(QStringLiteral("packagings")),
        QStringLiteral("data.packagings"));
}

QCoro::Task<QList<ProductPackaging>> ProductPackagingService::getAllPackagings() const
{
    const QString op = QStringLiteral("โหลด packaging ทั้งหมด");
    try {
        logOperation(QStringLiteral("กำลังโหลด packaging ทั้งหมด"));
        const ApiResponse answer = co_await get(QStringLiteral("/product-packaging"));
        QList<ProductPackaging> units = unitsOf(answer, QStringLiteral("Failed to get packagings"));
        logSuccess(QStringLiteral("โหลด packaging ทั้งหมดสำเร็จ"),
            QString(QString::number(units.size()) + QStringLiteral(" รายการ")));
        co_return units;
    } catch (...) {
        // Comes before handleError, so a call whose owner is gone can leave here without reaching
        // it.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QList<ProductPackaging>> ProductPackagingService::getPackagingByProductId(qint64 productId) const
{
    const QString op = QStringLiteral("โหลด packaging ของสินค้า");
    try {
        logOperation(QStringLiteral("กำลังโหลด packaging ของสินค้า"),
            QString(QStringLiteral("Product ID: ") + QString::number(productId)));
        const ApiResponse answer
            = co_await get(QStringLiteral("/product-packaging/product/") + QString::number(productId));
        QList<ProductPackaging> units = unitsOf(answer, QStringLiteral("Failed to get product packagings"));
        logSuccess(
            QStringLiteral("โหลด packaging สำเร็จ"), QString(QString::number(units.size()) + QStringLiteral(" รายการ")));
        co_return units;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ProductPackaging> ProductPackagingService::createPackaging(ProductPackaging unit) const
{
    const QString op = QStringLiteral("สร้าง packaging");
    try {
        logOperation(QStringLiteral("กำลังสร้าง packaging"), unit.name);
        const ApiResponse answer = co_await post(QStringLiteral("/product-packaging"), unit.toCreateJson());
        const QJsonObject body = successful(answer, QStringLiteral("Failed to create packaging"));
        ProductPackaging created
            = ProductPackaging::fromJson(core::JsonReader(body).requireObject(QStringLiteral("data")));
        logSuccess(QStringLiteral("สร้าง packaging สำเร็จ"), created.name);
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ProductPackaging> ProductPackagingService::updatePackaging(qint64 id, ProductPackaging unit) const
{
    const QString op = QStringLiteral("อัปเดต packaging");
    try {
        logOperation(QStringLiteral("กำลังอัปเดต packaging"), QString(QStringLiteral("ID: ") + QString::number(id)));
        const ApiResponse answer = co_await put(unitPath(id), unit.toUpdateJson());
        const QJsonObject body = successful(answer, QStringLiteral("Failed to update packaging"));
        // The result is built from the record in the reply, not from the unit that was sent, so
        // values the server set or changed reach the caller.
        ProductPackaging updated
            = ProductPackaging::fromJson(core::JsonReader(body).requireObject(QStringLiteral("data")));
        logSuccess(QStringLiteral("อัปเดต packaging สำเร็จ"), updated.name);
        co_return updated;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<void> ProductPackagingService::deletePackaging(qint64 id) const
{
    const QString op = QStringLiteral("ลบ packaging");
    try {
        logOperation(QStringLiteral("กำลังลบ packaging"), QString(QStringLiteral("ID: ") + QString::number(id)));
        const ApiResponse answer = co_await del(unitPath(id));
        // The returned body is dropped: the call is made for its throw, since a refusal can arrive
        // as an ordinary reply whose "success" is not true.
        successful(answer, QStringLiteral("Failed to delete packaging"));
        logSuccess(QStringLiteral("ลบ packaging สำเร็จ"), QString(QStringLiteral("ID: ") + QString::number(id)));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
