#pragma once
// Sends the shop's short notices (low stock after a sale, a closed shift's summary) to the
// Telegram chat of the shop setting "telegram_config". Stateless: the caller reads the setting
// afresh for every call. The bot token travels only in the request's address and never reaches a console
// line; failures end in false and a console line, never in an exception.
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

class TelegramService final
{
public:
    TelegramService() = delete;

    // Sends `html` (the Bot API's HTML; callers escape what they insert with escapeHtml) to the
    // chat that the setting's text `configText` names (none: no setting). True only when the Bot
    // API answered 200 with "ok" true.
    static QCoro::Task<bool> sendMessageWithConfig(QString html, std::optional<QString> configText);

    // "&", "<" and ">" as entities, so a product or shift name cannot change the message's markup.
    static QString escapeHtml(const QString &text);

    // The Bot API's address: ORDELO_TELEGRAM_API_URL, else "https://api.telegram.org".
    static QString apiBaseUrl();
    // How long one send may take in all (15 s); tests shorten it.
    static std::chrono::milliseconds timeout();
    // Tests: an empty address returns to the environment or the default; 0 restores the time-out.
    static void setForTests(const QString &apiBaseUrl, std::chrono::milliseconds timeout = {});
};
