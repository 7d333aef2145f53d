/*
 * Picks the printer layer at run time: on Windows the vendor's library if it loads completely,
 * otherwise the built-in ESC/POS one, and logs which was taken.
 */
#include "printer_sdk.h"

#include "core/console_log.h"
#include "escpos_printer_sdk.h"
#include "vendor_printer_sdk.h"

std::unique_ptr<PrinterSdk> PrinterSdk::create()
{
    const core::Logger log { QStringLiteral("PrinterSdk") };
#ifdef Q_OS_WIN
    if (std::unique_ptr<VendorPrinterSdk> vendor = VendorPrinterSdk::load()) {
        log.info(QStringLiteral("Using the printer vendor's library ") + VendorPrinterSdk::libraryPath());
        return vendor;
    }
#endif
    log.info(QStringLiteral("Using the built-in ESC/POS printer layer"));
    return std::make_unique<EscPosPrinterSdk>();
}
