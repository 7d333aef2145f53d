#pragma once
// The Telegram bot and chat that receive the shop's notices, kept as the JSON text of the shop
// setting "telegram_config". The bot token is a secret: console lines show only maskedToken().
#include <QJsonObject>
#include <QString>
#include <optional>

class TelegramConfig final
{
public:
    TelegramConfig() = default;
    TelegramConfig(QString token, QString chatId);

    // "token" and "chat_id", each empty when missing or null; a value that is not a text throws
    // core::JsonError.
    static TelegramConfig fromJson(const QJsonObject &json);
    // Never fails: any unreadable text gives both fields empty.
    static TelegramConfig fromJsonString(const QString &text);
    QJsonObject toJson() const; // {"token", "chat_id"}
    QString toJsonString() const;

    TelegramConfig copyWith(
        std::optional<QString> token = std::nullopt, std::optional<QString> chatId = std::nullopt) const;

    const QString &token() const { return m_token; }
    const QString &chatId() const { return m_chatId; }

    // A token that contains ":" and a chat id, both non-empty.
    bool isValid() const;
    // Empty -> empty; 1 to 10 characters -> "***"; longer -> the first 10 and one "*" per further
    // character.
    QString maskedToken() const;
    // "TelegramConfig(token: <masked>, chatId: …)".
    QString toString() const;

    friend bool operator==(const TelegramConfig &, const TelegramConfig &) = default;

private:
    QString m_token;
    QString m_chatId;
};

size_t qHash(const TelegramConfig &config, size_t seed = 0) noexcept;
