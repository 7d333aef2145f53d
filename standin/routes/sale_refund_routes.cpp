#include "routes/sale_refund_routes.h"

#include "json_reply.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/customer_ledger_routes.h"
#include "routes/debt_routes.h"
#include "routes/sale_figures.h"
#include "routes/sale_routes.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlQuery>

#include <cmath>

namespace standin {

namespace {

constexpr double kEpsilon = 1e-9;

QString compactText(const QJsonObject &record)
{
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> saleRecord(QSqlQuery &query, qint64 id)
{
    if (!ResourceSql::run(query, QStringLiteral("SELECT record FROM sales WHERE id = ?"), { id }) || !query.next())
        return std::nullopt;
    return QJsonDocument::fromJson(query.value(0).toString().toUtf8()).object();
}

bool storeRecord(QSqlQuery &query, qint64 id, const QJsonObject &record)
{
    return ResourceSql::run(query, QStringLiteral("UPDATE sales SET record = ?, customer_id = ? WHERE id = ?"),
        { compactText(record),
            record.value(u"customer_id").isDouble() ? QVariant(record.value(u"customer_id").toInteger()) : QVariant(),
            id });
}

QHttpServerResponse assignCustomer(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    std::optional<QJsonObject> sale = saleRecord(query, id);
    if (!sale)
        return JsonReply::notFound(QStringLiteral("ไม่พบการขาย"));
    const QJsonValue customerId = ctx.jsonBody().value_or(QJsonObject()).value(u"customer_id");
    const std::optional<QJsonObject> customer = SaleRoutes::customerOf(query, customerId);
    if (!customer)
        return JsonReply::badRequest(QStringLiteral("ไม่พบลูกค้า"));
    sale->insert(QStringLiteral("customer_id"), customer->value(u"id"));
    sale->insert(QStringLiteral("customer"), *customer);
    if (!storeRecord(query, id, *sale))
        return databaseFailure();
    return JsonReply::success(*sale);
}

// Whether a sale line is the one a refund item names. An item with a "price" names its sale line
// by product, packaging unit ("packaging_id", none for the product's own unit) and price, so a
// carton comes back as a carton; an item with the product alone takes the product's lines.
bool namesLine(const QJsonObject &item, const QJsonObject &line)
{
    if (line.value(u"product_id").toInteger() != item.value(u"product_id").toInteger())
        return false;
    if (!item.contains(u"price"))
        return true;
    return line.value(u"packaging_id").toInteger() == item.value(u"packaging_id").toInteger()
        && std::llround(line.value(u"price").toDouble() * 100) == std::llround(item.value(u"price").toDouble() * 100);
}

// What is left to refund of the lines an item names: their quantities less what was refunded.
double refundableOf(const QJsonArray &lines, const QJsonObject &item)
{
    double left = 0;
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        if (namesLine(item, line))
            left += line.value(u"quantity").toDouble() - line.value(u"refunded_quantity").toDouble();
    }
    return left;
}

// Spreads an item's refunded quantity over the lines it names in order and marks each line and
// the sale.
void markRefunded(QJsonObject &sale, const QJsonObject &item, double quantity)
{
    QJsonArray lines = sale.value(u"items").toArray();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        if (!namesLine(item, line))
            continue;
        const double refunded = line.value(u"refunded_quantity").toDouble();
        const double take = std::min(quantity, line.value(u"quantity").toDouble() - refunded);
        if (take <= 0)
            continue;
        quantity -= take;
        line.insert(QStringLiteral("refunded_quantity"), refunded + take);
        lines[i] = line;
    }
    bool full = true;
    bool partial = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines.at(i).toObject();
        const double left = line.value(u"quantity").toDouble() - line.value(u"refunded_quantity").toDouble();
        line.insert(QStringLiteral("available_to_refund"), std::max(left, 0.0));
        line.insert(QStringLiteral("is_fully_refunded"), left <= kEpsilon);
        full = full && left <= kEpsilon;
        partial = partial || line.value(u"refunded_quantity").toDouble() > 0;
        lines[i] = line;
    }
    sale.insert(QStringLiteral("items"), lines);
    sale.insert(QStringLiteral("refund_info"),
        QJsonObject { { QStringLiteral("is_fully_refunded"), full },
            { QStringLiteral("has_partial_refund"), partial && !full }, { QStringLiteral("refundable"), !full } });
}

