/*
 * Runs the printer tab's connection test and device scan as coroutines that report by return
 * value. test() turns an exception into a result, while scan() lets one from the service reach its
 * awaiting caller. A Bluetooth scan passes its permission check before the service is asked; a USB
 * scan goes straight to the service.
 */
#include "providers/settings/printer_channel_state.h"

#include "core/console_log.h"
#include "utils/app_translations.h"

namespace {

const core::Logger kTabLog { QStringLiteral("PrinterManagementTab") };
const core::Logger kBluetoothLog { QStringLiteral("BluetoothScanner") };

} // namespace

QCoro::Task<PrinterChannelState::TestResult> PrinterChannelState::test(
    bool connected, QString address, PrinterConnectionType type) const
{
    // Copied before the first co_await: the copy lives in the coroutine's own frame, so resuming
    // needs nothing from this object.
    PrinterService service = m_service;
    try {
        bool result = false;
        if (connected) {
            kTabLog.given(core::mark::printer, QStringLiteral("Already connected, doing test print..."));
            result = co_await service.testPrint();
        } else {
            kTabLog.given(QStringLiteral("🔗 Testing connection only..."));
            // The address is trimmed, so blanks typed around it do not reach the service.
            result = co_await service.connectPrinter(address.trimmed(), type);
        }
        // A false answer is an ordinary outcome, failed. TestResult::error is kept for a call that
        // threw.
        co_return result ? TestResult::success : TestResult::failed;
    } catch (const std::exception &error) {
        kTabLog.given(
            core::mark::cross, QStringLiteral("Error in _handleTestButton: ") + QString::fromUtf8(error.what()));
    }
    co_return TestResult::error;
}

QCoro::Task<PrinterChannelState::ScanResult> PrinterChannelState::scan(
    PrinterConnectionType type, PermissionRequest permissions) const
{
    const bool bluetooth = type == PrinterConnectionType::bluetooth;
    if (bluetooth) {
        const QStringList wanted = bluetoothPermissions();
        kBluetoothLog.line(QStringLiteral("Requesting permissions"));
        const QList<bool> granted = permissions(wanted);
        // With two of the three permissions granted this logs "2/3 granted".
        kBluetoothLog.line(QStringLiteral("Permission statuses: ") + QString::number(granted.count(true)) + u'/'
            + QString::number(wanted.size()) + QStringLiteral(" granted"));
        // A refusal ends the scan here with an empty device list and the guide as its error,
        // before any service call.
        if (std::optional<QString> refused = permissionError(granted))
            co_return ScanResult { {}, std::move(refused) };
    }
    PrinterService service = m_service;
    ScanResult result;
    result.devices = co_await service.scanPrinters(type);
    if (bluetooth)
        kBluetoothLog.line(QStringLiteral("Devices returned: ") + QString::number(result.devices.size()));
    // The error is set only for an empty list, so a caller can tell "nothing found" from a result
    // with devices.
    if (result.devices.isEmpty())
        result.error = nothingFoundText(type);
    co_return result;
}

QStringList PrinterChannelState::bluetoothPermissions()
{
    // permissionError() compares the answer's length with this list, so a permission added here
    // must also be answered by the request callback.
    return { QStringLiteral("bluetoothScan"), QStringLiteral("bluetoothConnect"), QStringLiteral("location") };
}

std::optional<QString> PrinterChannelState::permissionError(const QList<bool> &granted)
{
    // The size test matters because an empty answer contains no false either: {} has size 0
    // instead of 3 and counts as refused, as does {true, true, false}.
    if (granted.size() == bluetoothPermissions().size() && !granted.contains(false))
        return std::nullopt;
    return AppTranslations::translate(QStringLiteral("bluetooth_permission_guide"), QStringLiteral("th"));
}

QString PrinterChannelState::nothingFoundText(PrinterConnectionType type)
{
    return type == PrinterConnectionType::bluetooth
        ? QStringLiteral("No Bluetooth devices found. Make sure devices are paired.")
        : QStringLiteral("No USB devices found. Make sure USB printer is connected.");
}
