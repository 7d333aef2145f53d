/*
 * Sends the requests for stock locations and turns the answers into records. The methods share one
 * course: log the start, await the request, check and read the body, log a count, name or id. A
 * failure first meets rethrowIfOwnerGone, then handleError with the operation's name, then goes on
 * to the caller. The two whole-stock reads hang a stream on the request and fall back to the
 * parsed answer when the stream did not produce the result. Parameters are taken by value because
 * the coroutines still use them after they resume.
 */
#include "services/stock/stock_location_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"
#include "services/api/aside_reading.h"
#include "services/stock/stock_answer_streams.h"

#include <QJsonArray>

namespace {

// The path of one location, which the product and download requests extend: 7 gives
// "/stock-locations/7", then "/stock-locations/7/products".
QString locationPath(qint64 id)
{
    return QStringLiteral("/stock-locations/") + QString::number(id);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Treats an absent and an empty text alike: neither adds the parameter, so clearing a search box
// sends no "search" at all instead of "search=".
void addIfText(ApiQuery &query, const QString &key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        query.append({ key, *value });
}

// Names a JSON kind for the "Unexpected response format" failure. readStockData has dealt with
// lists and objects before it calls this, so what reaches the default is a value that is not
// there, such as an answer without "data".
QString locationKindName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("double");
    case QJsonValue::String:
        return QStringLiteral("String");
    default:
        return QStringLiteral("undefined");
    }
}

} // namespace

StockLocationService::StockLocationService()
    : BaseApiService(QStringLiteral("StockLocationService"))
{
}

// Tries the forms from the plainest to the loosest: a list, a map with "products", then a map of
// quantities. One bad entry throws and drops the records gathered so far, so a caller gets the
// whole stock or a failure, never a part.
QList<QJsonObject> StockLocationService::readStockData(const QJsonValue &data)
{
    // Shared by the bare list and the list under "products". The kind is checked before
    // toObject(), which would turn a number or text into an empty object and let it pass as a
    // product without fields.
    const auto fromList = [](const QJsonArray &items) {
        QList<QJsonObject> records;
        records.reserve(items.size());
        for (const QJsonValue &item : items) {
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("Stock location products: an element is not an object"));
            records.append(item.toObject());
        }
        return records;
    };
    if (data.isArray())
        return fromList(data.toArray());
    if (!data.isObject())
        throw core::JsonError(QStringLiteral("Unexpected response format: ") + locationKindName(data));
    const QJsonObject map = data.toObject();
    // The key "products" settles the form. Once it is there the map is not read as quantities,
    // even when its value is not a list: that throws here instead of failing later as a strange
    // product id.
    if (map.contains(u"products")) {
        if (!map.value(u"products").isArray())
            throw core::JsonError(QStringLiteral("Stock location products: \"products\" is not a list"));
        return fromList(map.value(u"products").toArray());
    }
    QList<QJsonObject> records;
    records.reserve(map.size());
    // The keys come in the object's own text order, not by number, so product "10" is handed on
    // before product "9". An empty map gives an empty list, not a failure.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        bool ok = false;
        // The entry "12": 3.5 becomes { product_id: 12, current_quantity: 3.5 }, the same shape as
        // a listed product. A key such as "abc" leaves ok false, and a quantity sent as the text
        // "3.5" is not a double; both throw.
        const qint64 productId = it.key().toLongLong(&ok);
        if (!ok || !it.value().isDouble())
            throw core::JsonError(QStringLiteral("Stock location products: unexpected entry \"") + it.key() + u'"');
        records.append(QJsonObject { { QStringLiteral("product_id"), productId },
            { QStringLiteral("current_quantity"), it.value().toDouble() } });
    }
    return records;
}

QCoro::Task<PaginationResponse<StockLocation>> StockLocationService::getStockLocations(
    std::optional<bool> isActive, int perPage, int page, std::optional<QString> search) const
{
    try {
        logOperation(
            QStringLiteral("กำลังดึงรายการ Stock Locations"), QString(QStringLiteral("page: ") + QString::number(page)));
        ApiQuery query { { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("per_page"), QString::number(perPage) } };
        addIfText(query, QStringLiteral("search"), search);
        // Three cases: true and false are sent as text, while no value leaves the parameter out,
        // so the request does not filter by activity.
        if (isActive)
            query.append({ QStringLiteral("is_active"), boolText(*isActive) });
        const QString path = QStringLiteral("/stock-locations");
        const ApiResponse answer = co_await get(path, query);
        auto result = PaginationResponse<StockLocation>::fromJson(AnswerShape::dataObject(answer, path),
            [](const QJsonObject &json) { return StockLocation::fromJson(json); });
        logSuccess(QStringLiteral("ดึงรายการ Stock Locations สำเร็จ"), result.data().size());
        co_return result;
    } catch (...) {
        // Must come before handleError: an exception it rethrows leaves at once and is not
        // reported under this operation's name. The other methods keep the same order.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการ Stock Locations"));
        throw;
    }
}