qint64 refundSatang(double amount)
{
    return std::llround(amount * 100);
}

// `amount` shared over the weights in proportion, the rounding remainder on the last one.
QList<qint64> sharedOut(qint64 amount, const QList<qint64> &weights)
{
    qint64 whole = 0;
    for (const qint64 weight : weights)
        whole += weight;
    QList<qint64> shares(weights.size(), 0);
    if (whole == 0 || weights.isEmpty())
        return shares;
    qint64 given = 0;
    for (qsizetype i = 0; i + 1 < weights.size(); ++i) {
        shares[i] = std::llround(double(amount) * double(weights.at(i)) / double(whole));
        given += shares.at(i);
    }
    shares.last() = amount - given;
    return shares;
}

// What each sale line came to before the bill's discounts (`gross`) and what the sale took for it
// (`paid`), in satang: the bill before its discounts (its total and discounts, so VAT added on top
// of the prices is in it) and the discounts each shared over the lines in proportion to their
// totals, the remainder on the last line.
// What each line carried of the sale's VAT: the record's VAT shared over its taxed lines in
// proportion to what they took, the remainder on the last taxed line (every line when the record
// names none taxed).
struct LineAmounts
{
    QList<qint64> gross;
    QList<qint64> paid;
    QList<qint64> tax;
};

LineAmounts lineAmountsOf(const QJsonObject &sale)
{
    qint64 discount = 0;
    for (const QJsonValue &entry : sale.value(u"discounts").toArray())
        discount += refundSatang(entry[u"amount"].toDouble());
    QList<qint64> totals;
    qint64 whole = 0;
    for (const QJsonValue &line : sale.value(u"items").toArray()) {
        totals.append(refundSatang(line[u"price"].toDouble() * line[u"quantity"].toDouble()));
        whole += totals.constLast();
    }
    const double total = sale.value(u"total").toDouble();
    LineAmounts amounts;
    amounts.gross = sharedOut(total > 0 ? refundSatang(total) + discount : whole, totals);
    const QList<qint64> discounts = sharedOut(discount, totals);
    for (qsizetype i = 0; i < totals.size(); ++i)
        amounts.paid.append(amounts.gross.at(i) - discounts.at(i));
    const QJsonArray lines = sale.value(u"items").toArray();
    bool anyTaxed = false;
    for (const QJsonValue &line : lines)
        anyTaxed = anyTaxed || line[u"use_tax"].toBool(false);
    QList<qsizetype> taxed;
    QList<qint64> weights;
    for (qsizetype i = 0; i < lines.size() && i < amounts.paid.size(); ++i) {
        if (anyTaxed && !lines.at(i)[u"use_tax"].toBool(false))
            continue;
        taxed.append(i);
        weights.append(amounts.paid.at(i));
    }
    amounts.tax = QList<qint64>(totals.size(), 0);
    const QList<qint64> taxes = sharedOut(refundSatang(sale.value(u"tax").toDouble()), weights);
    for (qsizetype k = 0; k < taxed.size(); ++k)
        amounts.tax[taxed.at(k)] = taxes.at(k);
    return amounts;
}

// A step's share of `whole` (a line's satang) for `take` units after `before` were refunded: the
// share up to the units after it less the share up to those before, each rounded; the step that
// returns the last units takes the rest, so the steps of a line add up to `whole`.
qint64 stepShare(qint64 whole, double sold, double before, double take)
{
    const auto upTo
        = [&](double units) { return units >= sold - kEpsilon ? whole : std::llround(double(whole) * units / sold); };
    return upTo(std::min(before + take, sold)) - upTo(before);
}

// What a refund of `items` comes to before the discounts (`gross`) and the most it may pay back
// (`ceiling`): for the quantities each item takes of the lines it names (in order, after what was
// refunded before), the step shares of the lines' amounts.
struct RefundBounds
{
    double gross = 0;
    double ceiling = 0;
    double tax = 0; // the step shares of the lines' VAT
};

