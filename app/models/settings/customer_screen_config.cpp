/*
 * Converts the idle-screen settings between JSON and a value. The time is read leniently and falls
 * back by itself, while a wrong kind of type or url throws; fromJsonString() turns that throw into
 * the complete defaults.
 */
#include "models/settings/customer_screen_config.h"

#include "core/json_reader.h"
#include "models/shared/config_json.h"

#include <QJsonDocument>
#include <limits>

namespace {

const QString kTime = QStringLiteral("time");
const QString kType = QStringLiteral("type");
const QString kUrl = QStringLiteral("url");

// Whole seconds from a JSON number or a decimal text; none for anything else.
std::optional<int> wholeSeconds(const QJsonValue &value)
{
    std::optional<qint64> seconds;
    if (value.isDouble()) {
        seconds = core::JsonReader::toInteger(value);
    } else if (value.isString()) {
        bool ok = false;
        // Blanks around the digits are allowed: " 45 " gives 45, while "45.5" and an empty text
        // give none.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            seconds = parsed;
    }
    // Checked before narrowing: 3000000000 fits qint64 but not int, so it gives none and not a
    // wrapped number. Zero and negative values pass.
    if (!seconds || *seconds < std::numeric_limits<int>::min() || *seconds > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*seconds);
}

} // namespace

CustomerScreenConfig::CustomerScreenConfig(int time, QString type, QString url)
    : m_time(time)
    , m_type(std::move(type))
    , m_url(std::move(url))
{
}

CustomerScreenConfig CustomerScreenConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("customer_screen_config"));
    const CustomerScreenConfig defaults;
    // The time is taken from the object directly, so that a bad one becomes 30 without throwing.
    return CustomerScreenConfig(wholeSeconds(json.value(kTime)).value_or(kDefaultTime),
        reader.optString(kType, defaults.type()), reader.optString(kUrl));
}

CustomerScreenConfig CustomerScreenConfig::fromJsonString(const QString &text)
{
    try {
        return fromJson(configjson::parseObject(text));
    } catch (const core::JsonError &) {
        // A numeric "url" therefore also loses a good "time" stored beside it.
        return CustomerScreenConfig();
    }
}

QJsonObject CustomerScreenConfig::toJson() const
{
    // wholeSeconds() reads this text form back: 45 is written as "45" and read as 45.
    return QJsonObject { { kTime, QString::number(m_time) }, { kType, m_type }, { kUrl, m_url } };
}

QString CustomerScreenConfig::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

CustomerScreenConfig CustomerScreenConfig::copyWith(
    std::optional<int> time, std::optional<QString> type, std::optional<QString> url) const
{
    return CustomerScreenConfig(
        time.value_or(m_time), std::move(type).value_or(m_type), std::move(url).value_or(m_url));
}
