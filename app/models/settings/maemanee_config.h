#pragma once
// The ids that the Mae Manee merchant app gave the shop, kept as the JSON text of the shop
// setting "maemanee_config". Read by the QR payment view in Mae Manee mode.
#include <QJsonObject>
#include <QString>
#include <optional>

class MaeMaNeeConfig final
{
public:
    MaeMaNeeConfig() = default;
    MaeMaNeeConfig(QString billerId, QString shopId, QString referenceId);

    // "BILLER_ID", "SHOP_ID" and "REFERENCE_ID", each empty when missing or null; a member that is
    // not a text throws core::JsonError.
    static MaeMaNeeConfig fromJson(const QJsonObject &json);
    // Throws core::JsonError "Invalid Mae Manee config JSON: <cause>" for any unreadable text.
    static MaeMaNeeConfig fromJsonString(const QString &text);
    QJsonObject toJson() const; // all three keys, always

    MaeMaNeeConfig copyWith(std::optional<QString> billerId = std::nullopt,
        std::optional<QString> shopId = std::nullopt, std::optional<QString> referenceId = std::nullopt) const;

    const QString &billerId() const { return m_billerId; }
    const QString &shopId() const { return m_shopId; }
    const QString &referenceId() const { return m_referenceId; }

    // "MaeMaNeeConfig(billerId: …, shopId: …, referenceId: …)".
    QString toString() const;

    friend bool operator==(const MaeMaNeeConfig &, const MaeMaNeeConfig &) = default;

private:
    QString m_billerId;
    QString m_shopId;
    QString m_referenceId;
};

size_t qHash(const MaeMaNeeConfig &config, size_t seed = 0) noexcept;
