/*
 * Turns calls for bookings and resources into HTTP requests and their JSON answers into records.
 * An operation logs its start, builds a query or body, awaits the inherited request, lets
 * bookingAnswerBody refuse a failed answer, and parses what is left before it logs success.
 * Anything thrown on that path lands in the operation's own catch block, which calls
 * rethrowIfOwnerGone, then handleError, then throws on. The helpers in the unnamed namespace hold
 * the rules on answer shape and on null against absent values. The service adds no fields of its
 * own, so the operations share nothing here but the base class.
 */
#include "services/bookings/booking_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/api_exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const core::Logger kLog { QStringLiteral("BookingService") };

// An empty but present text stays an empty string; only an absent one becomes null.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// The answer's body as an object; one whose "success" is false is the server's refusal.
QJsonObject bookingAnswerBody(const ApiResponse &answer)
{
    if (!answer.data.isObject())
        throw core::JsonError(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject body = answer.data.toObject();
    // Only a literal JSON false counts as a refusal. A body without "success", or with 0 or null
    // there, passes and is judged by its "data" instead.
    if (body.value(u"success") == QJsonValue(false)) {
        const QJsonValue message = body.value(u"message");
        throw AppError(message.isString() ? message.toString() : QStringLiteral("เกิดข้อผิดพลาด กรุณาลองใหม่"));
    }
    return body;
}

// "data", or its own "data" when that is an object too.
QJsonObject unwrapped(const QJsonValue &data)
{
    // A missing "data" reads as undefined and also ends here, so callers need no check of their
    // own before passing the value in.
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("\"data\" is not an object"));
    const QJsonObject object = data.toObject();
    // Peels at most one level: {"data": {"id": 5}} and {"id": 5} both give {"id": 5}. A list page
    // such as {"data": [...], "pagination": {...}} comes back whole, because its inner "data" is
    // an array, and so keeps its pagination.
    if (object.value(u"data").isObject())
        return object.value(u"data").toObject();
    return object;
}

// Reads one page of records, with `read` turning each object into a T. One bad record throws and
// gives up the whole page, so callers never get a partly filled list.
template <typename T, typename Reader> PaginationResponse<T> pageOf(const QJsonObject &page, Reader read)
{
    QList<T> records;
    const QJsonValue list = page.value(u"data");
    // A null or absent list is an empty page, while another type is an error. The pagination
    // object below is required even then.
    if (!list.isNull() && !list.isUndefined()) {
        if (!list.isArray())
            throw core::JsonError(QStringLiteral("\"data\" is not a list"));
        for (const QJsonValue &item : list.toArray()) {
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("a record of the list is not an object"));
            records.append(read(item.toObject()));
        }
    }
    if (!page.value(u"pagination").isObject())
        throw core::JsonError(QStringLiteral("\"pagination\" is not an object"));
    return PaginationResponse<T>(std::move(records), Pagination::fromJson(page.value(u"pagination").toObject()));
}

// The total for the success line only. A missing or non-numeric total is logged as the text "null"
// instead of failing a request that has already been read.
QVariant totalOf(const QJsonObject &page)
{
    const QJsonValue total = page.value(u"pagination").toObject().value(u"total");
    return total.isDouble() ? QVariant(qint64(total.toDouble())) : QVariant(QStringLiteral("null"));
}

// Taking a QString makes a concatenated detail a finished string before it is put into the
// QVariant for the log.
QVariant said(const QString &detail)
{
    return detail;
}

QString bookingPath(qint64 id)
{
    return QStringLiteral("/bookings/") + QString::number(id);
}

QString resourcePath(qint64 id)
{
    return QStringLiteral("/resources/") + QString::number(id);
}

// Absent and empty mean the same here: no parameter at all. Nothing is trimmed, so a text of one
// space is still sent.
void addText(ApiQuery &query, const QString &key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        query.append({ key, *value });
}

} // namespace

