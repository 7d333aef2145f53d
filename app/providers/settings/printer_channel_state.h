#pragma once
// What the print settings' channel controls ask of the host: the connection test that turns into
// a test print once it succeeded, and the scan for USB or Bluetooth printers with its permission
// check and its texts for nothing found. Each call runs on its own copy of the channel client and
// touches nothing of its caller, so a screen that closes meanwhile is never reached. Owned by the
// printer tab and by the device scanner, each its own.
#include "models/settings/printer_connection_type.h"
#include "models/settings/printer_device.h"
#include "services/printing/printer_service.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class PrinterChannelState final
{
public:
    enum class TestResult { none, success, failed, error };

    // Asks for the named permissions in one request; true for each one granted.
    using PermissionRequest = std::function<QList<bool>(const QStringList &permissions)>;

    // What a scan found, or why it shows nothing.
    struct ScanResult
    {
        QList<PrinterDevice> devices;
        std::optional<QString> error;
    };

    // A test print when the printer is connected already, else a connection to `address`:
    // success or failed by the host's answer, error when the call threw.
    QCoro::Task<TestResult> test(bool connected, QString address, PrinterConnectionType type) const;
    // A Bluetooth scan first asks for the Bluetooth and location permissions; one refused gives
    // the permission guide and no scan. An empty scan gives the type's "nothing found" text.
    QCoro::Task<ScanResult> scan(PrinterConnectionType type, PermissionRequest permissions) const;

    static QStringList bluetoothPermissions();
    // The error of a refused permission request (any refused, or an answer of another length).
    static std::optional<QString> permissionError(const QList<bool> &granted);
    static QString nothingFoundText(PrinterConnectionType type);

private:
    PrinterService m_service;
};
