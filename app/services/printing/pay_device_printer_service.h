#pragma once
// The client of a payment terminal's own printer on the channel
// "com.kerrowin.pos/paydevice_printer". Nothing on this desktop answers that channel and the
// support check says so, so the receipt paths that would use it stop at the check. Every call
// gives a boolean and never fails: a failure is written to the console and gives false.
#include <QByteArray>
#include <QCborValue>
#include <QCoroTask>
#include <QString>

class PayDevicePrinterService final
{
public:
    PayDevicePrinterService() = delete;

    static inline const QString kChannelName = QStringLiteral("com.kerrowin.pos/paydevice_printer");

    // Always false here: no payment terminal's printer is built into a desktop.
    static QCoro::Task<bool> isDeviceSupported();
    static QCoro::Task<bool> initialize();
    // `imageType` is "receipt" or "order_ticket".
    static QCoro::Task<bool> printImage(QByteArray imageBytes, QString imageType);
    static QCoro::Task<bool> feedPaper(int lines);
    static QCoro::Task<bool> cutPaper();
    static QCoro::Task<bool> openCashDrawer();

private:
    static QCoro::Task<bool> call(QString method, QCborValue arguments, QString failedStep);
};
