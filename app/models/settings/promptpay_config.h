#pragma once
// The shop's PromptPay id (a 10-digit phone number or a 13-digit citizen id), kept as the JSON
// text of the shop setting "promptpay_config". Read by the QR payment view and the checkout.
#include <QJsonObject>
#include <QString>
#include <optional>

class PromptPayConfig final
{
public:
    PromptPayConfig() = default;
    PromptPayConfig(QString type, QString value);

    // "type" ("phone" when missing or null) and "value" (empty when missing or null); a member
    // that is not a text throws core::JsonError.
    static PromptPayConfig fromJson(const QJsonObject &json);
    // Never fails: a text that is not such an object gives type "phone" and an empty value.
    static PromptPayConfig fromJsonString(const QString &text);
    QJsonObject toJson() const; // {"type", "value"}
    QString toJsonString() const;

    PromptPayConfig copyWith(
        std::optional<QString> type = std::nullopt, std::optional<QString> value = std::nullopt) const;

    const QString &type() const { return m_type; }
    const QString &value() const { return m_value; }

    // Digits only, 10 of them starting with 0 for "phone", 13 for "citizen_id" and "idcard"; any
    // other type fails.
    bool isValid() const;
    // 012-345-6789 for a phone, 1-2345-67890-12-3 for a citizen id; otherwise the value unchanged.
    QString displayValue() const;
    // "PromptPayConfig(type: …, value: …)".
    QString toString() const;

    friend bool operator==(const PromptPayConfig &, const PromptPayConfig &) = default;

private:
    QString m_type = QStringLiteral("phone");
    QString m_value;
};
