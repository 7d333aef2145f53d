#pragma once
// What the debt screens read from the server's debt and debt-payment records and how they word
// it: the debt statuses and payment types with their tones, the amounts, times and dates as
// shown, the day badges and the overdue mark, the payment amount field's rule and the payment
// records' numbers and bill lines. Stateless.
#include "models/sales/sale.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace debts {

// The colour meaning of a badge or amount; the views map it to the theme.
enum class Tone { none, red, orange, green, blue, purple, grey };

// The debt statuses in their order: "debt", "partial", "completed".
const QList<QString> &statusCodes();
// "เป็นหนี้อยู่", "ชำระบางส่วน", "ชำระแล้ว"; any other status as it stands.
QString statusText(const QString &status);
// Red, orange, green; grey for any other status.
Tone statusTone(const QString &status);

// The debt payment types 1 to 4 in their order.
const QList<int> &paymentTypes();
// "เงินสดในลิ้นชัก", "เงินสดนอกลิ้นชัก", "โอนเข้าบัญชี", "อื่นๆ"; "ไม่ระบุ" for none or another value.
QString paymentTypeText(const QJsonValue &type);
QString paymentTypeText(int type);
// Green, blue, purple, orange; grey for none or another value.
Tone paymentTypeTone(const QJsonValue &type);

// A record's value as text: none when absent or null, else its text form (the number 5 gives "5").
std::optional<QString> recordText(const QJsonValue &value);
// "฿" and the amount as "#,##0.00".
QString baht(double amount);
// A record's time text as "dd/MM/yyyy HH:mm", without moving it between zones (a zoned time
// shows in UTC); none when absent or unreadable.
std::optional<QString> timeText(const QJsonValue &value);
// A date text as "dd/MM/yyyy"; none when absent or unreadable.
std::optional<QString> dateText(const QJsonValue &value);

// Day badges of the overdue and due-soon tabs: whole 24-hour periods, cut toward zero.
// "เกิน N วัน" from 1 day past the due time; none otherwise or without a due date.
std::optional<QString> overdueBadge(const std::optional<QDateTime> &dueDate, const QDateTime &now);
// "วันนี้" within the next 24 hours, "อีก N วัน" later, none once passed or without a due date.
std::optional<QString> dueSoonBadge(const std::optional<QDateTime> &dueDate, const QDateTime &now);
// The detail's overdue mark: not "completed" and now later than the due date (a date alone
// counting from the start of that day).
bool isOverdue(const QJsonObject &debt, const QDateTime &now);

// A sale the debt tabs can pay in bulk: it has an id and its status is "debt".
bool isSelectable(const Sale &sale);
// The amount owed shown on the overdue and due-soon cards: the remaining amount, else the total.
double owedOf(const Sale &sale);
// The sale's bill number, else "เลขบิล " and its id.
QString billTitle(const Sale &sale);

// The payment amount field keeps a leading run of digits, then at most one point and two
// digits: "12a" -> "12", "10.255" -> "10.25", "1,500" -> "1".
QString amountFieldText(const QString &typed);
// The field's amount when it can be paid: a number above 0; none otherwise.
std::optional<double> payableAmount(const QString &text);
// The prefilled field: two decimals, no separators ("125.00").
QString amountFieldStart(double amount);

// "debt_payment_number", else "#" and the id.
QString receiptNumberOf(const QJsonObject &payment);
// "เลขที่บิล: " with the one bill, the first and " +n อื่นๆ" for more, "-" for none.
QString billNumbersLine(const QJsonValue &billNumbers);

} // namespace debts
