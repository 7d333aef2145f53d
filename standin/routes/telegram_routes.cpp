/*
 * Answers a send request by checking the token in the path, then the chat id, then the text, and
 * stops at the first that fails. A message that passes is added to the caller's inbox, whose size
 * then supplies the message id. Refused messages leave the inbox untouched.
 */
#include "routes/telegram_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "router.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace standin {

namespace {

// The code is repeated in the body beside the HTTP status, so callers pass a matching pair such as
// Unauthorized with 401.
QHttpServerResponse telegramRefusal(HttpStatus status, int code, const QString &description)
{
    return JsonReply::object({ { QStringLiteral("ok"), false }, { QStringLiteral("error_code"), code },
                                 { QStringLiteral("description"), description } },
        status);
}

} // namespace

void TelegramRoutes::install(Router &router, TelegramInbox &inbox)
{
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/:bot/sendMessage"),
        [&inbox](const RequestContext &ctx) -> QHttpServerResponse {
            // Compiled once and shared by later requests. "bot12:ab_C" matches and captures
            // "12:ab_C", while "bot12:" and "bot:ab" do not match.
            static const QRegularExpression tokenForm(QStringLiteral("^bot([0-9]+:[A-Za-z0-9_-]+)$"));
            const QRegularExpressionMatch match = tokenForm.match(ctx.param(QStringLiteral("bot")));
            if (!match.hasMatch())
                return telegramRefusal(HttpStatus::Unauthorized, 401, QStringLiteral("Unauthorized"));
            // A body that is not a JSON object is treated as an empty one and so ends in the chat
            // id refusal.
            const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
            // Going through a variant accepts the chat id as a number or as text: 12345 and
            // "12345" both give "12345". The text gets no such conversion, so a number there
            // counts as empty.
            const QString chatId = body.value(QStringLiteral("chat_id")).toVariant().toString();
            const QString text = body.value(QStringLiteral("text")).toString();
            if (chatId.isEmpty())
                return telegramRefusal(HttpStatus::BadRequest, 400, QStringLiteral("Bad Request: chat not found"));
            if (text.isEmpty())
                return telegramRefusal(
                    HttpStatus::BadRequest, 400, QStringLiteral("Bad Request: message text is empty"));
            inbox.add({ match.captured(1), chatId, text, body.value(QStringLiteral("parse_mode")).toString() });
            // The message is already in the inbox here, so the first one gets id 1. After the
            // inbox is cleared the ids start from 1 again.
            return JsonReply::object({ { QStringLiteral("ok"), true },
                { QStringLiteral("result"),
                    QJsonObject { { QStringLiteral("message_id"), inbox.messages().size() },
                        { QStringLiteral("chat"), QJsonObject { { QStringLiteral("id"), chatId } } },
                        { QStringLiteral("text"), text } } } });
        },
        RouteAccess::Public);
}

} // namespace standin
