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
