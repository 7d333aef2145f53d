/*
 * Holds the logic of the label printer settings: reading sizes from their typed text, judging
 * whether the settings can print, and storing them as JSON. Sizes stay texts throughout and are
 * parsed anew at each use, so toJson gives back just what was typed. fromJson throws on bad
 * fields, and fromJsonString wraps it and falls back to the defaults.
 */
#include "models/labels/label_printer_settings.h"

#include "core/json_reader.h"

#include <QJsonDocument>

#include <cmath>

namespace {

// Parsing uses the C locale whatever the computer's settings: " 40.5 " gives 40.5, while "40,5"
// gives nothing. Zero and negative numbers pass here, and isValid refuses them.
std::optional<double> parsedMm(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A key that must hold a string when present; missing or null gives the fallback.
QString stringOr(const core::JsonReader &reader, const QString &key, const QString &fallback)
{
    return reader.optString(key, fallback);
}

} // namespace

// This is the text stored under "mode". fromJson compares with "tspl", so changing that code here
// alone would make stored TSPL settings read back as windows.
QString printModeCode(PrintMode mode)
{
    return mode == PrintMode::tspl ? QStringLiteral("tspl") : QStringLiteral("windows");
}

QString printModeText(PrintMode mode)
{
    return QStringLiteral("PrintMode.") + printModeCode(mode);
}

// The fallback covers only text that does not parse: "abc" gives 40, but "0" gives 0.
double LabelPrinterSettings::labelWidthMm() const
{
    return parsedMm(labelWidth).value_or(40.0);
}

double LabelPrinterSettings::labelHeightMm() const
{
    return parsedMm(labelHeight).value_or(30.0);
}

// Calls parsedMm directly rather than labelWidthMm, whose fallback would hide unreadable text: a
// width of "abc" measures 40 there yet is invalid here. The address counts only in TSPL mode.
bool LabelPrinterSettings::isValid() const
{
    if (printerName.isEmpty())
        return false;
    const auto width = parsedMm(labelWidth);
    const auto height = parsedMm(labelHeight);
    if (!width || !height || *width <= 0 || *height <= 0)
        return false;
    return mode != PrintMode::tspl || (printerAddress && !printerAddress->isEmpty());
}

LabelPrinterSettings LabelPrinterSettings::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("LabelPrinterSettings"));
    LabelPrinterSettings settings;
    settings.printerName = stringOr(reader, QStringLiteral("printer_name"), QString());
    settings.labelWidth = stringOr(reader, QStringLiteral("label_width"), QStringLiteral("40"));
    settings.labelHeight = stringOr(reader, QStringLiteral("label_height"), QStringLiteral("30"));
    // Any kind of value: its text form in lower case decides.
    const QJsonValue mode = json.value(QStringLiteral("mode"));
    // Stays empty for a number, null, list, object or missing key, and so ends in windows mode
    // like every text other than "tspl". Case is ignored, so "TSPL" selects TSPL, but blanks
    // around it are not trimmed.
    QString modeText;
    if (mode.isString())
        modeText = mode.toString();
    else if (mode.isBool())
        modeText = mode.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    settings.mode = modeText.toLower() == QStringLiteral("tspl") ? PrintMode::tspl : PrintMode::windows;
    settings.printerAddress = reader.maybeString(QStringLiteral("printer_address"));
    settings.connectionType = reader.maybeString(QStringLiteral("connection_type"));
    settings.columns = int(reader.optInt(QStringLiteral("columns"), 1));
    return settings;
}

// One refused field discards the whole record, not just that field: a numeric label_width also
// loses the stored printer name. Text such as "[]" parses without error, hence the separate test
// for an object.
LabelPrinterSettings LabelPrinterSettings::fromJsonString(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return defaultSettings();
    try {
        return fromJson(document.object());
    } catch (const std::exception &) {
        return defaultSettings();
    }
}

QJsonObject LabelPrinterSettings::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("printer_name"), printerName);
    json.insert(QStringLiteral("label_width"), labelWidth);
    json.insert(QStringLiteral("label_height"), labelHeight);
    json.insert(QStringLiteral("mode"), printModeCode(mode));
    // Unset optional values are left out rather than written as null; the other five keys are
    // always written.
    if (printerAddress)
        json.insert(QStringLiteral("printer_address"), *printerAddress);
    if (connectionType)
        json.insert(QStringLiteral("connection_type"), *connectionType);
    json.insert(QStringLiteral("columns"), columns);
    return json;
}

QString LabelPrinterSettings::toJsonString() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

QString LabelPrinterSettings::toString() const
{
    return QStringLiteral("LabelPrinterSettings(printerName: ") + printerName + QStringLiteral(", labelWidth: ")
        + labelWidth + QStringLiteral(", labelHeight: ") + labelHeight + QStringLiteral(", mode: ")
        + printModeCode(mode) + QStringLiteral(")");
}

// An argument left out keeps the current value. The address and connection type are doubly
// optional so that they can also be cleared: std::nullopt keeps the old address, while an empty
// std::optional<QString>() removes it. The result is not validated.
LabelPrinterSettings LabelPrinterSettings::copyWith(std::optional<QString> printerName,
    std::optional<QString> labelWidth, std::optional<QString> labelHeight, std::optional<PrintMode> mode,
    std::optional<std::optional<QString>> printerAddress, std::optional<std::optional<QString>> connectionType,
    std::optional<int> columns) const
{
    LabelPrinterSettings copy = *this;
    if (printerName)
        copy.printerName = *printerName;
    if (labelWidth)
        copy.labelWidth = *labelWidth;
    if (labelHeight)
        copy.labelHeight = *labelHeight;
    if (mode)
        copy.mode = *mode;
    if (printerAddress)
        copy.printerAddress = *printerAddress;
    if (connectionType)
        copy.connectionType = *connectionType;
    if (columns)
        copy.columns = *columns;
    return copy;
}
