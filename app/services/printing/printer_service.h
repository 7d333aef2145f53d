#pragma once
// The application's end of the printer channel: connects the receipt printer, prints PNG strips,
// prints the test page, opens the cash drawer and scans for printers through the host. No call
// ever fails to its caller: a failure is written to the console and gives false (or an empty
// list). Every call that reaches the printer runs in a turn of the channel's PrintJobQueue: a
// Job holds one turn for a whole document, each plain call takes a turn of its own.
#include "core/method_channel.h"
#include "models/settings/printer_connection_type.h"
#include "models/settings/printer_device.h"
#include "services/printing/print_job_queue.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QStringList>

class PrinterService final
{
public:
    static inline const QString kChannelName = QStringLiteral("com.kerrowin.pos/printer");

    PrinterService();

    // The calls of one print job, all in the job's turn; the next job starts when it is destroyed.
    class Job final
    {
    public:
        // True exactly when the host opened the port.
        QCoro::Task<bool> connectPrinter(QString address, PrinterConnectionType type) const;
        // Sends the strips in order, each after the previous one printed; false at the first strip
        // that did not print (the rest are not sent). Does not connect.
        QCoro::Task<bool> printReceiptImage(int feedLines, QList<QByteArray> strips) const;
        // The same, telling apart a strip that was sent but whose answer never came within the
        // channel's time limit: the printer may have printed it.
        enum class Strips { printed, failed, unconfirmed };
        QCoro::Task<Strips> printReceiptStrips(int feedLines, QList<QByteArray> strips) const;
        // Sent at once (a caller may go on without awaiting it); the host keeps it in order with
        // the strips that follow.
        QCoro::Task<bool> openCashDrawer() const;
        // The host's fixed test page on the connected printer.
        QCoro::Task<bool> testPrint() const;

    private:
        friend class PrinterService;
        Job(core::MethodChannel channel, PrintJobQueue::Turn turn);
        core::MethodChannel m_channel;
        PrintJobQueue::Turn m_turn;
    };

    // Waits for the printer's turn.
    QCoro::Task<Job> beginJob() const;

    // One call each, in a turn of its own.
    QCoro::Task<bool> connectPrinter(QString address, PrinterConnectionType type);
    QCoro::Task<bool> printReceiptImage(int feedLines, QList<QByteArray> strips);
    QCoro::Task<bool> openCashDrawer();
    QCoro::Task<bool> testPrint();

    // The printers the host finds for a connection type, in its order; empty on any failure (a
    // Bluetooth scan always fails: the host does not scan for them). A scan does not touch the
    // connected printer, so it takes no turn.
    QCoro::Task<QList<PrinterDevice>> scanPrinters(PrinterConnectionType connectionType);
    // The names of the operating system's printers (SystemPrinters); empty when there are none.
    QStringList getWindowsPrinters() const;

private:
    core::MethodChannel m_channel;
};
