/*
 * Turns shop settings and sale lines into rounded money figures, and tells cash and pay-later
 * methods apart by name or code. The rates are read first and handed to the calculation, so a
 * whole bill is worked out under one pair of settings. Nothing is kept between calls and the
 * database is only read.
 */
#include "routes/sale_figures.h"

#include "resource_sql.h"
#include "route_kit.h"

#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// None stands for a missing row and for a failed query alike, so callers fall back to their
// defaults in both cases.
std::optional<QString> shopSettingOf(QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    if (!ResourceSql::run(
            query, QStringLiteral("SELECT variable_value FROM shop_settings WHERE variable_name = ?"), { name })
        || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

} // namespace

SaleFigures::Rates SaleFigures::ratesOf(QSqlDatabase &db)
{
    Rates rates;
    if (const std::optional<QString> rate = shopSettingOf(db, QStringLiteral("vat_rate"))) {
        bool ok = false;
        const double value = rate->trimmed().toDouble(&ok);
        // Text such as "150" or "abc" leaves the default rate standing, while "0" is accepted and
        // yields no VAT.
        if (ok && std::isfinite(value) && value >= 0 && value <= 100)
            rates.rate = value;
    }
    if (const std::optional<QString> included = shopSettingOf(db, QStringLiteral("price_includes_tax")))
        rates.pricesIncludeTax = included->toLower() == u"true" || *included == u"1";
    return rates;
}

double SaleFigures::pointsPerUnitOf(QSqlDatabase &db)
{
    const std::optional<QString> text = shopSettingOf(db, QStringLiteral("points_per_unit"));
    bool ok = false;
    const double value = text ? text->trimmed().toDouble(&ok) : 1.0;
    // A stored "0" is kept, so no points are earned; "-2" or "abc" gives 1.
    return text && (!ok || !std::isfinite(value) || value < 0) ? 1.0 : value;
}

SaleFigures SaleFigures::of(const QJsonArray &lines, double discount, double total, const Rates &rates)
{
    const double r = rates.rate / 100;
    double net = 0;
    double tax = 0;
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const double amount = line.value(u"price").toDouble() * line.value(u"quantity").toDouble();
        double lineNet = amount;
        double lineTax = 0;
        if (line.value(u"use_tax").toBool()) {
            lineNet = rates.pricesIncludeTax ? amount / (1 + r) : amount;
            lineTax = rates.pricesIncludeTax ? amount - lineNet : amount * r;
        }
        net += money(lineNet);
        tax += money(lineTax);
    }
    net = money(net);
    tax = money(tax);
    const double gross = net + tax;
    // VAT shrinks with the part of the bill that is left: goods of 107.00 holding 7.00 VAT, less
    // 10.70, leave 96.30 / 107 * 7 = 6.30. The test on gross keeps the division away from zero.
    if (discount != 0 && gross > 0)
        tax = (gross - discount) / gross * tax;
    SaleFigures result;
    result.goods = money(gross);
    // A discount larger than the goods would make the VAT negative, so it stops at 0.
    result.tax = std::max(money(tax), 0.0);
    // Taken from the caller's total, not from the summed nets, so subtotal and tax add up to it:
    // 96.30 - 6.30 = 90.00.
    result.subtotal = money(total - result.tax);
    return result;
}

qsizetype SaleFigures::cashPaymentIndex(const QJsonArray &payments)
{
    for (qsizetype i = 0; i < payments.size(); ++i) {
        // Judged by the name alone; an entry without "method_name" is passed over.
        if (isCashMethod(payments.at(i)[u"method_name"].toString(), QString()))
            return i;
    }
    return -1;
}

bool SaleFigures::isCashMethod(const QString &name, const QString &code)
{
    const QString lower = name.toLower();
    return code.compare(u"cash", Qt::CaseInsensitive) == 0 || lower.contains(u"cash")
        || lower.contains(QStringLiteral("เงินสด"));
}

bool SaleFigures::isCreditMethod(const QString &name, const QString &code)
{
    const QString lower = name.trimmed().toLower();
    // The trimmed name must match as a whole, unlike the cash test, which accepts the word
    // anywhere in the name.
    return code.compare(u"debt", Qt::CaseInsensitive) == 0 || lower == u"debt" || lower == QStringLiteral("ติดหนี้");
}

QList<double> SaleFigures::discountShares(const QList<double> &lineTotals, double discount)
{
    double gross = 0;
    for (const double total : lineTotals)
        gross += total;
    QList<double> shares;
    double shared = 0;
    for (qsizetype i = 0; i < lineTotals.size(); ++i) {
        // A discount of 10 over three lines of 100 gives 3.33, 3.33 and 3.34. The last line is
        // tested first, so it takes the whole discount even when the totals sum to 0.
        const double share = i + 1 == lineTotals.size() ? money(discount - shared)
            : gross != 0                                ? money(discount * lineTotals.at(i) / gross)
                                                        : 0.0;
        shared = money(shared + share);
        shares.append(share);
    }
    return shares;
}

double SaleFigures::creditPartOf(const QJsonObject &sale)
{
    const QJsonValue credit = sale.value(u"credit_amount");
    // Tests for a number, not for a nonzero value: a recorded 0 means nothing is owed and must not
    // fall back to the total.
    return credit.isDouble() ? credit.toDouble() : sale.value(u"total").toDouble();
}

} // namespace standin
