#pragma once
// The record of a signed-in (or listed) user, as the shop server's "/auth" and "/users" answers
// carry it. A value: replaced as a whole, never edited in place.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

class User final
{
public:
    User() = default;
    User(qint64 id, QString username, QString role, std::optional<QString> shopName = std::nullopt,
        std::optional<qint64> defaultPosTerminalId = std::nullopt, std::optional<QString> terminalName = std::nullopt,
        bool isActive = true, std::optional<QDateTime> deletedAt = std::nullopt,
        std::optional<QDateTime> createdAt = std::nullopt, std::optional<QDateTime> updatedAt = std::nullopt);

    // "id" (integer), "username" and "role" (texts) are required; "shop_name", "terminal_name"
    // (texts) and "default_pos_terminal_id" (integer) are optional; "is_active" is true when
    // missing or null; "deleted_at", "created_at" and "updated_at" are ISO-8601 texts or null.
    // A missing required key, a value of another kind or a date that does not parse throws
    // core::JsonError.
    static User fromJson(const QJsonObject &json);
    // All ten keys; absent values as null, date-times as ISO-8601 (UTC ones with "Z").
    QJsonObject toJson() const;

    User copyWith(std::optional<qint64> id = std::nullopt, std::optional<QString> username = std::nullopt,
        std::optional<QString> role = std::nullopt, std::optional<std::optional<QString>> shopName = std::nullopt,
        std::optional<std::optional<qint64>> defaultPosTerminalId = std::nullopt,
        std::optional<std::optional<QString>> terminalName = std::nullopt, std::optional<bool> isActive = std::nullopt,
        std::optional<std::optional<QDateTime>> deletedAt = std::nullopt,
        std::optional<std::optional<QDateTime>> createdAt = std::nullopt,
        std::optional<std::optional<QDateTime>> updatedAt = std::nullopt) const;

    qint64 id() const { return m_id; }
    const QString &username() const { return m_username; }
    const QString &role() const { return m_role; }
    const std::optional<QString> &shopName() const { return m_shopName; }
    std::optional<qint64> defaultPosTerminalId() const { return m_defaultPosTerminalId; }
    const std::optional<QString> &terminalName() const { return m_terminalName; }
    bool isActive() const { return m_isActive; }
    const std::optional<QDateTime> &deletedAt() const { return m_deletedAt; }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }
    const std::optional<QDateTime> &updatedAt() const { return m_updatedAt; }

    friend bool operator==(const User &, const User &) = default;

private:
    qint64 m_id = 0;
    QString m_username;
    QString m_role;
    std::optional<QString> m_shopName;
    std::optional<qint64> m_defaultPosTerminalId;
    std::optional<QString> m_terminalName;
    bool m_isActive = true;
    std::optional<QDateTime> m_deletedAt;
    std::optional<QDateTime> m_createdAt;
    std::optional<QDateTime> m_updatedAt;
};
