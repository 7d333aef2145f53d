/*
 * Fetches the product pins in one request and converts the "data" value of the accepted answer
 * into records. A failure is passed to handleError and then thrown on, so the caller never gets a
 * partial list.
 */
#include "services/product_pin_service.h"

#include "models/record_json.h"
#include "services/answer_shape.h"

ProductPinService::ProductPinService()
    : BaseApiService(QStringLiteral("ProductPinService"))
{
}

QCoro::Task<QList<ProductPin>> ProductPinService::getProductPins() const
{
    // Worded as a failure, so only the catch block uses it.
    const QString op = QStringLiteral("ไม่สามารถดึงข้อมูล Product Pins ได้");
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูล Product Pins"));
        const QString path = QStringLiteral("/product-pins");
        const ApiResponse answer = co_await get(path);
        QList<ProductPin> pins = recordjson::listOf<ProductPin>(
            AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงข้อมูล Product Pins สำเร็จ"), pins.size());
        co_return pins;
    } catch (...) {
        handleError(std::current_exception(), op);
        throw;
    }
}
