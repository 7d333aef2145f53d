// The refund's decisions: what is left to refund of a line, the quantities accepted, the order
// and pricing of the refund lines, the money returned with selected discounts (never below 0
// confirmed), the default payment method, and the posting with its dubious-operation record.
#include "models/settings/shop_settings.h"
#include "providers/cctv/dubious_log_provider.h"
#include "providers/sales/refund_state.h"
#include "providers/settings/settings_provider.h"
#include "sales_fixture.h"
#include "scripted_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>

// Checks RefundState from the choice of lines to the posted refund bill. A typical case builds a
// Sale, picks lines by their position with setQuantity, runs calculate and then reads the amounts
// or runs process, and that order matters because an unpriced or changed choice is not posted.
// Cases that must leave rows behind use salestest::Shop and read its database, while those that
// need fixed or delayed answers point the local mode at a scripted server. The pure rules, such as
// accepted quantities and default methods, are called without any server.
Q_DECLARE_METATYPE(CartItem)
Q_DECLARE_METATYPE(RefundState::Blocker)
Q_DECLARE_METATYPE(PaymentMethod)
using ChosenLines = QList<QPair<qsizetype, double>>;
// The macro takes its type as a preprocessor argument, and the comma inside QPair's angle brackets
// would split it in two, so the list type needs the ChosenLines alias first.
Q_DECLARE_METATYPE(ChosenLines)

using namespace Qt::StringLiterals;
using authtest::run;
using salestest::line;

namespace {

// Quantity, refunded quantity and the flag are set independently, so a row can hold a combination
// that does not add up, such as one of three refunded yet flagged as fully refunded.
CartItem refunded(double quantity, double refundedQuantity, bool fully = false)
{
    CartItem item = line(1, quantity, 10);
    item.refundedQuantity = refundedQuantity;
    item.isFullyRefunded = fully;
    return item;
}

// The id is optional because a sale about to be recorded passes a discount without one, while the
// scripted cases number theirs so that the discounts can be told apart.
Discount discount(std::optional<qint64> id, double amount)
{
    Discount d;
    d.id = id;
    d.amount = amount;
    d.description = u"ลด"_s;
    return d;
}

PaymentMethod method(qint64 id, const QString &name, bool active = true)
{
    PaymentMethod m;
    m.id = id;
    m.name = name;
    m.isActive = active;
    return m;
}

// The shop's pricing of a refund: its summary, no lines.
QJsonObject calculationAnswer(double subtotal, double tax, double total)
{
    // These figures are returned as given and are not worked out from the request, so a test can
    // tell an amount taken from this answer from one derived from the sale.
    const QJsonObject summary { { u"subtotal"_s, subtotal }, { u"tax"_s, tax }, { u"total"_s, total } };
    const QJsonObject data { { u"items"_s, QJsonArray() }, { u"summary"_s, summary },
        { u"vat_info"_s, QJsonObject { { u"rate"_s, 7 }, { u"mode"_s, u"inclusive"_s } } } };
    return QJsonObject { { u"success"_s, true }, { u"data"_s, data } };
}

// The default id of 5 is the one in the scripted path /api/sales/5/refund and in the related_id
// check, so changing it breaks recordedRefundIsDone. The sale's total and tax are not filled in
// here; tests that share them out set them afterwards.
Sale saleOf(QList<CartItem> items, QList<Discount> discounts = {}, qint64 id = 5)
{
    Sale sale;
    sale.id = id;
    sale.items = items;
    sale.discounts = discounts;
    sale.hasDiscount = !discounts.isEmpty();
    return sale;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has set up.
// The test bodies build their own RefundState, so no choices carry over between rows.
class TestRefundState final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rest is bought less refunded and stops at zero: 3 - 1 gives 2, while 1 - 2 gives 0 and
    // not -1. A line counts as fully refunded when nothing is left or when its flag says so.
    void refundableQuantities_data()
    {
        QTest::addColumn<CartItem>("item");
        QTest::addColumn<double>("refundable");
        QTest::addColumn<bool>("fully");
        QTest::newRow("nothing refunded") << refunded(3, 0) << 3.0 << false;
        QTest::newRow("one of three") << refunded(3, 1) << 2.0 << false;
        QTest::newRow("all of it") << refunded(3, 3) << 0.0 << true;
        QTest::newRow("more than bought") << refunded(1, 2) << 0.0 << true;
        // The flag and the quantity are separate answers: the line is reported as fully refunded
        // although 3 - 1 still leaves 2 by arithmetic.
        QTest::newRow("flagged by the server") << refunded(3, 1, true) << 2.0 << true;
        QTest::newRow("weighed rest") << refunded(1.25, 0.5) << 0.75 << false;
    }

    void refundableQuantities()
    {
        QFETCH(CartItem, item);
        QFETCH(double, refundable);
        QFETCH(bool, fully);
        QCOMPARE(RefundState::refundableQuantity(item), refundable);
        QCOMPARE(RefundState::isFullyRefunded(item), fully);
    }

    void quantityDialogRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("maximum");
        // An empty optional stands for refused input. The accepted range excludes zero and
        // includes the maximum, so 2 of 2 passes, while 2.001 of 2 is refused rather than cut down
        // to 2.
        QTest::addColumn<std::optional<double>>("accepted");
        QTest::newRow("the maximum") << u"2"_s << 2.0 << std::optional<double>(2);
        QTest::newRow("a part") << u"0.250"_s << 1.5 << std::optional<double>(0.25);
        QTest::newRow("zero") << u"0"_s << 2.0 << std::optional<double>();
        QTest::newRow("empty") << QString() << 2.0 << std::optional<double>();
        QTest::newRow("not a number") << u"abc"_s << 2.0 << std::optional<double>();
        QTest::newRow("over the maximum") << u"2.001"_s << 2.0 << std::optional<double>();
        QTest::newRow("negative") << u"-1"_s << 2.0 << std::optional<double>();
    }

