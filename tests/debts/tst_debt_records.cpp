// What the debt screens read from the records and send: the debt calls' queries and bodies, the
// day badges and the overdue mark against a fixed clock, the payment amount field, the payment
// records' amounts and bill lines, the debt turned into a printed sale, the logo addresses and
// the documents' file names, and the pay-later form keeping a due date picked early.
#include "core/clock.h"
#include "core/json_reader.h"
#include "providers/checkout/debt_payment_state.h"
#include "providers/debts/debt_documents.h"
#include "providers/debts/debt_print_records.h"
#include "providers/sales/sale_reprint.h"
#include "providers/shared/document_details.h"
#include "services/api/api_exceptions.h"
#include "services/debts/debt_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Text that fails to parse, or JSON that isn't an object, gives an empty object instead of an
// error. A typo in a literal therefore shows up as missing fields in the checks that follow.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Pairs are joined in the order the query yields them, with nothing percent-encoded, so the
// expected texts pin the order of the keys as well as their values.
QString queryText(const ApiQuery &query)
{
    QStringList parts;
    for (const auto &[key, value] : query)
        parts << key + u'=' + value.toString();
    return parts.join(u'&');
}

// Text without an offset is read as local time. Due dates and the "now" they are measured against
// both come through here, so they share one zone. Text that doesn't match the ISO form gives an
// invalid QDateTime.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row, with QFETCH reading a column by its name and QTEST
// comparing against one. Column names in the two slots must therefore match exactly. The checks
// need no server: queries and bodies are only built, and the current time is passed in.
class TstDebtRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty status, customer 0 and 0 days stand for "not given" in these rows; the test slot
    // leaves those filters unset. The page size of 20 is in every expected text though no row sets
    // it, so debtQuery supplies it.
    void theDebtQueryCarriesTheFiltersGiven_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("customer");
        QTest::addColumn<bool>("overdue");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no filter") << 1 << QString() << qint64(0) << false << 0 << u"page=1&per_page=20"_s;
        QTest::newRow("status and customer")
            << 2 << u"partial"_s << qint64(5) << false << 0 << u"page=2&per_page=20&status=partial&customer_id=5"_s;
        QTest::newRow("overdue") << 1 << QString() << qint64(0) << true << 0
                                 << u"page=1&per_page=20&due_date_filter=overdue"_s;
        // Both filters share the key due_date_filter, so only one can be sent. With overdue set,
        // the 7 days must leave no coming_due_days behind either.
        QTest::newRow("overdue wins over days")
            << 1 << QString() << qint64(0) << true << 7 << u"page=1&per_page=20&due_date_filter=overdue"_s;
        QTest::newRow("due soon") << 3 << QString() << qint64(0) << false << 30
                                  << u"page=3&per_page=20&due_date_filter=coming_due&coming_due_days=30"_s;
        QTest::newRow("no days") << 1 << QString() << qint64(0) << false << 0 << u"page=1&per_page=20"_s;
    }
    void theDebtQueryCarriesTheFiltersGiven()
    {
        QFETCH(int, page);
        QFETCH(QString, status);
        QFETCH(qint64, customer);
        QFETCH(bool, overdue);
        QFETCH(int, days);
        // Each filter is assigned only when its row holds a real value, so the rows also check
        // that an untouched filter adds no key to the query.
        DebtQuery filters;
        if (!status.isEmpty())
            filters.status = status;
        if (customer)
            filters.customerId = customer;
        filters.overdue = overdue;
        if (days)
            filters.dueSoonDays = days;
        QTEST(queryText(DebtService::debtQuery(page, filters)), "expected");
    }

    // For one sale the paid amount goes out twice, as amount and as sale_paid_amount, beside the
    // sale's own total: here 100 paid of 250.5. For several sales the three single-sale keys must
    // be absent, since one id or total can't speak for all of them.
    void theDebtPaymentBodyNamesOneSaleOnlyWhenThereIsOne()
    {
        const QJsonObject one = DebtService::debtPaymentBody(2, 100, 250.5, qint64(7), std::nullopt);
        QCOMPARE(one.value(u"sale_ids").toArray(), (QJsonArray { 7 }));
        QCOMPARE(one.value(u"amount").toDouble(), 100.0);
        QCOMPARE(one.value(u"payment_type").toInt(), 2);
        QCOMPARE(one.value(u"sale_id").toInteger(), 7);
        QCOMPARE(one.value(u"sale_paid_amount").toDouble(), 100.0);
        QCOMPARE(one.value(u"total_amount").toDouble(), 250.5);

        const QJsonObject three
            = DebtService::debtPaymentBody(1, 1350.5, 1350.5, std::nullopt, QList<qint64> { 1, 2, 3 });
        // The extra parentheses are needed: the preprocessor doesn't treat braces as grouping, so
        // the commas in the list would otherwise split the macro's arguments.
        QCOMPARE(three.value(u"sale_ids").toArray(), (QJsonArray { 1, 2, 3 }));
        for (const char16_t *key : { u"sale_id", u"sale_paid_amount", u"total_amount" })
            QVERIFY(!three.contains(QStringView(key)));
        // The list wins over the one id; a list of one is one sale.
        const QJsonObject listed = DebtService::debtPaymentBody(1, 50, 50, qint64(9), QList<qint64> { 4 });
        QCOMPARE(listed.value(u"sale_id").toInteger(), 4);
    }

    void aDebtPaymentWithoutSalesOrAmountIsRefusedBeforeAnyRequest_data()
    {
        QTest::addColumn<bool>("withSale");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("no sale") << false << 10.0 << u"ต้องระบุ saleId หรือ saleIds"_s;
        QTest::newRow("zero") << true << 0.0 << u"จำนวนเงินไม่ถูกต้อง"_s;
        QTest::newRow("negative") << true << -5.0 << u"จำนวนเงินไม่ถูกต้อง"_s;
        // NaN compares false with every number, so a check written only as "amount <= 0" would let
        // it through. This row holds the refusal to cover it.
        QTest::newRow("not a number") << true << qQNaN() << u"จำนวนเงินไม่ถูกต้อง"_s;
    }
    void aDebtPaymentWithoutSalesOrAmountIsRefusedBeforeAnyRequest()
    {
        QFETCH(bool, withSale);
        QFETCH(double, amount);
        const std::optional<qint64> sale = withSale ? std::optional<qint64>(1) : std::nullopt;
        // Caught by hand because the message is compared too, not just the exception's type. QFAIL
        // leaves the slot by returning, so the catch below doesn't swallow it.
        try {
            DebtService::debtPaymentBody(1, amount, 10, sale, std::nullopt);
            QFAIL("no refusal");
        } catch (const AppError &refusal) {
            QTEST(refusal.message(), "message");
        }
        // An empty list is no sale either.
        QVERIFY_THROWS_EXCEPTION(AppError, DebtService::debtPaymentBody(1, 10, 10, std::nullopt, QList<qint64>()));
    }

    void theDayBadgesCountWholeDaysTowardZero_data()
    {
        // An empty text in either badge column means that no badge is shown.
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QString>("overdue");
        QTest::addColumn<QString>("dueSoon");
        // Seen at 15:00 on 16 December.
        QTest::newRow("midnight tomorrow") << at(u"2026-12-17T00:00:00"_s) << QString() << u"วันนี้"_s;
        QTest::newRow("midnight today") << at(u"2026-12-16T00:00:00"_s) << QString() << u"วันนี้"_s;
        // Midnight yesterday is 39 hours back, which is one whole day. The two rows above are 9
        // hours ahead and 15 hours back; both cut to zero days and so read as today.
        QTest::newRow("midnight yesterday") << at(u"2026-12-15T00:00:00"_s) << u"เกิน 1 วัน"_s << QString();
        QTest::newRow("ten days ago") << at(u"2026-12-06T00:00:00"_s) << u"เกิน 10 วัน"_s << QString();
        // 16:00 is an hour past the viewing time, giving 5 days and 1 hour. Midnight on the same
        // date would be 4 days and 9 hours, and count as 4.
        QTest::newRow("in five days") << at(u"2026-12-21T16:00:00"_s) << QString() << u"อีก 5 วัน"_s;
        QTest::newRow("no due date") << QDateTime() << QString() << QString();
    }
    void theDayBadgesCountWholeDaysTowardZero()
    {
        QFETCH(QDateTime, due);
        const QDateTime now = at(u"2026-12-16T15:00:00"_s);
        const std::optional<QDateTime> dueDate = due.isValid() ? std::optional(due) : std::nullopt;
        // Every due date goes through both functions, so a badge that turns up on the wrong side
        // fails as surely as a missing one.
        QTEST(debts::overdueBadge(dueDate, now).value_or(QString()), "overdue");
        QTEST(debts::dueSoonBadge(dueDate, now).value_or(QString()), "dueSoon");
    }

    void aDebtIsOverdueFromTheDayAfterItsDueDay()
    {
        // Must be set up before Clock::now() is read below, or the fixed dates in these checks
        // would be measured against the real day.
        const core::TestClock clock(at(u"2026-12-16T08:00:00"_s));
        const QDateTime now = core::Clock::now();
        // Due today: "วันนี้" on its card, not overdue, until the day is over.
        QVERIFY(!debts::isOverdue(parse(R"({"status": "debt", "due_date": "2026-12-16"})"), now));
        QVERIFY(
            !debts::isOverdue(parse(R"({"status": "debt", "due_date": "2026-12-16"})"), at(u"2026-12-16T23:59:59"_s)));
        QVERIFY(debts::isOverdue(parse(R"({"status": "debt", "due_date": "2026-12-15"})"), now));
        QVERIFY(debts::isOverdue(parse(R"({"due_date": "2026-12-15"})"), now)); // no status
        // Six days past its date but completed, so the status rules it out. The check above shows
        // the reverse: a missing status still counts as owing.
        QVERIFY(!debts::isOverdue(parse(R"({"status": "completed", "due_date": "2026-12-10"})"), now));
        QVERIFY(!debts::isOverdue(parse(R"({"status": "partial", "due_date": "2026-12-17"})"), now));
        QVERIFY(!debts::isOverdue(parse(R"({"status": "debt"})"), now));
    }

    // The field keeps the longest valid start of the text and drops the rest from the first
    // character that doesn't fit; it doesn't pick digits out from further on. That is why "-5"
    // leaves nothing rather than 5.
    void theAmountFieldKeepsDigitsAndTwoDecimals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("payable");
        QTest::newRow("letters") << u"12a"_s << u"12"_s << true;
        QTest::newRow("third decimal") << u"10.255"_s << u"10.25"_s << true;
        // The comma ends the amount, so pasting 1,500 leaves a payable 1, not 1500.
        QTest::newRow("pasted grouping") << u"1,500"_s << u"1"_s << true;
        QTest::newRow("second point") << u"3.5.1"_s << u"3.5"_s << true;
        QTest::newRow("empty") << QString() << QString() << false;
        // What may stand in the field and what may be paid are separate rules: "0.00" and a lone
        // point are kept as typed, yet neither gives an amount.
        QTest::newRow("zero") << u"0.00"_s << u"0.00"_s << false;
        QTest::newRow("a point alone") << u"."_s << u"."_s << false;
        QTest::newRow("minus") << u"-5"_s << QString() << false;
        // Only the digits 0 to 9 count. QChar::isDigit accepts Thai digits too, so a filter built
        // on it would break this row.
        QTest::newRow("Thai digits") << u"๑๒"_s << QString() << false;
    }
    void theAmountFieldKeepsDigitsAndTwoDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(debts::amountFieldText(typed), kept);
        QTEST(debts::payableAmount(kept).has_value(), "payable");
        // The starting text has two decimals and no grouping comma. The field's own rule would cut
        // "1,350.50" down to "1".
        QCOMPARE(debts::amountFieldStart(125), u"125.00"_s);
        QCOMPARE(debts::amountFieldStart(1350.5), u"1350.50"_s);
    }

    void aPaymentShowsItsPaidAmountAndBills_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("bills");
        // A paid amount of 0 is a real value and is shown, so the fallback to amount must test for
        // a missing or null value, not for zero. Without a payment number, the id after "#" stands
        // in.
        QTest::newRow("paid 0 wins") << uR"({"id": 4, "sale_paid_amount": 0, "amount": 500, "bill_numbers": ["B1"]})"_s
                                     << u"฿0.00"_s << u"#4"_s << u"เลขที่บิล: B1"_s;
        // Null counts as missing, so amount is used, and it may arrive as text: "1500.5" is read
        // as a number and shown with grouping and two decimals.
        QTest::newRow("null paid")
            << uR"({"sale_paid_amount": null, "amount": "1500.5", "debt_payment_number": "DP-1"})"_s << u"฿1,500.50"_s
            << u"DP-1"_s << u"เลขที่บิล: -"_s;
        QTest::newRow("neither") << uR"({"id": 9, "bill_numbers": []})"_s << u"฿0.00"_s << u"#9"_s << u"เลขที่บิล: -"_s;
        // The first bill is named and the others are counted: three bills give B1 and +2. With
        // neither a payment number nor an id, the receipt number is a bare "#".
        QTest::newRow("three bills") << uR"({"amount": 10, "bill_numbers": ["B1", "B2", "B3"]})"_s << u"฿10.00"_s
                                     << u"#"_s << u"เลขที่บิล: B1 +2 อื่นๆ"_s;
        QTest::newRow("bills not a list")
            << uR"({"amount": 10, "bill_numbers": "B1"})"_s << u"฿10.00"_s << u"#"_s << u"เลขที่บิล: -"_s;
    }
    void aPaymentShowsItsPaidAmountAndBills()
    {
        QFETCH(QString, json);
        const QJsonObject payment = QJsonDocument::fromJson(json.toUtf8()).object();
        QTEST(debts::baht(debts::paidAmountOf(payment)), "amount");
        QTEST(debts::receiptNumberOf(payment), "number");
        QTEST(debts::billNumbersLine(payment.value(u"bill_numbers")), "bills");
    }

    void statusesAndPaymentTypesReadTheirTexts()
    {
        QCOMPARE(debts::statusText(u"debt"_s), u"เป็นหนี้อยู่"_s);
        // An unknown status shows its raw code in grey, while an unknown payment type, checked
        // below, shows a fixed text instead.
        QCOMPARE(debts::statusText(u"pending"_s), u"pending"_s);
        QCOMPARE(debts::statusTone(u"pending"_s), debts::Tone::grey);
        QCOMPARE(debts::paymentTypeText(QJsonValue(3)), u"โอนเข้าบัญชี"_s);
        QCOMPARE(debts::paymentTypeTone(QJsonValue(3)), debts::Tone::purple);
        // Out of range, null, fractional and text values are all unknown types. 2.5 must not be
        // cut to 2, and the text "1" must not be read as type 1.
        for (const QJsonValue &other : { QJsonValue(5), QJsonValue(), QJsonValue(2.5), QJsonValue(u"1"_s) }) {
            QCOMPARE(debts::paymentTypeText(other), u"ไม่ระบุ"_s);
            QCOMPARE(debts::paymentTypeTone(other), debts::Tone::grey);
        }
        Sale partial;
        partial.id = 3;
        partial.status = u"partial"_s;
        QVERIFY(!debts::isSelectable(partial));
        Sale owed;
        owed.id = 4;
        owed.status = u"debt"_s;
        QVERIFY(debts::isSelectable(owed));
        // The status is still "debt", so only the missing id can refuse the sale here.
        owed.id.reset();
        QVERIFY(!debts::isSelectable(owed));
        QCOMPARE(debts::billTitle(partial), u"เลขบิล 3"_s);
        // With no remaining amount the whole total of 80 is owed; once a remaining amount is set,
        // it wins and 30 is owed.
        partial.total = 80;
        QCOMPARE(debts::owedOf(partial), 80.0);
        partial.remainingAmount = 30;
        QCOMPARE(debts::owedOf(partial), 30.0);
    }

    void theDebtBecomesTheSaleItsDocumentsPrint()
    {
        const QDateTime now = at(u"2026-12-16T15:00:00"_s);
        // The record mixes forms on purpose: the bill number is a number that must become text,
        // the subtotal, a price and a discount are texts that must become numbers, and the flags
        // are 1 rather than true. The second item lacks its product fields, to show their
        // fallbacks.
        const QJsonObject debt = parse(R"({"id": 12, "bill_number": 1001, "status": "partial",
            "created_at": "2026-12-01T10:30:00", "cashier_id": 3, "cashier_name": "cashier", "customer_id": 2,
            "customer": {"name": "ร้านส่งดี", "phone": "0822222222"}, "subtotal": "467.29", "tax": 32.71, "total": 500,
            "has_discount": 1, "discounts": [{"id": 1, "amount": "20", "description": null}],
            "items": [{"product_id": 11, "product_name": "ข้าว", "quantity": 1.5, "price": "189", "total": 283.5,
                       "is_weight": 1}, {"quantity": 2, "price": 10}],
            "payment_summary": {"total_paid": 200, "remaining": 300}, "due_date": "2026-12-31",
            "sale_note1": "PO-77"})");
        const Sale sale = debts::convertToSale(debt, now);
        QCOMPARE(sale.id, std::optional<qint64>(12));
        QCOMPARE(sale.billNumber, std::optional<QString>(u"1001"_s));
        QCOMPARE(sale.items.size(), 2);
        QCOMPARE(sale.items[0].productId, 11);
        QCOMPARE(sale.items[0].price, 189.0);
        // The item carries no tax key, so useTax being true is the default.
        QVERIFY(sale.items[0].isWeight && sale.items[0].useTax);
        QCOMPARE(sale.items[1].productId, 0);
        QCOMPARE(sale.items[1].productName, QString());
        QVERIFY(!sale.items[1].isWeight);
        // The debt lists no payments, yet the sale gets one cash line of 0. The 200 already paid
        // is carried by paidAmount, taken from payment_summary, and not by this line.
        QCOMPARE(sale.payments.size(), 1);
        QCOMPARE(sale.payments[0].methodName, u"เงินสด"_s);
        QCOMPARE(sale.payments[0].amount, 0.0);
        QCOMPARE(sale.subtotal, 467.29);
        QCOMPARE(sale.total, 500.0);
        QCOMPARE(sale.status, u"partial"_s);
        QCOMPARE(sale.cashierId, std::optional<qint64>(3));
        QCOMPARE(sale.customerName, std::optional<QString>(u"ร้านส่งดี"_s));
        QVERIFY(sale.hasDiscount && sale.isDebt && !sale.isRefund);
        QCOMPARE(sale.discounts.size(), 1);
        QCOMPARE(sale.discounts[0].amount, 20.0);
        QCOMPARE(sale.discounts[0].description, QString());
        QCOMPARE(sale.paidAmount, std::optional<double>(200));
        QCOMPARE(sale.remainingAmount, std::optional<double>(300));
        QCOMPARE(sale.dueDate->date(), QDate(2026, 12, 31));
        QCOMPARE(sale.saleNote1, std::optional<QString>(u"PO-77"_s));
        // A note that is absent stays unset rather than becoming an empty text.
        QVERIFY(!sale.saleNote2);

        // What is missing falls back; the creation time is now.
        const Sale bare = debts::convertToSale(QJsonObject(), now);
        // Id and remaining amount fall back to a set 0, not to an unset value, whereas the due
        // date stays unset.
        QCOMPARE(bare.id, std::optional<qint64>(0));
        QCOMPARE(bare.status, u"debt"_s);
        QCOMPARE(bare.createdAt, std::optional<QDateTime>(now));
        QVERIFY(!bare.dueDate && !bare.hasDiscount && bare.items.isEmpty());
        QCOMPARE(bare.remainingAmount, std::optional<double>(0));

        // A text where an id must be an integer fails the print.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, debts::convertToSale(parse(R"({"customer_id": "2"})"), now));
        QVERIFY_THROWS_EXCEPTION(
            core::JsonError, debts::convertToSale(parse(R"({"items": [{"product_id": "x"}]})"), now));
    }

    void aDebtWithACustomerMapPrintsItWithoutALookup()
    {
        // No server runs: a lookup would fail and leave the name out.
        const auto customer = QCoro::waitFor(debtdocs::customerOf(parse(R"({"customer_id": 2,
            "customer": {"name": "สมชาย"}})")));
        QCOMPARE(customer.name, std::optional<QString>(u"สมชาย"_s));
        QVERIFY(!customer.phone && !customer.taxId);
        // A debt with no customer at all gives an empty customer and doesn't throw.
        const auto none = QCoro::waitFor(debtdocs::customerOf(QJsonObject()));
        QVERIFY(!none.name && !none.address);
    }

    void theLogoAddressDropsOnlyATrailingApi_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative") << u"uploads/logo.png"_s << u"http://shop.local:8080/api"_s
                                  << u"http://shop.local:8080/uploads/logo.png"_s;
        // With or without a leading slash, the logo path is joined to the base by exactly one.
        QTest::newRow("rooted") << u"/uploads/logo.png"_s << u"http://shop.local:8080/api"_s
                                << u"http://shop.local:8080/uploads/logo.png"_s;
        // Removing every "/api" would also hit the host, since "//api" contains it, and leave
        // "https:/.shop.example". Only the one at the end may go.
        QTest::newRow("an api host") << u"uploads/logo.png"_s << u"https://api.shop.example/api"_s
                                     << u"https://api.shop.example/uploads/logo.png"_s;
        QTest::newRow("an api folder") << u"/logo.png"_s << u"https://shop.example/apis/api"_s
                                       << u"https://shop.example/apis/logo.png"_s;
        QTest::newRow("absolute") << u"https://cdn.example/l.png"_s << u"https://api.shop.example/api"_s
                                  << u"https://cdn.example/l.png"_s;
        QTest::newRow("empty") << QString() << u"https://api.shop.example/api"_s << QString();
    }
    void theLogoAddressDropsOnlyATrailingApi()
    {
        QFETCH(QString, logo);
        QFETCH(QString, base);
        // value_or turns an unset address into an empty text, so the empty row doesn't tell the
        // two apart.
        QTEST(SaleReprint::a4LogoUrl(logo, base).value_or(QString()), "expected");
        // The quotation's document shares the rule.
        QTEST(docdetails::logoAddress(logo, base).value_or(QString()), "expected");
    }

    void theDocumentsAreNamedAfterTheirNumbers()
    {
        QCOMPARE(debts::invoiceFileName(parse(R"({"bill_number": "INV-1"})")), u"invoice_INV-1.pdf"_s);
        // A slash in the number would split the file name into a folder and a file, so it becomes
        // an underscore.
        QCOMPARE(debts::dotMatrixFileName(parse(R"({"bill_number": "INV/1"})")), u"invoice_dotmatrix_INV_1.pdf"_s);
        QCOMPARE(debts::paymentReceiptFileName(parse(R"({"debt_payment_number": "DP-0001"})"), 5),
            u"payment_receipt_DP-0001.pdf"_s);
        // The payment's id, 5, names the file only when the record has no number of its own.
        QCOMPARE(debts::paymentReceiptFileName(QJsonObject(), 5), u"payment_receipt_5.pdf"_s);
    }

    void aDueDatePickedBeforeTheCustomersArriveIsKept()
    {
        const QDateTime now = at(u"2026-12-16T15:00:00"_s);
        Customer customer;
        customer.id = 2;
        customer.name = u"ร้านส่งดี"_s;
        // A term of 30 days from 16 December gives 15 January. The date picked below is 5 January,
        // so a form that recalculated when the customers arrive would be caught.
        customer.defaultPaymentTerm = 30;
        DebtPaymentState form(500, customer, now);
        const QDateTime picked = at(u"2027-01-05T00:00:00"_s);
        // The order matters: the date is picked first and the customers are loaded after it, which
        // is the moment the pick could be lost.
        form.setDueDate(picked);
        form.setLoadedCustomers({ customer }, now);
        QCOMPARE(form.dueDate(), picked);
        // Choosing a customer afterwards works the date out from its term again.
        Customer other = customer;
        other.id = 3;
        other.defaultPaymentTerm = 15;
        form.choose(other, now);
        // 16 December plus the new customer's 15 days is 31 December, so choosing a customer does
        // replace the picked date.
        QCOMPARE(form.dueDate().date(), QDate(2026, 12, 31));
    }
};

// Runs on a QCoreApplication, so no display is needed, while there is still an event loop for the
// coroutine waits. The moc include after it is required because the Q_OBJECT class is declared in
// a .cpp file.
QTEST_GUILESS_MAIN(TstDebtRecords)
#include "tst_debt_records.moc"
