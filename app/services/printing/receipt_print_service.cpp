/*
 * Takes a receipt, shift summary or QR slip from content to paper and reports how it went. A
 * receipt or summary first reloads the set-up through the loader, ends early when nothing can
 * print, then takes one turn of the printer queue, renders strips and sends them by the route the
 * settings and printer choose. The receipt routes give a failure text, empty for success, and
 * failedWith turns such a text into a status. A local Job holds the turn, so it ends with the
 * print whichever way the coroutine leaves.
 */
#include "services/printing/receipt_print_service.h"

#include "core/console_log.h"
#include "printing/receipt_widget.h"
#include "services/api/api_exceptions.h"
#include "services/printing/pay_device_printer_service.h"
#include "services/printing/printer_service.h"
#include "services/printing/receipt_renderer_service.h"
#include "services/printing/windows_printer_service.h"

#include <QCoroTimer>

#include <optional>

namespace {

const core::Logger kLog { QStringLiteral("ReceiptPrintService") };

enum class Document { orderTicket, receipt };

QString documentName(Document document)
{
    return document == Document::orderTicket ? QStringLiteral("order ticket") : QStringLiteral("receipt");
}

// The strips of one document at the given settings.
QCoro::Task<QList<QByteArray>> render(
    Document document, ReceiptContent receipt, std::optional<int> queueNumber, PrintSettings settings)
{
    ReceiptRendererService renderer;
    // The ticket needs just the date text and the items. documentsOf lists a ticket only when
    // there is a number, so the 0 is not reached that way.
    if (document == Document::orderTicket)
        co_return co_await renderer.renderOrderTicketToImages(
            receipt.dateText, receipt.items, queueNumber.value_or(0), settings);
    co_return co_await renderer.renderReceiptToImages(std::move(receipt), std::move(settings));
}

// The documents of one print, in order: the café order ticket first when there is one.
QList<Document> documentsOf(const ReceiptPrintOptions &options)
{
    // Tests that a number is there, not its value: queue number 0 still gives a ticket.
    if (options.orderTicketQueueNumber)
        return { Document::orderTicket, Document::receipt };
    return { Document::receipt };
}

// Over the channel: connect, give the port half a second, render, the drawer (not awaited
// before the strips), the strips. Gives what failed, or nothing.
QCoro::Task<QString> printOnChannel(const PrinterService::Job *job, SavedPrinter printer, PrintSettings settings,
    Document document, ReceiptContent receipt, ReceiptPrintOptions options)
{
    // The job is borrowed: the caller has to keep it alive until this task is done, as run does by
    // awaiting it. A failed connect ends here, before anything is rendered or the drawer is
    // opened.
    if (!co_await job->connectPrinter(printer.address(), printer.type()))
        co_return QStringLiteral("The printer could not be connected");
    co_await QCoro::sleepFor(ReceiptPrintService::kAfterConnect);
    const int feedLines = settings.feedLinesAfterPrint;
    const QList<QByteArray> strips = co_await render(document, std::move(receipt), options.orderTicketQueueNumber,
        settings.copyWith({ .paperWidthMm = printer.paperWidthMm() }));
    std::optional<QCoro::Task<bool>> drawer;
    // Calling the method already sends the command; the task is kept to collect the answer. It
    // goes with the receipt alone, so a print of ticket and receipt opens the drawer once.
    if (document == Document::receipt && options.openCashDrawer)
        drawer = job->openCashDrawer();
    const PrinterService::Job::Strips printed = co_await job->printReceiptStrips(feedLines, strips);
    if (drawer) {
        // Awaited even when the strips failed, so the drawer's answer is in before the caller can
        // let the turn go. A drawer that stays shut is logged and does not change the outcome.
        const bool opened = co_await std::move(*drawer);
        kLog.line(opened ? core::mark::check : core::mark::warning,
            opened ? QStringLiteral("Cash drawer opened") : QStringLiteral("The cash drawer did not open"));
    }
    // failedWith recognises this exact text and gives it its own status; with words added to it
    // the print would count as failed.
    if (printed == PrinterService::Job::Strips::unconfirmed)
        co_return ReceiptPrintService::kUnconfirmed;
    co_return printed == PrinterService::Job::Strips::printed
        ? QString()
        : QStringLiteral("The printer did not print the ") + documentName(document);
}

// On an operating-system printer: rendered at its 250 dpi, one job per document.
QCoro::Task<QString> printOnSystemPrinter(SavedPrinter printer, PrintSettings settings, Document document,
    ReceiptContent receipt, ReceiptPrintOptions options)
{
    const PrintSettings rendering = settings.copyWith({ .paperWidthMm = printer.paperWidthMm() }).copyWithHigherDpi();
    const QList<QByteArray> strips
        = co_await render(document, std::move(receipt), options.orderTicketQueueNumber, rendering);
    if (!WindowsPrinterService::printReceiptImage(printer.address(), strips, rendering, settings.feedLinesAfterPrint))
        co_return QStringLiteral("The system printer did not print the ") + documentName(document);
    co_return QString();
}

// On a payment terminal's printer, at 58 mm. This desktop has none: the support check ends it.
QCoro::Task<QString> printOnPayDevice(PrintSettings settings, ReceiptContent receipt, ReceiptPrintOptions options)
{
    if (!co_await PayDevicePrinterService::isDeviceSupported())
        co_return ReceiptPrintService::kPayDeviceUnsupported;
    co_await PayDevicePrinterService::initialize();
    // Stands ahead of the loop, so the drawer is opened once per print and before the ticket, if
    // there is one.
    if (options.openCashDrawer)
        co_await PayDevicePrinterService::openCashDrawer(); // a drawer that stays shut does not stop the receipt
    const PrintSettings rendering = settings.copyWith({ .paperWidthMm = 58 });
    for (const Document document : documentsOf(options)) {
        const QList<QByteArray> strips = co_await render(document, receipt, options.orderTicketQueueNumber, rendering);
        const QString type
            = document == Document::orderTicket ? QStringLiteral("order_ticket") : QStringLiteral("receipt");
        for (const QByteArray &strip : strips) {
            if (!co_await PayDevicePrinterService::printImage(strip, type))
                co_return QStringLiteral("The payment terminal did not print the ") + documentName(document);
        }
        // Comes after the last strip of each document, so the ticket and the receipt come off as
        // separate pieces of paper.
        co_await PayDevicePrinterService::feedPaper(settings.feedLinesAfterPrint);
        co_await PayDevicePrinterService::cutPaper();
    }
    co_return QString();
}

PrintOutcome failedWith(const QString &message)
{
    kLog.failure(message);
    if (message == ReceiptPrintService::kUnconfirmed)
        return PrintOutcome { PrintOutcome::Status::unconfirmed, message };
    return PrintOutcome { PrintOutcome::Status::failed, message };
}

// The print settings and the active printer after the printers were reloaded; with `refused` set
// when nothing can print (the holders gone, no printer, one switched off).
struct PrintTarget
{
    // Check this first: when it is set, printer may be empty. When it is not set, printer holds a
    // printer that is enabled, and the callers dereference it without another test.
    std::optional<PrintOutcome> refused;
    PrintSettings settings;
    std::optional<SavedPrinter> printer;
};

QCoro::Task<PrintTarget> reloadTarget(PrintSetupLoader loader)
{
    PrintTarget target;
    std::optional<PrintSetup> setup;
    // An empty loader is skipped, since calling an empty std::function throws; it then ends the
    // same way as holders that are gone.
    if (loader)
        setup = co_await loader();
    if (!setup) {
        target.refused = failedWith(QStringLiteral("The print settings are gone"));
        co_return target;
    }
    target.settings = std::move(setup->settings);
    target.printer = std::move(setup->printer);
    // These two cases get a status of their own and no message, so a caller can tell them from a
    // failed print.
    if (!target.printer) {
        kLog.warning(QStringLiteral("No printer is set up: nothing printed"));
        target.refused = PrintOutcome { PrintOutcome::Status::noPrinter, {} };
    } else if (!target.printer->enabled()) {
        kLog.warning(QStringLiteral("The printer is switched off: nothing printed"));
        target.refused = PrintOutcome { PrintOutcome::Status::printerDisabled, {} };
    }
    co_return target;
}

} // namespace

