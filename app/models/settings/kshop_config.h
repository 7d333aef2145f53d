#pragma once
// The ids that the K SHOP merchant app gave the shop, kept as the JSON text of the shop setting
// "kshop_config". Read by the QR payment view in K SHOP mode.
#include <QJsonObject>
#include <QString>
#include <optional>

class KShopConfig final
{
public:
    KShopConfig() = default;
    KShopConfig(QString billerId, QString shopId, std::optional<QString> reference2 = std::nullopt,
        std::optional<QString> merchantName = std::nullopt);

    // "BILLER_ID" and "SHOP_ID" are required texts; "REFERENCE_2" and "MERCHANT_NAME" may be
    // missing or null. Throws core::JsonError otherwise.
    static KShopConfig fromJson(const QJsonObject &json);
    // Throws core::JsonError "Invalid KShop config JSON: <cause>" for any unreadable text.
    static KShopConfig fromJsonString(const QString &text);
    // "BILLER_ID" and "SHOP_ID" always; "REFERENCE_2" and "MERCHANT_NAME" only when set.
    QJsonObject toJson() const;

    KShopConfig copyWith(std::optional<QString> billerId = std::nullopt, std::optional<QString> shopId = std::nullopt,
        std::optional<std::optional<QString>> reference2 = std::nullopt,
        std::optional<std::optional<QString>> merchantName = std::nullopt) const;

    const QString &billerId() const { return m_billerId; }
    const QString &shopId() const { return m_shopId; }
    const std::optional<QString> &reference2() const { return m_reference2; }
    const std::optional<QString> &merchantName() const { return m_merchantName; }

    bool isValid() const; // biller id and shop id non-empty
    // "KShopConfig(billerId: …, shopId: …, reference2: …, merchantName: …)", "null" for absent.
    QString toString() const;

    friend bool operator==(const KShopConfig &, const KShopConfig &) = default;

private:
    QString m_billerId;
    QString m_shopId;
    std::optional<QString> m_reference2;
    std::optional<QString> m_merchantName;
};
