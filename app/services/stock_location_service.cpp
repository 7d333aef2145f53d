/*
 * Fetches the on-hand quantities of one location and brings the accepted shapes of "data" to one
 * list of JSON records. The request method awaits the answer, passes it through
 * AnswerShape::accepted and hands "data" to the static reader, whose JsonError takes the same
 * catch path as a failed request.
 */
#include "services/stock_location_service.h"

#include "core/json_reader.h"
#include "services/answer_shape.h"

#include <QJsonArray>

StockLocationService::StockLocationService()
    : BaseApiService(QStringLiteral("StockLocationService"))
{
}

QList<QJsonObject> StockLocationService::readStockData(const QJsonValue &data)
{
    const auto fromList = [](const QJsonArray &items) {
        QList<QJsonObject> records;
        records.reserve(items.size());
        for (const QJsonValue &item : items) {
            // One element that is no object fails the whole list, so the caller gets all the
            // records or none.
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("Stock location products: an element is not an object"));
            records.append(item.toObject());
        }
        return records;
    };
    if (data.isArray())
        return fromList(data.toArray());
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("Stock location products: unexpected data format"));
    const QJsonObject map = data.toObject();
    // A "products" entry that is no array falls through to the id map below, where its name is no
    // number and the answer is refused.
    if (map.value(u"products").isArray())
        return fromList(map.value(u"products").toArray());
    QList<QJsonObject> records;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        bool ok = false;
        // {"12": 3.5} becomes product_id 12 with current_quantity 3.5, while a single key such as
        // "total" fails the whole answer. An empty object gives an empty list.
        const qint64 productId = it.key().toLongLong(&ok);
        const std::optional<double> quantity = core::JsonReader::toNumberLenient(it.value());
        if (!ok || !quantity)
            throw core::JsonError(QStringLiteral("Stock location products: unexpected data format"));
        records.append(QJsonObject {
            { QStringLiteral("product_id"), productId }, { QStringLiteral("current_quantity"), *quantity } });
    }
    return records;
}

QCoro::Task<QList<QJsonObject>> StockLocationService::getAllProductsInStockLocation(qint64 stockLocationId) const
{
    const QString op = QStringLiteral("ดึงสินค้าทั้งหมดในคลัง ID ") + QString::number(stockLocationId);
    try {
        logOperation(op);
        const QString path
            = QStringLiteral("/stock-locations/") + QString::number(stockLocationId) + QStringLiteral("/products");
        const ApiResponse answer = co_await get(path);
        QList<QJsonObject> records = readStockData(AnswerShape::accepted(answer, path).value(u"data"));
        logSuccess(op, records.size());
        co_return records;
    } catch (...) {
        handleError(std::current_exception(), op);
        throw;
    }
}
