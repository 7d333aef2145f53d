/*
 * Holds the rules of the customer form apart from any screen: the checks of what was typed, and
 * the conversions between a Customer and the form's entries. Each check returns none when the text
 * is acceptable and otherwise the message to show. An edit runs from entriesOf() through the
 * checks to build(), then updateBody() makes the request and notCleared() compares the answer with
 * what was sent. The checks have to pass before build(), which reports no errors and turns an
 * unreadable number into none.
 */
#include "models/customers/customer_form_rules.h"

#include "utils/date_time.h"
#include "utils/number_format.h"
#include "utils/translation_provider.h"

#include <QRegularExpression>
#include <cmath>

namespace customerform {

namespace {
// Blanks alone count as nothing entered: "  " gives none, " abc " gives "abc".
std::optional<QString> noneIfEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

std::optional<double> readAmount(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> readWhole(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

std::optional<QString> checkName(const QString &text)
{
    // The limits apply to the trimmed text, as build() stores it. size() counts UTF-16 units, so
    // Thai vowel and tone marks written above or below a letter add to the length.
    const QString name = text.trimmed();
    if (name.isEmpty())
        return TranslationExtension::tr(QStringLiteral("name_required_error"));
    if (name.size() < 2)
        return QStringLiteral("ชื่อต้องมีอย่างน้อย 2 ตัวอักษร");
    if (name.size() > 200)
        return QStringLiteral("ชื่อต้องไม่เกิน 200 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> checkPhone(const QString &text)
{
    const QString phone = text.trimmed();
    if (phone.isEmpty())
        return TranslationExtension::tr(QStringLiteral("phone_required"));
    // Both ends are allowed, 10 as well as 20. The length covers each character left after
    // trimming, including dashes and inner spaces.
    if (phone.size() < 10 || phone.size() > 20)
        return QStringLiteral("เบอร์โทรต้องมี 10-20 หลัก");
    return std::nullopt;
}

std::optional<QString> checkEmail(const QString &text)
{
    // Static, so the pattern is compiled once. The anchors make the entire text match, not just a
    // part of it.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    const QString email = text.trimmed();
    if (email.isEmpty() || pattern.match(email).hasMatch())
        return std::nullopt;
    return QStringLiteral("รูปแบบอีเมลไม่ถูกต้อง");
}

std::optional<QString> checkTaxId(const QString &text)
{
    const QString taxId = text.trimmed();
    if (taxId.isEmpty())
        return std::nullopt;
    // Counts only the digits 0 to 9 and ignores the rest, so 13 digits with dashes between them
    // pass. build() keeps the dashes.
    qsizetype digits = 0;
    for (const QChar c : taxId)
        digits += (c >= u'0' && c <= u'9') ? 1 : 0;
    if (digits == 13)
        return std::nullopt;
    return QStringLiteral("เลขประจำตัวผู้เสียภาษีต้องมี 13 หลัก");
}

std::optional<QString> checkAddress(const QString &text)
{
    if (text.trimmed().size() > 1000)
        return QStringLiteral("ที่อยู่ต้องไม่เกิน 1000 ตัวอักษร");
    return std::nullopt;
}

std::optional<QString> checkMaxDebt(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = readAmount(text);
    // Zero is a valid limit, while an empty field, accepted above, means that none is set. "-1"
    // and "abc" get the same message.
    if (value && *value >= 0)
        return std::nullopt;
    return QStringLiteral("กรุณากรอกจำนวนเงินที่ถูกต้อง");
}

std::optional<QString> checkPaymentTerm(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Days must be whole: "30" passes and "1.5" does not.
    const std::optional<qint64> value = readWhole(text);
    if (value && *value >= 0)
        return std::nullopt;
    return QStringLiteral("กรุณากรอกจำนวนวันที่ถูกต้อง");
}

std::optional<QString> checkPoints(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("กรุณากรอกจำนวนแต้ม");
    const std::optional<double> value = readAmount(text);
    if (!value)
        return QStringLiteral("กรุณากรอกตัวเลขที่ถูกต้อง");
    // Negative amounts pass, so "-50" can take points away; only a change of nothing, such as "0"
    // or "0.0", is refused.
    if (*value == 0)
        return QStringLiteral("จำนวนแต้มต้องไม่เป็น 0");
    return std::nullopt;
}

std::optional<QString> checkReason(const QString &text)
{
    const QString reason = text.trimmed();
    if (reason.isEmpty())
        return QStringLiteral("กรุณากรอกเหตุผล");
    if (reason.size() < 3)
        return QStringLiteral("เหตุผลต้องมีอย่างน้อย 3 ตัวอักษร");
    return std::nullopt;
}

Entries entriesOf(const Customer &customer)
{
    Entries entries;
    entries.name = customer.name;
    entries.phone = customer.phone;
    entries.email = customer.email.value_or(QString());
    entries.taxId = customer.taxId.value_or(QString());
    entries.address = customer.address.value_or(QString());
    // A stored text that does not parse leaves the entry empty instead of failing.
    if (customer.birthDate && !customer.birthDate->isEmpty())
        entries.birthDate = parseDate(*customer.birthDate);
    entries.pricelistId = customer.pricelistId;
    entries.maxDebt = customer.maxDebt ? maxDebtText(*customer.maxDebt) : QString();
    entries.paymentTerm = customer.defaultPaymentTerm ? QString::number(*customer.defaultPaymentTerm) : QString();
    return entries;
}

Customer build(const Entries &entries, qint64 id)
{
    // Fields without an entry, such as points, credit balance and the active flag, keep their
    // defaults. The result serves as request data and must not replace a loaded customer.
    Customer customer;
    customer.id = id;
    customer.name = entries.name.trimmed();
    customer.phone = entries.phone.trimmed();
    customer.email = noneIfEmpty(entries.email);
    customer.taxId = noneIfEmpty(entries.taxId);
    customer.address = noneIfEmpty(entries.address);
    // Stored in the form toDateParam() writes for the server, not in the dd/MM/yyyy of
    // formatDate().
    if (entries.birthDate && entries.birthDate->isValid())
        customer.birthDate = datetime::toDateParam(*entries.birthDate);
    customer.pricelistId = entries.pricelistId;
    if (!entries.maxDebt.trimmed().isEmpty())
        customer.maxDebt = readAmount(entries.maxDebt);
    if (!entries.paymentTerm.trimmed().isEmpty())
        customer.defaultPaymentTerm = readWhole(entries.paymentTerm);
    return customer;
}

QJsonObject updateBody(const Customer &customer)
{
    QJsonObject body = customer.toCreateJson();
    // A key left out says nothing about the old value, so an emptied field is sent as null. With
    // only an email set, "email" keeps its text and the other five become null. "birth_date" is
    // not listed, so an unset birth date is simply absent.
    for (const char *key : { "email", "address", "tax_id", "pricelist_id", "max_debt", "default_payment_term" }) {
        if (!body.contains(QLatin1String(key)))
            body.insert(QLatin1String(key), QJsonValue::Null);
    }
    return body;
}

QStringList notCleared(const Customer &sent, const Customer &answer)
{
    QStringList keys;
    const auto text = [&keys](const char *key, const std::optional<QString> &was, const std::optional<QString> &now) {
        // Reports a field that was sent as none but still has content in the answer. An empty text
        // in the answer counts as cleared.
        if (!was && now && !now->isEmpty())
            keys.append(QLatin1String(key));
    };
    text("email", sent.email, answer.email);
    text("address", sent.address, answer.address);
    text("tax_id", sent.taxId, answer.taxId);
    // For the three numbers any value counts as still set, even 0. The keys checked are the ones
    // updateBody() can send as null, so the two lists have to change together.
    if (!sent.pricelistId && answer.pricelistId)
        keys.append(QStringLiteral("pricelist_id"));
    if (!sent.maxDebt && answer.maxDebt)
        keys.append(QStringLiteral("max_debt"));
    if (!sent.defaultPaymentTerm && answer.defaultPaymentTerm)
        keys.append(QStringLiteral("default_payment_term"));
    return keys;
}

QString maxDebtText(double value)
{
    return numfmt::formatShortest(value);
}

// For display only: parseDate() expects ISO text and is not the reverse of this.
QString formatDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<QDate> parseDate(const QString &text)
{
    const QDateTime parsed = datetime::parseIso(text.trimmed());
    if (!parsed.isValid())
        return std::nullopt;
    // Only the calendar day is kept; a time of day in the text is dropped.
    return parsed.date();
}

} // namespace customerform