// For the doubly optional fields the outer level decides whether the key is sent and the inner one
// whether it is null. With serviceProductId holding 7 the body gets "service_product_id": 7;
// holding an empty inner optional it gets null. Assigning std::nullopt directly empties the outer
// level, so the key is left out and nothing is cleared. An update with no field set gives an empty
// object.
QJsonObject ResourceUpdate::body() const
{
    QJsonObject body;
    if (name)
        body.insert(QStringLiteral("name"), *name);
    if (resourceType)
        body.insert(QStringLiteral("resource_type"), *resourceType);
    if (description)
        body.insert(QStringLiteral("description"), textOrNull(*description));
    if (color)
        body.insert(QStringLiteral("color"), textOrNull(*color));
    if (isActive)
        body.insert(QStringLiteral("is_active"), *isActive);
    if (serviceProductId)
        body.insert(QStringLiteral("service_product_id"),
            *serviceProductId ? QJsonValue(**serviceProductId) : QJsonValue(QJsonValue::Null));
    if (displayOrder)
        body.insert(QStringLiteral("display_order"), *displayOrder);
    if (metadata)
        body.insert(QStringLiteral("metadata"), *metadata);
    return body;
}

BookingService::BookingService()
    : BaseApiService(QStringLiteral("BookingService"))
{
}

// The two times and the status go out on every change, so the caller must fill them even when only
// the notes differ. An absent resourceId leaves its key out; it is not sent as null.
QJsonObject BookingService::bookingUpdateBody(const BookingUpdate &update)
{
    QJsonObject body;
    if (update.resourceId)
        body.insert(QStringLiteral("resource_id"), *update.resourceId);
    body.insert(QStringLiteral("start_time"), bookingfields::dateTimeText(update.startTime));
    body.insert(QStringLiteral("end_time"), bookingfields::dateTimeText(update.endTime));
    body.insert(QStringLiteral("status"), update.status);
    if (update.notes)
        body.insert(QStringLiteral("notes"), textOrNull(*update.notes));
    return body;
}

// Unlike ResourceUpdate::body, this writes all of its keys each time. "metadata" is always null
// because ResourceInput has no field for it.
QJsonObject BookingService::resourceBody(const ResourceInput &input)
{
    return QJsonObject {
        { QStringLiteral("name"), input.name },
        { QStringLiteral("resource_type"), input.resourceType },
        { QStringLiteral("description"), textOrNull(input.description) },
        { QStringLiteral("color"), textOrNull(input.color) },
        { QStringLiteral("is_active"), input.isActive },
        { QStringLiteral("service_product_id"),
            input.serviceProductId ? QJsonValue(*input.serviceProductId) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("display_order"), input.displayOrder },
        { QStringLiteral("metadata"), QJsonValue::Null },
    };
}

// Always asks for page 1, so pageSize bounds what a caller can see; the total in the returned
// pagination tells whether there is more. The filter is taken by value because the coroutine keeps
// its own copy across the co_await, where a reference could outlive the caller's object.
QCoro::Task<PaginationResponse<Booking>> BookingService::getBookings(int pageSize, BookingQuery filter) const
{
    const QString op = QStringLiteral("ดึงรายการจอง");
    try {
        logOperation(
            QStringLiteral("กำลังดึงรายการจอง"), said(QStringLiteral("page: 1, limit: ") + QString::number(pageSize)));
        ApiQuery query { { QStringLiteral("page"), 1 }, { QStringLiteral("limit"), pageSize } };
        if (filter.resourceId)
            query.append({ QStringLiteral("resource_id"), QString::number(*filter.resourceId) });
        addText(query, QStringLiteral("status"), filter.status);
        addText(query, QStringLiteral("date"), filter.date);
        addText(query, QStringLiteral("start_date"), filter.startDate);
        addText(query, QStringLiteral("end_date"), filter.endDate);
        const ApiResponse answer = co_await get(QStringLiteral("/bookings"), query);
        const QJsonObject page = unwrapped(bookingAnswerBody(answer).value(u"data"));
        // Parsing comes before the success line, so a malformed page is reported as a failure and
        // not as both.
        PaginationResponse<Booking> result = pageOf<Booking>(page, &Booking::fromJson);
        logSuccess(QStringLiteral("ดึงรายการจองสำเร็จ"), said(QStringLiteral("total: ") + totalOf(page).toString()));
        co_return result;
    } catch (...) {
        // Comes before handleError, so when it throws, handleError is not reached. Both run
        // synchronously, since co_await is not allowed inside a catch block.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        // Reached only when handleError returns; the caught failure then goes on to the caller, as
        // there is no result to return.
        throw;
    }
}

