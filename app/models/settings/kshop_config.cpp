/*
 * Converts the K SHOP ids between JSON and a value. Two ids are required and two texts are
 * optional, and that difference runs through reading, writing and copying. Unlike a reader that
 * falls back to defaults, fromJsonString() passes failures on, so its callers must handle
 * core::JsonError.
 */
#include "models/settings/kshop_config.h"

#include "core/json_reader.h"
#include "models/shared/config_json.h"

namespace {

const QString kBillerId = QStringLiteral("BILLER_ID");
const QString kShopId = QStringLiteral("SHOP_ID");
const QString kReference2 = QStringLiteral("REFERENCE_2");
const QString kMerchantName = QStringLiteral("MERCHANT_NAME");

} // namespace

KShopConfig::KShopConfig(
    QString billerId, QString shopId, std::optional<QString> reference2, std::optional<QString> merchantName)
    : m_billerId(std::move(billerId))
    , m_shopId(std::move(shopId))
    , m_reference2(std::move(reference2))
    , m_merchantName(std::move(merchantName))
{
}

KShopConfig KShopConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("kshop_config"));
    return KShopConfig(reader.requireString(kBillerId), reader.requireString(kShopId), reader.maybeString(kReference2),
        reader.maybeString(kMerchantName));
}

KShopConfig KShopConfig::fromJsonString(const QString &text)
{
    try {
        return fromJson(configjson::parseObject(text));
    } catch (const core::JsonError &e) {
        // Thrown again as the same type, so one catch serves both readers; the prefix tells which
        // setting was unreadable.
        throw core::JsonError(QStringLiteral("Invalid KShop config JSON: ") + e.message());
    }
}

QJsonObject KShopConfig::toJson() const
{
    QJsonObject json { { kBillerId, m_billerId }, { kShopId, m_shopId } };
    // Leaving the key out lets an absent value be read back as absent; a text that is set but
    // empty is still written.
    if (m_reference2)
        json.insert(kReference2, *m_reference2);
    if (m_merchantName)
        json.insert(kMerchantName, *m_merchantName);
    return json;
}

KShopConfig KShopConfig::copyWith(std::optional<QString> billerId, std::optional<QString> shopId,
    std::optional<std::optional<QString>> reference2, std::optional<std::optional<QString>> merchantName) const
{
    // The last two arguments are optional twice over: std::nullopt keeps the current value, an
    // empty std::optional<QString> removes it, and a text replaces it.
    return KShopConfig(std::move(billerId).value_or(m_billerId), std::move(shopId).value_or(m_shopId),
        std::move(reference2).value_or(m_reference2), std::move(merchantName).value_or(m_merchantName));
}

bool KShopConfig::isValid() const
{
    // The optional texts play no part, and a default-constructed configuration is not valid.
    return !m_billerId.isEmpty() && !m_shopId.isEmpty();
}

QString KShopConfig::toString() const
{
    return QStringLiteral("KShopConfig(billerId: ") + m_billerId + QStringLiteral(", shopId: ") + m_shopId
        + QStringLiteral(", reference2: ") + configjson::describe(m_reference2) + QStringLiteral(", merchantName: ")
        + configjson::describe(m_merchantName) + u')';
}
