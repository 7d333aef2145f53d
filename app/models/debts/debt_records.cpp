/*
 * Turns raw debt and payment values into the wording, tones and decisions the debt screens show.
 * Values read from JSON are checked for their kind first, and the optional results are empty when
 * there is nothing readable to show. Elapsed days are counted in two ways: the badges use 24-hour
 * periods, while isOverdue compares calendar dates in the shop's time. For a payment,
 * amountFieldStart fills the field, amountFieldText trims what is typed and payableAmount decides
 * whether it can be paid. The current time is passed in by the caller, so nothing is kept between
 * calls.
 */
#include "models/debts/debt_records.h"

#include "core/clock.h"

#include "utils/date_time.h"
#include "utils/number_format.h"

#include <QJsonArray>

#include <cmath>

namespace debts {

namespace {

// In seconds, to match QDateTime::secsTo.
const qint64 kDay = 24 * 60 * 60;

} // namespace

const QList<QString> &statusCodes()
{
    // Built once on the first call and kept for the rest of the program, so callers may hold the
    // returned reference.
    static const QList<QString> codes { QStringLiteral("debt"), QStringLiteral("partial"),
        QStringLiteral("completed") };
    return codes;
}

QString statusText(const QString &status)
{
    if (status == u"debt")
        return QStringLiteral("เป็นหนี้อยู่");
    if (status == u"partial")
        return QStringLiteral("ชำระบางส่วน");
    if (status == u"completed")
        return QStringLiteral("ชำระแล้ว");
    return status;
}

Tone statusTone(const QString &status)
{
    if (status == u"debt")
        return Tone::red;
    if (status == u"partial")
        return Tone::orange;
    if (status == u"completed")
        return Tone::green;
    return Tone::grey;
}

const QList<int> &paymentTypes()
{
    static const QList<int> types { 1, 2, 3, 4 };
    return types;
}

QString paymentTypeText(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("เงินสดในลิ้นชัก");
    case 2:
        return QStringLiteral("เงินสดนอกลิ้นชัก");
    case 3:
        return QStringLiteral("โอนเข้าบัญชี");
    case 4:
        return QStringLiteral("อื่นๆ");
    default:
        return QStringLiteral("ไม่ระบุ");
    }
}

namespace {
// Gives 0 for whatever is not a whole JSON number from 1 to 4: 2.0 gives 2, while 2.5, 5 and the
// text "2" give 0. The range is checked before the cast, since converting a double too large for
// int is undefined.
int typeCodeOf(const QJsonValue &type)
{
    const double number = type.toDouble(0);
    return type.isDouble() && number == std::floor(number) && number >= 1 && number <= 4 ? int(number) : 0;
}
} // namespace

QString paymentTypeText(const QJsonValue &type)
{
    // typeCodeOf returns an int, which selects the int overload; passing a QJsonValue here would
    // make the function call itself without end. Code 0 reaches that overload's default text.
    return paymentTypeText(typeCodeOf(type));
}

Tone paymentTypeTone(const QJsonValue &type)
{
    switch (typeCodeOf(type)) {
    case 1:
        return Tone::green;
    case 2:
        return Tone::blue;
    case 3:
        return Tone::purple;
    case 4:
        return Tone::orange;
    default:
        return Tone::grey;
    }
}

std::optional<QString> recordText(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // An empty string is still a value and comes back as an empty text, not as none.
    return value.toVariant().toString();
}

QString baht(double amount)
{
    return QStringLiteral("฿") + numfmt::formatGrouped(amount, 2);
}

std::optional<QString> timeText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(value.toString());
    if (!time.isValid())
        return std::nullopt;
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

std::optional<QString> dateText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = datetime::parseIso(value.toString());
    if (!time.isValid())
        return std::nullopt;
    return time.date().toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<QString> overdueBadge(const std::optional<QDateTime> &dueDate, const QDateTime &now)
{
    if (!dueDate || !dueDate->isValid())
        return std::nullopt;
    // Division drops the part day: 47 hours late is 169200 / 86400 = 1, and 23 hours late is 0, so
    // no badge. A due time still ahead gives zero or a negative count and also no badge.
    const qint64 days = dueDate->secsTo(now) / kDay;
    if (days < 1)
        return std::nullopt;
    return QStringLiteral("เกิน ") + QString::number(days) + QStringLiteral(" วัน");
}

