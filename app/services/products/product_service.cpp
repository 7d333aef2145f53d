/*
 * Builds the product requests, checks the replies and reads them into records. Lists take three
 * routes: the whole catalogue streams through streamAllProducts(), a page is read by
 * productPageOf() through AsideReading, and group and barcode lists are read once the reply is
 * there. A save with a picture runs in steps, the form first and then the parts it cannot carry,
 * whose failures are collected as text in ProductSaveResult instead of thrown. The public requests
 * that catch failures share one order: rethrowIfOwnerGone(), handleError(), then a bare throw.
 */
#include "services/products/product_service.h"

#include "utils/download_files.h"

#include "core/console_log.h"
#include "models/products/product_answer_reader.h"
#include "models/products/product_stock_level.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"
#include "services/api/api_exceptions.h"
#include "services/api/aside_reading.h"
#include "services/products/catalogue_stream.h"
#include "services/products/packaging_cache_service.h"
#include "services/products/product_packaging_service.h"
#include "utils/number_format.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

namespace {

const core::Logger kLog { QStringLiteral("ProductService") };

// The casts go by the dynamic type, so a handler that caught a plain std::exception reference
// still gets the message() of the three known failure types; what() serves the rest.
QString failureText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->message();
    if (const auto *json = dynamic_cast<const core::JsonError *>(&e))
        return json->message();
    if (const auto *api = dynamic_cast<const ApiFailure *>(&e))
        return api->message();
    return QString::fromUtf8(e.what());
}

// Call this only from inside a catch block: the bare throw raises the exception being handled
// again so that its type can be examined, and with none active it would end the program through
// std::terminate. It gives a catch (...) handler a text even for something not derived from
// std::exception.
QString currentFailureText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return failureText(e);
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

// Goes by the name alone, not the bytes. Case is folded first, so "A.JPG" gives image/jpeg; an
// unlisted ending such as ".bmp" gets the generic binary type.
QByteArray imageContentType(const QString &name)
{
    const QString lower = name.toLower();
    if (lower.endsWith(u".png"))
        return "image/png";
    if (lower.endsWith(u".jpg") || lower.endsWith(u".jpeg"))
        return "image/jpeg";
    if (lower.endsWith(u".gif"))
        return "image/gif";
    if (lower.endsWith(u".webp"))
        return "image/webp";
    return "application/octet-stream";
}

Product readProduct(const ApiResponse &answer, const QString &path)
{
    return Product::fromJson(AnswerShape::dataObject(answer, path));
}

// The catalogue's products one by one: a record that cannot be read is left out with a console
// line naming it, so one bad product does not leave the counter without any.
QList<Product> readableProducts(const QJsonArray &items)
{
    QList<Product> all;
    all.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        // The try sits inside the loop, so a throw drops only the current item. The index passed
        // to the log line is the position in the server's array, not in the resulting list.
        try {
            if (!item.isObject())
                throw core::JsonError(QStringLiteral("not an object"));
            all.append(Product::fromJson(item.toObject()));
        } catch (const std::exception &e) {
            kLog.warning(ProductAnswerReader::skippedLine(i, item, failureText(e)));
        }
    }
    return all;
}

// Passed to AsideReading as a plain function and run on a worker, so it must work from the answer
// alone and touch no service state.
PaginationResponse<Product> productPageOf(const ApiResponse &answer)
{
    const QJsonObject data = AnswerShape::dataObject(answer, QStringLiteral("/products"));
    const core::JsonReader reader(data, QStringLiteral("data"));
    // A null inner "data" counts as an empty page. A missing key is undefined rather than null in
    // Qt, so it goes on to listOf like any other value. "pagination" is required either way.
    QList<Product> products = data.value(u"data").isNull()
        ? QList<Product>()
        : recordjson::listOf<Product>(data.value(u"data"), QStringLiteral("data.data"));
    return PaginationResponse<Product>(
        std::move(products), Pagination::fromJson(reader.requireObject(QStringLiteral("pagination"))));
}

