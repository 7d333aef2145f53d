/*
 * Converts the Mungmee payment ids between JSON and a value. The merchant id and the two
 * references are plain texts, empty when not given, while the bill number can be truly absent;
 * reading, writing, copying and hashing all keep absent apart from empty. Text that cannot be read
 * raises core::JsonError, to be handled by the caller.
 */
#include "models/settings/mungmee_config.h"

#include "core/json_reader.h"
#include "models/shared/config_json.h"

#include <QHashFunctions>

namespace {

const QString kMungmeeMerchantId = QStringLiteral("MERCHANT_ID");
const QString kReference1 = QStringLiteral("REFERENCE_1");
const QString kMungmeeReference2 = QStringLiteral("REFERENCE_2");
const QString kBillNumber = QStringLiteral("BILL_NUMBER");

} // namespace

MungmeeConfig::MungmeeConfig(
    QString merchantId, QString reference1, QString reference2, std::optional<QString> billNumber)
    : m_merchantId(std::move(merchantId))
    , m_reference1(std::move(reference1))
    , m_reference2(std::move(reference2))
    , m_billNumber(std::move(billNumber))
{
}

MungmeeConfig MungmeeConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("mungmee_config"));
    // Only the bill number uses maybeString(), which keeps a missing key as none and not as an
    // empty text.
    return MungmeeConfig(reader.optString(kMungmeeMerchantId), reader.optString(kReference1),
        reader.optString(kMungmeeReference2), reader.maybeString(kBillNumber));
}

MungmeeConfig MungmeeConfig::fromJsonString(const QString &text)
{
    try {
        return fromJson(configjson::parseObject(text));
    } catch (const core::JsonError &e) {
        throw core::JsonError(QStringLiteral("Invalid Mungmee config JSON: ") + e.message());
    }
}

QJsonObject MungmeeConfig::toJson() const
{
    QJsonObject json { { kMungmeeMerchantId, m_merchantId }, { kReference1, m_reference1 },
        { kMungmeeReference2, m_reference2 } };
    // An absent bill number writes no key, so it is absent again when read back.
    if (m_billNumber)
        json.insert(kBillNumber, *m_billNumber);
    return json;
}

MungmeeConfig MungmeeConfig::copyWith(std::optional<QString> merchantId, std::optional<QString> reference1,
    std::optional<QString> reference2, std::optional<std::optional<QString>> billNumber) const
{
    // For the bill number, std::nullopt keeps the current one and an empty std::optional<QString>
    // removes it; the other three can only be kept or replaced.
    return MungmeeConfig(std::move(merchantId).value_or(m_merchantId), std::move(reference1).value_or(m_reference1),
        std::move(reference2).value_or(m_reference2), std::move(billNumber).value_or(m_billNumber));
}

bool MungmeeConfig::isValid() const
{
    // The bill number is optional and doesn't count here.
    return !m_merchantId.isEmpty() && !m_reference1.isEmpty() && !m_reference2.isEmpty();
}

QString MungmeeConfig::toString() const
{
    return QStringLiteral("MungmeeConfig(merchantId: ") + m_merchantId + QStringLiteral(", reference1: ") + m_reference1
        + QStringLiteral(", reference2: ") + m_reference2 + QStringLiteral(", billNumber: ")
        + configjson::describe(m_billNumber) + u')';
}

size_t qHash(const MungmeeConfig &config, size_t seed) noexcept
{
    // An absent and an empty bill number both give an empty text here, so the added flag separates
    // their hash input, as == also treats them as different.
    return qHashMulti(seed, config.merchantId(), config.reference1(), config.reference2(),
        config.billNumber().value_or(QString()), config.billNumber().has_value());
}
