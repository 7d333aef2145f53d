#pragma once
// One named shop setting as the server keeps it: a flat text value under a variable name. The
// settings service reads and writes these; the device caches the list under "shop_settings".
#include <QJsonObject>
#include <QString>
#include <optional>

class ShopSettings final
{
public:
    ShopSettings() = default;
    ShopSettings(int id, QString variableName, QString userInterfaceLabel, QString variableValue);

    // "id" must be an integer when present (absent or null -> 0); the three texts must be texts
    // when present (absent or null -> empty). Throws core::JsonError otherwise.
    static ShopSettings fromJson(const QJsonObject &json);
    // {"id", "variable_name", "user_interface_label", "variable_value"}.
    QJsonObject toJson() const;

    ShopSettings copyWith(std::optional<int> id = std::nullopt, std::optional<QString> variableName = std::nullopt,
        std::optional<QString> userInterfaceLabel = std::nullopt,
        std::optional<QString> variableValue = std::nullopt) const;

    int id() const { return m_id; }
    const QString &variableName() const { return m_variableName; }
    const QString &userInterfaceLabel() const { return m_userInterfaceLabel; }
    const QString &variableValue() const { return m_variableValue; }

    // "ShopSettings(id: 1, variableName: …, userInterfaceLabel: …, variableValue: …)".
    QString toString() const;

    friend bool operator==(const ShopSettings &, const ShopSettings &) = default;

private:
    int m_id = 0;
    QString m_variableName;
    QString m_userInterfaceLabel;
    QString m_variableValue;
};

// The id's hash, exclusive-or each of the three texts' hashes shifted right by one bit.
size_t qHash(const ShopSettings &setting, size_t seed = 0) noexcept;
