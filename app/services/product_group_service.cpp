#include "services/product_group_service.h"

#include "models/record_json.h"
#include "services/answer_shape.h"

ProductGroupService::ProductGroupService()
    : BaseApiService(QStringLiteral("ProductGroupService"))
{
}

QCoro::Task<QList<ProductGroup>> ProductGroupService::getProductGroupsWithAttributes() const
{
    const QString op = QStringLiteral("ดึงรายการกลุ่มสินค้าพร้อม attributes");
    try {
        logOperation(op);
        const QString path = QStringLiteral("/product-groups/with-attributes");
        const ApiQuery query { { QStringLiteral("include_values"), true } };
        const ApiResponse answer = co_await get(path, query);
        QList<ProductGroup> groups = recordjson::listOf<ProductGroup>(
            AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(op, groups.size());
        co_return groups;
    } catch (...) {
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QJsonObject> ProductGroupService::getProductGroupStockReport(std::optional<qint64> stockLocationId) const
{
    const QString op = QStringLiteral("ดึงรายงานสต็อก Product Groups");
    try {
        logOperation(op);
        const QString path = QStringLiteral("/product-groups/stock-report");
        ApiQuery query;
        if (stockLocationId)
            query.append({ QStringLiteral("stock_location_id"), QString::number(*stockLocationId) });
        const ApiResponse answer = co_await get(path, query);
        QJsonObject body = AnswerShape::accepted(answer, path);
        logSuccess(op);
        co_return body;
    } catch (...) {
        handleError(std::current_exception(), op);
        throw;
    }
}
