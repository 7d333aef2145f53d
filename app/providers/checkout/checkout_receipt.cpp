/*
 * Prints the receipt of one recorded sale and turns the outcome into a notice for the cashier. The
 * content is built from the sale and the settings, the package rights are awaited, and then the
 * print itself. The notice starts empty and is filled only when the print reports a missing
 * printer or a failure; a std::exception on the way is logged and leaves it empty.
 */
#include "providers/checkout/checkout_receipt.h"

#include "core/console_log.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/sale_receipt.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "services/printing/receipt_print_service.h"

namespace {

const core::Logger kLog { QStringLiteral("CheckoutScreen") };

} // namespace

QCoro::Task<SaleReprint::Notice> CheckoutReceipt::print(Sale sale, Links links, QPointer<QObject> owner, QDateTime now)
{
    using Kind = SaleReprint::Notice::Kind;
    SaleReprint::Notice notice;
    try {
        if (!links.settings || !links.printSettings || !links.printers)
            throw std::runtime_error("the print settings are gone");
        ReceiptContent receipt = SaleReceipt::build(sale, *links.settings, now);
        ReceiptPrintService printing(printSetupOf(links.printSettings.data(), links.printers.data()));
        receipt.packageRights = co_await SaleReceipt::packageRights(sale);
        // The settings are read once more below for the café mode, so they are checked again after
        // the wait.
        if (!owner || !links.settings)
            co_return notice;
        // The queue number is asked for only after that check, so a print given up because the
        // checkout closed asks for none.
        std::optional<int> queueNumber;
        if (links.shifts
            && links.settings->getSettingValue(QStringLiteral("cafe_mode"))
                == std::optional<QString>(QStringLiteral("enabled")))
            queueNumber = links.shifts->getNextQueueNumber();
        const PrintOutcome outcome = co_await printing.printSaleReceipt(receipt, queueNumber);
        if (!outcome.printed())
            kLog.line(QStringLiteral("Auto-print skipped: ") + outcome.message);
        if (outcome.status == PrintOutcome::Status::noPrinter)
            notice = { Kind::warning, QStringLiteral("บันทึกการขายแล้ว แต่ยังไม่ได้ตั้งค่าเครื่องพิมพ์ใบเสร็จ จึงไม่ได้พิมพ์ใบเสร็จ") };
        else if (outcome.status == PrintOutcome::Status::failed)
            notice = { Kind::error, QStringLiteral("บันทึกการขายแล้ว แต่พิมพ์ใบเสร็จไม่สำเร็จ: ") + outcome.message };
    } catch (const std::exception &failure) {
        kLog.line(QStringLiteral("Auto-print failed: ") + QString::fromUtf8(failure.what()));
    }
    co_return notice;
}