RefundBounds refundBoundsOf(const QJsonObject &sale, const QJsonArray &items)
{
    const QJsonArray lines = sale.value(u"items").toArray();
    const LineAmounts amounts = lineAmountsOf(sale);
    QList<double> refunded;
    for (const QJsonValue &line : lines)
        refunded.append(line[u"refunded_quantity"].toDouble());
    qint64 gross = 0;
    qint64 ceiling = 0;
    qint64 tax = 0;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        double quantity = item.value(u"quantity").toDouble();
        for (qsizetype i = 0; i < lines.size() && quantity > kEpsilon; ++i) {
            const QJsonObject line = lines.at(i).toObject();
            const double sold = line.value(u"quantity").toDouble();
            if (!namesLine(item, line) || sold <= 0)
                continue;
            const double take = std::min(quantity, sold - refunded[i]);
            if (take <= 0)
                continue;
            gross += stepShare(amounts.gross.at(i), sold, refunded[i], take);
            ceiling += stepShare(amounts.paid.at(i), sold, refunded[i], take);
            tax += stepShare(amounts.tax.at(i), sold, refunded[i], take);
            refunded[i] += take;
            quantity -= take;
        }
    }
    return { double(gross) / 100, double(std::max(ceiling, qint64(0))) / 100, double(tax) / 100 };
}

// The open shift a refund belongs to, as a shop server files it: the cashier's own open shift,
// else the open shift of the cashier's terminal; none when neither is open.
QVariant openShiftOf(QSqlDatabase &db, const RequestContext &ctx)
{
    if (!ctx.user())
        return {};
    const QVariant terminal
        = ctx.user()->defaultPosTerminalId ? QVariant(*ctx.user()->defaultPosTerminalId) : QVariant();
    QSqlQuery query(db);
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT id FROM shifts WHERE status = 'open' AND (user_id = ? OR pos_terminal_id = ?)"
                           " ORDER BY (user_id = ?) DESC, id DESC LIMIT 1"),
            { ctx.user()->id, terminal, ctx.user()->id })
        || !query.next())
        return {};
    return query.value(0).toLongLong();
}

// The refund's payments as sent, each checked; none when one is not a payment or the amounts do
// not come to `total` on whole satang (the refund would pay out other money than it refunds).
std::optional<QJsonArray> refundPaymentsOf(const QJsonValue &sent, double total)
{
    if (!sent.isArray())
        return std::nullopt;
    qint64 sum = 0;
    for (const QJsonValue &value : sent.toArray()) {
        const QJsonObject payment = value.toObject();
        if (!payment.value(u"method_id").isDouble() || !finiteNumber(payment.value(u"amount"))
            || payment.value(u"amount").toDouble() < 0)
            return std::nullopt;
        sum += std::llround(money(payment.value(u"amount").toDouble()) * 100);
    }
    if (sum != std::llround(total * 100))
        return std::nullopt;
    return sent.toArray();
}

bool isCreditMethodId(QSqlQuery &query, qint64 method)
{
    return ResourceSql::run(query, QStringLiteral("SELECT name, code FROM payment_methods WHERE id = ?"), { method })
        && query.next() && SaleFigures::isCreditMethod(query.value(0).toString(), query.value(1).toString());
}

// The pay-later method the sale's debt was made of; none when it has no pay-later payment.
QVariant creditMethodOf(QSqlQuery &query, const QJsonObject &sale)
{
    for (const QJsonValue &value : sale.value(u"payments").toArray()) {
        const qint64 method = value[u"method_id"].toInteger(-1);
        if (isCreditMethodId(query, method))
            return method;
    }
    return {};
}

// The money of a refund, one part per method: what it took off the sale's debt, on the sale's
// pay-later method, then what it paid out in the methods sent, in their order after the debt's
// part. So the drawer moves only by cash paid out, and the refund bill says what became of it.
QJsonArray refundPartsOf(QSqlQuery &query, const QJsonArray &payments, double debtReduced, const QVariant &creditMethod)
{
    QJsonArray parts;
    const auto add = [&](qint64 method, double amount) {
        QJsonObject part { { QStringLiteral("method_id"), method }, { QStringLiteral("amount"), amount } };
        if (ResourceSql::run(query, QStringLiteral("SELECT name FROM payment_methods WHERE id = ?"), { method })
            && query.next())
            part.insert(QStringLiteral("method_name"), query.value(0).toString());
        parts.append(part);
    };
    if (debtReduced > 0)
        add(creditMethod.toLongLong(), debtReduced);
    double toDebt = debtReduced;
    for (const QJsonValue &value : payments) {
        const double amount = money(value[u"amount"].toDouble());
        const double onDebt = std::min(amount, toDebt);
        toDebt = money(toDebt - onDebt);
        const double out = money(amount - onDebt);
        if (out > 0)
            add(value[u"method_id"].toInteger(), out);
    }
    return parts;
}

