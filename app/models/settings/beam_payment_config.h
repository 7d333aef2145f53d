#pragma once
// The payment gateway's credentials of the shop (merchant id and API key), kept as the JSON text
// of the shop setting "beam_payment_config". The API key is a secret: shown and logged masked.
#include <QJsonObject>
#include <QString>
#include <optional>

class BeamPaymentConfig final
{
public:
    BeamPaymentConfig() = default;
    BeamPaymentConfig(QString merchantId, QString apiKey);

    // "MERCHANT_ID" and "API_KEY", each empty when missing or null; a member that is not a text
    // throws core::JsonError.
    static BeamPaymentConfig fromJson(const QJsonObject &json);
    // Never fails: an unreadable text gives both fields empty.
    static BeamPaymentConfig fromJsonString(const QString &text);
    QJsonObject toJson() const; // {"MERCHANT_ID", "API_KEY"}
    QString toJsonString() const;

    BeamPaymentConfig copyWith(
        std::optional<QString> merchantId = std::nullopt, std::optional<QString> apiKey = std::nullopt) const;

    const QString &merchantId() const { return m_merchantId; }
    const QString &apiKey() const { return m_apiKey; }

    bool isValid() const; // both non-empty
    // Empty -> empty; up to 8 characters -> "****"; longer -> "*" for all but the last four.
    QString maskedApiKey() const;
    // Empty -> empty; up to 8 characters -> unchanged; longer -> first four, "****", last four.
    QString maskedMerchantId() const;
    // "BeamPaymentConfig(merchantId: <masked>, apiKey: <masked>)": never the clear values.
    QString toString() const;

    friend bool operator==(const BeamPaymentConfig &, const BeamPaymentConfig &) = default;

private:
    QString m_merchantId;
    QString m_apiKey;
};
