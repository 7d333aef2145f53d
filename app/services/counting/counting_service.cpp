/*
 * Sends the requests for counting documents and their product lines and turns the answers into
 * records. The methods share one course: log the start, build the path with the helpers below,
 * await the request, check the answer through AnswerShape and log the success. A failure at one of
 * these steps lands in the method's catch block, which ends in an exception for the caller. No
 * state is kept between calls, so a changed document or line reaches the caller just as the
 * returned record.
 */
#include "services/counting/counting_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"
#include "utils/number_format.h"

#include <QJsonArray>

namespace {

QString countingPath(qint64 id)
{
    return QStringLiteral("/countings/") + QString::number(id);
}

// Built on countingPath, so a change of the base route reaches the lines too: counting 7 gives
// "/countings/7/items".
QString countingItemsPath(qint64 countingId)
{
    return countingPath(countingId) + QStringLiteral("/items");
}

QString countingIdText(qint64 id)
{
    return QStringLiteral("ID: ") + QString::number(id);
}

QString countingItemIdText(qint64 id)
{
    return QStringLiteral("item ID: ") + QString::number(id);
}

// Names "qty" as the field to be sent as a real number. The body travels inside the returned
// options, so callers pass an empty QJsonValue as the request's own body.
RequestOptions qtyAsReal(const QJsonObject &body)
{
    return BaseApiService::withReals(body, { QStringLiteral("qty") });
}

} // namespace

CountingService::CountingService()
    : BaseApiService(QStringLiteral("CountingService"))
{
}

// Asks for the first page of 20 and offers no way to another; the caller sees from the pagination
// object whether more exist.
QCoro::Task<CountingPage> CountingService::getCountings(std::optional<int> status) const
{
    try {
        const QString statusText = status ? QString::number(*status) : QStringLiteral("null");
        logOperation(
            QStringLiteral("กำลังดึงรายการเอกสารนับสินค้า"), QString(QStringLiteral("page: 1, status: ") + statusText));
        ApiQuery query { { QStringLiteral("page"), QStringLiteral("1") },
            { QStringLiteral("limit"), QStringLiteral("20") } };
        // Tests whether a status was given, not its value: 0 is sent as "status=0", and nullopt
        // leaves the parameter out.
        if (status)
            query.append({ QStringLiteral("status"), QString::number(*status) });
        const QString path = QStringLiteral("/countings");
        const ApiResponse answer = co_await get(path, query);
        const core::JsonReader data(AnswerShape::dataObject(answer, path), QStringLiteral("countings"));
        CountingPage page;
        page.countings
            = recordjson::listOf<Counting>(data.requireArray(QStringLiteral("countings")), QStringLiteral("countings"));
        // Optional, unlike "countings": without it the page carries an empty object. The total in
        // the log line is then empty text, and going through QVariant lets a number or a string
        // print alike.
        page.pagination = data.maybeObject(QStringLiteral("pagination")).value_or(QJsonObject());
        logSuccess(QStringLiteral("ดึงรายการเอกสารนับสินค้าสำเร็จ"),
            QString(QStringLiteral("total: ") + page.pagination.value(u"total_records").toVariant().toString()));
        co_return page;
    } catch (...) {
        // The order matters: when this call throws, handleError is not reached. The bare throw at
        // the end covers a handleError that returns, since the coroutine would otherwise run off
        // its end without a Counting page to return. The other methods repeat this pattern.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการเอกสารนับสินค้า"));
        throw;
    }
}

QCoro::Task<Counting> CountingService::getCounting(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูลเอกสารนับสินค้า"), countingIdText(id));
        const QString path = countingPath(id);
        const ApiResponse answer = co_await get(path);
        Counting counting = Counting::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(
            QStringLiteral("ดึงข้อมูลเอกสารนับสินค้าสำเร็จ"), QString(QStringLiteral("name: ") + counting.countingName));
        co_return counting;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงข้อมูลเอกสารนับสินค้า ID ") + QString::number(id));
        throw;
    }
}

// The name is taken by value so that it lives in the coroutine's own frame, whatever the caller
// does with its string during the wait. The new document's id is known from the answer alone, so
// the success line reads it there.
QCoro::Task<Counting> CountingService::createCounting(QString name) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้างเอกสารนับสินค้า"), QString(QStringLiteral("name: ") + name));
        const QString path = QStringLiteral("/countings");
        const QJsonObject body { { QStringLiteral("counting_name"), name } };
        const ApiResponse answer = co_await post(path, body);
        Counting counting = Counting::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("สร้างเอกสารนับสินค้าสำเร็จ"), countingIdText(counting.id));
        co_return counting;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างเอกสารนับสินค้า"));
        throw;
    }
}

