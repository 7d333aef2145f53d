/*
 * Turns a stored setting text and an HTML message into one POST to the Bot API's sendMessage and
 * reduces the outcome to true or false. The setting is parsed and checked before a request is
 * built, then the address and time-out are read afresh, so a test override applies to the next
 * send. The answer is judged twice: first by HTTP status and JSON shape, then by its "ok" flag.
 * Answer and failure texts pass through withoutToken on their way to the log.
 */
#include "services/settings/telegram_service.h"

#include "core/console_log.h"
#include "models/settings/telegram_config.h"
#include "services/api/api_failure.h"
#include "services/api/api_transport.h"
#include "services/api/public_json_call.h"

#include <QJsonObject>

namespace {

const core::Logger kLog { QStringLiteral("TelegramService") };

QString g_apiBase;
// Zero means no override; timeout() then falls back to kTelegramTimeout.
std::chrono::milliseconds g_timeout { 0 };
constexpr std::chrono::milliseconds kTelegramTimeout { 15000 };

// A transport message may quote the address, which holds the token: show only its masked form.
QString withoutToken(QString text, const TelegramConfig &config)
{
    // QString::replace matches an empty search text at every position, so without this guard an
    // empty token would scatter the mask through the message.
    if (!config.token().isEmpty())
        text.replace(config.token(), config.maskedToken());
    return text;
}

// Bot tokens are "<digits>:<letters, digits, '_' and '-'>"; anything else could reshape the path.
bool tokenFitsPath(const QString &token)
{
    for (const QChar c : token) {
        // isLetterOrNumber accepts letters of every script, hence the ASCII bound. "12:aB_-"
        // passes, while "12:a/b" stops at the slash. An empty token passes, as the loop finds
        // nothing to refuse.
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u':' && c != u'_' && c != u'-')
            return false;
    }
    return true;
}

} // namespace

QString TelegramService::escapeHtml(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // One pass over the source keeps the "&" of an inserted entity from being escaped again:
        // "a<b&c" gives "a&lt;b&amp;c". Text that is already escaped would be escaped twice.
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QString TelegramService::apiBaseUrl()
{
    QString base = g_apiBase;
    if (base.isEmpty())
        base = qEnvironmentVariable("ORDELO_TELEGRAM_API_URL").trimmed();
    if (base.isEmpty())
        base = QStringLiteral("https://api.telegram.org");
    // The request path begins with "/bot", so a trailing slash kept here would double it.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

std::chrono::milliseconds TelegramService::timeout()
{
    return g_timeout.count() > 0 ? g_timeout : kTelegramTimeout;
}

void TelegramService::setForTests(const QString &apiBaseUrl, std::chrono::milliseconds timeout)
{
    g_apiBase = apiBaseUrl;
    g_timeout = timeout;
}

QCoro::Task<bool> TelegramService::sendMessageWithConfig(QString html, std::optional<QString> configText)
{
    if (!configText || configText->isEmpty()) {
        kLog.warning(QStringLiteral("Telegram config ไม่พบใน shop settings"));
        co_return false;
    }
    const TelegramConfig config = TelegramConfig::fromJsonString(*configText);
    if (!config.isValid() || config.token().contains(QLatin1String("YOUR_BOT_TOKEN"))
        || config.chatId().contains(QLatin1String("YOUR_CHAT_ID")) || !tokenFitsPath(config.token())) {
        kLog.warning(QStringLiteral("Telegram config ยังเป็นค่า default หรือไม่ถูกต้อง"));
        co_return false;
    }

    ApiCall call = publicJsonCall(QStringLiteral("POST"), apiBaseUrl(),
        QStringLiteral("/bot") + config.token() + QStringLiteral("/sendMessage"), timeout());
    call.options.deadline = timeout();
    // Lets an error status come back as an answer, so the branch below can log its code and body.
    call.options.anyStatusIsAnswer = true;
    call.json = QJsonObject { { QStringLiteral("chat_id"), config.chatId() }, { QStringLiteral("text"), html },
        { QStringLiteral("parse_mode"), QStringLiteral("HTML") } };
    try {
        const ApiResponse answer = co_await ApiTransport::send(std::move(call));
        const bool success2xx = answer.statusCode >= 200 && answer.statusCode <= 299;
        if (!success2xx || !answer.isJsonObject()) {
            kLog.given(core::mark::cross,
                QStringLiteral("Error sending Telegram message: HTTP ") + QString::number(answer.statusCode) + u' '
                    + withoutToken(answer.bodyText(), config));
            co_return false;
        }
        // Stricter than the check above: a 201 fails here even with "ok" true, and so does "ok"
        // given as the text "true" or the number 1.
        if (answer.statusCode == 200 && answer.object().value(QStringLiteral("ok")) == QJsonValue(true)) {
            kLog.given(core::mark::check, QStringLiteral("ส่งข้อความ Telegram สำเร็จ"));
            co_return true;
        }
        kLog.given(
            core::mark::cross, QStringLiteral("ส่งข้อความ Telegram ไม่สำเร็จ: ") + withoutToken(answer.bodyText(), config));
        co_return false;
    } catch (const ApiFailure &failure) {
        kLog.given(core::mark::cross,
            QStringLiteral("Error sending Telegram message: ") + withoutToken(failure.message(), config));
    } catch (const std::exception &failure) {
        kLog.given(core::mark::cross,
            QStringLiteral("Error sending Telegram message: ")
                + withoutToken(QString::fromUtf8(failure.what()), config));
    }
    // Both handlers end here after logging.
    co_return false;
}