    void quantityDialogRules()
    {
        QFETCH(QString, text);
        QFETCH(double, maximum);
        QFETCH(std::optional<double>, accepted);
        QCOMPARE(RefundState::acceptedQuantity(text, maximum), accepted);
    }

    // A weighed product (by the stored catalogue) starts with three decimals; others as pieces.
    void quantityTextsFollowTheCatalogue()
    {
        // Lines are addressed by position elsewhere, but setWeighedProducts and the text methods
        // take product ids: here 2 is the product of the second line, whose position is 1.
        RefundState state(saleOf({ line(1, 3, 10), line(2, 1.5, 10) }), {});
        state.setWeighedProducts({ 2 });
        // A piece product's start text drops the fraction instead of rounding, so 2.9 becomes 2
        // and never offers more than is left.
        QCOMPARE(state.quantityStartText(2.9, 1), u"2"_s);
        QCOMPARE(state.quantityStartText(1.5, 2), u"1.500"_s);
        QCOMPARE(state.quantityError(1.5, 2), u"กรุณาใส่จำนวน 0.001-1.500"_s);
        // The lower bound reads 0.001 for piece products too; only the maximum follows the
        // product's format, 3 here against 1.500 for the weighed one.
        QCOMPARE(state.quantityError(3, 1), u"กรุณาใส่จำนวน 0.001-3"_s);
    }