QCoro::Task<Counting> CountingService::updateCounting(qint64 id, QString name) const
{
    try {
        logOperation(QStringLiteral("กำลังแก้ไขเอกสารนับสินค้า"), countingIdText(id));
        const QString path = countingPath(id);
        const QJsonObject body { { QStringLiteral("counting_name"), name } };
        const ApiResponse answer = co_await put(path, body);
        // The returned record is read from the answer, not put together from the arguments, so it
        // shows what the server reports after the change.
        Counting counting = Counting::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("แก้ไขเอกสารนับสินค้าสำเร็จ"), countingIdText(id));
        co_return counting;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("แก้ไขเอกสารนับสินค้า ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<void> CountingService::deleteCounting(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบเอกสารนับสินค้า"), countingIdText(id));
        const QString path = countingPath(id);
        const ApiResponse answer = co_await del(path);
        // No record is read from a deletion's answer; this check alone decides between success and
        // failure.
        AnswerShape::accepted(answer, path);
        logSuccess(QStringLiteral("ลบเอกสารนับสินค้าสำเร็จ"), countingIdText(id));
    } catch (...) {
        // With no value to return, a swallowed exception would look like a finished deletion to
        // the caller. The final throw prevents that.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบเอกสารนับสินค้า ID ") + QString::number(id));
        throw;
    }
}

QCoro::Task<CountingItem> CountingService::addCountingItem(qint64 countingId, qint64 productId, double qty) const
{
    try {
        logOperation(QStringLiteral("กำลังเพิ่มรายการสินค้า"),
            QStringLiteral("counting: %1, product: %2, qty: %3")
                .arg(countingId)
                .arg(productId)
                .arg(numfmt::formatShortest(qty)));
        const QString path = countingItemsPath(countingId);
        const QJsonObject body { { QStringLiteral("product_id"), productId }, { QStringLiteral("qty"), qty } };
        const RequestOptions options = qtyAsReal(body);
        // The empty QJsonValue is intended: the fields are already in options. Passing body here
        // instead would go around qtyAsReal.
        const ApiResponse answer = co_await post(path, QJsonValue(), options);
        CountingItem item = CountingItem::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("เพิ่มรายการสินค้าสำเร็จ"), countingItemIdText(item.id));
        co_return item;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("เพิ่มรายการสินค้า"));
        throw;
    }
}

QCoro::Task<CountingItem> CountingService::updateCountingItem(qint64 countingId, qint64 itemId, double qty) const
{
    try {
        logOperation(QStringLiteral("กำลังแก้ไขรายการสินค้า"),
            QStringLiteral("counting: %1, item: %2, qty: %3")
                .arg(countingId)
                .arg(itemId)
                .arg(numfmt::formatShortest(qty)));
        // Both ids are part of the path, counting 7 and item 12 giving "/countings/7/items/12".
        // The body holds just the quantity, so this call cannot move a line to another product.
        const QString path = countingItemsPath(countingId) + u'/' + QString::number(itemId);
        const RequestOptions options = qtyAsReal(QJsonObject { { QStringLiteral("qty"), qty } });
        const ApiResponse answer = co_await put(path, QJsonValue(), options);
        CountingItem item = CountingItem::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("แก้ไขรายการสินค้าสำเร็จ"), countingItemIdText(itemId));
        co_return item;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("แก้ไขรายการสินค้า"));
        throw;
    }
}

QCoro::Task<void> CountingService::deleteCountingItem(qint64 countingId, qint64 itemId) const
{
    try {
        logOperation(
            QStringLiteral("กำลังลบรายการสินค้า"), QStringLiteral("counting: %1, item: %2").arg(countingId).arg(itemId));
        // Must stay the same path as in updateCountingItem, as both address one line of one
        // document.
        const QString path = countingItemsPath(countingId) + u'/' + QString::number(itemId);
        const ApiResponse answer = co_await del(path);
        AnswerShape::accepted(answer, path);
        logSuccess(QStringLiteral("ลบรายการสินค้าสำเร็จ"), countingItemIdText(itemId));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบรายการสินค้า"));
        throw;
    }
}