QCoro::Task<StockLocation> StockLocationService::getDefaultStockLocation() const
{
    try {
        logOperation(QStringLiteral("กำลังดึง Stock Location default"));
        const ApiQuery query { { QStringLiteral("is_default"), QStringLiteral("true") },
            { QStringLiteral("is_active"), QStringLiteral("true") },
            { QStringLiteral("per_page"), QStringLiteral("1") } };
        const QString path = QStringLiteral("/stock-locations");
        const ApiResponse answer = co_await get(path, query);
        // dataObject gives the page object, and the locations are in the list under that object's
        // own "data". A missing key, another kind or an empty list all mean there is no default;
        // the AppError is thrown inside the try, so it is handled like a failed request.
        const QJsonValue items = AnswerShape::dataObject(answer, path).value(u"data");
        if (!items.isArray() || items.toArray().isEmpty())
            throw AppError(QStringLiteral("ไม่พบ Stock Location default"));
        // The request asks for one record, but the first is taken however many come. An element
        // that is not an object turns into an empty object here, and StockLocation::fromJson has
        // to deal with it.
        StockLocation location = StockLocation::fromJson(items.toArray().first().toObject());
        logSuccess(QStringLiteral("ดึง Stock Location default สำเร็จ"), location.name);
        co_return location;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึง Stock Location default"));
        throw;
    }
}

QCoro::Task<QList<StockLocation>> StockLocationService::getAllStockLocations(std::optional<bool> isActive) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการ Stock Locations ทั้งหมด"));
        ApiQuery query;
        if (isActive)
            query.append({ QStringLiteral("is_active"), boolText(*isActive) });
        const QString path = QStringLiteral("/stock-locations/all");
        const ApiResponse answer = co_await get(path, query);
        // Here "data" is the list itself, not a page object, so the answer goes through accepted()
        // and listOf instead of dataObject().
        QList<StockLocation> locations = recordjson::listOf<StockLocation>(
            AnswerShape::accepted(answer, path).value(u"data"), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการ Stock Locations ทั้งหมดสำเร็จ"), locations.size());
        co_return locations;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการ Stock Locations ทั้งหมด"));
        throw;
    }
}

// The location is this coroutine's own copy: its name is needed again in the catch, after the
// request was awaited, when a caller's object might be gone.
QCoro::Task<StockLocation> StockLocationService::createStockLocation(StockLocation location) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้าง Stock Location"), location.name);
        const QString path = QStringLiteral("/stock-locations");
        const QJsonObject body = location.toCreateJson();
        const ApiResponse answer = co_await post(path, body);
        StockLocation created = StockLocation::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("สร้าง Stock Location สำเร็จ"), created.id);
        co_return created;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้าง Stock Location: ") + location.name);
        throw;
    }
}

QCoro::Task<StockLocation> StockLocationService::updateStockLocation(qint64 id, StockLocation location) const
{
    try {
        logOperation(QStringLiteral("กำลังแก้ไข Stock Location"), id);
        const QString path = locationPath(id);
        // An update sends the same body as a create. The id that counts is the parameter, which
        // goes into the path; location.id is not looked at here.
        const QJsonObject body = location.toCreateJson();
        const ApiResponse answer = co_await put(path, body);
        StockLocation updated = StockLocation::fromJson(AnswerShape::dataObject(answer, path));
        logSuccess(QStringLiteral("แก้ไข Stock Location สำเร็จ"), id);
        co_return updated;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("แก้ไข Stock Location ID: ") + QString::number(id));
        throw;
    }
}

QCoro::Task<void> StockLocationService::deleteStockLocation(qint64 id) const
{
    try {
        logOperation(QStringLiteral("กำลังลบ Stock Location"), id);
        const QString path = locationPath(id);
        // handleSmartDelete wraps the delete's task before it is awaited. Its SmartDeleteException
        // has a catch of its own, which must stay ahead of the general one: otherwise handleError
        // would get a refusal that the screen wants to show itself. A delete may answer without a
        // JSON body, so only an object is checked for refusal.
        const ApiResponse answer = co_await handleSmartDelete(del(path));
        if (answer.isJsonObject())
            AnswerShape::accepted(answer, path); // a refusal in a 2xx body is no delete
        logSuccess(QStringLiteral("ลบ Stock Location สำเร็จ"), id);
    } catch (const SmartDeleteException &) {
        throw; // the list screen shows the related records
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบ Stock Location ID: ") + QString::number(id));
        throw;
    }
}

