#pragma once
// An open connection to a receipt printer: the network, a USB printer device or a serial port.
// Opening one never creates anything: a device must exist already.
#include <QString>
#include <QStringList>

#include <memory>

class PrinterPort
{
public:
    virtual ~PrinterPort() = default;
    // Sends all the bytes; false when the printer did not take them.
    virtual bool write(const char *bytes, qsizetype size) = 0;

    // "host", "host:port", "[v6]" or "[v6]:port"; the printer port 9100 when none is given.
    static std::unique_ptr<PrinterPort> openNetwork(const QString &hostAndPort, int connectTimeoutMs, int *code);
    // A USB printer device: the folder's entry by its name or full path, or, for an empty text, the
    // first device the folder holds. Opened write-only, only when it is an existing character device.
    static std::unique_ptr<PrinterPort> openUsb(const QString &device, int *code);
    // A serial port by its name ("COM3", "/dev/ttyUSB0"), optionally followed by "," and a speed
    // (9600 when none is given), 8 data bits, no parity, one stop bit.
    static std::unique_ptr<PrinterPort> openSerial(const QString &nameAndSpeed, int *code);

    // The folder USB printer devices appear in: ORDELO_USB_PRINTER_DIR, or "/dev/usb".
    static QString usbDeviceFolder();
    // Full paths of the USB printer devices present (character devices in that folder), sorted.
    static QStringList usbDevices();
};
