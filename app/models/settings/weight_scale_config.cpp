/*
 * Reads, checks and writes the serial scale's setting and builds the result texts for readings and
 * port tests. Stored text goes through fromJsonString to fromJson, which checks the kind of each
 * value but not its range. Ranges are judged separately by isValid, so a record can load without
 * error and still be unusable.
 */
#include "models/settings/weight_scale_config.h"

#include "core/json_reader.h"

#include <QHashFunctions>
#include <QJsonDocument>

#include <algorithm>

namespace {
// Kept in lower case because isValid lowers the parity before it searches here.
const QString kParities[] = { QStringLiteral("none"), QStringLiteral("even"), QStringLiteral("odd"),
    QStringLiteral("mark"), QStringLiteral("space") };

QString scaleFlag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A missing text and the literal text "null" look the same in the result, so it suits display and
// not storage.
QString scaleTextOrNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}
} // namespace

bool WeightScaleConfig::isValid() const
{
    // Just this copy is lowered: "Even" passes the check but is still stored, written and compared
    // as "Even".
    const QString lowered = parity.toLower();
    const bool knownParity = std::find(std::begin(kParities), std::end(kParities), lowered) != std::end(kParities);
    // The default record passes (COM3, 9600, none, 1, 8, 0.1), so it is its enabled flag that
    // keeps it inactive.
    return !comPort.isEmpty() && baudRate > 0 && knownParity && (stopBits == 1 || stopBits == 2) && dataBits >= 5
        && dataBits <= 8 && timeout > 0;
}

WeightScaleConfig WeightScaleConfig::fromJson(const QJsonObject &json)
{
    const core::JsonReader r(json, QStringLiteral("WeightScaleConfig"));
    // A default-built record supplies the fallbacks, so the member initialisers in the struct are
    // the one place that sets them.
    const WeightScaleConfig defaults;
    WeightScaleConfig config;
    config.comPort = r.optString(QStringLiteral("com_port"), defaults.comPort);
    config.baudRate = int(r.optInt(QStringLiteral("baud_rate"), defaults.baudRate));
    config.parity = r.optString(QStringLiteral("parity"), defaults.parity);
    config.stopBits = int(r.optInt(QStringLiteral("stop_bits"), defaults.stopBits));
    config.dataBits = int(r.optInt(QStringLiteral("data_bits"), defaults.dataBits));
    config.timeout = r.optDouble(QStringLiteral("timeout"), defaults.timeout);
    config.enabled = r.optBool(QStringLiteral("enabled"), defaults.enabled);
    return config;
}

WeightScaleConfig WeightScaleConfig::fromJsonString(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that does not parse yields a null document, which is not an object either, so this one
    // test covers both cases.
    if (!document.isObject())
        return {};
    try {
        return fromJson(document.object());
    } catch (const std::exception &) {
        // One wrong value discards the others too: a good com_port beside a baud_rate of the wrong
        // kind still comes back as COM3.
        return {};
    }
}

QJsonObject WeightScaleConfig::toJson() const
{
    return QJsonObject { { QStringLiteral("com_port"), comPort }, { QStringLiteral("baud_rate"), baudRate },
        { QStringLiteral("parity"), parity }, { QStringLiteral("stop_bits"), stopBits },
        { QStringLiteral("data_bits"), dataBits }, { QStringLiteral("timeout"), timeout },
        { QStringLiteral("enabled"), enabled } };
}

QString WeightScaleConfig::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

QString WeightScaleConfig::toString() const
{
    return QStringLiteral("WeightScaleConfig(comPort: ") + comPort + QStringLiteral(", baudRate: ")
        + QString::number(baudRate) + QStringLiteral(", parity: ") + parity + QStringLiteral(", stopBits: ")
        + QString::number(stopBits) + QStringLiteral(", dataBits: ") + QString::number(dataBits)
        + QStringLiteral(", timeout: ") + QString::number(timeout) + QStringLiteral(", enabled: ") + scaleFlag(enabled)
        + u')';
}

// Takes in the same seven fields as the defaulted operator==, so a field added to the struct
// belongs here as well to keep telling records apart.
size_t qHash(const WeightScaleConfig &c, size_t seed) noexcept
{
    return qHashMulti(seed, c.comPort, c.baudRate, c.parity, c.stopBits, c.dataBits, c.timeout, c.enabled);
}

WeightResult WeightResult::failure(const QString &error, std::optional<QString> rawData)
{
    // The initialisers already leave success false, weight 0.0 and status empty, so the cause and
    // the packet text are all that is set.
    WeightResult result;
    result.error = error;
    result.rawData = std::move(rawData);
    return result;
}

QString WeightResult::toString() const
{
    // The raw packet text is not shown. QString::number keeps six significant digits, so 1.2345678
    // prints as 1.23457.
    return QStringLiteral("WeightResult(weight: ") + QString::number(weight) + QStringLiteral(" kg, success: ")
        + scaleFlag(success) + QStringLiteral(", status: ") + scaleTextOrNull(status) + QStringLiteral(", error: ")
        + scaleTextOrNull(error) + u')';
}

QString ConnectionTestResult::toString() const
{
    return QStringLiteral("ConnectionTestResult(success: ") + scaleFlag(success) + QStringLiteral(", message: ")
        + message + QStringLiteral(", port: ") + scaleTextOrNull(port) + u')';
}