// Each part as a payment row, negative, as the shift reports count refunds.
bool storeRefundPayments(QSqlQuery &query, qint64 bill, const QJsonArray &parts)
{
    for (const QJsonValue &part : parts)
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO sale_payments (sale_id, payment_method_id, amount) VALUES (?, ?, ?)"),
                { bill, part[u"method_id"].toInteger(), -part[u"amount"].toDouble() }))
            return false;
    return true;
}

QHttpServerResponse refund(QSqlDatabase &db, const RequestContext &ctx)
{
    QSqlQuery query(db);
    const qint64 id = ctx.intParam(QStringLiteral("id")).value_or(0);
    std::optional<QJsonObject> sale = saleRecord(query, id);
    if (!sale)
        return JsonReply::notFound(QStringLiteral("ไม่พบการขาย"));
    if (sale->value(u"is_refund").toBool())
        return JsonReply::badRequest(QStringLiteral("บิลคืนเงินคืนซ้ำไม่ได้"));
    const QJsonObject body = ctx.jsonBody().value_or(QJsonObject());
    const QJsonArray asked = body.value(u"items").toArray();
    if (asked.isEmpty())
        return JsonReply::badRequest(QStringLiteral("ต้องมีรายการคืนอย่างน้อยหนึ่งรายการ"));
    const QJsonArray lines = sale->value(u"items").toArray();

    // The refund's lines, priced and sized as the first sale line each item names.
    QJsonArray refundLines;
    QJsonArray namedItems;
    for (qsizetype at = 0; at < asked.size(); ++at) {
        const QJsonObject item = asked.at(at).toObject();
        const qint64 product = item.value(u"product_id").toInteger();
        const double quantity = item.value(u"quantity").toDouble();
        if (!item.value(u"product_id").isDouble() || !std::isfinite(quantity) || quantity <= 0
            || (item.contains(u"price") && !finiteNumber(item.value(u"price"))))
            return JsonReply::badRequest(QStringLiteral("รายการคืนไม่ถูกต้อง"));
        // Items naming the same lines share what is left of them.
        double claimed = quantity;
        for (qsizetype before = 0; before < at; ++before) {
            const QJsonObject earlier = asked.at(before).toObject();
            if (namesLine(earlier, item) && namesLine(item, earlier))
                claimed += earlier.value(u"quantity").toDouble();
        }
        if (claimed > refundableOf(lines, item) + kEpsilon)
            return JsonReply::badRequest(QStringLiteral("จำนวนคืนเกินจำนวนที่คืนได้ของสินค้า ID ") + QString::number(product));
        for (const QJsonValue &lineValue : lines) {
            QJsonObject line = lineValue.toObject();
            if (!namesLine(item, line))
                continue;
            for (const char *key : { "refunded_quantity", "available_to_refund", "is_fully_refunded" })
                line.remove(QString::fromLatin1(key));
            line.insert(QStringLiteral("quantity"), quantity);
            line.insert(QStringLiteral("total"), money(line.value(u"price").toDouble() * quantity));
            refundLines.append(line);
            namedItems.append(item);
            break;
        }
    }
    double discounts = 0;
    for (const QJsonValue &discount : body.value(u"discounts").toArray())
        discounts += discount.toObject().value(u"amount").toDouble();
    // The refund's lines come to their share of what the bill came to before its discounts (VAT
    // added on top of the prices included), and it may pay back at most their share of what the
    // sale took: a refund sending its lines' share of the discounts gives back exactly that.
    const RefundBounds bounds = refundBoundsOf(*sale, asked);
    const double total = money(bounds.gross - discounts);
    if (total < 0)
        return JsonReply::badRequest(QStringLiteral("ส่วนลดของการคืนเงินเกินยอดสินค้าที่คืน"));
    const double ceiling = bounds.ceiling;
    if (std::llround(total * 100) > std::llround(ceiling * 100))
        return JsonReply::badRequest(QStringLiteral("ยอดคืนเงินเกินยอดที่ลูกค้าชำระ (สูงสุด ฿")
            + QLocale(QLocale::English, QLocale::UnitedStates).toString(ceiling, 'f', 2) + QStringLiteral(")"));
    const std::optional<QJsonArray> payments = refundPaymentsOf(body.value(u"payments"), total);
    if (!payments)
        return JsonReply::badRequest(QStringLiteral("ยอดชำระคืนต้องเท่ากับยอดคืนเงิน ฿")
            + QLocale(QLocale::English, QLocale::UnitedStates).toString(total, 'f', 2));
    // Its VAT is its lines' step share of the sale's, so the steps of a whole sale give back the
    // VAT it charged to the satang; a refund giving back less than its share carries less of it.
    const double tax = ceiling > 0 ? money(bounds.tax * total / ceiling) : 0.0;
    // A refund is taken off what the sale still owes first; only the rest is paid out.
    const double debtBefore = DebtRoutes::remainingOf(query, *sale);
    const double debtReduced = money(std::min(total, debtBefore));
    const double paidOut = money(total - debtReduced);
    const QVariant creditMethod = debtReduced > 0 ? creditMethodOf(query, *sale) : QVariant();

    // The money as the refund bill keeps it: each part with its method's name. What goes back
    // beyond the debt is money handed to the customer, which the pay-later method cannot carry.
    const QJsonArray paidBack = refundPartsOf(query, *payments, debtReduced, creditMethod);
    for (qsizetype i = debtReduced > 0 ? 1 : 0; i < paidBack.size(); ++i)
        if (isCreditMethodId(query, paidBack.at(i)[u"method_id"].toInteger()))
            return JsonReply::badRequest(QStringLiteral("คืนเงินเป็นยอดหนี้ได้ไม่เกินยอดหนี้คงเหลือ ฿")
                + QLocale(QLocale::English, QLocale::UnitedStates).toString(debtReduced, 'f', 2)
                + QStringLiteral(" ส่วนที่เหลือต้องคืนด้วยวิธีอื่น"));

    const std::optional<qint64> location = SaleRoutes::stockLocation(query, ctx);
    if (!location)
        return JsonReply::badRequest(QStringLiteral("ไม่พบคลังสินค้า"));
    const QVariant shift = openShiftOf(db, ctx);
    const QString now = ResourceSql::nowText();
    if (!db.transaction())
        return databaseFailure();
    ResourceSql::run(query, QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM sales"), {});
    const qint64 next = query.next() ? query.value(0).toLongLong() : 1;
    const QString billNumber = QStringLiteral("RF") + ShopDay::today().toString(u"yyyyMMdd") + QStringLiteral("-")
        + QString::number(next).rightJustified(4, u'0');
    QJsonObject bill { { QStringLiteral("id"), next }, { QStringLiteral("bill_number"), billNumber },
        { QStringLiteral("is_refund"), true }, { QStringLiteral("original_sale_id"), id },
        { QStringLiteral("original_bill_number"), sale->value(u"bill_number") },
        { QStringLiteral("refund_reason"), body.value(u"refund_reason") }, { QStringLiteral("items"), refundLines },
        { QStringLiteral("payments"), paidBack }, { QStringLiteral("debt_reduced"), debtReduced },
        { QStringLiteral("paid_out"), paidOut }, { QStringLiteral("discounts"), body.value(u"discounts").toArray() },
        { QStringLiteral("has_discount"), discounts > 0 }, { QStringLiteral("subtotal"), -money(total - tax) },
        { QStringLiteral("tax"), -tax }, { QStringLiteral("total"), -total },
        { QStringLiteral("status"), QStringLiteral("completed") },
        { QStringLiteral("user_id"), ctx.user() ? ctx.user()->id : 0 },
        { QStringLiteral("cashier_name"), ctx.user() ? ctx.user()->username : QString() },
        { QStringLiteral("created_at"), now } };
    if (sale->contains(u"customer"))
        bill.insert(QStringLiteral("customer"), sale->value(u"customer"));
    // The refund is the worker's too, so the worker's sales are net of it.
    if (sale->value(u"worker_id").isDouble())
        bill.insert(QStringLiteral("worker_id"), sale->value(u"worker_id"));

    // The goods come back: the stock move of a sale with the quantities turned round.
    QJsonArray returned;
    for (qsizetype at = 0; at < refundLines.size(); ++at) {
        QJsonObject back = refundLines.at(at).toObject();
        const double quantity = back.value(u"quantity").toDouble();
        back.insert(QStringLiteral("quantity"), -quantity);
        returned.append(back);
        markRefunded(*sale, namedItems.at(at).toObject(), quantity);
    }
    if (debtReduced > 0) {
        sale->insert(QStringLiteral("debt_reduced"), money(sale->value(u"debt_reduced").toDouble() + debtReduced));
        *sale = DebtRoutes::withFigures(query, *sale);
    }
    // The points follow the money: what the refunded goods earned is taken back and what the
    // customer spent on them is given back, each in proportion to the money refunded and whatever
    // is left of it when the sale is refunded in full.
    double reversed = 0;
    double pointsBack = 0;
    if (sale->value(u"customer_id").isDouble()) {
        const bool full = sale->value(u"refund_info").toObject().value(u"is_fully_refunded").toBool();
        const double saleTotal = sale->value(u"total").toDouble();
        const auto shareOf = [&](const char *wholeKey, const char *backKey) {
            const double whole = sale->value(QLatin1String(wholeKey)).toDouble();
            const double before = sale->value(QLatin1String(backKey)).toDouble();
            if (!(whole > 0))
                return 0.0;
            const double share = full || saleTotal <= 0
                ? whole - before
                : std::min(std::round(whole * total / saleTotal + 1e-9), whole - before);
            const double back = std::max(share, 0.0);
            sale->insert(QLatin1String(backKey), before + back);
            bill.insert(QLatin1String(backKey), back);
            return back;
        };
        reversed = shareOf("points_earned", "points_reversed");
        pointsBack = shareOf("deduct_points", "points_returned");
    }
    const qint64 customerId = sale->value(u"customer_id").toInteger();
    // The refund bill names the customer as they stand after it, points balance included, so its
    // paper shows what the customer has left.
    if (std::optional<QJsonObject> after = SaleRoutes::customerOf(query, sale->value(u"customer_id"))) {
        after->insert(QStringLiteral("total_points"), after->value(u"total_points").toDouble() - reversed + pointsBack);
        bill.insert(QStringLiteral("customer"), *after);
    }
    const bool ok = SaleRoutes::lowerStock(query, *location, returned, now) && storeRecord(query, id, *sale)
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO sales (id, bill_number, user_id, customer_id, shift_id, total_amount,"
                           " created_at, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { next, billNumber, bill.value(u"user_id").toInteger(),
                sale->value(u"customer_id").isDouble() ? QVariant(sale->value(u"customer_id").toInteger()) : QVariant(),
                shift, -total, now, compactText(bill) })
        && storeRefundPayments(query, next, paidBack)
        && (reversed <= 0
            || CustomerLedgerRoutes::addPoints(query,
                { customerId, -reversed, QStringLiteral("refund"), QStringLiteral("คืนสินค้า ") + billNumber, next,
                    billNumber, now }))
        && (pointsBack <= 0
            || CustomerLedgerRoutes::addPoints(query,
                { customerId, pointsBack, QStringLiteral("refund"), QStringLiteral("คืนแต้มที่ใช้ ") + billNumber, next,
                    billNumber, now }));
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return JsonReply::success(bill, HttpStatus::Created);
}

} // namespace

void SaleRefundRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    router.addRoute(HttpMethod::Patch, QStringLiteral("/api/sales/:id/customer"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return assignCustomer(db, ctx);
        });
    router.addRoute(HttpMethod::Post, QStringLiteral("/api/sales/:id/refund"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return refund(db, ctx);
        });
}

} // namespace standin
