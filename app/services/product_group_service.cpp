/*
 * Sends the requests for product groups and turns the answers into ProductGroup records, or into
 * plain JSON for the stock report. Each request coroutine runs the same course: log the start,
 * build the path, await the answer, check it through AnswerShape, take out the result, log
 * success. The two switches are ordinary functions that hand their action and log texts to
 * switchGroup. A failure at one of these steps lands in the method's own catch block, which calls
 * rethrowIfOwnerGone, then handleError, and throws again, so the caller must still catch it.
 * Nothing is cached: a repeated call sends a new request.
 */
#include "services/product_group_service.h"

#include "models/record_json.h"
#include "services/answer_shape.h"

ProductGroupService::ProductGroupService()
    : BaseApiService(QStringLiteral("ProductGroupService"))
{
}

QCoro::Task<QList<ProductGroup>> ProductGroupService::getProductGroups() const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการกลุ่มสินค้า"), QStringLiteral("all"));
        const QString path = QStringLiteral("/product-groups");
        const ApiResponse answer = co_await get(path);
        // Conversion stands inside the try and before logSuccess, so a list that fails to convert
        // is reported as a failed operation.
        QList<ProductGroup> groups
            = recordjson::listOf<ProductGroup>(AnswerShape::dataArray(answer, path), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการกลุ่มสินค้าสำเร็จ"), QStringLiteral("จำนวน: %1").arg(groups.size()));
        co_return groups;
    } catch (...) {
        // Must stay ahead of handleError: when it throws, control leaves the block here and
        // handleError does not run.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการกลุ่มสินค้า"));
        throw;
    }
}

// The texts are taken by value because this is a coroutine: its frame keeps its own copies, which
// are still read after the await, when the caller's temporaries are gone.
QCoro::Task<ProductGroup> ProductGroupService::switchGroup(
    qint64 id, QString action, QString start, QString done, QString op) const
{
    try {
        logOperation(start, QStringLiteral("id: %1").arg(id));
        const QString path = QStringLiteral("/product-groups/%1/").arg(id) + action;
        const ApiResponse answer = co_await post(path);
        ProductGroup group = ProductGroup::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(done);
        co_return group;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ProductGroup> ProductGroupService::activateProductGroup(qint64 id) const
{
    return switchGroup(id, QStringLiteral("activate"), QStringLiteral("กำลังเปิดการใช้งานกลุ่มสินค้า"),
        QStringLiteral("เปิดการใช้งานกลุ่มสินค้าสำเร็จ"), QStringLiteral("เปิดการใช้งานกลุ่มสินค้า"));
}

QCoro::Task<ProductGroup> ProductGroupService::disableProductGroup(qint64 id) const
{
    return switchGroup(id, QStringLiteral("disable"), QStringLiteral("กำลังปิดการใช้งานกลุ่มสินค้า"),
        QStringLiteral("ปิดการใช้งานกลุ่มสินค้าสำเร็จ"), QStringLiteral("ปิดการใช้งานกลุ่มสินค้า"));
}

QCoro::Task<void> ProductGroupService::deleteProductGroup(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบกลุ่มสินค้า"), QStringLiteral("id: %1").arg(id));
        const QString path = QStringLiteral("/product-groups/%1").arg(id);
        // The result of accepted is dropped because there is no record to return; only an
        // exception from this line keeps logSuccess from running.
        AnswerShape::accepted(co_await del(path), path);
        logSuccess(QStringLiteral("ลบกลุ่มสินค้าสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบกลุ่มสินค้า"));
        throw;
    }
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
        rethrowIfOwnerGone();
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
        // Tests presence and not the number: 0 is sent as "0", while an absent value leaves the
        // query empty.
        if (stockLocationId)
            query.append({ QStringLiteral("stock_location_id"), QString::number(*stockLocationId) });
        const ApiResponse answer = co_await get(path, query);
        QJsonObject body = AnswerShape::accepted(answer, path);
        logSuccess(op);
        co_return body;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