ReceiptPrintService::ReceiptPrintService(PrintSetupLoader setup)
    : m_setup(std::move(setup))
{
}

QCoro::Task<PrintOutcome> ReceiptPrintService::printSaleReceipt(
    ReceiptContent receipt, std::optional<int> cafeQueueNumber)
{
    // A plain function, not a coroutine: it hands a copy of the loader to run, which works from
    // its own arguments, so the print does not need this object once it has started.
    return run(m_setup, std::move(receipt),
        ReceiptPrintOptions { .openCashDrawer = true, .orderTicketQueueNumber = cafeQueueNumber });
}

QCoro::Task<PrintOutcome> ReceiptPrintService::printReceipt(ReceiptContent receipt, ReceiptPrintOptions options)
{
    return run(m_setup, std::move(receipt), options);
}

QCoro::Task<PrintOutcome> ReceiptPrintService::run(
    PrintSetupLoader setup, ReceiptContent receipt, ReceiptPrintOptions options)
{
    // The set-up is read before the turn is asked for, so a print that waits behind others uses
    // the settings and printer from before its wait.
    const PrintTarget target = co_await reloadTarget(std::move(setup));
    if (target.refused)
        co_return *target.refused;
    const PrintSettings &settings = target.settings;
    const std::optional<SavedPrinter> &printer = target.printer;

    try {
        PrinterService service;
        // One turn for the whole print: no other job gets between ticket and receipt, nor into the
        // pause between them. It is taken for the system printer and the payment terminal too,
        // though they do not use the job's calls.
        const PrinterService::Job job = co_await service.beginJob();
        QString failure;
        // This mode decides before the printer's own mode does, yet an enabled saved printer is
        // still required, as reloadTarget has already refused the rest.
        if (settings.thermalPrinterMode == ThermalPrinterMode::paydevice) {
            failure = co_await printOnPayDevice(settings, std::move(receipt), options);
        } else {
            const QList<Document> documents = documentsOf(options);
            for (qsizetype i = 0; i < documents.size(); ++i) {
                if (i > 0)
                    co_await QCoro::sleepFor(kTicketToReceipt);
                QString documentFailure;
                if (printer->printerMode() == PrinterMode::windowsApi)
                    documentFailure
                        = co_await printOnSystemPrinter(*printer, settings, documents.at(i), receipt, options);
                else
                    documentFailure
                        = co_await printOnChannel(&job, *printer, settings, documents.at(i), receipt, options);
                // A ticket that did not print does not keep the customer's receipt back.
                if (failure.isEmpty())
                    failure = documentFailure;
            }
        }
        // Holds the first failure that came up. A failed ticket followed by a printed receipt
        // gives failed with the ticket's text; a printed ticket followed by a receipt without an
        // answer gives unconfirmed.
        if (!failure.isEmpty())
            co_return failedWith(failure);
    } catch (const std::exception &error) {
        co_return failedWith(QStringLiteral("Printing failed: ") + describeFailure(error));
    }
    kLog.line(core::mark::printer, QStringLiteral("Printed"));
    co_return PrintOutcome { PrintOutcome::Status::printed, {} };
}

