/*
 * Carries out the work on count sheets, one request per call, and looks up a product's stock at a
 * location. Sheet operations build a path from the id, send the request, and parse the reply
 * inside the try, so a malformed reply is handled like a failed request. Creating and changing a
 * sheet share countBody, which puts the body into the request options. getProductStock stands
 * apart: it logs its failure and returns no value where the others call handleError and rethrow.
 */
#include "services/stock/stock_adjustment_service.h"

#include "core/console_log.h"
#include "core/json_reader.h"
#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"

namespace {

// Used by getProductStock alone, whose failures do not go through handleError.
const core::Logger kLog { QStringLiteral("StockAdjustmentService") };

// Sheet 7 gives "/stock-adjustments/7"; confirmation adds "/confirm" to it.
QString adjustmentPath(qint64 id)
{
    return QStringLiteral("/stock-adjustments/") + QString::number(id);
}

// The operation texts passed in end in "ID: ", so the number follows directly.
QString withAdjustmentId(const QString &operation, qint64 id)
{
    return operation + QString::number(id);
}

// The sheet's body with both quantities written as reals (3.0, not 3).
RequestOptions countBody(const StockAdjustment &adjustment)
{
    // Qt's JSON writer prints a whole double such as 3.0 as 3, so the body cannot travel as a
    // plain QJsonObject. It comes back inside RequestOptions, and that is why the callers pass {}
    // as the ordinary body.
    return BaseApiService::withReals(
        adjustment.toJson(), { QStringLiteral("system_quantity"), QStringLiteral("counted_quantity") });
}

} // namespace

StockAdjustmentService::StockAdjustmentService()
    : BaseApiService(QStringLiteral("StockAdjustmentService"))
{
}

QCoro::Task<StockAdjustmentList> StockAdjustmentService::getStockAdjustments(std::optional<QString> status) const
{
    try {
        logOperation(QStringLiteral("ดึงรายการเอกสารนับสต็อก"));
        // Page and size are constants, so sheets beyond the first 20 are not reachable through
        // this method.
        ApiQuery query { { QStringLiteral("page"), QStringLiteral("1") },
            { QStringLiteral("per_page"), QStringLiteral("20") } };
        // Only an absent status means no filter; an empty string is sent as it is.
        if (status)
            query.append({ QStringLiteral("status"), *status });
        const QString path = QStringLiteral("/stock-adjustments");
        const ApiResponse answer = co_await get(path, query);
        // The whole accepted reply goes to fromJson here, not just its "data" object as with a
        // single sheet.
        co_return StockAdjustmentList::fromJson(AnswerShape::accepted(answer, path));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการเอกสารนับสต็อก"));
        throw;
    }
}

QCoro::Task<StockAdjustment> StockAdjustmentService::getStockAdjustmentById(qint64 id) const
{
    try {
        const QString path = adjustmentPath(id);
        const ApiResponse answer = co_await get(path);
        co_return StockAdjustment::fromJson(AnswerShape::dataObject(answer, path));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), withAdjustmentId(QStringLiteral("ดึงรายละเอียดเอกสารนับสต็อก ID: "), id));
        throw;
    }
}

QCoro::Task<StockAdjustment> StockAdjustmentService::createStockAdjustment(StockAdjustment adjustment) const
{
    try {
        const QString path = QStringLiteral("/stock-adjustments");
        const RequestOptions options = countBody(adjustment);
        // The sheet is in options; filling the {} as well would give the request two bodies to
        // choose from.
        const ApiResponse answer = co_await post(path, {}, options);
        co_return StockAdjustment::fromJson(AnswerShape::dataObject(answer, path));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างเอกสารนับสต็อก"));
        throw;
    }
}

// The sheet to change is picked by id through the path; adjustment only supplies the new content.
// The result is the sheet as the server answered it, so callers should go on with that one.
QCoro::Task<StockAdjustment> StockAdjustmentService::updateStockAdjustment(qint64 id, StockAdjustment adjustment) const
{
    try {
        const QString path = adjustmentPath(id);
        const RequestOptions options = countBody(adjustment);
        const ApiResponse answer = co_await put(path, {}, options);
        co_return StockAdjustment::fromJson(AnswerShape::dataObject(answer, path));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), withAdjustmentId(QStringLiteral("แก้ไขเอกสารนับสต็อก ID: "), id));
        throw;
    }
}

QCoro::Task<void> StockAdjustmentService::deleteStockAdjustment(qint64 id) const
{
    try {
        const QString path = adjustmentPath(id);
        const ApiResponse answer = co_await del(path);
        // Checks the reply and drops it; "data" is not read, so its absence is not tested here.
        AnswerShape::accepted(answer, path);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), withAdjustmentId(QStringLiteral("ลบเอกสารนับสต็อก ID: "), id));
        throw;
    }
}

QCoro::Task<StockAdjustment> StockAdjustmentService::confirmStockAdjustment(qint64 id, QString idempotencyKey) const
{
    try {
        const QString path = adjustmentPath(id) + QStringLiteral("/confirm");
        RequestOptions options;
        // The key is passed on as given, and none is generated for an empty one. To repeat a
        // confirmation whose outcome is unknown, the caller has to keep the key and send the same
        // one again.
        options.idempotencyKey = std::move(idempotencyKey);
        const ApiResponse answer = co_await post(path, {}, options);
        co_return StockAdjustment::fromJson(AnswerShape::dataObject(answer, path));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), withAdjustmentId(QStringLiteral("ยืนยันเอกสารนับสต็อก ID: "), id));
        throw;
    }
}

QCoro::Task<QString> StockAdjustmentService::getNextAdjustmentNumber() const
{
    try {
        const QString path = QStringLiteral("/stock-adjustments/next-number");
        const ApiResponse answer = co_await get(path);
        // A "next_number" that is missing or not a string throws and is handled below; no number
        // is made up in its place.
        co_return core::JsonReader(AnswerShape::dataObject(answer, path), path)
            .requireString(QStringLiteral("next_number"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงเลขที่เอกสารถัดไป"));
        throw;
    }
}

// An empty result means the stock could not be learned, not that it is zero, so callers must keep
// the two apart.
QCoro::Task<std::optional<StockLocationProduct>> StockAdjustmentService::getProductStock(
    qint64 locationId, qint64 productId) const
{
    try {
        const QString path = QStringLiteral("/stock-locations/") + QString::number(locationId)
            + QStringLiteral("/products/") + QString::number(productId);
        const ApiResponse answer = co_await get(path);
        co_return StockLocationProduct::fromJson(AnswerShape::dataObject(answer, path));
    } catch (...) {
        // Stands outside the catch-all: if this throws, the exception does leave the method.
        rethrowIfOwnerGone();
        kLog.given(QStringLiteral("Error getting product stock: ") + describeFailure(std::current_exception()));
    }
    // Reached only from the handler, since the try either returns a product or throws.
    co_return std::nullopt;
}
