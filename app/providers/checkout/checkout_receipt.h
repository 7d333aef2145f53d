#pragma once
// The receipt a sale recorded at the checkout prints: built from the sale and the shop's details
// with the package rights the customer holds, after a café's order ticket with the next queue
// number (café mode is the exact value "enabled"), by the road the print settings choose, the
// drawer included; and what the cashier is told when no receipt came out (the sale stands).
#include "models/sales/sale.h"
#include "providers/sales/sale_reprint.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

class PrintSettingsProvider;
class PrinterProvider;
class SettingsProvider;
class ShiftProvider;

class CheckoutReceipt final
{
public:
    CheckoutReceipt() = delete;

    struct Links
    {
        QPointer<SettingsProvider> settings;
        QPointer<PrintSettingsProvider> printSettings;
        QPointer<PrinterProvider> printers;
        QPointer<ShiftProvider> shifts;
    };

    // Nothing prints once `owner` (the checkout) is gone after the package rights are read. The
    // notice is a warning without a receipt printer, an error when printing failed, else none;
    // every failure also reaches the console.
    static QCoro::Task<SaleReprint::Notice> print(Sale sale, Links links, QPointer<QObject> owner, QDateTime now);
};
