#pragma once
// The checks a JSON answer of the shop server passes before a service reads it: the body is a
// JSON object (not an HTML page, a list or nothing) and its "success" is not false. A refused
// answer is a failure, never a success; operations whose own rule makes a refusal mean "none"
// read the body themselves. Stateless.
#include "services/api/api_failure.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class AnswerShape final
{
public:
    AnswerShape() = delete;

    // The body of an accepted answer. A body that is not a JSON object throws core::JsonError
    // naming `context`; "success": false throws AppError with the answer's "message", else its
    // "error", else `refusedText`.
    static QJsonObject accepted(
        const ApiResponse &answer, const QString &context, const QString &refusedText = defaultRefusal());
    // accepted(), and its "data" member, which must be an object / a list (core::JsonError).
    static QJsonObject dataObject(const ApiResponse &answer, const QString &context);
    static QJsonArray dataArray(const ApiResponse &answer, const QString &context);
    // The server's own words in a refusing body, if it gave any.
    static QString refusalText(const QJsonObject &body, const QString &fallback);

    static QString defaultRefusal(); // "เซิร์ฟเวอร์ปฏิเสธคำขอ"
};
