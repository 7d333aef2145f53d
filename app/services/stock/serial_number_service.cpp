/*
 * Fetches a page of serial numbers or the trace of one, each with a single GET whose "data" object
 * is turned into a model. Both methods log, await, parse and log again, and on failure let
 * rethrowIfOwnerGone run before handleError and the final throw. Paging is left to the caller,
 * which passes the offset for each request.
 */
#include "services/stock/serial_number_service.h"

#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"

SerialNumberService::SerialNumberService()
    : BaseApiService(QStringLiteral("SerialNumberService"))
{
}

QCoro::Task<SerialNumberListResponse> SerialNumberService::getSerialNumbers(
    int offset, std::optional<QString> search) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ Serial Numbers"),
            QStringLiteral("search: %1, limit: %2, offset: %3")
                .arg(search.value_or(QString()))
                .arg(kPageSize)
                .arg(offset));
        // The size is fixed, so an offset of 100 asks for limit=50 and offset=100.
        ApiQuery query { { QStringLiteral("limit"), QString::number(kPageSize) },
            { QStringLiteral("offset"), QString::number(offset) } };
        // An absent and an empty search both mean the unfiltered list, so the parameter is left
        // out for either.
        if (search && !search->isEmpty())
            query.append({ QStringLiteral("search"), *search });
        const QString path = QStringLiteral("/serial-numbers");
        const ApiResponse answer = co_await get(path, query);
        SerialNumberListResponse page = SerialNumberListResponse::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ดึงรายการ Serial Numbers สำเร็จ"),
            QStringLiteral("Products: %1, Serials: %2").arg(page.totalProducts).arg(page.totalSerials));
        co_return page;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการ Serial Numbers"));
        throw;
    }
}

// The serial number is by value because the success line still reads it after the request has
// suspended.
QCoro::Task<SerialNumberTrack> SerialNumberService::getSerialNumberTrack(QString serialNumber) const
{
    try {
        logOperation(QStringLiteral("กำลังติดตาม Serial Number"), QString(QStringLiteral("serial: ") + serialNumber));
        // Encoding matters here: a slash in a serial such as "A/1" would otherwise split the path
        // in two.
        const QString path = QStringLiteral("/serial-numbers/") + segment(serialNumber);
        const ApiResponse answer = co_await get(path);
        SerialNumberTrack track = SerialNumberTrack::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("ติดตาม Serial Number สำเร็จ"), QString(QStringLiteral("serial: ") + serialNumber));
        co_return track;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ติดตาม Serial Number"));
        throw;
    }
}
