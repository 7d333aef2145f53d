/*
 * Asks the server to calculate a cart and returns the result as a CartCalculation. The lines are
 * wrapped as {"items": [...]} and posted; the reply is checked and read, its subtotal and tax are
 * logged, and the calculation is returned. Both the request and the reading happen inside one try,
 * so a refused or malformed reply also passes through handleError.
 */
#include "services/sale_service.h"

#include "core/json_reader.h"

#include <QJsonArray>

namespace {

const QString kOperation = QStringLiteral("คำนวณ Cart");

QJsonObject requestBody(const QList<QJsonObject> &items)
{
    QJsonArray lines;
    for (const QJsonObject &item : items)
        lines.append(item);
    return QJsonObject { { QStringLiteral("items"), lines } };
}

// The reply's "data" as a calculation; a reply that is not a success is a failure.
CartCalculation calculationOf(const QJsonObject &body)
{
    // QJsonValue compares type as well as value, so a missing "success", the text "true" or the
    // number 1 is refused just like false.
    if (body.value(u"success") != QJsonValue(true))
        throw core::JsonError(QStringLiteral("the calculation's \"success\" is not true"));
    const QJsonValue data = body.value(u"data");
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("JSON field \"data\": not an object"));
    return CartCalculation::fromJson(data.toObject());
}

QVariant summaryText(const CartCalculation &calculation)
{
    return QVariant(QStringLiteral("subtotal: ") + QString::number(calculation.summary.subtotal)
        + QStringLiteral(", tax: ") + QString::number(calculation.summary.tax));
}

} // namespace

SaleService::SaleService()
    : BaseApiService(QStringLiteral("SaleService"))
{
}

QCoro::Task<CartCalculation> SaleService::calculateCart(QList<QJsonObject> items) const
{
    try {
        logOperation(
            QStringLiteral("กำลังคำนวณ Cart"), QVariant(QStringLiteral("items: ") + QString::number(items.size())));
        const ApiResponse answer = co_await post(QStringLiteral("/sales/calculate"), requestBody(items));
        const CartCalculation calculation = calculationOf(answer.object());
        logSuccess(QStringLiteral("คำนวณ Cart สำเร็จ"), summaryText(calculation));
        co_return calculation;
    } catch (...) {
        handleError(std::current_exception(), kOperation);
        throw;
    }
}
