/*
 * Moves one shop setting between JSON and a typed value. Reading goes through core::JsonReader
 * under the record name "shop_settings" and ends in the four-argument constructor, which copyWith
 * uses too. toJson writes the same four keys that fromJson reads, so a key has to change in both.
 */
#include "models/settings/shop_settings.h"

#include "core/json_reader.h"

#include <QHash>
#include <limits>

ShopSettings::ShopSettings(int id, QString variableName, QString userInterfaceLabel, QString variableValue)
    : m_id(id)
    , m_variableName(std::move(variableName))
    , m_userInterfaceLabel(std::move(userInterfaceLabel))
    , m_variableValue(std::move(variableValue))
{
}

ShopSettings ShopSettings::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("shop_settings"));
    const qint64 id = reader.optInt(QStringLiteral("id"), 0);
    // The reader's result is held in 64 bits, so the range is checked before the narrowing cast:
    // 2147483647 passes, while 2147483648 throws instead of turning into a different id.
    if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
        throw core::JsonError(QStringLiteral("JSON field \"shop_settings.id\": out of range"));
    return ShopSettings(static_cast<int>(id), reader.optString(QStringLiteral("variable_name")),
        reader.optString(QStringLiteral("user_interface_label")), reader.optString(QStringLiteral("variable_value")));
}

QJsonObject ShopSettings::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), m_id },
        { QStringLiteral("variable_name"), m_variableName },
        { QStringLiteral("user_interface_label"), m_userInterfaceLabel },
        { QStringLiteral("variable_value"), m_variableValue },
    };
}

// An argument left as nullopt keeps the current field, while an engaged but empty text replaces
// it, so a text can be cleared this way. The object itself stays as it is.
ShopSettings ShopSettings::copyWith(std::optional<int> id, std::optional<QString> variableName,
    std::optional<QString> userInterfaceLabel, std::optional<QString> variableValue) const
{
    return ShopSettings(id.value_or(m_id), std::move(variableName).value_or(m_variableName),
        std::move(userInterfaceLabel).value_or(m_userInterfaceLabel),
        std::move(variableValue).value_or(m_variableValue));
}

QString ShopSettings::toString() const
{
    return QStringLiteral("ShopSettings(id: ") + QString::number(m_id) + QStringLiteral(", variableName: ")
        + m_variableName + QStringLiteral(", userInterfaceLabel: ") + m_userInterfaceLabel
        + QStringLiteral(", variableValue: ") + m_variableValue + u')';
}

// Mixes the same four fields that the defaulted operator== compares, so equal settings get equal
// hashes for one seed.
size_t qHash(const ShopSettings &setting, size_t seed) noexcept
{
    return qHash(setting.id(), seed) ^ (qHash(setting.variableName(), seed) >> 1)
        ^ (qHash(setting.userInterfaceLabel(), seed) >> 1) ^ (qHash(setting.variableValue(), seed) >> 1);
}
