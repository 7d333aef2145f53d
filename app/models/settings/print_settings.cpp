/*
 * Reads, writes and copies the receipt layout by expanding one field list,
 * ORDELO_PRINT_SETTINGS_FIELDS, with a different macro each time. The type of a field picks its
 * readField and fieldValue overloads, so a new field of a known type needs only a line in that
 * list, while a new type needs both overloads as well. fromJson starts from a record holding the
 * defaults, reads the fields over them and then limits the logo box.
 */
#include "models/settings/print_settings.h"

#include "core/json_reader.h"
#include "models/shared/record_json.h"

#include <algorithm>
#include <limits>

namespace {

const QString kContext = QStringLiteral("print_settings");

// One reader per field type, chosen by overload.
void readField(const core::JsonReader &reader, const QString &key, int &field)
{
    // The field still holds its default here; passing it as the fallback keeps it when the key is
    // missing or null.
    const qint64 value = reader.optInt(key, field);
    // Checked while still 64 bits wide: 3000000000 throws here, where the cast below would
    // silently turn it into another number.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw core::JsonError(QStringLiteral("JSON field \"%1.%2\": out of range").arg(kContext, key));
    field = int(value);
}

void readField(const core::JsonReader &reader, const QString &key, double &field)
{
    field = reader.optDouble(key, field);
}

void readField(const core::JsonReader &reader, const QString &key, bool &field)
{
    field = reader.optBool(key, field);
}

void readField(const core::JsonReader &reader, const QString &key, QString &field)
{
    field = reader.optString(key, field);
}

void readField(const core::JsonReader &reader, const QString &key, std::optional<QString> &field)
{
    field = reader.maybeString(key);
}

void readField(const core::JsonReader &reader, const QString &key, PrinterConnectionType &field)
{
    // The layout keeps the exact name only; "USB" is not a name.
    const std::optional<QString> text = reader.maybeString(key);
    // Set first, so a missing or unknown name ends as lan whatever the field held.
    field = PrinterConnectionType::lan;
    for (const PrinterConnectionType type :
        { PrinterConnectionType::usb, PrinterConnectionType::lan, PrinterConnectionType::bluetooth }) {
        if (text && *text == printerConnectionTypeName(type))
            field = type;
    }
}

void readField(const core::JsonReader &reader, const QString &key, ThermalPrinterMode &field)
{
    field = ThermalPrinterModeExtension::parse(reader.maybeString(key));
}

QJsonValue fieldValue(int value)
{
    return value;
}
QJsonValue fieldValue(double value)
{
    return value;
}
// Without this overload a bool would be promoted to int and written as a number, which fromJson
// rejects for a boolean field.
QJsonValue fieldValue(bool value)
{
    return value;
}
QJsonValue fieldValue(const QString &value)
{
    return value;
}
QJsonValue fieldValue(const std::optional<QString> &value)
{
    return recordjson::orNull(value);
}
QJsonValue fieldValue(PrinterConnectionType value)
{
    return printerConnectionTypeName(value);
}
QJsonValue fieldValue(ThermalPrinterMode value)
{
    return ThermalPrinterModeExtension::value(value);
}

} // namespace

QString ThermalPrinterModeExtension::value(ThermalPrinterMode mode)
{
    return mode == ThermalPrinterMode::paydevice ? QStringLiteral("paydevice") : QStringLiteral("standard");
}

// Compares with the text value() writes, so writing and reading stay in step.
ThermalPrinterMode ThermalPrinterModeExtension::parse(const std::optional<QString> &text)
{
    if (text && *text == value(ThermalPrinterMode::paydevice))
        return ThermalPrinterMode::paydevice;
    return ThermalPrinterMode::standard;
}

PrintSettings PrintSettings::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, kContext);
    PrintSettings settings;
#define ORDELO_PRINT_SETTINGS_READ(type, name, key, fallback) readField(reader, QStringLiteral(key), settings.name);
    ORDELO_PRINT_SETTINGS_FIELDS(ORDELO_PRINT_SETTINGS_READ)
#undef ORDELO_PRINT_SETTINGS_READ
    settings.logoMaxWidth = std::clamp(settings.logoMaxWidth, kLogoMinWidth, kLogoMaxWidth);
    // Limited after the fields are read, because the reader takes any real: a stored height of
    // 65.0 becomes 50.0, and 4.0 becomes 10.0.
    settings.logoMaxHeight = std::clamp(settings.logoMaxHeight, kLogoMinHeight, kLogoMaxHeight);
    return settings;
}

QJsonObject PrintSettings::toJson() const
{
    QJsonObject json;
#define ORDELO_PRINT_SETTINGS_WRITE(type, name, key, fallback) json.insert(QStringLiteral(key), fieldValue(name));
    ORDELO_PRINT_SETTINGS_FIELDS(ORDELO_PRINT_SETTINGS_WRITE)
#undef ORDELO_PRINT_SETTINGS_WRITE
    return json;
}

// For the optional texts a change is an optional inside an optional: an outer value holding an
// empty inner one clears the text, while assigning std::nullopt leaves the change unset and the
// old text stays.
PrintSettings PrintSettings::copyWith(const PrintSettingsChanges &changes) const
{
    PrintSettings copy = *this;
#define ORDELO_PRINT_SETTINGS_COPY(type, name, key, fallback)                                                          \
    if (changes.name)                                                                                                  \
        copy.name = *changes.name;
    ORDELO_PRINT_SETTINGS_FIELDS(ORDELO_PRINT_SETTINGS_COPY)
#undef ORDELO_PRINT_SETTINGS_COPY
    return copy;
}

PrintSettings PrintSettings::copyWithHigherDpi() const
{
    // dpi is positive by the record's rule; a broken record keeps its sizes rather than dividing by it.
    const double factor = dpi > 0 ? double(kHigherDpi) / double(dpi) : 1.0;
    // From 203 dpi the factor is 250 / 203, about 1.23, so a 30-dot header becomes about 36.9 dots
    // and keeps its printed size. On a copy already at 250 the factor is 1 and nothing grows
    // again.
    PrintSettings copy = *this;
    copy.dpi = kHigherDpi;
    for (double *size : { &copy.headerFontSize, &copy.footerFontSize, &copy.orderLineFontSize, &copy.summaryFontSize,
             &copy.shopNameFontSize, &copy.shopAddressFontSize, &copy.shopPhoneFontSize })
        *size *= factor;
    return copy;
}
