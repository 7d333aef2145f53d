/*
 * Builds the HTML texts sent when a shift closes and sends them in order. The shift report is put
 * together synchronously from the shift and the loaded reports, with its sums taken from
 * ShiftCloseFigures, and is handed ready-made to sendTelegramNotification. That coroutine sends
 * it, pauses, and then has buildStockAlertMessage fetch the products and format them through
 * stockAlertFromAnswer. An empty alert text is the signal, shared by these functions, that there
 * is nothing to send.
 */
#include "services/shifts/shift_close_notifier.h"

#include "core/clock.h"
#include "core/console_log.h"
#include "core/owned_delay.h"
#include "services/api/api_exceptions.h"
#include "services/reports/dashboard_service.h"
#include "services/settings/telegram_service.h"

#include <QPointer>

#include <QJsonArray>

namespace {

const core::Logger kLog { QStringLiteral("ShiftCloseNotifier") };

QString notifierTextOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// The order of the candidates is their priority. Empty strings are skipped like absent ones, so {
// "", "Counter 2" } gives "Counter 2"; if none is left, the result is "N/A".
QString firstText(std::initializer_list<std::optional<QString>> candidates)
{
    for (const auto &candidate : candidates)
        if (candidate && !candidate->isEmpty())
            return *candidate;
    return QStringLiteral("N/A");
}

// An absent report, a missing key and a value that is not a string all give nullopt, which lets
// firstText move on to its next candidate.
std::optional<QString> reportText(const std::optional<QJsonObject> &report, const QString &key)
{
    if (!report || !report->value(key).isString())
        return std::nullopt;
    return report->value(key).toString();
}

// A number as the answer wrote it: a number in its shortest form, a text as it is.
QString asItComes(const QJsonValue &value)
{
    // Fifteen significant digits in 'g' format drop trailing zeros: 12.0 becomes "12" and 12.5
    // stays "12.5". A value of 1e15 or more would switch to exponent form.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isString())
        return value.toString();
    return QStringLiteral("0");
}

QString paymentLines(const std::optional<QJsonObject> &paymentsReport)
{
    QString lines;
    // A report that was not loaded, or whose "payments" is not an array, counts as an empty list
    // and ends in the placeholder line below.
    const QJsonArray payments
        = paymentsReport ? paymentsReport->value(QStringLiteral("payments")).toArray() : QJsonArray();
    for (const QJsonValue &entry : payments) {
        const QJsonObject payment = entry.toObject();
        const double net = ShiftCloseFigures::amountOf(payment.value(QStringLiteral("net_amount")));
        const double count = ShiftCloseFigures::amountOf(payment.value(QStringLiteral("transaction_count")));
        // A method stays in the list if either figure is positive: net 0 with 2 transactions is
        // printed, while net 0 or below with no transactions is left out.
        if (!(net > 0 || count > 0))
            continue;
        // The method name is server text inside HTML and must be escaped. The count is cut to a
        // whole number by the qint64 cast.
        lines += QStringLiteral("  • ")
            + ShiftCloseNotifier::escape(
                notifierTextOr(payment.value(QStringLiteral("method_name")), QStringLiteral("N/A")))
            + QStringLiteral(": ") + shifttext::money(net) + QStringLiteral(" บาท (") + QString::number(qint64(count))
            + QStringLiteral(" รายการ)\n");
    }
    return lines.isEmpty() ? QStringLiteral("  • ไม่มีรายการ\n") : lines;
}

// The stock figure may arrive as text, so it is escaped just like the name. A missing figure is
// shown as 0 through asItComes.
QString productLines(const QList<QJsonObject> &products)
{
    QString lines;
    for (const QJsonObject &product : products)
        lines += QStringLiteral("  • ")
            + ShiftCloseNotifier::escape(
                notifierTextOr(product.value(QStringLiteral("product_name")), QStringLiteral("N/A")))
            + QStringLiteral(" (") + ShiftCloseNotifier::escape(asItComes(product.value(QStringLiteral("total_stock"))))
            + QStringLiteral(")\n");
    return lines;
}

} // namespace

QString ShiftCloseNotifier::escape(const QString &value)
{
    return TelegramService::escapeHtml(value);
}

