#pragma once
// The device's serial weight scale setting: port, line speed and framing, the per-wait read
// time-out in seconds and the on/off switch. Kept as JSON text under "weight_scale_config" in the
// preference store (it survives logout); held by WeightScaleProvider, edited by the scale's
// settings screen, read by every reading. A value type.
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <optional>

struct WeightScaleConfig
{
    QString comPort = QStringLiteral("COM3");
    int baudRate = 9600;
    QString parity = QStringLiteral("none");
    int stopBits = 1;
    int dataBits = 8;
    double timeout = 0.1;
    bool enabled = false;

    // Every field within its rules: a port name, a positive speed, a known parity (any letter
    // case), 1 or 2 stop bits, 5 to 8 data bits, a positive time-out.
    bool isValid() const;
    // Switched on and valid.
    bool isActive() const { return enabled && isValid(); }

    // Missing or null keys take their defaults; "timeout" may be whole or real. Throws
    // core::JsonError when a value has the wrong kind.
    static WeightScaleConfig fromJson(const QJsonObject &json);
    // Never fails: text that is not a JSON object, or holds a value of the wrong kind, gives the
    // whole default record.
    static WeightScaleConfig fromJsonString(const QString &text);
    QJsonObject toJson() const;
    QString toJsonString() const;
    // "WeightScaleConfig(comPort: COM3, baudRate: 9600, ...)", for console lines.
    QString toString() const;

    bool operator==(const WeightScaleConfig &other) const = default;
};

size_t qHash(const WeightScaleConfig &config, size_t seed = 0) noexcept;

// One reading of the scale: a weight in kilograms with its stability, or the failure text.
struct WeightResult
{
    double weight = 0.0;
    bool success = false;
    std::optional<QString> status; // "Stable" or "Unstable", on success only
    std::optional<QString> error; // on failure only
    std::optional<QString> rawData; // the packet text between the markers, when one was found

    static WeightResult failure(const QString &error, std::optional<QString> rawData = std::nullopt);
    QString toString() const;
};

// The outcome of opening and configuring the port without reading.
struct ConnectionTestResult
{
    bool success = false;
    QString message;
    std::optional<QString> port;

    QString toString() const;
};
