#pragma once
// The stand-in Telegram Bot API: POST "/bot<token>/sendMessage" with {"chat_id", "text",
// "parse_mode"} answers {"ok": true, "result": {...}} and keeps the message in the inbox, so tests
// and the demo can see what the shop would have received. A token that is not "<digits>:<secret>"
// or a missing chat id or text answers as the real service does ({"ok": false, ...}).
#include <QList>
#include <QString>

namespace standin {

class Router;

struct TelegramMessage
{
    QString token;
    QString chatId;
    QString text;
    QString parseMode;
};

class TelegramInbox final
{
public:
    const QList<TelegramMessage> &messages() const { return m_messages; }
    void clear() { m_messages.clear(); }
    void add(TelegramMessage message) { m_messages.append(std::move(message)); }

private:
    QList<TelegramMessage> m_messages;
};

class TelegramRoutes final
{
public:
    TelegramRoutes() = delete;

    // Public routes (no shop token); the inbox must outlive the router.
    static void install(Router &router, TelegramInbox &inbox);
};

} // namespace standin
