/*
 * Covers the life of a product group over REST, from creation, change and picture to its variant
 * products and stock report. The request coroutines share one course: log, build the path, await
 * the answer, let AnswerShape take out the part needed, convert it, log success. Bodies that may
 * hold prices go through withReals with kGroupReals, while the other JSON bodies are posted
 * directly. previewVariants and generateVariants build their "attributes" with the same helper, so
 * both send a given list in the same form. In a catch block rethrowIfOwnerGone precedes
 * handleError, and the exception then goes on to the caller.
 */
#include "services/product_groups/product_group_service.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

#include <QJsonArray>

namespace {

// The reals of the group bodies, sent with their decimal point (250.0).
const QSet<QString> kGroupReals { QStringLiteral("base_price"), QStringLiteral("price"), QStringLiteral("cost") };

} // namespace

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
        // The count logged below is that of converted records, so it is reached only when the
        // whole conversion has returned.
        QList<ProductGroup> groups
            = recordjson::listOf<ProductGroup>(AnswerShape::dataArray(answer, path), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการกลุ่มสินค้าสำเร็จ"), QStringLiteral("จำนวน: %1").arg(groups.size()));
        co_return groups;
    } catch (...) {
        // Has to precede handleError, since an exception leaving here is the only way to bypass it
        // for this failure.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการกลุ่มสินค้า"));
        throw;
    }
}

