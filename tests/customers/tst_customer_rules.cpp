// The customer form's and the points dialog's checks, the record the form sends (an update clears
// what was emptied), the newest customers the counter's choice starts with, how a package report
// row and the report's filters read, and the customer import's strict tally.
#include "core/json_reader.h"
#include "models/customers/customer.h"
#include "models/customers/customer_form_rules.h"
#include "models/shared/import_result.h"
#include "providers/customers/customer_package_report_state.h"
#include "providers/selling/customer_selection.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using Check = std::optional<QString> (*)(const QString &);
// Lets a data row hold the check function itself in a QVariant, next to its input text. It has to
// stand at namespace scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(Check)

class TestCustomerRules final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One table serves nine checks: each row names the function to call, the raw text as typed and
    // the message expected. Lengths are tried on both sides of their limit (200 and 201, 20 and
    // 21), so moving a limit by one breaks a row.
    void fieldChecks_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        const Check name = customerform::checkName;
        const Check phone = customerform::checkPhone;
        const Check email = customerform::checkEmail;
        const Check tax = customerform::checkTaxId;
        const Check address = customerform::checkAddress;
        const Check debt = customerform::checkMaxDebt;
        const Check term = customerform::checkPaymentTerm;
        const Check points = customerform::checkPoints;
        const Check reason = customerform::checkReason;
        // Three characters as typed but only one after trimming, so the minimum of two has to be
        // measured on the trimmed text.
        QTest::newRow("name one char after trim") << name << u" ก "_s << u"ชื่อต้องมีอย่างน้อย 2 ตัวอักษร"_s;
        QTest::newRow("name 200") << name << QString(200, u'a') << QString();
        QTest::newRow("name 201") << name << QString(201, u'a') << u"ชื่อต้องไม่เกิน 200 ตัวอักษร"_s;
        QTest::newRow("phone 9") << phone << u"081234567"_s << u"เบอร์โทรต้องมี 10-20 หลัก"_s;
        QTest::newRow("phone 10") << phone << u"0812345678"_s << QString();
        // The phone text has 19 characters and is padded with one 9 to reach 20. Hyphens, blanks
        // and letters all count towards the length, although the message speaks of digits.
        QTest::newRow("phone 20 counts characters")
            << phone << u"081-234-5678 ext 12"_s.leftJustified(20, u'9') << QString();
        QTest::newRow("phone 21") << phone << QString(21, u'1') << u"เบอร์โทรต้องมี 10-20 หลัก"_s;
        // Blanks alone mean that no e-mail was given, which is accepted because the field is
        // optional.
        QTest::newRow("email empty") << email << u"  "_s << QString();
        QTest::newRow("email plain") << email << u" a.b+c@shop.co.th "_s << QString();
        QTest::newRow("email no dot") << email << u"a@shop"_s << u"รูปแบบอีเมลไม่ถูกต้อง"_s;
        QTest::newRow("email one-letter end") << email << u"a@shop.c"_s << u"รูปแบบอีเมลไม่ถูกต้อง"_s;
        QTest::newRow("tax empty") << tax << QString() << QString();
        QTest::newRow("tax 13") << tax << u"1234567890123"_s << QString();
        QTest::newRow("tax 12") << tax << u"123456789012"_s << u"เลขประจำตัวผู้เสียภาษีต้องมี 13 หลัก"_s;
        // The length is right at 13 but the last character is a letter, so counting characters is
        // not enough for a tax number.
        QTest::newRow("tax letters") << tax << u"123456789012x"_s << u"เลขประจำตัวผู้เสียภาษีต้องมี 13 หลัก"_s;
        // 1002 characters as typed and exactly 1000 once the outer blanks are gone, so this limit
        // too is measured after trimming.
        QTest::newRow("address 1000") << address << u" "_s + QString(1000, u'x') + u" "_s << QString();
        QTest::newRow("address 1001") << address << QString(1001, u'x') << u"ที่อยู่ต้องไม่เกิน 1000 ตัวอักษร"_s;
        QTest::newRow("debt 0") << debt << u"0"_s << QString();
        QTest::newRow("debt -1") << debt << u"-1"_s << u"กรุณากรอกจำนวนเงินที่ถูกต้อง"_s;
        QTest::newRow("debt abc") << debt << u"abc"_s << u"กรุณากรอกจำนวนเงินที่ถูกต้อง"_s;
        QTest::newRow("term 30") << term << u"30"_s << QString();
        QTest::newRow("term 2.5") << term << u"2.5"_s << u"กรุณากรอกจำนวนวันที่ถูกต้อง"_s;
        QTest::newRow("term -1") << term << u"-1"_s << u"กรุณากรอกจำนวนวันที่ถูกต้อง"_s;
        QTest::newRow("points spaced 10") << points << u" 10 "_s << QString();
        // Negative and fractional amounts are valid here, unlike in the credit limit and term
        // rows: an adjustment may also take points away. Only zero is refused.
        QTest::newRow("points -2.5") << points << u"-2.5"_s << QString();
        QTest::newRow("points empty") << points << u"  "_s << u"กรุณากรอกจำนวนแต้ม"_s;
        QTest::newRow("points abc") << points << u"abc"_s << u"กรุณากรอกตัวเลขที่ถูกต้อง"_s;
        QTest::newRow("points 0") << points << u"0"_s << u"จำนวนแต้มต้องไม่เป็น 0"_s;
        // Minus zero compares equal to zero as a number, so it gets the same refusal as a plain 0.
        QTest::newRow("points -0") << points << u"-0"_s << u"จำนวนแต้มต้องไม่เป็น 0"_s;
        QTest::newRow("reason two and spaces") << reason << u" ab  "_s << u"เหตุผลต้องมีอย่างน้อย 3 ตัวอักษร"_s;
        // A blank reason has its own message. Two letters get the "too short" one instead, so the
        // check for empty text must come before the one for length.
        QTest::newRow("reason empty") << reason << u" "_s << u"กรุณากรอกเหตุผล"_s;
        QTest::newRow("reason three") << reason << u"abc"_s << QString();
    }
    void fieldChecks()
    {
        QFETCH(Check, check);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // A check returns no value when it accepts the text. Turning that into an empty string
        // lets accepted and refused rows share one comparison.
        QCOMPARE(check(text).value_or(QString()), message);
    }

    // Follows one set of form entries through the whole chain: build() trims and converts them,
    // toCreateJson() and updateBody() shape the two requests, and notCleared() compares what was
    // sent with what came back.
    void recordSentAndClearedOnUpdate()
    {
        customerform::Entries entries;
        entries.name = u"  สมหญิง  "_s;
        entries.phone = u" 0899999999 "_s;
        // Blanks only: the built record must treat this as no e-mail, which the create and update
        // checks below both rely on.
        entries.email = u"   "_s;
        entries.birthDate = QDate(1990, 3, 5);
        entries.maxDebt = u"1500.50"_s;
        entries.paymentTerm = u" 30 "_s;
        const Customer record = customerform::build(entries, 7);
        QCOMPARE(record.name, u"สมหญิง"_s);
        QCOMPARE(record.phone, u"0899999999"_s);
        // People see the day first, while the request a few lines below carries the same date in
        // ISO order. The two formats must not be mixed up.
        QCOMPARE(customerform::formatDate(*entries.birthDate), u"05/03/1990"_s);

        const QJsonObject created = record.toCreateJson();
        QCOMPARE(created.value(u"birth_date").toString(), u"1990-03-05"_s);
        QCOMPARE(created.value(u"max_debt").toDouble(), 1500.5);
        QCOMPARE(created.value(u"default_payment_term").toInteger(), 30);
        // A create simply leaves an empty field out. There is no old value to clear, so it needs
        // no null.
        QVERIFY(!created.contains(u"email"));
        // An update sends what the user emptied as null, so the server clears it.
        const QJsonObject update = customerform::updateBody(record);
        // The e-mail was blank and the other three were never filled in, so all four must be
        // present as null. The key doubles as the failure message, which tells which field broke.
        for (const char *key : { "email", "address", "tax_id", "pricelist_id" })
            QVERIFY2(update.contains(QLatin1String(key)) && update.value(QLatin1String(key)).isNull(), key);
        QCOMPARE(update.value(u"max_debt").toDouble(), 1500.5);
        // The birth date was filled in, so the update may carry it or leave it out, but a null
        // would wipe it.
        QVERIFY(!update.contains(u"birth_date") || !update.value(u"birth_date").isNull());

        Customer kept = record;
        kept.email = u"old@shop.com"_s;
        // The first argument is what was sent, the second what the server kept. The e-mail was
        // emptied in the first and still has a value in the second, so it alone is reported.
        QCOMPARE(customerform::notCleared(record, kept), QStringList { u"email"_s });
        QVERIFY(customerform::notCleared(record, record).isEmpty());
    }

    // The opposite direction: a stored customer is turned back into the texts the form starts
    // with.
    void entriesOfAStoredCustomer()
    {
        Customer customer;
        customer.name = u"ก"_s;
        customer.maxDebt = 5000;
        customer.defaultPaymentTerm = 45;
        customer.birthDate = u"1990-07-05T00:00:00"_s;
        customerform::Entries entries = customerform::entriesOf(customer);
        // The limit is a real number and keeps one decimal when written out, so 5000 becomes
        // "5000.0". The term is a whole number and has none.
        QCOMPARE(entries.maxDebt, u"5000.0"_s);
        QCOMPARE(entries.paymentTerm, u"45"_s);
        QCOMPARE(entries.birthDate, std::optional<QDate>(QDate(1990, 7, 5)));
        // Text that is no date must leave the entry unset instead of holding an invalid QDate.
        customer.birthDate = u"วันเกิดไม่ทราบ"_s;
        QVERIFY(!customerform::entriesOf(customer).birthDate);
    }

    void newestTenOfTheFirstPage()
    {
        QList<Customer> customers;
        const QDateTime base(QDate(2025, 1, 1), QTime(8, 0));
        for (int i = 0; i < 15; ++i) {
            Customer c;
            c.id = i + 1;
            // 7 and 15 share no factor, so the 15 customers get each day offset from 0 to 14
            // exactly once: 0, 7, 14, 6, 13 and so on. Without ties the expected order is
            // unambiguous.
            c.createdAt = base.addDays((i * 7) % 15); // shuffled creation days
            customers.append(c);
        }
        const QList<Customer> newest = CustomerSelection::newest(customers, 10);
        QCOMPARE(newest.size(), 10);
        for (qsizetype i = 1; i < newest.size(); ++i)
            QVERIFY(newest.at(i - 1).createdAt >= newest.at(i).createdAt);
        // Offsets 14 down to 5 are the ten latest days. Checking both ends shows that the list was
        // sorted before it was cut, not after.
        QCOMPARE(newest.constFirst().createdAt, base.addDays(14));
        QCOMPARE(newest.constLast().createdAt, base.addDays(5));
    }

    void packageRowTexts_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("subtitle");
        // A quantity sent as the text "7.0" is still read as a number and shown without its
        // decimals. Minus three days reads as expired.
        QTest::newRow("expired, numeric text left") << QJsonObject { { u"days_until_expire"_s, -3 },
            { u"total_qty_remaining"_s, u"7.0"_s }, { u"customer_name"_s, u"ก"_s } }
                                                    << u"หมดอายุแล้ว"_s << true << u"สิทธิ์คงเหลือรวม: 7"_s << u"ก"_s;
        // A row without a day count is treated as expired, and without a name the subtitle falls
        // back to the customer's id.
        QTest::newRow("no days, no rights, no name") << QJsonObject { { u"customer_id"_s, 4 } } << u"หมดอายุแล้ว"_s
                                                     << true << u"สิทธิ์คงเหลือรวม: 0"_s << u"ลูกค้า ID: 4"_s;
        // Thirty days is the last urgent value and 31, in the next row, the first that is not. A
        // quantity that cannot be read counts as 0.
        QTest::newRow("30 days, unreadable text") << QJsonObject { { u"days_until_expire"_s, 30 },
            { u"total_qty_remaining"_s, u"มาก"_s }, { u"customer_id"_s, 5 } }
                                                  << u"30 วัน"_s << true << u"สิทธิ์คงเหลือรวม: 0"_s << u"ลูกค้า ID: 5"_s;
        // Half a right rounds up: 2.5 is shown as 3.
        QTest::newRow("31 days, rounded") << QJsonObject { { u"days_until_expire"_s, 31 },
            { u"total_qty_remaining"_s, 2.5 }, { u"customer_id"_s, 5 } }
                                          << u"31 วัน"_s << false << u"สิทธิ์คงเหลือรวม: 3"_s << u"ลูกค้า ID: 5"_s;
    }
    void packageRowTexts()
    {
        QFETCH(QJsonObject, row);
        QFETCH(QString, days);
        QFETCH(bool, urgent);
        QFETCH(QString, remaining);
        QFETCH(QString, subtitle);
        const int left = packagerow::daysLeft(row);
        QCOMPARE(packagerow::daysLeftText(left), days);
        QCOMPARE(packagerow::daysLeftUrgent(left), urgent);
        QCOMPARE(packagerow::remainingText(row), remaining);
        QCOMPARE(packagerow::subtitle(row), subtitle);
    }

    void packageRowUsableIgnoresTheExpiry()
    {
        // The time is passed in rather than taken from the clock, so the result does not depend on
        // the day the test runs.
        const QDateTime now(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
        QJsonObject row { { u"status"_s, u"active"_s }, { u"useable_status"_s, true },
            { u"expire_date"_s, u"2026-01-09T23:00:00Z"_s } };
        QVERIFY(packagerow::isUsable(row));
        // The package ended at 23:00 on the 9th, 13 hours before this now, and still counts as
        // usable above. The two questions are independent, and a caller that needs both must ask
        // both.
        QVERIFY(packagerow::isExpired(row, now));
        // The day is taken from the text without a change of time zone. In a zone seven hours
        // ahead of UTC a conversion would show the 10th.
        QCOMPARE(packagerow::_formatDate(row.value(u"expire_date").toString()), u"09/01/2026"_s); // as written
        // This row has no package name, so the title falls back to the general word for a package.
        QCOMPARE(packagerow::title(row), u"แพคเกจ"_s);
        row.insert(u"useable_status"_s, u"true"_s); // only the JSON true counts
        QVERIFY(!packagerow::isUsable(row));
    }

    void filterSummaries()
    {
        PackagesFilter packages;
        QCOMPARE(CustomerPackageReportState::packagesSummary(packages), QString()); // 365 days is no filter
        // False is a choice of its own and must appear in the summary, unlike the state where
        // nothing was chosen.
        packages.useableStatus = false;
        QCOMPARE(CustomerPackageReportState::packagesSummary(packages), u"ตัวกรอง: ใช้งานไม่ได้"_s);
        UsageLogsFilter logs;
        logs.endDate = QDate(2026, 2, 3);
        QCOMPARE(CustomerPackageReportState::usageLogsSummary(logs), u"ตัวกรอง: ถึงวันที่: 03/02/2026"_s);
        logs.customerId = 8;
        logs.startDate = QDate(2026, 3, 1); // after the end: shown and sent as it is
        // The parts follow a fixed order, customer, start, end, although the end date was set
        // first here.
        QCOMPARE(CustomerPackageReportState::usageLogsSummary(logs),
            u"ตัวกรอง: ลูกค้า ID: 8, จากวันที่: 01/03/2026, ถึงวันที่: 03/02/2026"_s);
        // An empty paging object still means one page, so a report without rows reads as page 1 of
        // 1 and not of 0.
        QCOMPARE(ReportPaging::fromJson({}).totalPages, 1);
        QCOMPARE(ReportPaging::fromJson({}).total, 0);
    }

    void importTallyIsStrict_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<bool>("readable");
        QTest::newRow("absent counts are 0") << QJsonObject {} << true;
        // JSON has a single number type, so a count may arrive as 3.0. It is accepted because it
        // has no fraction, while 2.5 in the next row is refused.
        QTest::newRow("whole real") << QJsonObject { { u"imported"_s, 3.0 } } << true;
        QTest::newRow("fraction") << QJsonObject { { u"imported"_s, 2.5 } } << false;
        QTest::newRow("text count") << QJsonObject { { u"total"_s, u"4"_s } } << false;
        // The strict reading looks inside the list as well: each error must be a text, and the
        // number 1 is not.
        QTest::newRow("error not a text") << QJsonObject { { u"errors"_s, QJsonArray { 1 } } } << false;
    }
    void importTallyIsStrict()
    {
        QFETCH(QJsonObject, data);
        QFETCH(bool, readable);
        // The strict reader reports trouble by throwing, so the flag stays true unless a JsonError
        // arrives. Any other exception is not caught here and does not pass as a refusal.
        bool read = true;
        try {
            ImportResult::fromJsonStrict(data);
        } catch (const core::JsonError &) {
            read = false;
        }
        QCOMPARE(read, readable);
        // The lenient reading of the product import takes them all.
        ImportResult::fromJson(data);
    }

    void importSuccessRate()
    {
        ImportResult result;
        // With a total of 0 the rate must not divide. It is 0.0, and the status is a failure
        // rather than an empty success.
        QCOMPARE(result.successRate(), 0.0); // nothing processed
        QCOMPARE(result.status(), ImportResult::Status::Failure);
        // Updated rows count as successes beside imported ones: 3 + 2 of 5 gives 100 percent.
        result = ImportResult::fromJsonStrict(
            { { u"imported"_s, 3 }, { u"updated"_s, 2 }, { u"failed"_s, 0 }, { u"total"_s, 5 } });
        QCOMPARE(result.successRate(), 100.0);
        QCOMPARE(result.status(), ImportResult::Status::Success);
        // The missing imported and updated counts are read as 0, so 4 failures of 4 give a rate of
        // 0.
        result = ImportResult::fromJsonStrict({ { u"failed"_s, 4 }, { u"total"_s, 4 } });
        QCOMPARE(result.successRate(), 0.0);
        QCOMPARE(result.status(), ImportResult::Status::Failure);
    }
};

// These tests touch no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCustomerRules)
#include "tst_customer_rules.moc"
