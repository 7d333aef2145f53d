/*
 * Carries printer commands to the host over a method channel and turns the replies into booleans.
 * The four commands follow one pattern: copy the channel, await invokeMethod, and give true only
 * when the reply is the CBOR value true. A false, a value of another type and a std::exception all
 * give false. No command checks for a connection or opens one on demand, so connectPrinter belongs
 * before printing.
 */
#include "services/printer_service.h"

#include "core/console_log.h"

#include <QCborMap>

namespace {
const core::Logger kPrinterServiceLog { QStringLiteral("PrinterService") };

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}
} // namespace

PrinterService::PrinterService()
    : m_channel(kChannelName)
{
}

QCoro::Task<bool> PrinterService::connectPrinter(QString address, PrinterConnectionType type)
{
    // The copy lives in the coroutine's frame, so nothing after the wait reads m_channel, even if
    // the service is gone by then.
    const core::MethodChannel channel = m_channel;
    try {
        // Built before the wait: brace lists inside a co_await expression trip the compiler.
        QCborMap arguments;
        arguments.insert(QStringLiteral("address"), address);
        arguments.insert(QStringLiteral("connectionType"), printerConnectionTypeName(type));
        const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("connectPrinter"), arguments);
        co_return reply.isTrue();
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(QStringLiteral("Error connecting to printer: ") + errorText(error));
        co_return false;
    }
}

QCoro::Task<bool> PrinterService::printReceiptImage(int feedLines, QList<QByteArray> strips)
{
    const core::MethodChannel channel = m_channel;
    try {
        const qsizetype total = strips.size();
        // An empty strip list skips the loop and gives true with nothing sent.
        for (qsizetype index = 0; index < total; ++index) {
            QCborMap arguments;
            arguments.insert(QStringLiteral("imageBytes"), strips.at(index));
            // Counts from 0: three strips go out as index 0, 1 and 2, each with a total of 3. The
            // feedLines value goes with each strip, not just the last.
            arguments.insert(QStringLiteral("chunkIndex"), qint64(index));
            arguments.insert(QStringLiteral("totalChunks"), qint64(total));
            arguments.insert(QStringLiteral("feedLines"), feedLines);
            const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("printImage"), arguments);
            // Strips sent earlier are not taken back, so false can mean a partly printed receipt.
            if (!reply.isTrue())
                co_return false;
        }
        co_return true;
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(QStringLiteral("Error printing receipt image: ") + errorText(error));
        co_return false;
    }
}

QCoro::Task<bool> PrinterService::openCashDrawer()
{
    const core::MethodChannel channel = m_channel;
    try {
        const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("openCashDrawer"));
        co_return reply.isTrue();
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(QStringLiteral("Error opening cash drawer: ") + errorText(error));
        co_return false;
    }
}

QCoro::Task<bool> PrinterService::testPrint()
{
    const core::MethodChannel channel = m_channel;
    kPrinterServiceLog.named(core::mark::printer, QStringLiteral("Testing print with existing connection..."));
    try {
        const QCborValue reply = co_await channel.invokeMethod(QStringLiteral("testPrint"));
        // Logs the reply before it is reduced to a boolean, so the console also shows an answer
        // that is neither true nor false.
        kPrinterServiceLog.named(
            core::mark::check, QStringLiteral("Test print result = ") + reply.toDiagnosticNotation());
        co_return reply.isTrue();
    } catch (const std::exception &error) {
        kPrinterServiceLog.given(core::mark::cross, QStringLiteral("Error test printing: ") + errorText(error));
        co_return false;
    }
}
