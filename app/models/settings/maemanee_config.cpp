/*
 * Converts the three Mae Manee ids between JSON and a value. Missing ids become empty texts, but a
 * text that cannot be read as such an object is an error for the caller to handle.
 */
#include "models/settings/maemanee_config.h"

#include "core/json_reader.h"
#include "models/shared/config_json.h"

#include <QHashFunctions>

namespace {

const QString kMaemaneeBillerId = QStringLiteral("BILLER_ID");
const QString kMaemaneeShopId = QStringLiteral("SHOP_ID");
const QString kReferenceId = QStringLiteral("REFERENCE_ID");

} // namespace

MaeMaNeeConfig::MaeMaNeeConfig(QString billerId, QString shopId, QString referenceId)
    : m_billerId(std::move(billerId))
    , m_shopId(std::move(shopId))
    , m_referenceId(std::move(referenceId))
{
}

MaeMaNeeConfig MaeMaNeeConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("maemanee_config"));
    // An empty object is accepted and gives three empty ids; no exception tells the caller that
    // they are missing.
    return MaeMaNeeConfig(
        reader.optString(kMaemaneeBillerId), reader.optString(kMaemaneeShopId), reader.optString(kReferenceId));
}

MaeMaNeeConfig MaeMaNeeConfig::fromJsonString(const QString &text)
{
    try {
        return fromJson(configjson::parseObject(text));
    } catch (const core::JsonError &e) {
        // Keeps the type and the cause, and adds which setting failed.
        throw core::JsonError(QStringLiteral("Invalid Mae Manee config JSON: ") + e.message());
    }
}

QJsonObject MaeMaNeeConfig::toJson() const
{
    // Empty ids are written as well, so what is written reads back as an equal value.
    return QJsonObject { { kMaemaneeBillerId, m_billerId }, { kMaemaneeShopId, m_shopId },
        { kReferenceId, m_referenceId } };
}

MaeMaNeeConfig MaeMaNeeConfig::copyWith(
    std::optional<QString> billerId, std::optional<QString> shopId, std::optional<QString> referenceId) const
{
    // Leaving an argument out keeps the id; passing an empty text clears it.
    return MaeMaNeeConfig(std::move(billerId).value_or(m_billerId), std::move(shopId).value_or(m_shopId),
        std::move(referenceId).value_or(m_referenceId));
}

QString MaeMaNeeConfig::toString() const
{
    return QStringLiteral("MaeMaNeeConfig(billerId: ") + m_billerId + QStringLiteral(", shopId: ") + m_shopId
        + QStringLiteral(", referenceId: ") + m_referenceId + u')';
}

size_t qHash(const MaeMaNeeConfig &config, size_t seed) noexcept
{
    // Covers the same three fields as the defaulted ==. That operator takes in a new member by
    // itself, but this list must be extended by hand, or values differing only there would share a
    // hash.
    return qHashMulti(seed, config.billerId(), config.shopId(), config.referenceId());
}