QString ShiftCloseNotifier::buildShiftSummaryMessage(
    const Shift &shift, const ShiftCloseReports &reports, double counted, const QDateTime &now)
{
    const ShiftCloseFigures figures(shift, reports);
    // The name in the loaded report wins over the one in the shift record, which steps in when the
    // report is absent or its name is empty. The terminal name below follows the same rule.
    const QString user = firstText({ reportText(reports.shiftReport, QStringLiteral("username")), shift.username });
    const QString terminal
        = firstText({ reportText(reports.shiftReport, QStringLiteral("terminal_name")), shift.posTerminalName });
    const QString baht = QStringLiteral(" บาท");
    // The same `now` gives both the closing time and the length of the shift, so the two lines
    // agree with each other. User and terminal names are escaped here, while paymentLines returns
    // text that is already escaped and must not be escaped again.
    return QStringLiteral("<b>===== รายงานยอดกะ =====</b>\n\n<b>กะที่:</b> ") + QString::number(shift.id)
        + QStringLiteral("\n<b>เปิดกะ:</b> ") + shifttext::dateTime(shift.startTime) + QStringLiteral("\n<b>ปิดกะ:</b> ")
        + shifttext::dateTime(now) + QStringLiteral("\n<b>จำนวนชั่วโมง:</b> ")
        + shifttext::hoursAndMinutes(shift.startTime.secsTo(now)) + QStringLiteral("\n<b>ยอดขายรวม:</b> ")
        + shifttext::money(figures.salesTotal()) + QStringLiteral(" บาท\n<b>ผู้รับผิดชอบ:</b> ") + escape(user)
        + QStringLiteral("\n<b>จุดขาย:</b> ") + escape(terminal) + QStringLiteral("\n\n<b>การชำระเงิน:</b>\n")
        + paymentLines(reports.paymentsReport) + QStringLiteral("\n<b>เงินสดในลิ้นชัก:</b>\n  • เงินเปิดกะ: ")
        + shifttext::money(figures.openingAmount()) + QStringLiteral(" บาท\n  • เงินสดที่เก็บได้: ")
        + shifttext::money(figures.cashTotal()) + QStringLiteral(" บาท\n  • เงินเข้าออกลิ้นชัก: ")
        + shifttext::signedMoney(figures.drawerNet()) + QStringLiteral(" บาท\n  • ยอดเงินสดที่คาดหวัง: ")
        + shifttext::money(figures.expectedCash()) + QStringLiteral(" บาท\n  • ยอดเงินสดนับได้จริง: ")
        + shifttext::money(counted) + QStringLiteral(" บาท\n  • ยอดเงินสดคลาดเคลื่อน: ")
        + shifttext::signedMoney(figures.difference(counted)) + baht + u'\n';
}

QString ShiftCloseNotifier::stockAlertFromAnswer(const QJsonObject &data)
{
    // Two lists put the products that are out of stock ahead of the low ones, whatever their order
    // in the answer; within each list the answer's order is kept.
    QList<QJsonObject> outOfStock;
    QList<QJsonObject> low;
    for (const QJsonValue &entry : data.value(QStringLiteral("products")).toArray()) {
        const QJsonObject product = entry.toObject();
        const QJsonValue status = product.value(QStringLiteral("status"));
        // The status must match exactly. A product with another status, or with none, goes into
        // neither list.
        if (status == QJsonValue(QStringLiteral("out_of_stock")))
            outOfStock.append(product);
        else if (status == QJsonValue(QStringLiteral("low_stock")))
            low.append(product);
    }
    if (outOfStock.isEmpty() && low.isEmpty())
        return {};
    QString text = QStringLiteral("<b>===== สินค้าหมดและใกล้หมด =====</b>\n\n");
    // The extra newline leaves a blank line between this section and the low-stock section.
    if (!outOfStock.isEmpty())
        text += QStringLiteral("<b>🔴 สินค้าหมดแล้ว (") + QString::number(outOfStock.size())
            + QStringLiteral(" รายการ):</b>\n") + productLines(outOfStock) + u'\n';
    if (!low.isEmpty())
        text += QStringLiteral("<b>⚠️ สินค้าใกล้หมด (") + QString::number(low.size())
            + QStringLiteral(" รายการ):</b>\n") + productLines(low);
    return text;
}

QCoro::Task<QString> ShiftCloseNotifier::buildStockAlertMessage()
{
    try {
        const DashboardService service;
        const QJsonObject data = co_await service.getLowStockProducts(10, 50);
        co_return stockAlertFromAnswer(data);
    } catch (...) {
        kLog.given(
            core::mark::cross, QStringLiteral("Error building stock alert message: ") + describeCurrentFailure());
        // The caller treats this like an answer without affected products, so a failed lookup
        // sends no second message.
        co_return QString();
    }
}

QCoro::Task<void> ShiftCloseNotifier::sendTelegramNotification(
    Sender send, QString shiftSummary, QPointer<QObject> owner, std::chrono::milliseconds pause)
{
    try {
        // The returned bool is not looked at: a report that could not be sent does not hold back
        // the stock alert.
        co_await send(shiftSummary);
        // A pause left waiting when the program ends would never end: it ends with the owner.
        co_await core::OwnedDelay { owner.data(), pause };
        // The wait may have ended because the owner was destroyed, and the QPointer is null by
        // then. Stopping here avoids both the stock request and another call to the sender.
        if (!owner)
            co_return;
        const QString alert = co_await buildStockAlertMessage();
        if (!alert.isEmpty())
            co_await send(alert);
    } catch (...) {
        kLog.given(
            core::mark::warning, QStringLiteral("Error sending Telegram notification: ") + describeCurrentFailure());
    }
}
