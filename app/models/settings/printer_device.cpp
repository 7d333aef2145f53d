/*
 * Builds a scanned printer from JSON and gives its text form. All three texts are required, but an
 * unknown type becomes a network printer while a missing one throws.
 */
#include "models/settings/printer_device.h"

#include "core/json_reader.h"

PrinterDevice::PrinterDevice(QString name, QString address, PrinterConnectionType type)
    : m_name(std::move(name))
    , m_address(std::move(address))
    , m_type(type)
{
}

PrinterDevice PrinterDevice::fromJson(const QJsonObject &json)
{
    const core::JsonReader reader(json, QStringLiteral("printer"));
    // These reads are arguments of one call, so which of several bad members is reported first is
    // not fixed.
    return PrinterDevice(reader.requireString(QStringLiteral("name")), reader.requireString(QStringLiteral("address")),
        printerConnectionTypeFromText(reader.requireString(QStringLiteral("type"))));
}

QString PrinterDevice::toString() const
{
    return QStringLiteral("PrinterDevice(name: ") + m_name + QStringLiteral(", address: ") + m_address
        + QStringLiteral(", type: PrinterConnectionType.") + printerConnectionTypeName(m_type) + u')';
}
