#pragma once
// How the receipt printer is reached. Its name is the JSON value and the "connectionType" text
// of the printer channel.
#include <QString>

enum class PrinterConnectionType { usb, lan, bluetooth };

inline QString printerConnectionTypeName(PrinterConnectionType type)
{
    switch (type) {
    case PrinterConnectionType::usb:
        return QStringLiteral("usb");
    case PrinterConnectionType::bluetooth:
        return QStringLiteral("bluetooth");
    case PrinterConnectionType::lan:
        break;
    }
    return QStringLiteral("lan");
}

// The lenient reading of a printer's type that saved printers and scanned devices share: letter
// case ignored, "usb" and "bluetooth" recognised, anything else is a network printer.
inline PrinterConnectionType printerConnectionTypeFromText(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"usb")
        return PrinterConnectionType::usb;
    if (lower == u"bluetooth")
        return PrinterConnectionType::bluetooth;
    return PrinterConnectionType::lan;
}
