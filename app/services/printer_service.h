#pragma once
// The application's end of the printer channel: connects the receipt printer, prints PNG strips,
// prints the test page and opens the cash drawer through the host. No call ever fails to its
// caller: a failure is written to the console and gives false.
#include "core/method_channel.h"
#include "models/printer_connection_type.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

class PrinterService final
{
public:
    static inline const QString kChannelName = QStringLiteral("com.kerrowin.pos/printer");

    PrinterService();

    // True exactly when the host opened the port.
    QCoro::Task<bool> connectPrinter(QString address, PrinterConnectionType type);
    // Sends the strips in order, each after the previous one printed; false at the first strip
    // that did not print (the rest are not sent). Does not connect.
    QCoro::Task<bool> printReceiptImage(int feedLines, QList<QByteArray> strips);
    QCoro::Task<bool> openCashDrawer();
    // The host's fixed test page on the connected printer.
    QCoro::Task<bool> testPrint();

private:
    core::MethodChannel m_channel;
};
