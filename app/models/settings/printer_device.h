#pragma once
// One receipt printer a scan found: the host's display name, the address "connectPrinter" needs
// and how it is reached.
#include "models/settings/printer_connection_type.h"

#include <QJsonObject>
#include <QString>

class PrinterDevice final
{
public:
    PrinterDevice(QString name, QString address, PrinterConnectionType type);

    // "name", "address" and "type" must be texts (core::JsonError otherwise); the type is read
    // leniently: "usb" and "bluetooth" in any letter case, anything else is a network printer.
    static PrinterDevice fromJson(const QJsonObject &json);

    const QString &name() const { return m_name; }
    const QString &address() const { return m_address; }
    PrinterConnectionType type() const { return m_type; }

    // "PrinterDevice(name: …, address: …, type: PrinterConnectionType.usb)".
    QString toString() const;

    friend bool operator==(const PrinterDevice &, const PrinterDevice &) = default;

private:
    QString m_name;
    QString m_address;
    PrinterConnectionType m_type;
};
