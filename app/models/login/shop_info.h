#pragma once
// The central directory's answer for one shop: its name and the address of its server (no
// scheme or port; the REST base address is built from it).
#include <QJsonObject>
#include <QString>
#include <optional>

class ShopInfo final
{
public:
    ShopInfo() = default;
    ShopInfo(QString shopName, QString serverIp, std::optional<QString> createdDate = std::nullopt);

    // "shop_name" and "server_ip" are required texts, "created_date" an optional text; throws
    // core::JsonError otherwise.
    static ShopInfo fromJson(const QJsonObject &json);
    // "shop_name" and "server_ip" always, "created_date" only when present.
    QJsonObject toJson() const;

    ShopInfo copyWith(std::optional<QString> shopName = std::nullopt, std::optional<QString> serverIp = std::nullopt,
        std::optional<std::optional<QString>> createdDate = std::nullopt) const;

    const QString &shopName() const { return m_shopName; }
    const QString &serverIp() const { return m_serverIp; }
    const std::optional<QString> &createdDate() const { return m_createdDate; }

    // "ShopInfo(shopName: …, serverIp: …, createdDate: …)" for console lines.
    QString toString() const;

    friend bool operator==(const ShopInfo &, const ShopInfo &) = default;

private:
    QString m_shopName;
    QString m_serverIp;
    std::optional<QString> m_createdDate;
};