// Common body of the two switches. The action becomes the last path segment, start and done are
// the log texts around the request, and op names the operation for handleError. All are held by
// value, because done and op are read after the suspension.
QCoro::Task<ProductGroup> ProductGroupService::switchGroup(
    qint64 id, QString action, QString start, QString done, QString op) const
{
    try {
        logOperation(start, QStringLiteral("id: %1").arg(id));
        // Id 12 with "activate" gives "/product-groups/12/activate". The action is not escaped or
        // checked, so it must be a plain path segment.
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

// Not a coroutine itself: it returns the task of switchGroup, whose catch block does the error
// handling, so none is needed here.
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
        // The call is made for its check alone; the answer's content is not used.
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
    // Declared outside the try because the catch block needs it too; the same text serves the
    // start, the success and the failure.
    const QString op = QStringLiteral("ดึงรายการกลุ่มสินค้าพร้อม attributes");
    try {
        logOperation(op);
        const QString path = QStringLiteral("/product-groups/with-attributes");
        const ApiQuery query { { QStringLiteral("include_values"), true } };
        const ApiResponse answer = co_await get(path, query);
        // Passes the raw "data" value to listOf, unlike getProductGroups, which goes through
        // dataArray. With the key missing, value() gives an undefined QJsonValue, and listOf
        // decides what becomes of it.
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
        // An absent location adds no parameter at all. Location 3 is sent as stock_location_id=3,
        // and 0 counts as a given location too, since the optional is tested and not its number.
        if (stockLocationId)
            query.append({ QStringLiteral("stock_location_id"), QString::number(*stockLocationId) });
        const ApiResponse answer = co_await get(path, query);
        // The body is returned whole, not cut down to "data", so callers have to look up the keys
        // themselves.
        QJsonObject body = AnswerShape::accepted(answer, path);
        logSuccess(op);
        co_return body;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ProductGroup> ProductGroupService::getProductGroup(qint64 id) const
{
    const QString op = QStringLiteral("ดึงข้อมูลกลุ่มสินค้า");
    try {
        logOperation(QStringLiteral("กำลังดึงข้อมูลกลุ่มสินค้า"), QStringLiteral("id: %1").arg(id));
        const QString path = QStringLiteral("/product-groups/%1").arg(id);
        // The answer is a temporary that ends with this statement; data is an object of its own
        // and stays valid for the conversion below.
        const QJsonObject data = AnswerShape::dataObject(co_await get(path), path);
        ProductGroup group = ProductGroup::fromJson(data);
        logSuccess(QStringLiteral("ดึงข้อมูลกลุ่มสินค้าสำเร็จ"), QString(QStringLiteral("name: ") + group.name));
        co_return group;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

QCoro::Task<ProductGroup> ProductGroupService::createProductGroup(ProductGroup group) const
{
    const QString op = QStringLiteral("สร้างกลุ่มสินค้า");
    try {
        logOperation(QStringLiteral("กำลังสร้างกลุ่มสินค้า"), QString(QStringLiteral("name: ") + group.name));
        const QString path = QStringLiteral("/product-groups");
        // Qt writes a whole double such as 250.0 into JSON as 250. The named fields therefore go
        // through withReals, and a new real field of the group body needs its name in kGroupReals
        // as well.
        const RequestOptions body = withReals(group.toCreateJson(), kGroupReals);
        // The JSON travels in the options, so the plain body argument stays empty.
        const QJsonObject data = AnswerShape::dataObject(co_await post(path, {}, body), path);
        ProductGroup stored = ProductGroup::fromJson(data);
        logSuccess(QStringLiteral("สร้างกลุ่มสินค้าสำเร็จ"), QString(QStringLiteral("name: ") + stored.name));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// Sends just the keys found in changes: a field left out is not filled in from anywhere here.
// Returns the group as the answer describes it.
QCoro::Task<ProductGroup> ProductGroupService::updateProductGroup(qint64 id, QJsonObject changes) const
{
    const QString op = QStringLiteral("อัปเดตกลุ่มสินค้า");
    try {
        logOperation(QStringLiteral("กำลังอัปเดตกลุ่มสินค้า"), QStringLiteral("id: %1").arg(id));
        const QString path = QStringLiteral("/product-groups/%1").arg(id);
        // The caller's map may hold a price, so it needs the same treatment of reals as a
        // creation.
        const RequestOptions body = withReals(changes, kGroupReals);
        const QJsonObject data = AnswerShape::dataObject(co_await put(path, {}, body), path);
        ProductGroup stored = ProductGroup::fromJson(data);
        logSuccess(QStringLiteral("อัปเดตกลุ่มสินค้าสำเร็จ"));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

// Cuts after the last "/": in "shop/pics/cat.png" it is at index 9, so mid(10) gives "cat.png".
// Without a slash lastIndexOf gives -1 and the path is returned whole; a path ending in "/" gives
// an empty name.
QString ProductGroupService::uploadFileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

// The file is not opened here: the caller supplies the bytes, and filePath serves only to name the
// part.
QCoro::Task<QString> ProductGroupService::uploadProductGroupImage(qint64 id, QString filePath, QByteArray bytes) const
{
    const QString op = QStringLiteral("อัพโหลดรูปภาพกลุ่มสินค้า");
    try {
        logOperation(QStringLiteral("กำลังอัพโหลดรูปภาพกลุ่มสินค้า"), QStringLiteral("id: %1").arg(id));
        const QString path = QStringLiteral("/product-groups/%1/upload-image").arg(id);
        const QList<MultipartField> parts { MultipartField::file(
            QStringLiteral("image"), uploadFileName(filePath), bytes) };
        const QJsonObject data = AnswerShape::dataObject(co_await upload(path, parts), path);
        // Read before logSuccess, so an answer without a usable "image_url" cannot be logged as a
        // finished upload.
        const QString imageUrl
            = core::JsonReader(data, QStringLiteral("data")).requireString(QStringLiteral("image_url"));
        logSuccess(QStringLiteral("อัพโหลดรูปภาพกลุ่มสินค้าสำเร็จ"), QString(QStringLiteral("image_url: ") + imageUrl));
        co_return imageUrl;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), op);
        throw;
    }
}

namespace {

// Keeps the order of the list. An empty list gives an empty array, so the "attributes" key is
// still sent.
QJsonArray attributesBody(const QList<ProductGroupAttribute> &attributes)
{
    QJsonArray out;
    for (const ProductGroupAttribute &attribute : attributes)
        out.append(attribute.toJson());
    return out;
}

} // namespace

// Posts only the attributes and returns the combinations the server answers with; generateVariants
// takes its variants as a separate argument, so the caller carries them over from here.
QCoro::Task<ProductGroupPreviewResponse> ProductGroupService::previewVariants(
    qint64 id, QList<ProductGroupAttribute> attributes) const
{
    try {
        logOperation(QStringLiteral("กำลังพรีวิว Variants"), QStringLiteral("group_id: %1").arg(id));
        const QString path = QStringLiteral("/product-groups/%1/preview-variants").arg(id);
        const QJsonObject body { { QStringLiteral("attributes"), attributesBody(attributes) } };
        const QJsonObject data = AnswerShape::dataObject(co_await post(path, body), path);
        ProductGroupPreviewResponse preview = ProductGroupPreviewResponse::fromJson(data);
        logSuccess(QStringLiteral("พรีวิว Variants สำเร็จ"), QStringLiteral("total: %1").arg(preview.totalVariants));
        co_return preview;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("พรีวิว Variants"));
        throw;
    }
}

// The variants are sent as the caller passes them and are not compared with the attributes here.
QCoro::Task<ProductGroupGenerateResponse> ProductGroupService::generateVariants(
    qint64 id, QList<ProductGroupAttribute> attributes, QList<ProductVariantPreview> variants) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้าง Variants"),
            QStringLiteral("group_id: %1, count: %2").arg(id).arg(variants.size()));
        // Built before the request in the caller's order, one entry for each variant; duplicates
        // are not removed.
        QJsonArray variantBodies;
        for (const ProductVariantPreview &variant : variants)
            variantBodies.append(variant.toJson());
        const QString path = QStringLiteral("/product-groups/%1/generate-variants").arg(id);
        const QJsonObject body { { QStringLiteral("attributes"), attributesBody(attributes) },
            { QStringLiteral("variants"), variantBodies } };
        // Applied to the complete body, after the variants are in it, so that withReals receives
        // their fields too.
        const RequestOptions options = withReals(body, kGroupReals);
        const QJsonObject data = AnswerShape::dataObject(co_await post(path, {}, options), path);
        ProductGroupGenerateResponse answer = ProductGroupGenerateResponse::fromJson(data);
        // Logs the count from the answer, which may differ from the number of variants logged at
        // the start.
        logSuccess(
            QStringLiteral("สร้าง Variants สำเร็จ"), QStringLiteral("created: %1").arg(answer.createdProductsCount));
        co_return answer;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้าง Variants"));
        throw;
    }
}

// Names the group in the path and the attribute and value in the body. Both ids are integers, so
// the body is posted directly, without withReals. The answer has the same form as that of
// generateVariants.
QCoro::Task<ProductGroupGenerateResponse> ProductGroupService::addVariantValue(
    qint64 id, qint64 attributeId, qint64 valueId) const
{
    try {
        logOperation(QStringLiteral("กำลังเพิ่ม Variant Value"),
            QStringLiteral("group_id: %1, attribute_id: %2, value_id: %3").arg(id).arg(attributeId).arg(valueId));
        const QString path = QStringLiteral("/product-groups/%1/add-variant-value").arg(id);
        const QJsonObject body { { QStringLiteral("attribute_id"), attributeId },
            { QStringLiteral("value_id"), valueId } };
        const QJsonObject data = AnswerShape::dataObject(co_await post(path, body), path);
        ProductGroupGenerateResponse answer = ProductGroupGenerateResponse::fromJson(data);
        logSuccess(
            QStringLiteral("เพิ่ม Variant Value สำเร็จ"), QStringLiteral("created: %1").arg(answer.createdProductsCount));
        co_return answer;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("เพิ่ม Variant Value"));
        throw;
    }
}
