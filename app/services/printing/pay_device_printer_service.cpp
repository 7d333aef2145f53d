/*
 * Sends printer commands through one helper, call, which opens the channel by name, awaits the
 * reply and reduces it to a boolean. The commands that use it only build arguments and hand back
 * its task, so error handling sits in one place.
 */
#include "services/printing/pay_device_printer_service.h"

#include "core/console_log.h"
#include "core/method_channel.h"

#include <QCborMap>

namespace {
const core::Logger kLog { QStringLiteral("PayDevicePrinterService") };
} // namespace

// The parameters are taken by value because the commands are plain functions that may return while
// the reply is still awaited; their local arguments are gone by then.
QCoro::Task<bool> PayDevicePrinterService::call(QString method, QCborValue arguments, QString failedStep)
{
    const core::MethodChannel channel(kChannelName);
    try {
        const QCborValue reply = co_await channel.invokeMethod(method, arguments);
        // Only the CBOR value true counts as success; a reply of another type gives false.
        co_return reply.isTrue();
    } catch (const std::exception &error) {
        kLog.given(QStringLiteral("PayDevicePrinterService: ") + core::mark::cross + u' ' + failedStep
            + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

QCoro::Task<bool> PayDevicePrinterService::isDeviceSupported()
{
    co_return false;
}

QCoro::Task<bool> PayDevicePrinterService::initialize()
{
    // The empty braces make an undefined CBOR value, not an empty map.
    return call(QStringLiteral("initialize"), {}, QStringLiteral("Initialize"));
}

QCoro::Task<bool> PayDevicePrinterService::printImage(QByteArray imageBytes, QString imageType)
{
    QCborMap arguments;
    arguments.insert(QStringLiteral("imageBytes"), imageBytes);
    arguments.insert(QStringLiteral("imageType"), imageType);
    return call(QStringLiteral("printImage"), arguments, QStringLiteral("Print image"));
}

QCoro::Task<bool> PayDevicePrinterService::feedPaper(int lines)
{
    QCborMap arguments;
    arguments.insert(QStringLiteral("lines"), lines);
    return call(QStringLiteral("feedPaper"), arguments, QStringLiteral("Feed paper"));
}

QCoro::Task<bool> PayDevicePrinterService::cutPaper()
{
    return call(QStringLiteral("cutPaper"), {}, QStringLiteral("Cut paper"));
}

QCoro::Task<bool> PayDevicePrinterService::openCashDrawer()
{
    return call(QStringLiteral("openCashDrawer"), {}, QStringLiteral("Open cash drawer"));
}
