/*
 * Holds a merchant id and an API key and converts them to and from JSON. Reading from text ends in
 * an empty configuration on a JsonError, which isValid() then reports as false. toJson() and
 * toJsonString() write the clear values for storage, whereas toString() uses the masked ones.
 */
#include "models/settings/beam_payment_config.h"

#include "core/json_reader.h"
#include "models/shared/config_json.h"

#include <QJsonDocument>

namespace {

const QString kMerchantId = QStringLiteral("MERCHANT_ID");
const QString kApiKey = QStringLiteral("API_KEY");
// Twice the number of characters shown at an end, so the two shown ends of a longer merchant id
// cannot overlap.
constexpr qsizetype kShortLimit = 8;
constexpr qsizetype kShownEnd = 4;

} // namespace

BeamPaymentConfig::BeamPaymentConfig(QString merchantId, QString apiKey)
    : m_merchantId(std::move(merchantId))
    , m_apiKey(std::move(apiKey))
{
}

BeamPaymentConfig BeamPaymentConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("beam_payment_config"));
    return BeamPaymentConfig(reader.optString(kMerchantId), reader.optString(kApiKey));
}

BeamPaymentConfig BeamPaymentConfig::fromJsonString(const QString &text)
{
    try {
        return fromJson(configjson::parseObject(text));
    } catch (const core::JsonError &) {
        // After this, a damaged setting looks the same as one with both fields empty.
        return BeamPaymentConfig();
    }
}

QJsonObject BeamPaymentConfig::toJson() const
{
    return QJsonObject { { kMerchantId, m_merchantId }, { kApiKey, m_apiKey } };
}

QString BeamPaymentConfig::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

BeamPaymentConfig BeamPaymentConfig::copyWith(std::optional<QString> merchantId, std::optional<QString> apiKey) const
{
    // An argument left out keeps the current value; an empty text counts as given and clears the
    // field.
    return BeamPaymentConfig(std::move(merchantId).value_or(m_merchantId), std::move(apiKey).value_or(m_apiKey));
}

bool BeamPaymentConfig::isValid() const
{
    return !m_merchantId.isEmpty() && !m_apiKey.isEmpty();
}

QString BeamPaymentConfig::maskedApiKey() const
{
    if (m_apiKey.isEmpty())
        return {};
    // Always four stars, so a short key doesn't give away its length.
    if (m_apiKey.size() <= kShortLimit)
        return QStringLiteral("****");
    // Keeps the length: a key of 12 characters shows 8 stars and its last four.
    return QString(m_apiKey.size() - kShownEnd, u'*') + m_apiKey.right(kShownEnd);
}

QString BeamPaymentConfig::maskedMerchantId() const
{
    if (m_merchantId.size() <= kShortLimit)
        return m_merchantId;
    // "ABCDEFGHIJ" becomes "ABCD****GHIJ"; the result has 12 characters whatever the length of the
    // id.
    return m_merchantId.left(kShownEnd) + QStringLiteral("****") + m_merchantId.right(kShownEnd);
}

QString BeamPaymentConfig::toString() const
{
    return QStringLiteral("BeamPaymentConfig(merchantId: ") + maskedMerchantId() + QStringLiteral(", apiKey: ")
        + maskedApiKey() + u')';
}
