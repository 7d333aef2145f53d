/*
 * Checks a server answer and hands back its body or its "data" member. dataObject() and
 * dataArray() both go through accepted(), so a refusal is thrown as AppError before the shape of
 * "data" is looked at. A wrong shape throws core::JsonError with the context in its text, which
 * keeps a broken answer apart from a refusing one.
 */
#include "services/api/answer_shape.h"

#include "core/json_reader.h"
#include "services/api/api_exceptions.h"

QJsonObject AnswerShape::accepted(const ApiResponse &answer, const QString &context, const QString &refusedText)
{
    if (!answer.isJsonObject())
        throw core::JsonError(QStringLiteral("The answer of ") + context + QStringLiteral(" is not a JSON object"));
    const QJsonObject body = answer.object();
    const QJsonValue success = body.value(QStringLiteral("success"));
    if (success.isBool() && !success.toBool())
        throw AppError(refusalText(body, refusedText));
    // An absent or null "success" passes as accepted. { "success": 1 } or { "success": "false" }
    // throws here, so such a value is not mistaken for a yes.
    if (!success.isUndefined() && !success.isNull() && !success.isBool())
        throw core::JsonError(
            QStringLiteral("The answer of ") + context + QStringLiteral(": \"success\" is not a flag"));
    return body;
}

QJsonObject AnswerShape::dataObject(const ApiResponse &answer, const QString &context)
{
    const QJsonValue data = accepted(answer, context).value(QStringLiteral("data"));
    if (!data.isObject())
        throw core::JsonError(
            QStringLiteral("The answer of ") + context + QStringLiteral(": \"data\" is not an object"));
    return data.toObject();
}

QJsonArray AnswerShape::dataArray(const ApiResponse &answer, const QString &context)
{
    const QJsonValue data = accepted(answer, context).value(QStringLiteral("data"));
    if (!data.isArray())
        throw core::JsonError(QStringLiteral("The answer of ") + context + QStringLiteral(": \"data\" is not a list"));
    return data.toArray();
}

QString AnswerShape::refusalText(const QJsonObject &body, const QString &fallback)
{
    // The order decides: "message" wins over "error". A text that is empty or not a string is
    // passed over, so { "message": "", "error": "x" } gives "x".
    for (const QString &key : { QStringLiteral("message"), QStringLiteral("error") }) {
        const QJsonValue text = body.value(key);
        if (text.isString() && !text.toString().isEmpty())
            return text.toString();
    }
    return fallback;
}

QString AnswerShape::defaultRefusal()
{
    return QStringLiteral("เซิร์ฟเวอร์ปฏิเสธคำขอ");
}