std::optional<QString> dueSoonBadge(const std::optional<QDateTime> &dueDate, const QDateTime &now)
{
    if (!dueDate || !dueDate->isValid())
        return std::nullopt;
    // Cut toward zero: up to a day past the due time still counts as 0 days.
    const qint64 days = now.secsTo(*dueDate) / kDay;
    // 36 hours ahead gives 1, and 25 hours late gives -1 and no badge. The change comes at exactly
    // 24 hours late, where overdueBadge starts, so one debt never gets both badges for the same
    // now.
    if (days < 0)
        return std::nullopt;
    if (days == 0)
        return QStringLiteral("วันนี้");
    return QStringLiteral("อีก ") + QString::number(days) + QStringLiteral(" วัน");
}

// Calendar dates decide here, not elapsed hours: a debt due at 23:00 is overdue at 01:00 the next
// day, although overdueBadge shows nothing until 24 hours have passed. A completed debt, or one
// whose due date is missing or unreadable, is never overdue.
bool isOverdue(const QJsonObject &debt, const QDateTime &now)
{
    if (debt.value(u"status").toString() == u"completed" || !debt.value(u"due_date").isString())
        return false;
    // A debt due today is not overdue yet (its card reads "วันนี้"); it is from the next day on.
    const QDateTime due = datetime::parseIso(debt.value(u"due_date").toString());
    return due.isValid() && core::Clock::inShop(now).date() > core::Clock::inShop(due).date();
}

bool isSelectable(const Sale &sale)
{
    return sale.id.has_value() && sale.status == u"debt";
}

double owedOf(const Sale &sale)
{
    // A remaining amount of 0 is kept as 0; the total stands in only when no remaining amount is
    // set.
    return sale.remainingAmount.value_or(sale.total);
}

QString billTitle(const Sale &sale)
{
    if (sale.billNumber)
        return *sale.billNumber;
    return QStringLiteral("เลขบิล ") + (sale.id ? QString::number(*sale.id) : QString());
}

QString amountFieldText(const QString &typed)
{
    QString kept;
    qsizetype i = 0;
    while (i < typed.size() && typed.at(i).isDigit() && typed.at(i).unicode() < 128)
        kept += typed.at(i++);
    // The point stays even with no digits around it, so that "12." can be typed on the way to
    // "12.5".
    if (i < typed.size() && typed.at(i) == u'.') {
        kept += u'.';
        ++i;
        for (int decimals = 0; decimals < 2 && i < typed.size() && typed.at(i).isDigit() && typed.at(i).unicode() < 128;
             ++decimals)
            kept += typed.at(i++);
    }
    return kept;
}

std::optional<double> payableAmount(const QString &text)
{
    bool ok = false;
    const double amount = text.toDouble(&ok);
    if (!ok || !std::isfinite(amount) || numfmt::toSatang(amount) <= 0)
        return std::nullopt;
    return amount;
}

QString amountFieldStart(double amount)
{
    return numfmt::formatFixed(amount, 2);
}

QString receiptNumberOf(const QJsonObject &payment)
{
    const std::optional<QString> number = recordText(payment.value(u"debt_payment_number"));
    if (number)
        return *number;
    return QStringLiteral("#") + payment.value(u"id").toVariant().toString();
}

QString billNumbersLine(const QJsonValue &billNumbers)
{
    // A value that is not an array becomes an empty one and so shows "-". With bills A1, A2 and A3
    // the line names A1 and adds "+2".
    const QJsonArray bills = billNumbers.toArray();
    if (bills.isEmpty())
        return QStringLiteral("เลขที่บิล: -");
    const QString first = bills.first().toVariant().toString();
    if (bills.size() == 1)
        return QStringLiteral("เลขที่บิล: ") + first;
    return QStringLiteral("เลขที่บิล: ") + first + QStringLiteral(" +") + QString::number(bills.size() - 1)
        + QStringLiteral(" อื่นๆ");
}

} // namespace debts
