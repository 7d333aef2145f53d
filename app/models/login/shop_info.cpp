/*
 * Builds the record of one shop from JSON, writes it back and makes changed copies. Its fields
 * have no setters, so copyWith is the way to derive a record with single values replaced.
 */
#include "models/login/shop_info.h"

#include "core/json_reader.h"

ShopInfo::ShopInfo(QString shopName, QString serverIp, std::optional<QString> createdDate)
    : m_shopName(std::move(shopName))
    , m_serverIp(std::move(serverIp))
    , m_createdDate(std::move(createdDate))
{
}

ShopInfo ShopInfo::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("shop_info"));
    // Arguments are evaluated in no fixed order, so when both required texts are missing, either
    // may be the one reported.
    return ShopInfo(reader.requireString(QStringLiteral("shop_name")),
        reader.requireString(QStringLiteral("server_ip")), reader.maybeString(QStringLiteral("created_date")));
}

QJsonObject ShopInfo::toJson() const
{
    QJsonObject json { { QStringLiteral("shop_name"), m_shopName }, { QStringLiteral("server_ip"), m_serverIp } };
    if (m_createdDate)
        json.insert(QStringLiteral("created_date"), *m_createdDate);
    return json;
}

// For the date, std::nullopt keeps the old one, while an empty std::optional<QString>() clears it.
ShopInfo ShopInfo::copyWith(std::optional<QString> shopName, std::optional<QString> serverIp,
    std::optional<std::optional<QString>> createdDate) const
{
    return ShopInfo(std::move(shopName).value_or(m_shopName), std::move(serverIp).value_or(m_serverIp),
        std::move(createdDate).value_or(m_createdDate));
}

QString ShopInfo::toString() const
{
    return QStringLiteral("ShopInfo(shopName: ") + m_shopName + QStringLiteral(", serverIp: ") + m_serverIp
        + QStringLiteral(", createdDate: ") + m_createdDate.value_or(QStringLiteral("null")) + u')';
}
