#include "providers/shifts/shift_summary_print.h"

#include "core/console_log.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/shifts/shift_detail_state.h"
#include "services/api/api_exceptions.h"
#include "utils/date_time.h"
#include "utils/shift_close_figures.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <stdexcept>

namespace {

const core::Logger kLog { QStringLiteral("ShiftDetailScreen") };

bool summaryAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A number of the answer (or its decimal text, as the detail reads it); refuses anything else.
void requireAmount(const QJsonValue &value, const char *what)
{
    if (!summaryAbsent(value) && std::isnan(ShiftCloseFigures::amountOf(value, std::nan(""))))
        throw std::runtime_error(std::string(what) + " is not a number");
}

// "key", else "fallback": none when both are missing; throws when present but no date-time.
std::optional<QDateTime> summaryTime(const QJsonObject &record, const QString &key, const QString &fallback)
{
    QString used = key;
    QJsonValue value = record.value(key);
    if (summaryAbsent(value)) {
        used = fallback;
        value = record.value(fallback);
    }
    if (summaryAbsent(value))
        return std::nullopt;
    const QDateTime time = value.isString() ? datetime::parseIso(value.toString()) : QDateTime();
    if (!time.isValid())
        throw std::runtime_error("the shift's " + used.toStdString() + " is not a date-time");
    return time;
}

} // namespace

std::optional<ShiftSummary> ShiftSummaryPrint::summaryOf(
    const ShiftDetailState &detail, std::optional<QString> logoUrl, const QDateTime &now)
{
    const QJsonObject record = detail.shiftRecord();
    const std::optional<QDateTime> end = summaryTime(record, QStringLiteral("ended_at"), QStringLiteral("end_time"));
    if (!end)
        return std::nullopt;
    const QJsonArray payments = detail.payments();
    for (const QJsonValue &entry : payments) {
        if (!entry.isObject())
            throw std::runtime_error("a payment entry is not a map");
        requireAmount(entry.toObject().value(u"net_amount"), "a payment's net_amount");
        requireAmount(entry.toObject().value(u"transaction_count"), "a payment's transaction_count");
    }
    requireAmount(record.value(u"opening_balance"), "opening_balance");
    requireAmount(record.value(u"closing_balance"), "closing_balance");

    const ShiftCloseFigures figures = detail.figures();
    ShiftSummary summary;
    summary.shiftId = detail.shiftId();
    summary.startTime = summaryTime(record, QStringLiteral("started_at"), QStringLiteral("start_time")).value_or(now);
    summary.endTime = *end;
    const QJsonValue user = record.value(u"username");
    summary.userName = summaryAbsent(user) ? QStringLiteral("N/A") : user.toVariant().toString();
    const QString terminal = detail.text(QStringLiteral("pos_terminal_name"), QStringLiteral("terminal_name"));
    if (!terminal.isEmpty())
        summary.terminalName = terminal;
    summary.totalSales = detail.totalSales();
    summary.openingCash = figures.openingAmount();
    summary.countedCash = detail.closingBalance().value_or(0.0);
    summary.payments = payments;
    summary.drawerNetChange = figures.drawerNet();
    summary.expectedCash = figures.expectedCash();
    summary.difference = figures.difference(summary.countedCash);
    if (logoUrl && !logoUrl->isEmpty())
        summary.logoUrl = std::move(logoUrl);
    return summary;
}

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
    case PrintOutcome::Status::failed:
        break;
    }
    return { Kind::error, QStringLiteral("พิมพ์ไม่สำเร็จ") };
}

QCoro::Task<ShiftSummaryPrint::Notice> ShiftSummaryPrint::print(
    ShiftSummary summary, QPointer<PrintSettingsProvider> printSettings, QPointer<PrinterProvider> printers)
{
    try {
        ReceiptPrintService service(printSetupOf(printSettings.data(), printers.data()));
        co_return noticeFor(co_await service.printShiftSummary(std::move(summary)));
    } catch (const std::exception &error) {
        kLog.failure(QStringLiteral("Error printing shift summary: ") + QString::fromUtf8(error.what()));
        co_return Notice { Notice::Kind::error, QStringLiteral("เกิดข้อผิดพลาด: ") + describeFailure(error) };
    }
}
