/*
 * Carries print calls to the host over a method channel and turns the CBOR answers into plain
 * results. beginJob waits for a turn of the shared queue and puts it, with a copy of the channel,
 * into a Job; the Job's methods call the host until the Job is destroyed and the turn passes on.
 * The plain print calls wrap one such Job each, while a scan goes straight to the channel. What a
 * channel call throws is caught, logged and given back as false, failed, unconfirmed or an empty
 * list.
 */
#include "services/printing/printer_service.h"

#include "core/console_log.h"
#include "core/platform_messenger.h"
#include "services/api/api_exceptions.h"
#include "services/printing/system_printers.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonObject>

namespace {
const core::Logger kPrinterServiceLog { QStringLiteral("PrinterService") };

using std::chrono::milliseconds;

// How long each call may take before the printer counts as not answering: a strip or a test page
// is printed within seconds; a connect may wait for a network printer; a network scan probes for
// its whole search time. A call that runs out fails as a printer answering no, so the job ends and
// the queue moves on.
core::MethodChannel::Limits printerLimits()
{
    return {
        { QStringLiteral("connectPrinter"), milliseconds(15000) },
        { QStringLiteral("printImage"), milliseconds(30000) },
        { QStringLiteral("testPrint"), milliseconds(30000) },
        { QStringLiteral("testConnection"), milliseconds(30000) },
        { QStringLiteral("openCashDrawer"), milliseconds(10000) },
        { QStringLiteral("scanPrinters"), milliseconds(60000) },
    };
}

} // namespace

PrinterService::PrinterService()
    : m_channel(kChannelName, printerLimits(), milliseconds(10000))
{
}

PrinterService::Job::Job(core::MethodChannel channel, PrintJobQueue::Turn turn)
    : m_channel(std::move(channel))
    , m_turn(std::move(turn))
{
}

QCoro::Task<PrinterService::Job> PrinterService::beginJob() const
{
    // Copied before the wait: from here on the coroutine reads its own frame, so waiting in the
    // queue does not lean on this PrinterService still being there.
    const core::MethodChannel channel = m_channel;
    // A caller that still holds a Job must not await this, nor one of the plain calls: the new
    // turn waits for the old one to end, while the old one waits for its caller.
    PrintJobQueue::Turn turn = co_await PrintJobQueue::channelQueue().next();
    co_return Job(channel, std::move(turn));
}

QCoro::Task<bool> PrinterService::Job::connectPrinter(QString address, PrinterConnectionType type) const
{
    const core::MethodChannel channel = m_channel;
    try {
        // Built before the wait: brace lists inside a co_await expression trip the compiler.
        QCborMap arguments;
        arguments.insert(QStringLiteral("address"), address);
        arguments.insert(QStringLiteral("connectionType"), printerConnectionTypeName(type));
        const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("connectPrinter"), arguments);
        co_return reply.isTrue();
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(QStringLiteral("Error connecting to printer: ") + describeFailure(error));
        co_return false;
    }
}

QCoro::Task<bool> PrinterService::Job::printReceiptImage(int feedLines, QList<QByteArray> strips) const
{
    // An unconfirmed strip becomes false here as well. A caller that prints again on false may get
    // the same paper twice; printReceiptStrips tells the two apart.
    const Strips printed = co_await printReceiptStrips(feedLines, std::move(strips));
    co_return printed == Strips::printed;
}

QCoro::Task<PrinterService::Job::Strips> PrinterService::Job::printReceiptStrips(
    int feedLines, QList<QByteArray> strips) const
{
    const core::MethodChannel channel = m_channel;
    try {
        const qsizetype total = strips.size();
        // An empty list skips the loop and counts as printed without a call to the host. Three
        // strips go out with chunkIndex 0, 1, 2 and totalChunks 3, each sent after the answer to
        // the one before.
        for (qsizetype index = 0; index < total; ++index) {
            QCborMap arguments;
            arguments.insert(QStringLiteral("imageBytes"), strips.at(index));
            arguments.insert(QStringLiteral("chunkIndex"), qint64(index));
            arguments.insert(QStringLiteral("totalChunks"), qint64(total));
            arguments.insert(QStringLiteral("feedLines"), feedLines);
            const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("printImage"), arguments);
            if (!reply.isTrue()) {
                // With three strips and a no to the second, index is 1, the log says chunk 2, the
                // first strip stays on the paper and the third is not sent.
                kPrinterServiceLog.given(
                    core::mark::cross, QStringLiteral("Failed to print chunk ") + QString::number(index + 1));
                co_return Strips::failed;
            }
        }
        co_return Strips::printed;
    } catch (const core::ChannelTimeout &error) {
        // This handler has to stand before the general one: the first that matches wins, and a
        // time-out must come out as unconfirmed, not as failed.
        kPrinterServiceLog.given(
            core::mark::warning, QStringLiteral("A strip went unanswered: ") + QString::fromUtf8(error.what()));
        co_return Strips::unconfirmed;
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(
            core::mark::cross, QStringLiteral("Error printing receipt image: ") + describeFailure(error));
        co_return Strips::failed;
    }
}

