/*
 * Reads and writes attributes and the values under them over REST. A write serialises the record
 * with toCreateJson, sends it, and builds the returned record from the answer's "data", so the
 * caller gets what the server stored and not its own argument back. Values are addressed through
 * their attribute, with valuesPath giving the common stem of their paths. The log call before the
 * request and the one after the conversion frame each operation; an exception between them goes to
 * rethrowIfOwnerGone, then to handleError, and on to the caller.
 */
#include "services/product_groups/attribute_service.h"

#include "models/shared/record_json.h"
#include "services/api/answer_shape.h"

namespace {

// Stem shared by the value requests: attribute 4 gives "/attributes/4/values", and the update and
// the deletion append the value's id, so value 9 becomes "/attributes/4/values/9".
QString valuesPath(qint64 attributeId)
{
    return QStringLiteral("/attributes/%1/values").arg(attributeId);
}

} // namespace

AttributeService::AttributeService()
    : BaseApiService(QStringLiteral("AttributeService"))
{
}

QCoro::Task<QList<Attribute>> AttributeService::getAttributes() const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการหัวข้อคุณสมบัติ"));
        const QString path = QStringLiteral("/attributes");
        // The path is used twice, for the request and again after the await for reading the
        // answer; as a local of the coroutine it survives the suspension.
        QList<Attribute> attributes
            = recordjson::listOf<Attribute>(AnswerShape::dataArray(co_await get(path), path), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการหัวข้อคุณสมบัติสำเร็จ"), QStringLiteral("จำนวน: %1").arg(attributes.size()));
        co_return attributes;
    } catch (...) {
        // Runs first so that an exception thrown from here skips handleError; the bare throw below
        // then covers the remaining failures and keeps the original exception type.
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการหัวข้อคุณสมบัติ"));
        throw;
    }
}

// The record is taken by value, so the coroutine owns its copy and the caller may change or drop
// its own while the request is under way.
QCoro::Task<Attribute> AttributeService::createAttribute(Attribute attribute) const
{
    try {
        logOperation(QStringLiteral("กำลังสร้างหัวข้อคุณสมบัติ"), QString(QStringLiteral("name: ") + attribute.name));
        const QString path = QStringLiteral("/attributes");
        Attribute stored
            = Attribute::fromJson(AnswerShape::dataObject(co_await post(path, attribute.toCreateJson()), path));
        logSuccess(QStringLiteral("สร้างหัวข้อคุณสมบัติสำเร็จ"), QString(QStringLiteral("name: ") + stored.name));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("สร้างหัวข้อคุณสมบัติ"));
        throw;
    }
}

// The id parameter alone picks the record to change, through the path; an id held in the passed
// attribute is not consulted here. The body has the same form as for a creation, so this is not a
// list of changed fields.
QCoro::Task<Attribute> AttributeService::updateAttribute(qint64 id, Attribute attribute) const
{
    try {
        logOperation(QStringLiteral("กำลังอัปเดตหัวข้อคุณสมบัติ"), QStringLiteral("id: %1").arg(id));
        const QString path = QStringLiteral("/attributes/%1").arg(id);
        Attribute stored
            = Attribute::fromJson(AnswerShape::dataObject(co_await put(path, attribute.toCreateJson()), path));
        logSuccess(QStringLiteral("อัปเดตหัวข้อคุณสมบัติสำเร็จ"));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("อัปเดตหัวข้อคุณสมบัติ"));
        throw;
    }
}

QCoro::Task<QList<AttributeValue>> AttributeService::getAttributeValues(qint64 attributeId) const
{
    try {
        logOperation(QStringLiteral("กำลังดึงรายการตัวเลือก"), QStringLiteral("attribute_id: %1").arg(attributeId));
        const QString path = valuesPath(attributeId);
        QList<AttributeValue> values = recordjson::listOf<AttributeValue>(
            AnswerShape::dataArray(co_await get(path), path), QStringLiteral("data"));
        logSuccess(QStringLiteral("ดึงรายการตัวเลือกสำเร็จ"), QStringLiteral("จำนวน: %1").arg(values.size()));
        co_return values;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ดึงรายการตัวเลือก"));
        throw;
    }
}

QCoro::Task<AttributeValue> AttributeService::createAttributeValue(qint64 attributeId, AttributeValue value) const
{
    try {
        // The value's text is appended after arg has filled in the id, so a "%1" typed by a user
        // stays as it is in the log.
        logOperation(QStringLiteral("กำลังเพิ่มตัวเลือกใหม่"),
            QString(QStringLiteral("attribute_id: %1, value: ").arg(attributeId) + value.value));
        const QString path = valuesPath(attributeId);
        AttributeValue stored
            = AttributeValue::fromJson(AnswerShape::dataObject(co_await post(path, value.toCreateJson()), path));
        logSuccess(QStringLiteral("เพิ่มตัวเลือกสำเร็จ"), QString(QStringLiteral("value: ") + stored.value));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("เพิ่มตัวเลือก"));
        throw;
    }
}

QCoro::Task<AttributeValue> AttributeService::updateAttributeValue(
    qint64 attributeId, qint64 valueId, AttributeValue value) const
{
    try {
        logOperation(QStringLiteral("กำลังอัปเดตตัวเลือก"),
            QStringLiteral("attribute_id: %1, value_id: %2").arg(attributeId).arg(valueId));
        const QString path = valuesPath(attributeId) + QStringLiteral("/%1").arg(valueId);
        // The returned record comes from the answer; fields the server adjusted while storing
        // therefore reach the caller.
        AttributeValue stored
            = AttributeValue::fromJson(AnswerShape::dataObject(co_await put(path, value.toCreateJson()), path));
        logSuccess(QStringLiteral("อัปเดตตัวเลือกสำเร็จ"));
        co_return stored;
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("อัปเดตตัวเลือก"));
        throw;
    }
}

QCoro::Task<void> AttributeService::deleteAttributeValue(qint64 attributeId, qint64 valueId) const
{
    try {
        logOperation(QStringLiteral("กำลังลบตัวเลือก"),
            QStringLiteral("attribute_id: %1, value_id: %2").arg(attributeId).arg(valueId));
        const QString path = valuesPath(attributeId) + QStringLiteral("/%1").arg(valueId);
        // Nothing is returned, but the answer is still checked: a refusal has to leave as an
        // exception before the success line is logged.
        AnswerShape::accepted(co_await del(path), path);
        logSuccess(QStringLiteral("ลบตัวเลือกสำเร็จ"));
    } catch (...) {
        rethrowIfOwnerGone();
        handleError(std::current_exception(), QStringLiteral("ลบตัวเลือก"));
        throw;
    }
}