QCoro::Task<PrintOutcome> ReceiptPrintService::printShiftSummary(ShiftSummary summary)
{
    return runShiftSummary(m_setup, std::move(summary));
}

QCoro::Task<PrintOutcome> ReceiptPrintService::runShiftSummary(PrintSetupLoader setup, ShiftSummary summary)
{
    const PrintTarget target = co_await reloadTarget(std::move(setup));
    if (target.refused)
        co_return *target.refused;
    const PrintSettings &settings = target.settings;
    const std::optional<SavedPrinter> &printer = target.printer;
    const bool systemPrinter = printer->printerMode() == PrinterMode::windowsApi;
    kLog.line(core::mark::printer,
        QStringLiteral("Shift summary to ") + printer->name() + QStringLiteral(" (")
            + printerConnectionTypeName(printer->type()) + QStringLiteral(", ")
            + (systemPrinter ? QStringLiteral("windowsApi") : QStringLiteral("sdk")) + u')');
    PrinterService service;
    const PrinterService::Job job = co_await service.beginJob();
    ReceiptRendererService renderer;
    // Two flags, as a system printer answers just yes or no; unconfirmed can be set on the channel
    // route alone.
    bool printed = false;
    bool unconfirmed = false;
    if (systemPrinter) {
        // k58mm gives 58 and any other paper size gives 80.
        const PrintSettings rendering
            = settings.copyWith({ .paperWidthMm = printer->paperSize() == SavedPrinter::k58mm ? 58 : 80 })
                  .copyWithHigherDpi();
        const QList<QByteArray> strips = co_await renderer.renderShiftSummaryToImages(summary, rendering);
        kLog.line(core::mark::info, QString::number(strips.size()) + QStringLiteral(" strips rendered"));
        printed = WindowsPrinterService::printReceiptImage(
            printer->address(), strips, rendering, settings.feedLinesAfterPrint);
    } else {
        // Has a status of its own here; a receipt that cannot connect is reported as failed with a
        // text instead.
        if (!co_await job.connectPrinter(printer->address(), printer->type())) {
            kLog.failure(QStringLiteral("The printer could not be connected"));
            co_return PrintOutcome { PrintOutcome::Status::notConnected, {} };
        }
        co_await QCoro::sleepFor(kAfterConnect);
        const QList<QByteArray> strips = co_await renderer.renderShiftSummaryToImages(summary, settings);
        kLog.line(core::mark::info, QString::number(strips.size()) + QStringLiteral(" strips rendered"));
        const PrinterService::Job::Strips sent = co_await job.printReceiptStrips(settings.feedLinesAfterPrint, strips);
        printed = sent == PrinterService::Job::Strips::printed;
        unconfirmed = sent == PrinterService::Job::Strips::unconfirmed;
    }
    // Tested before printed, which is false in this case too: the other way round, a missing
    // answer would be reported as a failed print.
    if (unconfirmed)
        co_return failedWith(kUnconfirmed);
    if (!printed)
        co_return failedWith(QStringLiteral("The printer did not print the shift summary"));
    kLog.line(core::mark::printer, QStringLiteral("Shift summary printed"));
    co_return PrintOutcome { PrintOutcome::Status::printed, {} };
}

QCoro::Task<bool> ReceiptPrintService::printQrSlip(QString paymentTitle, QString shopName, double amount, QImage qrCode)
{
    try {
        PrinterService service;
        // Neither reloads the set-up nor connects, so the slip relies on the host already having a
        // printer connected.
        const PrinterService::Job job = co_await service.beginJob();
        ReceiptRendererService renderer;
        const QList<QByteArray> strips = co_await renderer.renderQrSlipToImages(
            std::move(paymentTitle), std::move(shopName), amount, std::move(qrCode));
        // A strip without an answer counts as false here. The handler below is for what the turn
        // or the rendering throws; a failed channel call has already become false inside the job.
        co_return co_await job.printReceiptImage(kQrSlipFeedLines, strips);
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("The QR slip did not print: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}
