/*
 * Reads, writes and deletes product pins over HTTP. The methods run the same course: log the
 * start, await a request inherited from BaseApiService, check the answer's shape, then log the
 * success. A failure in any of these steps lands in the method's own catch, which passes it to
 * handleError and throws it on. The methods share no data and need no order among themselves.
 */
#include "services/pins/product_pin_service.h"

#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

namespace {

QString pinDetail(qint64 pinId)
{
    return QStringLiteral("pinId: ") + QString::number(pinId);
}

} // namespace

ProductPinService::ProductPinService()
    : BaseApiService(QStringLiteral("ProductPinService"))
{
}

QCoro::Task<QList<ProductPin>> ProductPinService::getProductPins() const
{
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูล Product Pins"), QStringLiteral("all pins"));
        const QString path = QStringLiteral("/product-pins");
        const ApiResponse answer = co_await get(path);
        // The list is taken only from an accepted answer; a refusal or a wrongly shaped "data"
        // goes to the catch below instead of giving a partial list.
        QList<ProductPin> pins = recordjson::listOf<ProductPin>(
            AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงข้อมูล Product Pins สำเร็จ"),
            QString(QStringLiteral("total: ") + QString::number(pins.size())));
        co_return pins;
    } catch (...) {
        // Runs before handleError, so an exception it throws on leaves at once and is not reported
        // there.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ไม่สามารถดึงข้อมูล Product Pins ได้"));
        // Reached only when handleError returns. The exception still goes on, because an empty
        // list would read as a board without pins.
        throw;
    }
}

QCoro::Task<ProductPin> ProductPinService::createOrUpdatePin(qint64 pinId, qint64 productId, qint64 type) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้าง/อัปเดต Product Pin"),
            QString(pinDetail(pinId) + QStringLiteral(", productId: ") + QString::number(productId)
                + QStringLiteral(", type: ") + QString::number(type)));
        const QString path = QStringLiteral("/product-pins");
        const QJsonObject body { { QStringLiteral("id"), pinId }, { QStringLiteral("product_id"), productId },
            { QStringLiteral("type"), type } };
        const ApiResponse answer = co_await post(path, body);
        ProductPin pin = ProductPin::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("สร้าง/อัปเดต Product Pin สำเร็จ"), pinDetail(pinId));
        co_return pin;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ไม่สามารถสร้าง/อัปเดต Product Pin ได้"));
        throw;
    }
}

QCoro::Task<void> ProductPinService::deletePin(qint64 pinId) const
{
    try {
        logOperation(QStringLiteral("กำลังลบ Product Pin"), pinDetail(pinId));
        const QString path = QStringLiteral("/product-pins/") + QString::number(pinId);
        const ApiResponse answer = co_await del(path);
        // An answer that is not a JSON object has nothing to check and counts as a finished
        // delete.
        if (answer.isJsonObject())
            AnswerShape::accepted(answer, path); // a refusal in a 2xx body is no delete
        logSuccess(QStringLiteral("ลบ Product Pin สำเร็จ"), pinDetail(pinId));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ไม่สามารถลบ Product Pin ได้"));
        throw;
    }
}
