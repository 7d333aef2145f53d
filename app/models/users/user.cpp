/*
 * Turns a user record from JSON into a value and back, and derives changed copies of it. Reading
 * and copying both end in the one constructor that takes all ten fields, so a new field has to be
 * added there, in both JSON methods and in copying, or it is lost on the way. No method here
 * alters an existing object.
 */
#include "models/users/user.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

// Takes the texts and dates by value and moves them into place, so temporaries made while reading
// JSON are not copied again. Nothing is checked here; required keys are enforced in fromJson
// alone.
User::User(qint64 id, QString username, QString role, std::optional<QString> shopName,
    std::optional<qint64> defaultPosTerminalId, std::optional<QString> terminalName, bool isActive,
    std::optional<QDateTime> deletedAt, std::optional<QDateTime> createdAt, std::optional<QDateTime> updatedAt)
    : m_id(id)
    , m_username(std::move(username))
    , m_role(std::move(role))
    , m_shopName(std::move(shopName))
    , m_defaultPosTerminalId(defaultPosTerminalId)
    , m_terminalName(std::move(terminalName))
    , m_isActive(isActive)
    , m_deletedAt(std::move(deletedAt))
    , m_createdAt(std::move(createdAt))
    , m_updatedAt(std::move(updatedAt))
{
}

User User::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("user"));
    // C++ leaves the order in which these arguments are evaluated unspecified, so when two keys
    // are bad, which one the error names is not fixed.
    return User(reader.requireInt(QStringLiteral("id")), reader.requireString(QStringLiteral("username")),
        reader.requireString(QStringLiteral("role")), reader.maybeString(QStringLiteral("shop_name")),
        reader.maybeInt(QStringLiteral("default_pos_terminal_id")), reader.maybeString(QStringLiteral("terminal_name")),
        reader.optBool(QStringLiteral("is_active"), true),
        recordjson::maybeDateTime(reader, QStringLiteral("deleted_at")),
        recordjson::maybeDateTime(reader, QStringLiteral("created_at")),
        recordjson::maybeDateTime(reader, QStringLiteral("updated_at")));
}

QJsonObject User::toJson() const
{
    using recordjson::orNull;
    return QJsonObject {
        { QStringLiteral("id"), m_id },
        { QStringLiteral("username"), m_username },
        { QStringLiteral("role"), m_role },
        { QStringLiteral("shop_name"), orNull(m_shopName) },
        { QStringLiteral("default_pos_terminal_id"), orNull(m_defaultPosTerminalId) },
        { QStringLiteral("terminal_name"), orNull(m_terminalName) },
        { QStringLiteral("is_active"), m_isActive },
        { QStringLiteral("deleted_at"), recordjson::dateTimeValue(m_deletedAt) },
        { QStringLiteral("created_at"), recordjson::dateTimeValue(m_createdAt) },
        { QStringLiteral("updated_at"), recordjson::dateTimeValue(m_updatedAt) },
    };
}

// Nullable fields come as an optional inside an optional to keep "leave alone" and "clear" apart:
// shopName left at std::nullopt keeps the shop, while passing an empty std::optional<QString>()
// makes it absent in the copy.
User User::copyWith(std::optional<qint64> id, std::optional<QString> username, std::optional<QString> role,
    std::optional<std::optional<QString>> shopName, std::optional<std::optional<qint64>> defaultPosTerminalId,
    std::optional<std::optional<QString>> terminalName, std::optional<bool> isActive,
    std::optional<std::optional<QDateTime>> deletedAt, std::optional<std::optional<QDateTime>> createdAt,
    std::optional<std::optional<QDateTime>> updatedAt) const
{
    return User(id.value_or(m_id), std::move(username).value_or(m_username), std::move(role).value_or(m_role),
        std::move(shopName).value_or(m_shopName), defaultPosTerminalId.value_or(m_defaultPosTerminalId),
        std::move(terminalName).value_or(m_terminalName), isActive.value_or(m_isActive),
        std::move(deletedAt).value_or(m_deletedAt), std::move(createdAt).value_or(m_createdAt),
        std::move(updatedAt).value_or(m_updatedAt));
}