    // Entries keep the order first chosen, one per sale line: two lines of one product at
    // different prices stay two refund lines, each with its own price; removing the last entry
    // drops the pricing.
    void refundLinesKeepTheirOrderAndOwnPrice()
    {
        // Positions 0 and 2 are the same product at 30 and 25. Choosing position 2 must yield 25,
        // which a lookup by product id could get wrong by finding the first line.
        RefundState state(saleOf({ line(7, 1, 30), line(8, 2, 15), line(7, 2, 25) }), {});
        state.setQuantity(1, 1);
        state.setQuantity(2, 2);
        // Setting position 1 again replaces its quantity, so the list holds two entries and not
        // three, and the product 8 line stays ahead of the later choice.
        state.setQuantity(1, 2);
        const QList<QJsonObject> items = state.calculationItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).value(u"product_id"_s).toInteger(), 8);
        QCOMPARE(items.at(0).value(u"quantity"_s).toDouble(), 2.0);
        QCOMPARE(items.at(1).value(u"product_id"_s).toInteger(), 7);
        QCOMPARE(items.at(1).value(u"price"_s).toDouble(), 25.0);
        // The whole object is compared, so an extra key on a line sold without packaging would
        // fail here as well as a wrong value.
        QCOMPARE(state.refundItems().at(1),
            (QJsonObject { { u"product_id"_s, 7 }, { u"quantity"_s, 2.0 }, { u"price"_s, 25.0 } }));
        state.removeItem(1);
        state.removeItem(2);
        QVERIFY(state.quantities().isEmpty());
        QCOMPARE(state.blocker(), RefundState::Blocker::noItems);
    }

    // A carton, a bottle or both of one product come back as the sale sold them: the refund
    // lines, the payment and the stock returned are the carton's (24 bottles at 340.00).
    void refundOfAPackagingLine_data()
    {
        // Each pair is a line position and a quantity in that line's own unit: position 0 is the
        // loose bottles at 7.00, position 1 the cartons at 340.00.
        QTest::addColumn<ChosenLines>("chosen");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("stockBack");
        QTest::addColumn<QList<double>>("refundedByLine");
        QTest::newRow("a carton") << ChosenLines { { 1, 1 } } << 340.0 << 24.0 << QList<double> { 0, 1 };
        QTest::newRow("two bottles") << ChosenLines { { 0, 2 } } << 14.0 << 2.0 << QList<double> { 2, 0 };
        // Two cartons and one bottle make 2 x 340 + 7 = 687.00 and 2 x 24 + 1 = 49 bottles back in
        // stock. The carton is chosen first, so the refund bill must also list it first, against
        // the sale's own order.
        QTest::newRow("both cartons and a bottle")
            << ChosenLines { { 1, 2 }, { 0, 1 } } << 687.0 << 49.0 << QList<double> { 1, 2 };
    }

    void refundOfAPackagingLine()
    {
        QFETCH(ChosenLines, chosen);
        QFETCH(double, amount);
        QFETCH(double, stockBack);
        QFETCH(QList<double>, refundedByLine);
        salestest::Shop shop;
        QVERIFY(shop.ok);
        // The quantity counts cartons, not bottles. It is the same product as the loose line, so
        // both lines move the same stock figure.
        CartItem carton = line(1, 2, 340);
        carton.productName = u"น้ำดื่ม"_s;
        carton.packagingId = 2;
        carton.packagingName = u"ลัง 24"_s;
        carton.quantityPerPackage = 24;
        carton.pricePerPackage = 340;
        const std::optional<Sale> sale = shop.record({ line(1, 6, 7), carton });
        QVERIFY(sale && sale->id);
        // Stock is read after the sale, so the later difference comes from the refund alone.
        const double stockAfterSale = shop.stockOf(1);

        RefundState state(*sale, {});
        for (const auto &[position, quantity] : chosen)
            state.setQuantity(position, quantity);
        // The outer optional is filled when the task has finished, and the inner one holds an
        // error text. An empty inner value therefore means that the pricing succeeded.
        QVERIFY(!run(state.calculate()).value->has_value());
        QCOMPARE(state.refundAmount(), amount);
        const auto outcome = run(state.process(RefundState::builtInCash()));
        QVERIFY2(outcome.value && outcome.value->ok, qPrintable(outcome.value ? outcome.value->message : u""_s));

        QCOMPARE(shop.stockOf(1), stockAfterSale + stockBack);
        QSqlQuery rows(shop.server.database());
        QVERIFY(rows.exec(u"SELECT record FROM sales WHERE bill_number = '"_s + outcome.value->billNumber + u"'"_s));
        QVERIFY(rows.next());
        const QJsonObject bill = QJsonDocument::fromJson(rows.value(0).toString().toUtf8()).object();
        QCOMPARE(bill.value(u"payments"_s).toArray().first().toObject().value(u"amount"_s).toDouble(), amount);
        // The refund bill carries a negative total while its payment amount stays positive, so the
        // two must not be compared without turning the sign.
        QCOMPARE(bill.value(u"total"_s).toDouble(), -amount);
        const QJsonArray refundLines = bill.value(u"items"_s).toArray();
        QCOMPARE(refundLines.size(), chosen.size());
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            // Refund lines come in the order of choice and the sale's items in the order of sale,
            // so the sold line is found through the chosen position and not through i.
            const CartItem &sold = sale->items.at(chosen.at(i).first);
            QCOMPARE(refundLines.at(i).toObject().value(u"price"_s).toDouble(), sold.price);
            QCOMPARE(refundLines.at(i).toObject().value(u"packaging_id"_s).toInteger(), sold.packagingId);
        }
        // The sale is fetched again because the refunded quantities are kept on the shop's copy.
        // They count in each line's own unit, so one carton back adds 1 and not 24.
        const Sale original = *run(SaleService().getSale(*sale->id)).value;
        for (qsizetype i = 0; i < refundedByLine.size(); ++i)
            QCOMPARE(original.items.at(i).refundedQuantity, refundedByLine.at(i));
    }

    // A quantity lowered after its pricing is not confirmed with the earlier pricing: the
    // posting waits for the calculation of what it posts.
    void lateCalculationIsNeverPosted()
    {
        salestest::Shop shop;
        QVERIFY(shop.ok);
        const std::optional<Sale> sale = shop.record({ line(1, 3, 50) });
        QVERIFY(sale && sale->id);
        RefundState state(*sale, {});
        state.setQuantity(0, 3);
        QVERIFY(!run(state.calculate()).value->has_value());
        QCOMPARE(state.refundAmount(), 150.0);
        state.setQuantity(0, 1);
        // Lowering the quantity from 3 to 1 makes the pricing of 150.00 out of date, and the
        // blocker says so at once, before anything is posted.
        QCOMPARE(state.blocker(), RefundState::Blocker::notCalculated);
        const auto refused = run(state.process(RefundState::builtInCash()));
        // A refusal comes back as a finished task whose outcome is not ok, so callers have to
        // check ok and not just that a value arrived.
        QVERIFY(refused.value && !refused.value->ok);
        QCOMPARE(refused.value->message, state.blockerText(RefundState::Blocker::notCalculated));

        // settleCalculation brings the pricing up to the present choice, after which one unit at
        // 50.00 can be posted.
        QVERIFY(!run(state.settleCalculation()).value->has_value());
        QCOMPARE(state.blocker(), RefundState::Blocker::none);
        QCOMPARE(state.refundAmount(), 50.0);
        // An amount confirmed before the change is no longer what would be posted.
        const auto stale = run(state.process(RefundState::builtInCash(), 150.0));
        QVERIFY(stale.value && !stale.value->ok && !stale.value->message.isEmpty());
        // The second argument is the amount the user confirmed, and the posting goes through only
        // now that it equals the current 50.00.
        const auto posted = run(state.process(RefundState::builtInCash(), 50.0));
        QVERIFY(posted.value && posted.value->ok);
        QSqlQuery rows(shop.server.database());
        // A single refund bill of -50.00 shows that neither of the two refused attempts left one
        // behind.
        QVERIFY(rows.exec(u"SELECT COUNT(*), SUM(total_amount) FROM sales WHERE bill_number LIKE 'RF%'"_s));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 1);
        QCOMPARE(rows.value(1).toDouble(), -50.0);
    }

    // A step gives back the chosen units' share of what the sale took, each discount's share going
    // with them (ticked, whatever is tapped); the step that returns a line's last units gives back
    // the rest, so the steps of a sale give back its total.
    void refundStepsShareTheDiscounts_data()
    {
        QTest::addColumn<CartItem>("sold"); // with what earlier steps refunded
        QTest::addColumn<QList<double>>("discounts");
        QTest::addColumn<double>("total"); // what the sale took
        QTest::addColumn<double>("take");
        QTest::addColumn<double>("amount");
        // One share per discount, in the order in which the sale lists them.
        QTest::addColumn<QList<double>>("shares");
        const auto sold = [](double quantity, double price, double before) {
            CartItem item = line(1, quantity, price);
            item.refundedQuantity = before;
            return item;
        };
        // Values are streamed into a row in the order of the columns, so the sale's VAT and the
        // step's share of it come last in each row below. Columns have to exist before the first
        // row is made.
        QTest::addColumn<double>("saleTax");
        QTest::addColumn<double>("tax"); // the step's share of the sale's VAT
        // 4 coffees at 15.00 less 10.00, paid 50.00 with 3.28 VAT.
        QTest::newRow("the first coffee")
            << sold(4, 15, 0) << QList<double> { 10 } << 50.0 << 1.0 << 12.5 << QList<double> { 2.5 } << 3.28 << 0.82;
        // Three of four units leave the rest of the first step: 50.00 - 12.50 = 37.50, 10.00 -
        // 2.50 = 7.50 of the discount and 3.28 - 0.82 = 2.46 of the VAT.
        QTest::newRow("then the other three")
            << sold(4, 15, 1) << QList<double> { 10 } << 50.0 << 3.0 << 37.5 << QList<double> { 7.5 } << 3.28 << 2.46;
        QTest::newRow("all three units of a 309.69 sale") << sold(3, 110, 0) << QList<double> { 20.31 } << 309.69 << 3.0
                                                          << 309.69 << QList<double> { 20.31 } << 20.26 << 20.26;
        // Half of the units takes half of each discount, 10 of 20 and 40 of 80, so the amount is
        // 150 - 50 = 100.00.
        QTest::newRow("two discounts in proportion") << sold(2, 150, 0) << QList<double> { 20, 80 } << 200.0 << 1.0
                                                     << 100.0 << QList<double> { 10, 40 } << 13.08 << 6.54;
        // 5 x 20.00 with 7 % added less 10.00: the bill before the discount is 107.00.
        QTest::newRow("VAT added on top")
            << sold(5, 20, 0) << QList<double> { 10 } << 97.0 << 2.0 << 38.8 << QList<double> { 4 } << 6.35 << 2.54;
        QTest::newRow("a third of 100.00")
            << sold(3, 100.0 / 3, 0) << QList<double>() << 100.0 << 1.0 << 33.33 << QList<double>() << 6.55 << 2.18;
        // Two thirds of 100.00 round to 66.67, and less the 33.33 already returned that leaves
        // 33.34. The VAT goes the same way: 4.37 - 2.18 = 2.19. Rounding each third alone would
        // give 33.33 three times and lose 0.01.
        QTest::newRow("the second third")
            << sold(3, 100.0 / 3, 1) << QList<double>() << 100.0 << 1.0 << 33.34 << QList<double>() << 6.55 << 2.19;
        // The last step takes what remains, 100.00 - 66.67 = 33.33 and 6.55 - 4.37 = 2.18, so the
        // three steps add up to exactly 100.00 and 6.55.
        QTest::newRow("the last third: the rest")
            << sold(3, 100.0 / 3, 2) << QList<double>() << 100.0 << 1.0 << 33.33 << QList<double>() << 6.55 << 2.18;
    }

    void refundStepsShareTheDiscounts()
    {
        QFETCH(CartItem, sold);
        QFETCH(QList<double>, discounts);
        QFETCH(double, total);
        QFETCH(double, take);
        QFETCH(double, amount);
        QFETCH(QList<double>, shares);
        QFETCH(double, saleTax);
        QFETCH(double, tax);
        authtest::DeviceWorld world;
        testsupport::ScriptedHttpServer server;
        QVERIFY(server.isListening());
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        // The answer is the same 100.00 for every row while the expected amounts differ, which
        // shows that the refund follows the sale's own total and not this summary.
        server.respondJson("POST", "/api/sales/calculate", 200, calculationAnswer(93.46, 6.54, 100));
        QList<Discount> given;
        for (qsizetype i = 0; i < discounts.size(); ++i)
            given.append(discount(i + 1, discounts.at(i)));
        Sale sale = saleOf({ sold }, given);
        // The total and the VAT are what the shares are taken from, so they must be set before the
        // state is built from the sale.
        sale.total = total;
        sale.tax = saleTax;
        RefundState state(sale, {});
        state.setQuantity(0, take);
        QCOMPARE(state.refundAmount(), 0.0); // nothing before the shop priced the lines
        const auto calculated = run(state.calculate());
        QVERIFY2(calculated.value && !calculated.value->has_value(),
            qPrintable(calculated.value && *calculated.value ? **calculated.value : calculated.failureText()));
        for (const Discount &entry : std::as_const(given)) {
            state.toggleDiscount(entry); // changes nothing
            QVERIFY(state.isDiscountSelected(entry));
        }
        QCOMPARE(state.refundAmount(), amount);
        QCOMPARE(state.refundCap(), amount);
        QCOMPARE(state.blocker(), RefundState::Blocker::none);
        // selectedDiscounts gives back entries that carry this step's share, for example 2.50, and
        // not the sale's full discount of 10.00.
        QList<double> sent;
        for (const Discount &entry : state.selectedDiscounts())
            sent.append(entry.amount);
        QCOMPARE(sent, shares);
        QCOMPARE(state.refundTax(), tax);
    }

    // The sale's VAT goes with its taxed lines only: an untaxed line gives none of it back.
    void refundTaxStaysWithTheTaxedLines()
    {
        authtest::DeviceWorld world;
        testsupport::ScriptedHttpServer server;
        QVERIFY(server.isListening());
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        server.respondJson("POST", "/api/sales/calculate", 200, calculationAnswer(100, 7, 107));
        // The price of 107.00 includes 7.00 VAT, and with the untaxed 50.00 the sale comes to
        // 157.00. Spreading the VAT over both lines by value would wrongly give the untaxed one
        // about 2.23.
        CartItem taxed = line(1, 1, 107);
        taxed.useTax = true;
        CartItem untaxed = line(2, 1, 50);
        untaxed.useTax = false;
        Sale sale = saleOf({ taxed, untaxed });
        sale.total = 157;
        sale.tax = 7;
        // Both positions get the same scripted answer with 7.00 tax, so the expected 0.0 for the
        // untaxed line cannot be a copy of that answer.
        for (const auto &[position, expected] : { std::pair { 0, 7.0 }, std::pair { 1, 0.0 } }) {
            RefundState state(sale, {});
            state.setQuantity(position, 1);
            QVERIFY(run(state.calculate()).value);
            QCOMPARE(state.refundTax(), expected);
        }
    }

    void defaultPaymentMethod_data()
    {
        // The choice goes from id 1 to a name containing cash, then to the first method, and an
        // empty list gives the built-in cash. The rows place the expected method behind another
        // one where position must not decide.
        QTest::addColumn<QList<PaymentMethod>>("methods");
        QTest::addColumn<qint64>("id");
        QTest::newRow("id 1 anywhere") << QList<PaymentMethod> { method(4, u"โอน"_s), method(1, u"เงินโอน"_s) } << 1LL;
        QTest::newRow("named cash") << QList<PaymentMethod> { method(4, u"QR"_s), method(6, u"Cash Box"_s) } << 6LL;
        // Being inactive does not rule a method out here, and the cash word only has to be part of
        // the name.
        QTest::newRow("Thai cash, inactive")
            << QList<PaymentMethod> { method(3, u"บัตร"_s), method(9, u"เงินสดย่อย"_s, false) } << 9LL;
        QTest::newRow("else the first") << QList<PaymentMethod> { method(4, u"QR"_s), method(5, u"บัตร"_s) } << 4LL;
        QTest::newRow("none: built-in cash") << QList<PaymentMethod>() << 1LL;
    }

    void defaultPaymentMethod()
    {
        QFETCH(QList<PaymentMethod>, methods);
        QFETCH(qint64, id);
        const PaymentMethod chosen = RefundState::defaultPaymentMethod(methods);
        QCOMPARE(chosen.id, id);
        if (methods.isEmpty()) {
            QCOMPARE(chosen.name, u"เงินสด"_s);
            QVERIFY(chosen.isActive && !chosen.isSystem);
        }
    }

    // A sale with a pay-later payment is refunded on the pay-later method first (its refund lowers
    // the debt); any other sale keeps the cash default, and so does one whose pay-later method is off.
    void preselectedMethod_data()
    {
        QTest::addColumn<QStringList>("paidWith");
        QTest::addColumn<bool>("payLaterActive");
        QTest::addColumn<qint64>("id");
        QTest::newRow("cash and pay-later") << QStringList { u"เงินสด"_s, u"ติดหนี้"_s } << true << 4LL;
        // The sale's payment is named in English while the shop's method has a Thai name, so both
        // words must be recognised as pay-later.
        QTest::newRow("all on debt") << QStringList { u"Debt"_s } << true << 4LL;
        QTest::newRow("cash only") << QStringList { u"เงินสด"_s } << true << 1LL;
        QTest::newRow("pay-later switched off") << QStringList { u"ติดหนี้"_s } << false << 1LL;
    }
    void preselectedMethod()
    {
        QFETCH(QStringList, paidWith);
        QFETCH(bool, payLaterActive);
        QFETCH(qint64, id);
        Sale sale = saleOf({ line(1, 1, 100) });
        // The payments carry method id 0, which matches none of the methods below, so the
        // pay-later payment can be recognised only by its name.
        for (const QString &name : paidWith)
            sale.payments.append(Payment { 0, name, 50 });
        RefundState state(sale, {});
        const QList<PaymentMethod> methods { method(1, u"เงินสด"_s), method(2, u"โอนเงิน"_s),
            method(4, u"ติดหนี้"_s, payLaterActive) };
        QCOMPARE(state.preselectedMethod(methods).id, id);
    }

    // What the refund's success says: the debt's part and the money paid out when a debt was lowered.
    void successText_data()
    {
        QTest::addColumn<QString>("billNumber");
        QTest::addColumn<double>("debtReduced");
        QTest::addColumn<double>("paidOut");
        QTest::addColumn<QString>("text");
        // With no debt lowered the text leaves out both amounts, even though 40.00 was paid out.
        QTest::newRow("paid out") << u"RF-1"_s << 0.0 << 40.0 << u"คืนเงินสำเร็จ: RF-1"_s;
        QTest::newRow("part off the debt")
            << u"RF-2"_s << 10.0 << 50.0 << u"คืนเงินสำเร็จ: RF-2 ลดยอดหนี้ 10.00 บาท คืนเงิน 50.00 บาท"_s;
        // A missing bill number is replaced by a note and does not turn success into failure. Once
        // a debt was lowered the paid-out part is shown even at 0.00.
        QTest::newRow("all off the debt, no number")
            << QString() << 40.0 << 0.0 << u"คืนเงินสำเร็จ (ไม่ได้รับเลขบิลคืนเงิน) ลดยอดหนี้ 40.00 บาท คืนเงิน 0.00 บาท"_s;
    }
    void successText()
    {
        QFETCH(QString, billNumber);
        QFETCH(double, debtReduced);
        QFETCH(double, paidOut);
        QFETCH(QString, text);
        RefundState::RefundOutcome outcome;
        outcome.ok = true;
        outcome.billNumber = billNumber;
        outcome.debtReduced = debtReduced;
        outcome.paidOut = paidOut;
        QCOMPARE(outcome.successText(), text);
    }

    // The whole posting against the stand-in: priced by the server, the discount taken off,
    // one payment of the refund amount, the goods back, and the "cancel_bill" record only
    // while the shop asks for it (without a shift when none is open).
    void postingRecordsTheRefundAndItsLog_data()
    {
        QTest::addColumn<bool>("logging");
        QTest::newRow("log_dubious enabled") << true;
        QTest::newRow("log_dubious disabled") << false;
    }

    void postingRecordsTheRefundAndItsLog()
    {
        QFETCH(bool, logging);
        salestest::Shop shop;
        QVERIFY(shop.ok);
        // Taken before the sale: three units leave and two come back, which is why the stock ends
        // at one less than this.
        const double before = shop.stockOf(1);
        const std::optional<Sale> sale = shop.record({ line(1, 3, 50) }, { discount(std::nullopt, 20) });
        QVERIFY(sale && sale->id);
        SettingsProvider settings;
        QVERIFY(run(settings.loadSettings(true)).value);
        // In the other row the setting is left untouched, so that row checks what the shop does
        // when nobody has switched the log on.
        if (logging)
            QVERIFY(*run(settings.updateSetting(u"log_dubious"_s, u"enabled"_s)).value);
        DubiousLogProvider dubious;
        RefundState state(*sale, { nullptr, &settings, nullptr, &dubious });
        state.setQuantity(0, 2);
        QVERIFY(!run(state.calculate()).value->has_value());
        // Two of three units of 150.00 less 20.00 give back two thirds of 130.00.
        QCOMPARE(state.refundAmount(), 86.67);

        // An empty method list yields the built-in cash, so the posting does not depend on the
        // shop's payment methods.
        const auto outcome = run(state.process(RefundState::defaultPaymentMethod({})));
        QVERIFY(outcome.value && outcome.value->ok);
        QVERIFY(outcome.value->billNumber.startsWith(u"RF"_s));
        QCOMPARE(shop.stockOf(1), before - 1);

        QSqlQuery refund(shop.server.database());
        QVERIFY(refund.exec(u"SELECT record FROM sales WHERE bill_number = '"_s + outcome.value->billNumber + u"'"_s));
        QVERIFY(refund.next());
        const QJsonObject bill = QJsonDocument::fromJson(refund.value(0).toString().toUtf8()).object();
        QCOMPARE(bill.value(u"payments"_s).toArray().first().toObject().value(u"amount"_s).toDouble(), 86.67);
        QCOMPARE(bill.value(u"total"_s).toDouble(), -86.67);
        // The discount's share went with the lines: 100.00 of lines, 13.33 of the discount.
        QCOMPARE(bill.value(u"discounts"_s).toArray().size(), 1);
        // Two thirds of 20.00 round to 13.33, and 100.00 - 13.33 gives the 86.67 posted as the
        // payment.
        QCOMPARE(bill.value(u"discounts"_s).toArray().first()[u"amount"_s].toDouble(), 13.33);

        QSqlQuery logs(shop.server.database());
        // The shop makes its log table at the first record.
        const bool logged = logs.exec(u"SELECT operation_type, amount, notes, shift_id, related_id FROM dubious_logs"_s)
            && logs.next();
        // Without a first record the query itself fails for want of the table, which counts as not
        // logged, the same as an empty table would.
        QCOMPARE(logged, logging);
        if (logging) {
            QCOMPARE(logs.value(0).toString(), u"cancel_bill"_s);
            QCOMPARE(logs.value(1).toDouble(), 86.67);
            QCOMPARE(logs.value(2).toString(), u"เลขบิล "_s + outcome.value->billNumber);
            QVERIFY(logs.value(3).isNull());
            // The log points to the original sale, while the refund bill is named only in the
            // notes.
            QCOMPARE(logs.value(4).toLongLong(), *sale->id);
        }
    }

    // A refused posting is reported with the server's words and leaves the choices in place.
    void refusedPostingKeepsTheChoices()
    {
        salestest::Shop shop;
        QVERIFY(shop.ok);
        const std::optional<Sale> sale = shop.record({ line(1, 1, 50) });
        QVERIFY(sale && sale->id);
        Sale stale = *sale;
        // Only the local copy is changed; the shop still knows one unit. Pricing four units
        // succeeds, so the refusal comes from the posting itself.
        stale.items.first().quantity = 5; // the screen believes more is left than the shop does
        RefundState state(stale, {});
        state.setQuantity(0, 4);
        QVERIFY(!run(state.calculate()).value->has_value());
        const auto outcome = run(state.process(RefundState::builtInCash()));
        QVERIFY(outcome.value && !outcome.value->ok);
        QVERIFY(!outcome.value->message.isEmpty());
        // The choice and its pricing both survive the refusal, so the user can correct the refund
        // without starting again.
        QCOMPARE(state.quantities().size(), 1);
        QVERIFY(state.calculation());
    }

    // A refund the shop recorded is a done refund with its "cancel_bill" record, also when the
    // answer lacks its bill number and when the screen (its state) closes while it is posted.
    void recordedRefundIsDone_data()
    {
        QTest::addColumn<bool>("withNumber");
        QTest::addColumn<bool>("closesMidPost");
        QTest::addColumn<QString>("notes");
        QTest::newRow("no bill_number") << false << false << u"เลขบิล (ไม่มีเลขบิล)"_s;
        QTest::newRow("screen closes mid-post") << true << true << u"เลขบิล RF-9"_s;
    }

    void recordedRefundIsDone()
    {
        QFETCH(bool, withNumber);
        QFETCH(bool, closesMidPost);
        QFETCH(QString, notes);
        authtest::DeviceWorld world;
        testsupport::ScriptedHttpServer server;
        QVERIFY(server.isListening());
        LocalModeConfig::setLocalMode(server.url(u"/api"_s).toString(), u"demo"_s);
        server.respondJson("GET", "/api/settings", 200,
            QJsonObject { { u"success"_s, true },
                { u"data"_s, QJsonArray { ShopSettings(1, u"log_dubious"_s, u"log"_s, u"enabled"_s).toJson() } } });
        server.respondJson("POST", "/api/sales/calculate", 200, calculationAnswer(46.73, 3.27, 50));
        // The refund of 50.00 is split into 20.00 off the debt and 30.00 paid out. The bill number
        // is missing unless the row adds it.
        QJsonObject bill { { u"id"_s, 9 }, { u"total"_s, -50 }, { u"debt_reduced"_s, 20 }, { u"paid_out"_s, 30 } };
        if (withNumber)
            bill.insert(u"bill_number"_s, u"RF-9"_s);
        // The delay of 200 ms leaves time to destroy the state after the request has arrived and
        // before its answer does.
        server.respond("POST", "/api/sales/5/refund",
            testsupport::ScriptedResponse::json(201, QJsonObject { { u"success"_s, true }, { u"data"_s, bill } })
                .withDelay(closesMidPost ? 200 : 0));
        server.respondJson("POST", "/api/dubious-logs", 201,
            QJsonObject { { u"success"_s, true },
                { u"data"_s, QJsonObject { { u"id"_s, 1 }, { u"operation_type"_s, u"cancel_bill"_s } } } });
        SettingsProvider settings;
        run(settings.loadSettings(true));
        QCOMPARE(settings.getSettingValue(u"log_dubious"_s), std::optional<QString>(u"enabled"_s));
        DubiousLogProvider dubious;

        // The state lives on the heap so that the test can end its life in the middle of the
        // posting, as closing the screen would.
        auto *state = new RefundState(saleOf({ line(1, 3, 50) }), { nullptr, &settings, nullptr, &dubious });
        state->setQuantity(0, 1);
        QVERIFY(!run(state->calculate()).value->has_value());
        // The task is started without waiting for it, and its outcome is held apart from the
        // state, so it can still be read after the state is deleted.
        const auto outcome = authtest::start(state->process(RefundState::builtInCash()));
        if (closesMidPost) {
            // Waiting for one more request makes sure that the refund has reached the server
            // before the state goes; deleting earlier would test a refund that was never sent.
            QVERIFY(server.waitForRequests(server.requestCount() + 1));
            delete state;
            // Clearing the pointer makes the delete at the end of the test do nothing in this row.
            state = nullptr;
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY(outcome->value && outcome->value->ok);
        QCOMPARE(outcome->value->billNumber, withNumber ? u"RF-9"_s : QString());
        QCOMPARE(outcome->value->debtReduced, 20.0);
        QCOMPARE(outcome->value->paidOut, 30.0);
        // The record is a request of its own, so the check polls for it instead of expecting it at
        // the moment the outcome is done.
        QTRY_COMPARE(server.requestCount("POST", "/api/dubious-logs"), 1);
        const QJsonObject record = server.requests(u"/api/dubious-logs").first().jsonObject();
        QCOMPARE(record.value(u"operation_type"_s).toString(), u"cancel_bill"_s);
        QCOMPARE(record.value(u"notes"_s).toString(), notes);
        // The record holds the whole refund of 50.00, not just the 30.00 paid out, and refers to
        // sale 5 rather than to refund 9.
        QCOMPARE(record.value(u"amount"_s).toDouble(), 50.0);
        QCOMPARE(record.value(u"related_id"_s).toInteger(), 5);
        delete state;
    }
};

// The tests need an event loop for their network calls but no window, so this main creates a core
// application and runs without a display.
QTEST_GUILESS_MAIN(TestRefundState)
#include "tst_refund_state.moc"