QCoro::Task<StockLocationReport> StockLocationService::getStockLocationProducts(qint64 locationId,
    std::optional<qint64> categoryId, int page, std::optional<QString> search, std::optional<QString> stockStatus) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูลสินค้าใน Stock Location"), locationId);
        ApiQuery query { { QStringLiteral("page"), QString::number(page) },
            { QStringLiteral("per_page"), QStringLiteral("50") } };
        // Unlike the search text, a status that is present is sent even when it is empty; only an
        // absent one is left out.
        if (stockStatus)
            query.append({ QStringLiteral("stock_status"), *stockStatus });
        if (categoryId)
            query.append({ QStringLiteral("category_id"), QString::number(*categoryId) });
        addIfText(query, QStringLiteral("search"), search);
        const QString path = locationPath(locationId) + QStringLiteral("/products");
        // A page is asked for 50 lines, but a server may answer a whole large location: its lines
        // are read on the worker that parses the answer.
        AsideReading<StockLocationReport> reading([path](const ApiResponse &answer) {
            return StockLocationReport::fromJson(AnswerShape::dataObject(answer, path));
        });
        // The order matters: the options come from the reading before the request is sent, so that
        // the reader goes along with it, and take() is called once the answer is there. The path
        // is captured by copy because the reader runs on another thread.
        RequestOptions options = reading.options();
        const ApiResponse answer = co_await get(path, query, std::move(options));
        StockLocationReport report = reading.take(answer);
        logSuccess(QStringLiteral("ดึงข้อมูลสินค้าใน Stock Location สำเร็จ"), report.products.size());
        co_return report;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(
            std::current_exception(), QStringLiteral("ดึงข้อมูลสินค้าใน Stock Location ID: ") + QString::number(locationId));
        throw;
    }
}

QCoro::Task<qint64> StockLocationService::getAllProductsInStockLocation(qint64 stockLocationId, RecordSink each) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการสินค้าทั้งหมดใน Stock Location"), stockLocationId);
        const QString path = locationPath(stockLocationId) + QStringLiteral("/products");
        // Shared because two sides need it: the request fills the stream through the options,
        // which are moved away, and this method asks it for its count and state afterwards.
        auto stream = std::make_shared<StockOnHandStream>(path, each);
        RequestOptions options;
        options.stream = stream;
        const ApiQuery none;
        const ApiResponse answer = co_await get(path, none, std::move(options));
        qint64 count = stream->count();
        // The stream's count holds only for a list it read itself. Otherwise readStockData
        // converts the whole answer before the first call of each, so a bad entry throws before
        // this loop hands over a record. These calls come from this coroutine after the request,
        // not from the stream.
        if (!stream->listRead()) {
            // Not a list read as it streamed (a map form, or another content type): read whole,
            // failing as usual.
            const QList<QJsonObject> records = readStockData(AnswerShape::accepted(answer, path).value(u"data"));
            for (const QJsonObject &record : records)
                each(record);
            count = records.size();
        }
        logSuccess(QStringLiteral("ดึงรายการสินค้าทั้งหมดใน Stock Location สำเร็จ"), count);
        co_return count;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(),
            QStringLiteral("ดึงรายการสินค้าทั้งหมดใน Stock Location ID: ") + QString::number(stockLocationId));
        throw;
    }
}

QCoro::Task<AllStockLocationReport> StockLocationService::getAllStockLocationProducts() const
{
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูลสินค้าในทุก Stock Location"));
        const QString path = QStringLiteral("/stock-locations/all/products");
        // Every location's lines (a million and more): read line by line as they arrive, on the
        // request's reading thread.
        auto stream = std::make_shared<StockReportStream>(path);
        RequestOptions options;
        options.stream = stream;
        const ApiQuery none;
        const ApiResponse answer = co_await get(path, none, std::move(options));
        // takeReport() moves the report out, so it may be called once and only when finished() is
        // true; it would otherwise read an empty optional. An unfinished stream leaves the work to
        // the parsed answer, where a refusal or wrong shape fails as usual.
        AllStockLocationReport report = stream->finished()
            ? stream->takeReport()
            : AllStockLocationReport::fromJson(AnswerShape::dataObject(answer, path));
        // Counts the locations, not their product lines: two locations with 500 lines each are
        // logged as 2.
        logSuccess(QStringLiteral("ดึงข้อมูลสินค้าในทุก Stock Location สำเร็จ"), report.locations.size());
        co_return report;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงข้อมูลสินค้าในทุก Stock Location"));
        throw;
    }
}

QCoro::Task<ApiResponse> StockLocationService::downloadStockLocationReport(std::optional<qint64> categoryId,
    qint64 locationId, std::optional<QString> search, std::optional<QString> stockStatus) const
{
    try {
        logOperation(QStringLiteral("กำลังดาวน์โหลดรายงานสต็อก Stock Location"), locationId);
        ApiQuery query;
        addIfText(query, QStringLiteral("search"), search);
        if (stockStatus)
            query.append({ QStringLiteral("stock_status"), *stockStatus });
        if (categoryId)
            query.append({ QStringLiteral("category_id"), QString::number(*categoryId) });
        RequestOptions options;
        // Asks for the body as bytes, which the caller takes from rawBody. Nothing is parsed or
        // checked for shape here, so the answer is passed on as it came.
        options.rawBytes = true;
        const QString path = locationPath(locationId) + QStringLiteral("/products/download");
        ApiResponse answer = co_await get(path, query, options);
        logSuccess(QStringLiteral("ดาวน์โหลดรายงานสต็อก Stock Location สำเร็จ"), answer.rawBody.size());
        co_return answer;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(),
            QStringLiteral("ดาวน์โหลดรายงานสต็อก Stock Location ID: ") + QString::number(locationId));
        throw;
    }
}