// Not a coroutine itself: it hands back postBooking's task. The request is turned into JSON before
// that method's try block, so a failure in toJson would bypass handleError.
QCoro::Task<Booking> BookingService::createBooking(BookingCreateRequest request, QString idempotencyKey) const
{
    return postBooking(request.toJson(), std::move(idempotencyKey));
}

QCoro::Task<Booking> BookingService::postBooking(QJsonObject body, QString idempotencyKey) const
{
    const QString op = QStringLiteral("สร้างการจอง");
    try {
        // toInteger gives 0 for a missing or non-integer "resource_id", so such a body is logged
        // with 0 and still sent as it is.
        logOperation(QStringLiteral("กำลังสร้างการจองใหม่"),
            said(QStringLiteral("resource_id: ") + QString::number(body.value(u"resource_id").toInteger())));
        RequestOptions options;
        // Set even when the key is empty. No key is made up here, so a caller that sends a kept
        // body again must pass the key it used the first time.
        options.idempotencyKey = idempotencyKey;
        const ApiResponse answer = co_await post(QStringLiteral("/bookings"), body, options);
        Booking created = Booking::fromJson(unwrapped(bookingAnswerBody(answer).value(u"data")));
        logSuccess(QStringLiteral("สร้างการจองสำเร็จ"));
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<Booking> BookingService::updateBooking(qint64 id, BookingUpdate update) const
{
    const QString op = QStringLiteral("อัปเดตการจอง");
    try {
        logOperation(QStringLiteral("กำลังอัปเดตการจอง"), said(QStringLiteral("id: ") + QString::number(id)));
        const ApiResponse answer = co_await put(bookingPath(id), bookingUpdateBody(update));
        // The server has already answered by now, so an error in reading the record does not mean
        // that the booking was left unchanged.
        Booking changed = Booking::fromJson(unwrapped(bookingAnswerBody(answer).value(u"data")));
        logSuccess(QStringLiteral("อัปเดตการจองสำเร็จ"));
        co_return changed;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<void> BookingService::deleteBooking(qint64 id) const
{
    const QString op = QStringLiteral("ยกเลิกการจอง");
    try {
        logOperation(QStringLiteral("กำลังยกเลิกการจอง"), said(QStringLiteral("id: ") + QString::number(id)));
        // The reason is sent as an explicit null, since the method takes none from its caller.
        const QJsonObject reason { { QStringLiteral("cancellation_reason"), QJsonValue::Null } };
        const ApiResponse answer = co_await del(bookingPath(id), reason);
        // Called for its throw on a refusal; the returned body is dropped, so the answer needs no
        // "data".
        bookingAnswerBody(answer);
        logSuccess(QStringLiteral("ยกเลิกการจองสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// `active` has three states: absent lists resources of both kinds, true only the active ones,
// false only the inactive ones.
QCoro::Task<PaginationResponse<Resource>> BookingService::getResources(
    std::optional<bool> active, int pageSize, std::optional<QString> resourceType, std::optional<QString> search) const
{
    const QString op = QStringLiteral("ดึงรายการทรัพยากร");
    try {
        logOperation(QStringLiteral("กำลังดึงรายการทรัพยากร"),
            said(QStringLiteral("page: 1, limit: ") + QString::number(pageSize)));
        ApiQuery query { { QStringLiteral("page"), 1 }, { QStringLiteral("limit"), pageSize } };
        addText(query, QStringLiteral("resource_type"), resourceType);
        if (active)
            query.append({ QStringLiteral("is_active"), *active ? QStringLiteral("true") : QStringLiteral("false") });
        addText(query, QStringLiteral("search"), search);
        const ApiResponse answer = co_await get(QStringLiteral("/resources"), query);
        // Read without unwrapped, so the page must sit directly under the body's "data", as
        // {"data": [...], "pagination": {...}}.
        const QJsonValue data = bookingAnswerBody(answer).value(u"data");
        if (!data.isObject())
            throw core::JsonError(QStringLiteral("\"data\" is not an object"));
        PaginationResponse<Resource> result = pageOf<Resource>(data.toObject(), &Resource::fromJson);
        logSuccess(QStringLiteral("ดึงรายการทรัพยากรสำเร็จ"),
            said(QStringLiteral("total: ") + totalOf(data.toObject()).toString()));
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// `input` is held by value in the coroutine, and its optional fields reach the server as null
// through resourceBody.
QCoro::Task<Resource> BookingService::createResource(ResourceInput input) const
{
    const QString op = QStringLiteral("สร้างทรัพยากร");
    try {
        logOperation(QStringLiteral("กำลังสร้างทรัพยากรใหม่"),
            said(QStringLiteral("name: ") + input.name + QStringLiteral(", type: ") + input.resourceType));
        const ApiResponse answer = co_await post(QStringLiteral("/resources"), resourceBody(input));
        Resource created = Resource::fromJson(unwrapped(bookingAnswerBody(answer).value(u"data")));
        logSuccess(QStringLiteral("สร้างทรัพยากรสำเร็จ"));
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// Sends only the fields set in `update` and returns the record as the server answers it. It also
// logs the keys of the answer and of the record, without their values.
QCoro::Task<Resource> BookingService::updateResource(qint64 id, ResourceUpdate update) const
{
    const QString op = QStringLiteral("อัปเดตทรัพยากร");
    try {
        logOperation(QStringLiteral("กำลังอัปเดตทรัพยากร"), said(QStringLiteral("id: ") + QString::number(id)));
        const ApiResponse answer = co_await put(resourcePath(id), update.body());
        const QJsonObject body = bookingAnswerBody(answer);
        kLog.line(QStringLiteral("[DEBUG] Response keys: ") + body.keys().join(QStringLiteral(", ")));
        // Tells a missing "data" apart from one of the wrong type: the first gives this AppError,
        // the second a JsonError from unwrapped.
        if (!body.contains(u"data"))
            throw AppError(QStringLiteral("Invalid response structure"));
        const QJsonObject record = unwrapped(body.value(u"data"));
        kLog.line(QStringLiteral("[DEBUG] Parsing resource with keys: ") + record.keys().join(QStringLiteral(", ")));
        Resource changed = Resource::fromJson(record);
        logSuccess(QStringLiteral("อัปเดตทรัพยากรสำเร็จ"));
        co_return changed;
    } catch (...) {
        rethrowIfOwnerGone();
        // Describes the exception in flight, so it must stay inside the catch block. It stands
        // before handleError because a throw from there would skip it.
        kLog.failure(QStringLiteral("[DEBUG] Error updating resource: ") + describeCurrentFailure());
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<void> BookingService::deleteResource(qint64 id) const
{
    const QString op = QStringLiteral("ลบทรัพยากร");
    try {
        logOperation(QStringLiteral("กำลังลบทรัพยากร"),
            said(QStringLiteral("id: ") + QString::number(id) + QStringLiteral(", force: false")));
        const ApiQuery notForced { { QStringLiteral("force"), QStringLiteral("false") } };
        // The null QJsonValue fills the body's place so that the query can be passed as the third
        // argument.
        const ApiResponse answer = co_await del(resourcePath(id), QJsonValue(), notForced);
        bookingAnswerBody(answer);
        logSuccess(QStringLiteral("ลบทรัพยากรสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
