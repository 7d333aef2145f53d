#pragma once
// The answer bodies every stand-in route shares: {"success":true,"data":...} on success and
// {"success":false,"message":...,"error":...} on failure, plus the validation and delete-refusal forms.
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

namespace standin {

using HttpStatus = QHttpServerResponder::StatusCode;

class JsonReply final
{
public:
    JsonReply() = delete;

    // Any JSON object with the given status.
    static QHttpServerResponse object(const QJsonObject &body, HttpStatus status = HttpStatus::Ok);
    // A body that is already JSON text (large lists are written as text, not as one QJsonArray).
    static QHttpServerResponse raw(const QByteArray &json, HttpStatus status = HttpStatus::Ok);
    // {"success":true,"data":data}.
    static QHttpServerResponse success(const QJsonValue &data, HttpStatus status = HttpStatus::Ok);
    // {"success":true,"message":message}.
    static QHttpServerResponse done(const QString &message);
    // {"success":false,"message":message,"error":message}: readers take "message" or "error".
    static QHttpServerResponse failure(HttpStatus status, const QString &message);
    static QHttpServerResponse notFound(const QString &message);
    static QHttpServerResponse badRequest(const QString &message);
    // 400 with "error_code" "VALIDATION_ERROR" and "errors": field name to its messages.
    static QHttpServerResponse validationFailed(const QMap<QString, QStringList> &errors);
    // 409 refusing a delete: "related_records" lists one text per kind of blocking record, and
    // "related_tables" the same as {"table","count"} objects.
    static QHttpServerResponse deleteRefused(
        const QString &message, const QStringList &relatedRecords, const QJsonArray &relatedTables);
};

} // namespace standin
