#pragma once
// The field checks and message choices of the payment integration settings: the PromptPay id,
// the payment-socket client id (System ID "-" Shop ID), the loaded client id split back into its
// parts, and the message a failed save of a payment configuration shows. Pure functions.
#include <QPair>
#include <QString>
#include <optional>

namespace paymentrules {

// The id field's check for the kind ("phone" or another kind); `label` is the field's label.
std::optional<QString> promptPayIdError(const QString &kind, const QString &id, const QString &label);
std::optional<QString> systemIdError(const QString &text);
std::optional<QString> shopIdError(const QString &text);

// "SYS-SHOP-X" -> ("SYS", "SHOP-X"); a value without "-" gives the whole value and no shop id.
QPair<QString, std::optional<QString>> splitClientId(const QString &value);

// The classified message of a failed save of "promptpay_config" or "beam_payment_config";
// `subject` is "PromptPay" or "Beam Payment".
QString saveFailureMessage(const QString &failureText, const QString &settingName, const QString &subject);

} // namespace paymentrules
