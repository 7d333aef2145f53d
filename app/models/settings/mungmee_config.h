#pragma once
// The ids that the Mungmee merchant app gave the shop, kept as the JSON text of the shop setting
// "mungmee_config". Read by the QR payment view in Mungmee mode.
#include <QJsonObject>
#include <QString>
#include <optional>

class MungmeeConfig final
{
public:
    MungmeeConfig() = default;
    MungmeeConfig(
        QString merchantId, QString reference1, QString reference2, std::optional<QString> billNumber = std::nullopt);

    // "MERCHANT_ID", "REFERENCE_1" and "REFERENCE_2" (each empty when missing or null) and
    // "BILL_NUMBER" (absent when missing or null); a member that is not a text throws
    // core::JsonError.
    static MungmeeConfig fromJson(const QJsonObject &json);
    // Throws core::JsonError "Invalid Mungmee config JSON: <cause>" for any unreadable text.
    static MungmeeConfig fromJsonString(const QString &text);
    // The three texts always; "BILL_NUMBER" only when set (an empty one is written).
    QJsonObject toJson() const;

    MungmeeConfig copyWith(std::optional<QString> merchantId = std::nullopt,
        std::optional<QString> reference1 = std::nullopt, std::optional<QString> reference2 = std::nullopt,
        std::optional<std::optional<QString>> billNumber = std::nullopt) const;

    const QString &merchantId() const { return m_merchantId; }
    const QString &reference1() const { return m_reference1; }
    const QString &reference2() const { return m_reference2; }
    const std::optional<QString> &billNumber() const { return m_billNumber; }

    // Merchant id and both references non-empty; the bill number does not matter.
    bool isValid() const;
    // "MungmeeConfig(merchantId: …, reference1: …, reference2: …, billNumber: …)".
    QString toString() const;

    friend bool operator==(const MungmeeConfig &, const MungmeeConfig &) = default;

private:
    QString m_merchantId;
    QString m_reference1;
    QString m_reference2;
    std::optional<QString> m_billNumber;
};

size_t qHash(const MungmeeConfig &config, size_t seed = 0) noexcept;
