/*
 * Builds the JSON answers of the routes so that they share one shape. The helpers end in object(),
 * some by way of failure(), while raw() stands apart for text that is already serialised. Nothing
 * is kept between calls.
 */
#include "json_reply.h"

namespace standin {

QHttpServerResponse JsonReply::object(const QJsonObject &body, HttpStatus status)
{
    return QHttpServerResponse(body, status);
}

// The text is sent as it is, without parsing, so the caller must pass complete JSON. The content
// type is named here because a byte array does not imply one.
QHttpServerResponse JsonReply::raw(const QByteArray &json, HttpStatus status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), json, status);
}

QHttpServerResponse JsonReply::success(const QJsonValue &data, HttpStatus status)
{
    return object(QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("data"), data } }, status);
}

QHttpServerResponse JsonReply::done(const QString &message)
{
    return object(QJsonObject { { QStringLiteral("success"), true }, { QStringLiteral("message"), message } });
}

QHttpServerResponse JsonReply::failure(HttpStatus status, const QString &message)
{
    return object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("message"), message },
                      { QStringLiteral("error"), message } },
        status);
}

QHttpServerResponse JsonReply::notFound(const QString &message)
{
    return failure(HttpStatus::NotFound, message);
}

QHttpServerResponse JsonReply::badRequest(const QString &message)
{
    return failure(HttpStatus::BadRequest, message);
}

QHttpServerResponse JsonReply::validationFailed(const QMap<QString, QStringList> &errors)
{
    QJsonObject fields;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        fields.insert(it.key(), QJsonArray::fromStringList(it.value()));
    // The map is sorted by field name, so "message" is the first text of the alphabetically first
    // field, not of the first one checked. With "name" holding "A" and "barcode" holding "B" and
    // "C", it is "B". No errors, or an empty list for that field, gives the general text instead.
    const QString message
        = errors.isEmpty() ? QStringLiteral("ข้อมูลไม่ถูกต้อง") : errors.first().value(0, QStringLiteral("ข้อมูลไม่ถูกต้อง"));
    return object(QJsonObject { { QStringLiteral("success"), false },
                      { QStringLiteral("error_code"), QStringLiteral("VALIDATION_ERROR") },
                      { QStringLiteral("error"), QStringLiteral("ข้อมูลไม่ถูกต้อง") },
                      { QStringLiteral("message"), message }, { QStringLiteral("errors"), fields } },
        HttpStatus::BadRequest);
}

QHttpServerResponse JsonReply::deleteRefused(
    const QString &message, const QStringList &relatedRecords, const QJsonArray &relatedTables)
{
    return object(QJsonObject { { QStringLiteral("success"), false }, { QStringLiteral("message"), message },
                      { QStringLiteral("error"), message },
                      { QStringLiteral("related_records"), QJsonArray::fromStringList(relatedRecords) },
                      { QStringLiteral("related_tables"), relatedTables } },
        HttpStatus::Conflict);
}

} // namespace standin
