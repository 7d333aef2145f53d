/*
 * Holds the shop's PromptPay id as a type and a text, checks it and formats it for display.
 * Reading does not judge the value, so any text can be held, and isValid has to be asked before
 * relying on it. A setting that cannot be read ends as the default config, whose empty value
 * isValid rejects.
 */
#include "models/settings/promptpay_config.h"

#include "core/json_reader.h"
#include "models/shared/config_json.h"

#include <QJsonDocument>
#include <QStringList>

namespace {

const QString kPhone = QStringLiteral("phone");

// Shared by isValid and displayValue, so both treat the two spellings alike.
bool isCitizenIdType(const QString &type)
{
    return type == QLatin1String("citizen_id") || type == QLatin1String("idcard");
}

// The text cut into consecutive groups of the given sizes, joined by "-".
QString grouped(const QString &text, std::initializer_list<int> sizes)
{
    // Text beyond the last group is dropped and a short text gives short or empty groups, so
    // callers check the length first. 0123456789 with sizes 3, 3, 4 is cut at 0, 3 and 6 into
    // 012-345-6789.
    QStringList parts;
    int at = 0;
    for (const int size : sizes) {
        parts.append(text.mid(at, size));
        at += size;
    }
    return parts.join(QLatin1Char('-'));
}

} // namespace

PromptPayConfig::PromptPayConfig(QString type, QString value)
    : m_type(std::move(type))
    , m_value(std::move(value))
{
}

PromptPayConfig PromptPayConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("promptpay_config"));
    return PromptPayConfig(reader.optString(QStringLiteral("type"), kPhone), reader.optString(QStringLiteral("value")));
}

PromptPayConfig PromptPayConfig::fromJsonString(const QString &text)
{
    try {
        // Inside the try as a whole, so a member of the wrong type falls back just like a text
        // that is no object.
        return fromJson(configjson::parseObject(text));
    } catch (const core::JsonError &) {
        return PromptPayConfig();
    }
}

QJsonObject PromptPayConfig::toJson() const
{
    return QJsonObject { { QStringLiteral("type"), m_type }, { QStringLiteral("value"), m_value } };
}

QString PromptPayConfig::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

PromptPayConfig PromptPayConfig::copyWith(std::optional<QString> type, std::optional<QString> value) const
{
    return PromptPayConfig(std::move(type).value_or(m_type), std::move(value).value_or(m_value));
}

bool PromptPayConfig::isValid() const
{
    if (m_value.isEmpty())
        return false;
    int expected = 0;
    if (m_type == kPhone)
        expected = 10;
    else if (isCitizenIdType(m_type))
        expected = 13;
    else
        return false;
    if (m_value.size() != expected)
        return false;
    // Compares with the ASCII range because QChar::isDigit would also accept Thai digits.
    for (const QChar c : m_value) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // A Thai phone number starts with 0; the QR would otherwise carry another number as the id.
    return m_type != kPhone || m_value.startsWith(u'0');
}

// Goes by type and length only, so a value that isValid rejects can still be grouped, such as a
// 10-digit phone starting with 9.
QString PromptPayConfig::displayValue() const
{
    if (m_type == kPhone && m_value.size() == 10)
        return grouped(m_value, { 3, 3, 4 });
    if (isCitizenIdType(m_type) && m_value.size() == 13)
        return grouped(m_value, { 1, 4, 5, 2, 1 });
    return m_value;
}

QString PromptPayConfig::toString() const
{
    return QStringLiteral("PromptPayConfig(type: ") + m_type + QStringLiteral(", value: ") + m_value + u')';
}