QCoro::Task<bool> PrinterService::Job::openCashDrawer() const
{
    const core::MethodChannel channel = m_channel;
    try {
        // A QCoro task runs as soon as it is called and nothing is awaited before this line, so
        // the command goes out even if the caller awaits the task later.
        const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("openCashDrawer"));
        co_return reply.isTrue();
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(QStringLiteral("Error opening cash drawer: ") + describeFailure(error));
        co_return false;
    }
}

QCoro::Task<bool> PrinterService::Job::testPrint() const
{
    const core::MethodChannel channel = m_channel;
    kPrinterServiceLog.named(core::mark::printer, QStringLiteral("Testing print with existing connection..."));
    try {
        const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("testPrint"));
        kPrinterServiceLog.named(
            core::mark::check, QStringLiteral("Test print result = ") + reply.toDiagnosticNotation());
        co_return reply.isTrue();
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(core::mark::cross, QStringLiteral("Error test printing: ") + describeFailure(error));
        co_return false;
    }
}

QCoro::Task<bool> PrinterService::connectPrinter(QString address, PrinterConnectionType type)
{
    // The local job keeps the turn until the answer is in. Connecting and printing through two
    // plain calls takes two turns, so another job may run, or connect another printer, in between;
    // a document that needs both belongs in one Job.
    const Job job = co_await beginJob();
    co_return co_await job.connectPrinter(std::move(address), type);
}

QCoro::Task<bool> PrinterService::printReceiptImage(int feedLines, QList<QByteArray> strips)
{
    const Job job = co_await beginJob();
    co_return co_await job.printReceiptImage(feedLines, std::move(strips));
}

QCoro::Task<bool> PrinterService::openCashDrawer()
{
    const Job job = co_await beginJob();
    co_return co_await job.openCashDrawer();
}

QCoro::Task<bool> PrinterService::testPrint()
{
    const Job job = co_await beginJob();
    co_return co_await job.testPrint();
}

QCoro::Task<QList<PrinterDevice>> PrinterService::scanPrinters(PrinterConnectionType connectionType)
{
    const core::MethodChannel channel = m_channel;
    const QString type = printerConnectionTypeName(connectionType);
    kPrinterServiceLog.line(core::mark::magnifier, QStringLiteral("Scanning for printers..."));
    kPrinterServiceLog.detail(QStringLiteral("Connection type: ") + type);
    try {
        QCborMap arguments;
        arguments.insert(QStringLiteral("connectionType"), type);
        const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("scanPrinters"), arguments);
        // No value at all counts as nothing found and is not logged as an error; any other wrong
        // shape is thrown to the handler below.
        if (reply.isNull() || reply.isUndefined())
            co_return QList<PrinterDevice>();
        if (!reply.isArray())
            throw std::runtime_error("the scan's answer is not a list");
        // Filled entry by entry, but a single entry that is not a map loses the whole list: the
        // handler leads to the empty list at the end.
        QList<PrinterDevice> devices;
        for (const QCborValue &entry : reply.toArray()) {
            if (!entry.isMap())
                throw std::runtime_error("a printer in the scan's answer is not a map");
            devices.append(PrinterDevice::fromJson(entry.toMap().toJsonObject()));
        }
        kPrinterServiceLog.success(
            QStringLiteral("Found ") + QString::number(devices.size()) + QStringLiteral(" printers"));
        co_return devices;
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(
            core::mark::cross, QStringLiteral("[PrinterService] Error scanning printers: ") + describeFailure(error));
        kPrinterServiceLog.given(
            core::mark::cross, QStringLiteral("[PrinterService] Stack trace: ") + QString::fromUtf8(Q_FUNC_INFO));
    }
    co_return QList<PrinterDevice>();
}

QStringList PrinterService::getWindowsPrinters() const
{
    return SystemPrinters::names();
}