QString productIdPath(qint64 id)
{
    return QStringLiteral("/products/") + QString::number(id);
}

} // namespace

QString ProductSaveResult::warningText() const
{
    if (failures.isEmpty())
        return {};
    return QStringLiteral("บันทึกสินค้าแล้ว แต่บันทึกบางส่วนไม่สำเร็จ: ") + failures.join(QStringLiteral(", "));
}

ProductService::ProductService()
    : BaseApiService(QStringLiteral("ProductService"))
{
}

QString ProductService::uploadFileName(const QString &path)
{
    // Both separators are searched on every platform and the later one wins: in "C:\pics\a.png"
    // the positions are -1 and 7, so the name starts at 8. With neither, the maximum is -1 and the
    // path is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? path : path.mid(cut + 1);
}

QList<MultipartField> ProductService::formFields(const QJsonObject &body)
{
    static const QStringList amounts { QStringLiteral("price"), QStringLiteral("cost") };
    QList<MultipartField> fields;
    for (auto it = body.constBegin(); it != body.constEnd(); ++it) {
        const QJsonValue value = it.value();
        QString text;
        if (value.isString()) {
            text = value.toString();
        } else if (value.isBool()) {
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else if (value.isDouble()) {
            // A whole number normally goes out as an integer, so a category_id of 7 becomes "7".
            // Price and cost are exempt even when whole: 25 goes to formatShortest and becomes
            // "25.0". A value such as 2.5 has no integer form and takes that branch under any key.
            const auto whole = core::JsonReader::toInteger(value);
            text = whole && !amounts.contains(it.key()) ? QString::number(*whole)
                                                        : numfmt::formatShortest(value.toDouble());
        } else {
            continue; // null, lists and objects have no text field
        }
        fields.append(MultipartField::text(it.key(), text));
    }
    return fields;
}

QCoro::Task<QList<Product>> ProductService::getAllProducts(QString search) const
{
    // Store::None keeps this result, which a search may have narrowed, out of the cache.
    const std::shared_ptr<CatalogueStream> stream
        = co_await streamAllProducts(std::move(search), CatalogueStream::Store::None);
    // The result can be taken at once: streamAllProducts() returns only after the stream finished
    // by itself or setResult() filled it.
    co_return stream->takeResult().products;
}

QCoro::Task<ProductCatalogue::Replacement> ProductService::getAllProductsIntoCache() const
{
    // The empty search is what makes the stored answer the whole catalogue; a filtered one would
    // put only a part of it in the cache.
    const std::shared_ptr<CatalogueStream> stream = co_await streamAllProducts({}, CatalogueStream::Store::Cache);
    co_return stream->takeResult();
}

QCoro::Task<std::shared_ptr<CatalogueStream>> ProductService::streamAllProducts(
    QString search, CatalogueStream::Store store) const
{
    const QString op = QStringLiteral("ดึงรายการสินค้าทั้งหมด");
    try {
        logOperation(op);
        ApiQuery query { { QStringLiteral("with"), QStringLiteral("pricelist_prices") } };
        if (!search.isEmpty())
            query.append({ QStringLiteral("search"), search });
        const QString path = QStringLiteral("/products/all");
        // Ownership is shared: the request options hold one reference while the reply arrives, and
        // this coroutine keeps its own to question the stream after the await.
        auto stream = std::make_shared<CatalogueStream>(path, store);
        RequestOptions options;
        options.stream = stream;
        const ApiResponse answer = co_await get(path, query, std::move(options));
        if (!stream->finished()) {
            // Not read as it streamed (another content type): read as usual, failing as usual.
            ProductCatalogue::Replacement read;
            read.products = readableProducts(AnswerShape::dataArray(answer, path));
            stream->setResult(std::move(read));
        }
        // Lines about skipped records were gathered by the stream and are written only here; on
        // the fallback route readableProducts() has already logged its own.
        for (const QString &line : stream->takeSkipped())
            kLog.warning(line);
        logSuccess(op, stream->productCount());
        co_return stream;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QList<Product>> ProductService::getGroupProducts(qint64 groupId) const
{
    const QString op = QStringLiteral("ดึงรายการสินค้าของกลุ่มสินค้า");
    try {
        logOperation(op, QStringLiteral("product_group_id: %1").arg(groupId));
        const ApiQuery query { { QStringLiteral("with"), QStringLiteral("pricelist_prices") },
            { QStringLiteral("product_group_id"), groupId } };
        const QString path = QStringLiteral("/products/all");
        // This reply is not streamed, but unreadable products are left out one by one as on the
        // catalogue's fallback route.
        const ApiResponse answer = co_await get(path, query);
        QList<Product> products = readableProducts(AnswerShape::dataArray(answer, path));
        logSuccess(op, products.size());
        co_return products;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<PaginationResponse<Product>> ProductService::getProducts(
    int page, int perPage, std::optional<qint64> categoryId, std::optional<bool> isActive, QString search) const
{
    const QString op = QStringLiteral("ดึงรายการสินค้า");
    try {
        logOperation(op);
        ApiQuery query { { QStringLiteral("page"), page }, { QStringLiteral("per_page"), perPage } };
        if (categoryId)
            query.append({ QStringLiteral("category_id"), *categoryId });
        // The filter has three states: no value leaves it out, while true and false are both sent,
        // so asking for inactive products differs from not filtering.
        if (isActive)
            query.append({ QStringLiteral("is_active"), *isActive ? QStringLiteral("true") : QStringLiteral("false") });
        if (!search.isEmpty())
            query.append({ QStringLiteral("search"), search });
        const QString path = QStringLiteral("/products");
        // A page can be large: its products are read on the worker that parses it.
        AsideReading<PaginationResponse<Product>> reading(&productPageOf);
        RequestOptions options = reading.options();
        const ApiResponse answer = co_await get(path, query, std::move(options));
        PaginationResponse<Product> result = reading.take(answer);
        logSuccess(op, result.data().size());
        co_return result;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QList<Product>> ProductService::getProductsByBarcode(QString barcode) const
{
    const QString op = QStringLiteral("ค้นหาสินค้าด้วย barcode");
    try {
        logOperation(op);
        const QString path = QStringLiteral("/products/barcode");
        const ApiQuery query { { QStringLiteral("barcode"), barcode } };
        const ApiResponse answer = co_await get(path, query);
        QList<Product> products
            = recordjson::listOf<Product>(AnswerShape::dataArray(answer, path), QStringLiteral("data"));
        logSuccess(op, products.size());
        co_return products;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// The parameters are taken by value so that they live in the coroutine frame while the upload is
// suspended. A picture that cannot be opened throws before anything is sent, so no product is
// created or changed in that case.
QCoro::Task<Product> ProductService::sendProductForm(
    QString method, QString path, QJsonObject body, QString imageFile) const
{
    QFile file(imageFile);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("ไม่สามารถอ่านไฟล์รูปภาพได้: ") + file.errorString());
    QList<MultipartField> parts = formFields(body);
    const QString name = uploadFileName(imageFile);
    parts.append(MultipartField::file(QStringLiteral("image"), name, file.readAll(), imageContentType(name)));
    const ApiResponse answer = co_await upload(path, std::move(parts), method);
    co_return readProduct(answer, path);
}

// Units go out one at a time, each in its own try, so one refusal neither stops the rest nor fails
// the product. The failures list belongs to the caller and must outlive this task, which holds
// because createProduct() awaits it.
QCoro::Task<void> ProductService::createPackagingsOf(
    qint64 productId, QList<ProductPackaging> units, QStringList *failures) const
{
    const ProductPackagingService packagingService;
    const PackagingCacheService cache;
    for (const ProductPackaging &unit : units) {
        try {
            // createPackaging() sends the product id the unit carries, so the new product's id is
            // put on a copy first.
            const ProductPackaging created = co_await packagingService.createPackaging(unit.copyWith(productId));
            cache.addPackagingToCache(productId, created);
        } catch (...) {
            const QString text = currentFailureText();
            kLog.line(core::mark::warning,
                QStringLiteral("ไม่สามารถสร้าง packaging \"") + unit.name + QStringLiteral("\" ได้: ") + text);
            failures->append(QStringLiteral("หน่วยบรรจุ \"") + unit.name + QStringLiteral("\" (") + text + u')');
        }
    }
}

// An empty optional means the update failed and its text was appended; the caller then keeps the
// product it already has.
QCoro::Task<std::optional<Product>> ProductService::putPricelistPrices(
    qint64 productId, QJsonObject body, QStringList *failures) const
{
    try {
        const QString path = productIdPath(productId);
        const ApiResponse answer = co_await put(path, body);
        co_return readProduct(answer, path);
    } catch (...) {
        // This handler swallows failures, so the owner check must come first: otherwise a gone
        // owner would be recorded as a failed price update and the save would carry on.
        rethrowIfOwnerGone();
        const QString text = currentFailureText();
        kLog.line(core::mark::warning, QStringLiteral("ไม่สามารถอัพเดท pricelist_prices ได้: ") + text);
        failures->append(QStringLiteral("ราคาตามรายการราคา (") + text + u')');
    }
    co_return std::nullopt;
}

QCoro::Task<ProductSaveResult> ProductService::createProduct(Product product, std::optional<QString> imageFile) const
{
    const QString op = QStringLiteral("สร้างสินค้า");
    ProductSaveResult result;
    const QString path = QStringLiteral("/products");
    try {
        logOperation(op, product.name);
        QJsonObject body = product.toCreateJson();
        if (!imageFile) {
            result.product = readProduct(co_await post(path, body), path);
        } else {
            body.remove(QStringLiteral("packagings"));
            body.remove(QStringLiteral("pricelist_prices"));
            result.product = co_await sendProductForm(QStringLiteral("POST"), path, body, *imageFile);
        }
        logSuccess(op, result.product.name);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
    // The JSON body already carried the lists, so only the form route goes on to the follow-up
    // steps.
    if (!imageFile)
        co_return result;
    const qint64 newId = result.product.id;
    if (!product.packagings.isEmpty()) {
        // Taken before the await because the service's owner may vanish during it. A QPointer
        // turns null when its object is destroyed, and createPackagingsOf() turns failures into
        // text, so the loss has to be tested for here before this service is used again.
        const QPointer<QObject> alive = lifetime(); // the packaging units go through a service of their own
        co_await createPackagingsOf(newId, product.packagings, &result.failures);
        throwIfGone(alive);
    }
    if (!product.pricelistPrices.isEmpty()) {
        // The body built above had its lists removed and is out of scope, so the prices come from
        // a fresh conversion of the caller's product.
        const QJsonObject prices = product.toCreateJson();
        // Name, price and category come from the product the server just returned, so the update
        // repeats the saved values next to the new price list.
        const QJsonObject body { { QStringLiteral("name"), result.product.name },
            { QStringLiteral("price"), result.product.price },
            { QStringLiteral("category_id"), result.product.categoryId },
            { QStringLiteral("pricelist_prices"), prices.value(u"pricelist_prices") } };
        std::optional<Product> updated = co_await putPricelistPrices(newId, body, &result.failures);
        if (updated)
            result.product = std::move(*updated);
    }
    co_return result;
}

QCoro::Task<ProductSaveResult> ProductService::updateProduct(
    qint64 id, Product product, std::optional<QString> imageFile) const
{
    const QString op = QStringLiteral("แก้ไขสินค้า ID ") + QString::number(id);
    ProductSaveResult result;
    const QString path = productIdPath(id);
    // One body serves both routes: formFields() skips arrays and objects, so the lists need not be
    // removed before the form is sent, and the prices can still be taken from it afterwards.
    const QJsonObject body = product.toUpdateJson();
    try {
        logOperation(op, product.name);
        if (!imageFile)
            result.product = readProduct(co_await put(path, body), path);
        else
            result.product = co_await sendProductForm(QStringLiteral("PUT"), path, body, *imageFile);
        logSuccess(op, result.product.name);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
    // The form has no list fields: the price-list prices follow as a JSON update of their own.
    if (imageFile && body.contains(u"pricelist_prices")) {
        // Reached whenever the body has the key, even with an empty list; without the key no
        // second request is made.
        const QJsonObject prices { { QStringLiteral("name"), result.product.name },
            { QStringLiteral("price"), result.product.price },
            { QStringLiteral("category_id"), result.product.categoryId },
            { QStringLiteral("pricelist_prices"), body.value(u"pricelist_prices") } };
        std::optional<Product> updated = co_await putPricelistPrices(id, prices, &result.failures);
        if (updated)
            result.product = std::move(*updated);
    }
    co_return result;
}

QCoro::Task<void> ProductService::deleteProduct(qint64 id) const
{
    const QString op = QStringLiteral("ลบสินค้า ID ") + QString::number(id);
    try {
        logOperation(op);
        const QString path = productIdPath(id);
        // handleSmartDelete() receives the del() task itself rather than its answer, so it deals
        // with the outcome before this method sees it.
        const ApiResponse answer = co_await handleSmartDelete(del(path));
        AnswerShape::accepted(answer, path);
        logSuccess(op);
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QJsonObject> ProductService::bulkUpdateStatus(QList<qint64> productIds) const
{
    const QString op = QStringLiteral("อัปเดตสถานะสินค้าแบบกลุ่ม");
    try {
        logOperation(op, productIds.size());
        QJsonArray ids;
        for (const qint64 id : productIds)
            ids.append(id);
        const QString path = QStringLiteral("/products/bulk-status");
        // The flag is a constant false, so this method cannot switch products back on.
        const QJsonObject body { { QStringLiteral("product_ids"), ids }, { QStringLiteral("is_active"), false } };
        const ApiResponse answer = co_await post(path, body);
        const QJsonObject data = AnswerShape::dataObject(answer, path);
        const core::JsonReader reader(data, QStringLiteral("data"));
        // The two counts serve the log line only; the caller receives the whole "data" object.
        logSuccess(op,
            QStringLiteral("updated: %1, not found: %2")
                .arg(reader.lenientInt(QStringLiteral("updated_count")))
                .arg(reader.lenientInt(QStringLiteral("not_found_count"))));
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ProductWorkbook> ProductService::downloadProductsExcel() const
{
    const QString op = QStringLiteral("ดาวน์โหลด products Excel");
    try {
        logOperation(op);
        RequestOptions options;
        // The reply is binary and is read below from rawBody, not as JSON. An empty body also
        // fails the "PK" test and is refused.
        options.rawBytes = true;
        const ApiResponse answer = co_await get(QStringLiteral("/products/export-excel"), {}, options);
        // A workbook is a zip file; an error page or JSON refusal that came back with 200 is not one.
        if (!answer.rawBody.startsWith("PK"))
            throw AppError(QStringLiteral("ไฟล์ที่ได้รับไม่ใช่ไฟล์ Excel"));
        logSuccess(op, answer.rawBody.size());
        co_return ProductWorkbook { answer.rawBody,
            downloadfiles::exportFileName(
                answer.header("content-disposition"), QStringLiteral("products_export.xlsx")) };
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<QJsonObject> ProductService::getProductStockLevels(qint64 productId) const
{
    const QString op = QStringLiteral("ดึงข้อมูล stock levels");
    try {
        logOperation(op, productId);
        const QString path = productIdPath(productId) + QStringLiteral("/stock-levels");
        const QJsonObject data = AnswerShape::dataObject(co_await get(path), path);
        ProductStockLevels::fromJson(data); // its shape is checked before anyone reads it
        logSuccess(op);
        // The caller gets the original object, not the record parsed for the check, and reads it
        // again itself.
        co_return data;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}
