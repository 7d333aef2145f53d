/*
 * Prints a shift summary and turns the way that ends into one message for the screen. print()
 * builds a receipt service from the print settings and printers it is given, awaits the outcome
 * and maps it through noticeFor(); a thrown std::exception becomes an error notice instead of
 * reaching the caller. No state is kept between prints.
 */
#include "providers/shifts/shift_summary_print.h"

#include "core/console_log.h"
#include "models/shifts/shift_close_figures.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "services/api/api_exceptions.h"

namespace {

const core::Logger kLog { QStringLiteral("ShiftDetailScreen") };

} // namespace

ShiftSummaryPrint::Notice ShiftSummaryPrint::noticeFor(const PrintOutcome &outcome)
{
    using Kind = Notice::Kind;
    switch (outcome.status) {
    case PrintOutcome::Status::printed:
        return { Kind::success, QStringLiteral("พิมพ์สำเร็จ") };
    case PrintOutcome::Status::noPrinter:
        return { Kind::error, QStringLiteral("ไม่พบเครื่องพิมพ์ กรุณาตั้งค่าเครื่องพิมพ์ก่อน") };
    case PrintOutcome::Status::printerDisabled:
        return { Kind::warning, QStringLiteral("เครื่องพิมพ์ถูกปิดการใช้งาน") };
    case PrintOutcome::Status::notConnected:
        return { Kind::error, QStringLiteral("ไม่สามารถเชื่อมต่อเครื่องพิมพ์ได้") };
    case PrintOutcome::Status::unconfirmed:
        // The paper may be out already: the cashier looks before printing again.
        return { Kind::warning, QStringLiteral("ส่งไปเครื่องพิมพ์แล้วแต่ไม่ได้รับการยืนยัน กรุณาตรวจสอบกระดาษก่อนพิมพ์ซ้ำ") };
    // Leaves the switch for the general error below, which also covers a value outside the listed
    // ones. Without a default label, the compiler can warn when a new status is added and not
    // handled.
    case PrintOutcome::Status::failed:
        break;
    }
    return { Kind::error, QStringLiteral("พิมพ์ไม่สำเร็จ") };
}

QCoro::Task<ShiftSummaryPrint::Notice> ShiftSummaryPrint::print(
    ShiftSummary summary, QPointer<PrintSettingsProvider> printSettings, QPointer<PrinterProvider> printers)
{
    try {
        // The service is a local of the coroutine, so it lives until the awaited print has ended.
        ReceiptPrintService service(printSetupOf(printSettings.data(), printers.data()));
        co_return noticeFor(co_await service.printShiftSummary(std::move(summary)));
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Error printing shift summary: ") + QString::fromUtf8(error.what()));
        co_return Notice { Notice::Kind::error, QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(error) };
    }
}
