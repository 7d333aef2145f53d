/*
 * Records a sale in one transaction and answers the sales list and single sales from the stored
 * JSON. A posted body is first completed from the catalogue and payment methods, then its money is
 * checked on whole satang, and only then does anything get written: stock, points, the sales row
 * and its payment rows, all committed or rolled back together. The sale's JSON is finished before
 * its row is inserted, and the reads answer from that stored text rather than rebuilding a sale
 * from tables. Stock and customer lookups stand apart from the recording, so they can be used
 * without it.
 */
#include "routes/sale_routes.h"

#include "json_reply.h"
#include "page_request.h"
#include "request_context.h"
#include "resource_sql.h"
#include "route_kit.h"
#include "router.h"
#include "routes/customer_ledger_routes.h"
#include "routes/sale_figures.h"
#include "shop_day.h"
#include "standin_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace standin {

// Takes the user from the request; record() calls the other overload, since it is given a user and
// no request.
std::optional<qint64> SaleRoutes::stockLocation(QSqlQuery &query, const RequestContext &ctx)
{
    return stockLocation(query, ctx.user());
}

// The terminal's own location comes first, then the default location with the lowest id. None is
// returned when neither exists, and a caller must refuse the sale then, as record() does.
std::optional<qint64> SaleRoutes::stockLocation(QSqlQuery &query, const std::optional<AuthUser> &user)
{
    // Without a user or terminal this binds NULL. In SQL "id = NULL" matches no row, so the first
    // subselect comes out NULL and COALESCE goes on to the default location.
    const QVariant terminal = user && user->defaultPosTerminalId ? QVariant(*user->defaultPosTerminalId) : QVariant();
    ResourceSql::run(query,
        QStringLiteral("SELECT COALESCE((SELECT stock_location_id FROM pos_terminals WHERE id = ?),"
                       " (SELECT id FROM stock_locations WHERE is_default = 1 ORDER BY id LIMIT 1))"),
        { terminal });
    // A SELECT without FROM still answers one row, so a missing location shows as a NULL value and
    // not as an absent row; both are tested.
    if (!query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toLongLong();
}

namespace {

// The body checked and the lines and payments completed from the catalogue; a refusal text on
// a malformed body.
struct SaleDraft
{
    QJsonArray items;
    QJsonArray payments;
    // Empty means the draft was accepted. After a refusal the arrays and sums hold only what was
    // read before the fault and must not be used.
    QString refusal;
    double paid = 0; // every payment
    double credit = 0; // the pay-later payments
    double cash = 0; // the cash payments, the only ones change can come out of
    // Set by the presence of a pay-later payment, even one of 0, so it says more than credit > 0
    // does.
    bool hasCredit = false;
};

// Goes through the lines, then the payments, and stops at the first fault. It only reads from the
// database, so a refusal needs no rollback.
SaleDraft draftOf(QSqlQuery &query, const QJsonObject &body)
{
    SaleDraft draft;
    if (!body.value(u"items").isArray() || body.value(u"items").toArray().isEmpty()) {
        draft.refusal = QStringLiteral("ต้องมีรายการสินค้าอย่างน้อยหนึ่งรายการ");
        return draft;
    }
    for (const QJsonValue &value : body.value(u"items").toArray()) {
        // A copy of the line as sent: fields such as packaging_id and the price stay, while the
        // catalogue values inserted below replace sent ones of the same name.
        QJsonObject line = value.toObject();
        if (!line.value(u"product_id").isDouble() || !finiteNumber(line.value(u"quantity"))
            || line.value(u"quantity").toDouble() <= 0 || !finiteNumber(line.value(u"price"))) {
            draft.refusal = QStringLiteral("รายการสินค้าไม่ถูกต้อง");
            return draft;
        }
        // Looked up for each line, so a product on two lines stays two lines, each with its own
        // quantity and price.
        ResourceSql::run(query,
            QStringLiteral("SELECT name, product_type, use_tax, cost, is_weight FROM products WHERE id = ?"),
            { line.value(u"product_id").toInteger() });
        if (!query.next()) {
            draft.refusal = QStringLiteral("ไม่พบสินค้า ID ") + QString::number(line.value(u"product_id").toInteger());
            return draft;
        }
        line.insert(QStringLiteral("product_name"), query.value(0).toString());
        line.insert(QStringLiteral("product_type"), query.value(1).toLongLong());
        line.insert(QStringLiteral("use_tax"), query.value(2).toInt() != 0);
        // Kept with the line, so every paper of the sale shows a weighed quantity to the gram.
        line.insert(QStringLiteral("is_weight"), query.value(4).toInt() != 0);
        // The unit cost at the time of sale, for the profit reports; a packaging unit costs its pieces.
        const double perPackage
            = line.value(u"packaging_id").toInteger() > 0 && line.value(u"quantity_per_package").toDouble() > 0
            ? line.value(u"quantity_per_package").toDouble()
            : 1.0;
        // Cost per unit sold, not per line: with a piece cost of 5 and packages of 12 it is 60,
        // whatever the quantity. Without a packaging unit it stays 5.
        line.insert(QStringLiteral("cost"), query.value(3).toDouble() * perPackage);
        // The price is per unit sold, so the package size does not enter here: 2 packages at 50
        // come to 100.
        line.insert(
            QStringLiteral("total"), money(line.value(u"price").toDouble() * line.value(u"quantity").toDouble()));
        draft.items.append(line);
    }
    // An empty array passes here. The money check then lets it through only when the total is
    // zero, since nothing was paid.
    if (!body.value(u"payments").isArray()) {
        draft.refusal = QStringLiteral("ต้องระบุการชำระเงิน");
        return draft;
    }
    for (const QJsonValue &value : body.value(u"payments").toArray()) {
        QJsonObject payment = value.toObject();
        if (!payment.value(u"method_id").isDouble() || !finiteNumber(payment.value(u"amount"))
            || payment.value(u"amount").toDouble() < 0) {
            draft.refusal = QStringLiteral("การชำระเงินไม่ถูกต้อง");
            return draft;
        }
        ResourceSql::run(query, QStringLiteral("SELECT name, code FROM payment_methods WHERE id = ?"),
            { payment.value(u"method_id").toInteger() });
        if (!query.next()) {
            draft.refusal = QStringLiteral("ไม่พบวิธีการชำระเงิน");
            return draft;
        }
        // The name is kept with the payment, so the recorded sale can be read without looking the
        // method up again.
        payment.insert(QStringLiteral("method_name"), query.value(0).toString());
        const double amount = payment.value(u"amount").toDouble();
        draft.paid += amount;
        // A method that is neither cash nor pay-later counts in paid alone. moneyRefusalOf gets
        // the remaining groups by subtraction: paid less credit, and paid less cash.
        if (SaleFigures::isCashMethod(query.value(0).toString(), query.value(1).toString()))
            draft.cash += amount;
        if (SaleFigures::isCreditMethod(query.value(0).toString(), query.value(1).toString())) {
            draft.credit += amount;
            draft.hasCredit = true;
        }
        draft.payments.append(payment);
    }
    return draft;
}

// Why the money of a sale does not add up, compared on whole satang; none when it does: the total
// is the goods less the discounts, the pay-later part at most what the other payments leave of
// the bill, no other method above the bill, change only out of the cash paid, and the payments
// less the change the total.
std::optional<QString> moneyRefusalOf(
    const SaleDraft &draft, const SaleFigures &figures, double discount, double total, const QJsonValue &changeValue)
{
    // Whole numbers are compared because sums of doubles drift: 0.1 + 0.2 is not exactly 0.3, but
    // both become 30 satang.
    const auto satang = [](double amount) { return std::llround(money(amount) * 100); };
    // A fixed locale keeps the amounts in the refusal texts alike on any server: 1234.5 reads
    // "1,234.50".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const double expected = money(figures.goods - discount);
    // Goods of 250 less a discount of 30 must be sent as 220. The second test catches a discount
    // above the goods: 20 less 30 would agree with a sent total of -10, yet is refused.
    if (satang(total) != satang(expected) || satang(total) < 0)
        return QStringLiteral("ยอดรวมไม่ตรงกับรายการสินค้าและส่วนลด (ควรเป็น ฿") + english.toString(expected, 'f', 2)
            + QStringLiteral(")");
    if (!changeValue.isUndefined() && !changeValue.isNull() && !finiteNumber(changeValue))
        return QStringLiteral("เงินทอนไม่ถูกต้อง");
    // Missing or null change reads as 0, and a negative amount is taken as 0 too.
    const double change = std::max(changeValue.toDouble(), 0.0);
    const double others = money(draft.paid - draft.credit);
    // On a bill of 500 with 200 paid in cash, at most 300 may go on the pay-later method. When the
    // other payments already cover the bill, the limit is 0 rather than negative.
    if (draft.hasCredit && satang(draft.credit) > satang(std::max(total - others, 0.0)))
        return QStringLiteral("ยอดติดหนี้ต้องไม่เกินยอดคงเหลือ ฿")
            + english.toString(std::max(money(total - others), 0.0), 'f', 2);
    // Pay-later amounts count as non-cash here. For a bill of 500, 600 by card is refused, while
    // 600 in cash goes on to the change checks.
    if (satang(draft.paid - draft.cash) > satang(total))
        return QStringLiteral("ยอดชำระที่ไม่ใช่เงินสดต้องไม่เกินยอดที่ต้องชำระ");
    // Measured against the cash alone: a bill of 500 paid with 450 by card and 100 in cash may
    // give 50 back, which also satisfies the last check, 550 - 50 = 500.
    if (satang(change) > satang(draft.cash))
        return QStringLiteral("เงินทอนต้องไม่เกินเงินสดที่รับ");
    if (satang(draft.paid) - satang(change) != satang(total))
        return QStringLiteral("ยอดชำระหักเงินทอนไม่เท่ากับยอดรวม ฿") + english.toString(total, 'f', 2);
    return std::nullopt;
}

} // namespace

// Takes the goods off both the location's stock and the product's overall stock. It returns false
// at the first failed statement with earlier lines already written, so the caller must hold a
// transaction and roll it back.
bool SaleRoutes::lowerStock(QSqlQuery &query, qint64 location, const QJsonArray &items, const QString &now)
{
    for (const QJsonValue &value : items) {
        const QJsonObject line = value.toObject();
        double quantity = line.value(u"quantity").toDouble();
        // Stock is counted in pieces: 2 packages of 12 take 24 off. The condition must match the
        // one used for the cost in draftOf, or cost and stock would count different units.
        if (line.value(u"packaging_id").toInteger() > 0 && line.value(u"quantity_per_package").toDouble() > 0)
            quantity *= line.value(u"quantity_per_package").toDouble();
        const qint64 product = line.value(u"product_id").toInteger();
        // The quantity is bound twice with opposite signs. A product with no row at this location
        // gets one at -3 when 3 are sold; an existing row of 10 goes to 7. Nothing here stops
        // stock from going below zero.
        if (!ResourceSql::run(query,
                QStringLiteral("INSERT INTO location_stock (stock_location_id, product_id, quantity, updated_at)"
                               " VALUES (?, ?, ?, ?) ON CONFLICT(stock_location_id, product_id) DO UPDATE SET"
                               " quantity = quantity - ?, updated_at = excluded.updated_at"),
                { location, product, -quantity, now, quantity })
            || !ResourceSql::run(query,
                QStringLiteral("UPDATE products SET stock_quantity = stock_quantity - ?, updated_at = ? WHERE id = ?"),
                { quantity, now, product }))
            return false;
    }
    return true;
}

// None stands both for an id that is not a number and for an id with no row; record() tells a sale
// without a customer apart by whether the field was sent. The balance is read afresh on each call.
std::optional<QJsonObject> SaleRoutes::customerOf(QSqlQuery &query, const QJsonValue &id)
{
    if (!id.isDouble())
        return std::nullopt;
    ResourceSql::run(
        query, QStringLiteral("SELECT id, name, phone, total_points FROM customers WHERE id = ?"), { id.toInteger() });
    if (!query.next())
        return std::nullopt;
    return QJsonObject { { QStringLiteral("id"), query.value(0).toLongLong() },
        { QStringLiteral("name"), query.value(1).toString() }, { QStringLiteral("phone"), query.value(2).toString() },
        { QStringLiteral("total_points"), query.value(3).toDouble() } };
}

// Gives back either the sale as stored or the response that refuses it. Every check of the body
// comes before the transaction, so those refusals leave the database untouched. A time in "when"
// dates the bill, its number and its due date in place of the clock, and skips the open-shift
// check.
std::variant<QJsonObject, QHttpServerResponse> SaleRoutes::record(QSqlDatabase &db, const QJsonObject &body,
    const std::optional<AuthUser> &user, const std::optional<QDateTime> &when)
{
    QSqlQuery query(db);
    const SaleDraft draft = draftOf(query, body);
    if (!draft.refusal.isEmpty())
        return JsonReply::badRequest(draft.refusal);
    if (!finiteNumber(body.value(u"total")))
        return JsonReply::badRequest(QStringLiteral("ยอดรวมไม่ถูกต้อง"));
    // A sale is rung into an open shift: one kept on a till past its shift's close is refused,
    // and the till posts it again into its next shift (a repeat of a booked key never comes here).
    // The seeds write a shift's bills after the fact, at their own times.
    if (!when && body.value(u"shift_id").isDouble()) {
        if (!ResourceSql::run(query, QStringLiteral("SELECT status FROM shifts WHERE id = ?"),
                { body.value(u"shift_id").toInteger() }))
            return databaseFailure();
        // The separate error_code lets a client recognise this refusal without comparing the
        // message text.
        if (query.next() && query.value(0).toString() != QLatin1String("open"))
            return JsonReply::object(QJsonObject { { QStringLiteral("success"), false },
                                         { QStringLiteral("message"), QStringLiteral("กะนี้ปิดแล้ว") },
                                         { QStringLiteral("error"), QStringLiteral("กะนี้ปิดแล้ว") },
                                         { QStringLiteral("error_code"), QStringLiteral("shift_closed") } },
                HttpStatus::Conflict);
    }
    // The till that rang it: its shift's terminal, else the cashier's own terminal, so that a
    // sale without a shift is still told apart from another till's.
    std::optional<qint64> terminal = user ? user->defaultPosTerminalId : std::nullopt;
    if (body.value(u"shift_id").isDouble()) {
        if (!ResourceSql::run(query, QStringLiteral("SELECT pos_terminal_id FROM shifts WHERE id = ?"),
                { body.value(u"shift_id").toInteger() }))
            return databaseFailure();
        if (query.next())
            terminal = query.value(0).toLongLong();
    }
    const std::optional<QJsonObject> customer = SaleRoutes::customerOf(query, body.value(u"customer_id"));
    // A sale without a customer must leave the field out: a null customer_id is refused just like
    // an unknown one.
    if (body.contains(u"customer_id") && !customer)
        return JsonReply::badRequest(QStringLiteral("ไม่พบลูกค้า"));
    const std::optional<qint64> location = SaleRoutes::stockLocation(query, user);
    if (!location)
        return JsonReply::badRequest(QStringLiteral("ไม่พบคลังสินค้า"));
    const QJsonValue deductValue = body.value(u"deduct_points");
    const bool noDeduction = deductValue.isUndefined() || deductValue.isNull();
    // A value that is not a number becomes -1 and so falls to the check below, which also refuses
    // fractions such as 2.5.
    const double deducted = noDeduction ? 0.0 : deductValue.toDouble(-1);
    if (!noDeduction && (!finiteNumber(deductValue) || deducted < 0 || deducted != std::floor(deducted)))
        return JsonReply::badRequest(QStringLiteral("จำนวนแต้มที่ใช้ไม่ถูกต้อง"));
    if (deducted > 0 && !customer)
        return JsonReply::badRequest(QStringLiteral("ต้องระบุลูกค้าเพื่อใช้แต้ม"));
    // Compared with the balance before this sale, so points the bill is about to earn cannot be
    // spent on it: with 40 points, using 50 is refused even if the bill would earn 20.
    if (customer && deducted > customer->value(u"total_points").toDouble())
        return JsonReply::failure(HttpStatus::Conflict,
            QStringLiteral("แต้มสะสมไม่พอ: ลูกค้ามี ")
                + QString::number(customer->value(u"total_points").toDouble(), 'g', 12) + QStringLiteral(" แต้ม"));

    // What is put on the pay-later method is a debt whether or not the till sent a due date (a
    // pay-later payment added by hand at the checkout carries none): it is owed by a customer,
    // and without a date it falls due after the customer's payment term, as the pay-later dialog
    // would have set it.
    const bool onCredit = draft.hasCredit && std::llround(money(draft.credit) * 100) > 0;
    // From here on, onCredit means there is a customer, which the payment term lookup below relies
    // on when it dereferences it.
    if (onCredit && !customer)
        return JsonReply::badRequest(QStringLiteral("การขายแบบติดหนี้ต้องระบุลูกค้า"));
    // A date sent as text is kept as it is, whether or not there is a pay-later payment; its
    // presence is what leads to the debt fields further down.
    QJsonValue dueDate = body.value(u"due_date");
    if (onCredit && !dueDate.isString()) {
        ResourceSql::run(query, QStringLiteral("SELECT default_payment_term FROM customers WHERE id = ?"),
            { customer->value(u"id").toInteger() });
        // An empty or negative term counts as 0, so the debt falls due on the day of the sale.
        // With a term of 30, a sale on 1 March falls due on 31 March.
        const qint64 term = query.next() ? std::max<qint64>(query.value(0).toLongLong(), 0) : 0;
        // The calendar day is taken in the shop's time zone, as in the bill number, since the UTC
        // day can differ around midnight.
        const QDate day = when ? when->toTimeZone(ShopDay::zone()).date() : ShopDay::today();
        dueDate = day.addDays(term).toString(Qt::ISODate);
    }

    const double total = money(body.value(u"total").toDouble());
    // Points earned as the cart shows them: the shop's points per baht times the bill total.
    const double earned = customer && total > 0 ? std::round(SaleFigures::pointsPerUnitOf(db) * total + 1e-9) : 0.0;
    // Only discount_list lowers the expected total. deduct_points takes no money off by itself, so
    // the worth of the points used has to be among these entries for the money check to agree.
    double discount = 0;
    for (const QJsonValue &entry : body.value(u"discount_list").toArray())
        discount += entry[u"amount"].toDouble();
    const SaleFigures figures = SaleFigures::of(draft.items, discount, total, SaleFigures::ratesOf(db));
    if (const std::optional<QString> refusal
        = moneyRefusalOf(draft, figures, discount, total, body.value(u"change_amount")))
        return JsonReply::badRequest(*refusal);
    // One text for the sale, its stock rows and its point entries, so all of them carry the same
    // moment.
    const QString now = when ? ShopDay::text(*when) : ResourceSql::nowText();
    // Up to here the database was only read; each write below belongs to this transaction.
    if (!db.transaction())
        return databaseFailure();
    // The id is chosen before the insert because the bill number, the point entries and the stored
    // JSON all need it. The INSERT then sets it explicitly.
    ResourceSql::run(query, QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM sales"), {});
    const qint64 next = query.next() ? query.value(0).toLongLong() : 1;
    // Id 42 on 5 March 2024 gives "INV20240305-0042". The last part is the sale's id, so it does
    // not restart each day, and from 10000 on it simply grows longer.
    const QString billNumber = QStringLiteral("INV")
        + when.value_or(QDateTime::currentDateTimeUtc()).toTimeZone(ShopDay::zone()).toString(u"yyyyMMdd")
        + QStringLiteral("-") + QString::number(next).rightJustified(4, u'0');

    // Starts from the body, so fields not handled here are kept with the sale. The inserts below
    // must come after this copy, so that the server's values replace sent ones of the same name.
    QJsonObject sale = body;
    sale.remove(QStringLiteral("discount_list"));
    sale.insert(QStringLiteral("id"), next);
    sale.insert(QStringLiteral("bill_number"), billNumber);
    sale.insert(QStringLiteral("items"), draft.items);
    sale.insert(QStringLiteral("payments"), draft.payments);
    sale.insert(QStringLiteral("discounts"),
        body.value(u"discount_list").isArray() ? body.value(u"discount_list") : QJsonValue(QJsonArray()));
    sale.insert(QStringLiteral("total"), total);
    sale.insert(QStringLiteral("subtotal"), figures.subtotal);
    sale.insert(QStringLiteral("tax"), figures.tax);
    if (dueDate.isString())
        sale.insert(QStringLiteral("due_date"), dueDate);
    // Provisional for a sale with a due date: it goes back to "completed" below when nothing turns
    // out to be owed.
    sale.insert(QStringLiteral("status"), dueDate.isString() ? QStringLiteral("debt") : QStringLiteral("completed"));
    // A sale recorded without a user carries id 0 and an empty cashier name.
    sale.insert(QStringLiteral("user_id"), user ? user->id : 0);
    sale.insert(QStringLiteral("cashier_name"), user ? user->username : QString());
    if (terminal)
        sale.insert(QStringLiteral("pos_terminal_id"), *terminal);
    sale.insert(QStringLiteral("points_earned"), earned);
    sale.insert(QStringLiteral("created_at"), now);
    if (dueDate.isString()) {
        // The debt is what was put on the pay-later method, not the whole bill.
        const double credit = draft.hasCredit ? money(draft.credit) : std::max(money(total - draft.paid), 0.0);
        // For a bill of 500 with 200 in cash and 300 on pay-later, this is 300 and paid_amount
        // starts at 0: it counts what is paid off the debt, not the cash taken at the sale.
        sale.insert(QStringLiteral("credit_amount"), credit);
        sale.insert(QStringLiteral("paid_amount"), 0.0);
        sale.insert(QStringLiteral("remaining_amount"), credit);
        // Reached by a due date without a pay-later amount: the money check has already made the
        // payments cover the total, so the debt comes to 0.
        if (credit <= 0)
            sale.insert(QStringLiteral("status"), QStringLiteral("completed"));
    }

    // From here "ok" carries the first failure forward: later writes are skipped once it is false,
    // and the end of the method rolls back.
    bool ok = SaleRoutes::lowerStock(query, *location, draft.items, now);
    // The points the bill uses and earns are the customer's ledger entries, so the balance is
    // explained by them.
    if (ok && customer && deducted > 0)
        ok = CustomerLedgerRoutes::addPoints(query,
            { customer->value(u"id").toInteger(), -deducted, QStringLiteral("used"), QStringLiteral("ใช้แต้มเป็นส่วนลด"),
                next, billNumber, now });
    // Booked apart from the points used, not as a net figure: using 50 and earning 20 gives two
    // entries, -50 and +20.
    if (ok && customer && earned > 0)
        ok = CustomerLedgerRoutes::addPoints(query,
            { customer->value(u"id").toInteger(), earned, QStringLiteral("earned"), QStringLiteral("ซื้อสินค้า"), next,
                billNumber, now });
    // Read again after the point entries instead of reusing the earlier copy, so that the stored
    // sale does not keep a balance from before them.
    if (customer)
        sale.insert(QStringLiteral("customer"), *SaleRoutes::customerOf(query, body.value(u"customer_id")));
    // The columns repeat a few values that queries can filter, sort or join on; the whole sale
    // goes into "record". A field added to the JSON after this statement would be returned to the
    // caller but missing from later reads.
    ok = ok
        && ResourceSql::run(query,
            QStringLiteral("INSERT INTO sales (id, bill_number, user_id, customer_id, shift_id, total_amount,"
                           " created_at, record) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { next, billNumber, sale.value(u"user_id").toInteger(),
                customer ? QVariant(customer->value(u"id").toInteger()) : QVariant(),
                body.value(u"shift_id").isDouble() ? QVariant(body.value(u"shift_id").toInteger()) : QVariant(), total,
                now, QString::fromUtf8(QJsonDocument(sale).toJson(QJsonDocument::Compact)) });
    // Each payment as the shift reports count it; the change is handed out of the drawer, so it
    // goes with the cash payment only (none is booked when no payment is cash).
    const qsizetype changeRow = SaleFigures::cashPaymentIndex(draft.payments);
    for (qsizetype i = 0; ok && i < draft.payments.size(); ++i) {
        const QJsonObject payment = draft.payments.at(i).toObject();
        // The amount stays as handed over, with the change in its own column: 450 by card and 100
        // in cash with 50 back gives the rows 450 with change 0 and 100 with change 50.
        ok = ResourceSql::run(query,
            QStringLiteral("INSERT INTO sale_payments (sale_id, payment_method_id, amount, received_amount,"
                           " change_amount) VALUES (?, ?, ?, ?, ?)"),
            { next, payment.value(u"method_id").toInteger(), payment.value(u"amount").toDouble(),
                payment.value(u"amount").toDouble(),
                i == changeRow ? money(std::max(body.value(u"change_amount").toDouble(), 0.0)) : 0.0 });
    }
    // Covers a failed write and a failed commit alike, so no part of the sale stays behind.
    if (!ok || !db.commit()) {
        db.rollback();
        return databaseFailure();
    }
    return sale;
}

namespace {

QHttpServerResponse createSale(QSqlDatabase &db, const RequestContext &ctx)
{
    // A body that yields no JSON object is handled as an empty one and is refused by the check for
    // items.
    auto recorded = SaleRoutes::record(db, ctx.jsonBody().value_or(QJsonObject()), ctx.user());
    // The response type can be moved but not copied, so it is taken out of the variant through a
    // pointer.
    if (auto *refusal = std::get_if<QHttpServerResponse>(&recorded))
        return std::move(*refusal);
    return JsonReply::success(std::get<QJsonObject>(recorded), HttpStatus::Created);
}

// Newest first, as a shop server lists them (the sales list keeps the order it is answered).
QHttpServerResponse listSales(QSqlDatabase &db, const RequestContext &ctx)
{
    const PageRequest page = PageRequest::read(ctx, 20);
    // The same conditions serve the count and the page, so the totals describe the list that is
    // filtered. Each condition brings its values along, and both must stay in the same order for
    // the placeholders to match.
    SqlWhere where;
    if (ctx.hasQuery(QStringLiteral("bill_number")))
        where.add(QStringLiteral("bill_number = ?"), { ctx.queryValue(QStringLiteral("bill_number")) });
    if (ctx.hasQuery(QStringLiteral("user_id")))
        where.add(QStringLiteral("user_id = ?"), { ctx.queryValue(QStringLiteral("user_id")).toLongLong() });
    const std::optional<ShopDays> days = ShopDays::read(ctx);
    // Unusable day limits are refused here, before any query runs.
    if (!days)
        return ShopDays::refusal();
    days->addTo(where, QStringLiteral("created_at"));
    const QString condition
        = where.clauses.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.clauses.join(u" AND ");
    QSqlQuery query(db);
    if (!ResourceSql::run(query, QStringLiteral("SELECT COUNT(*) FROM sales") + condition, where.values)
        || !query.next())
        return databaseFailure();
    const qint64 total = query.value(0).toLongLong();
    QVariantList values = where.values;
    // LIMIT and OFFSET are the last placeholders of the statement, so their values must follow
    // those of the filter.
    values << page.perPage << page.offset();
    // Sorted by the moment, not the stored text. The id settles sales of the same moment, so that
    // a sale does not shift between pages from one request to the next.
    if (!ResourceSql::run(query,
            QStringLiteral("SELECT record FROM sales") + condition + QStringLiteral(" ORDER BY ")
                + ShopDay::instantSql(QStringLiteral("created_at")) + QStringLiteral(" DESC, id DESC LIMIT ? OFFSET ?"),
            values))
        return databaseFailure();
    QJsonArray list;
    while (query.next())
        list.append(recordOf(query.value(0)));
    // Rounded up: 41 sales at 20 a page make 3 pages. With no sales it is 0, and has_next is then
    // false.
    const qint64 pages = (total + page.perPage - 1) / page.perPage;
    return JsonReply::success(QJsonObject { { QStringLiteral("data"), list },
        { QStringLiteral("pagination"),
            QJsonObject { { QStringLiteral("current_page"), page.page }, { QStringLiteral("per_page"), page.perPage },
                { QStringLiteral("total_pages"), pages }, { QStringLiteral("total"), total },
                { QStringLiteral("has_next"), page.page < pages }, { QStringLiteral("has_prev"), page.page > 1 } } } });
}

} // namespace

// The handlers keep the connection's name and not a database handle, and look it up at each
// request. The "false" tells Qt not to open the connection as part of the lookup.
void SaleRoutes::install(StandinServer &server)
{
    Router &router = server.router();
    const QString connection = server.connectionName();
    router.addRoute(
        HttpMethod::Post, QStringLiteral("/api/sales"), [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return createSale(db, ctx);
        });
    router.addRoute(
        HttpMethod::Get, QStringLiteral("/api/sales"), [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            return listSales(db, ctx);
        });
    router.addRoute(HttpMethod::Get, QStringLiteral("/api/sales/:id"),
        [connection](const RequestContext &ctx) -> QHttpServerResponse {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            QSqlQuery query(db);
            // An id that is not a whole number becomes 0. The ids given by record() start at 1, so
            // such a request ends as not found.
            if (!ResourceSql::run(query, QStringLiteral("SELECT record FROM sales WHERE id = ?"),
                    { ctx.intParam(QStringLiteral("id")).value_or(0) }))
                return databaseFailure();
            if (!query.next())
                return JsonReply::notFound(QStringLiteral("ไม่พบการขาย"));
            return JsonReply::success(recordOf(query.value(0)));
        });
}

} // namespace standin
