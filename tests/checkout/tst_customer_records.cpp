// The customer, points-ledger and package records: what a read requires, its defaults, the
// strict kinds, the round trip a held bill relies on, the create body and package activity.
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/customers/customer.h"
#include "models/customers/customer_package.h"
#include "models/selling/sale_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A fixture that is not valid JSON, or not an object at its root, comes back as an empty object. A
// typo here therefore shows up as missing fields, not as a parse error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestCustomerRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimalCustomerTakesDefaults()
    {
        // The clock is never handed to fromJson(), yet the missing stamps below must equal its
        // time, so it has to exist before the read and outlive the comparisons.
        const core::TestClock clock(QDateTime(QDate(2025, 1, 15), QTime(9, 5)));
        const Customer c = Customer::fromJson(parse(R"({"id":4,"name":"ก","phone":"08"})"));
        QCOMPARE(c.totalPoints, 0.0);
        QCOMPARE(c.creditBalance, 0.0);
        QVERIFY(c.isActive);
        // Unset optionals stay empty instead of becoming zero, which keeps "no debt limit given"
        // apart from a limit of 0.
        QVERIFY(!c.pricelistId && !c.maxDebt && !c.defaultPaymentTerm && !c.recentPoints);
        QCOMPARE(c.createdAt, clock.current());
        QCOMPARE(c.updatedAt, clock.current());
        QCOMPARE(Customer::fromJson(parse(R"({"id":4,"name":"ก","phone":"08","credit_balance":-250.5})")).creditBalance,
            -250.5);
        // A stamp of the wrong JSON type is tolerated: the number 12 falls back to the clock, and
        // a numeric deleted_at reads as not deleted. Text that is no date is refused instead, as
        // the "bad deleted_at" row shows.
        QCOMPARE(Customer::fromJson(parse(R"({"id":4,"name":"ก","phone":"08","created_at":12})")).createdAt,
            clock.current());
        QVERIFY(!Customer::fromJson(parse(R"({"id":4,"name":"ก","phone":"08","deleted_at":5})")).deletedAt);
    }

    // Each row breaks one thing in an otherwise acceptable customer, so the exception can be put
    // down to that field. Keep id, name and phone valid in a new row unless one of them is its
    // subject.
    void customerReadRefuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no phone") << QByteArray(R"({"id":1,"name":"a"})");
        QTest::newRow("null name") << QByteArray(R"({"id":1,"name":null,"phone":"1"})");
        QTest::newRow("id as text") << QByteArray(R"({"id":"1","name":"a","phone":"1"})");
        QTest::newRow("points as text") << QByteArray(R"({"id":1,"name":"a","phone":"1","total_points":"5"})");
        QTest::newRow("term fractional") << QByteArray(R"({"id":1,"name":"a","phone":"1","default_payment_term":1.5})");
        QTest::newRow("bad deleted_at") << QByteArray(R"({"id":1,"name":"a","phone":"1","deleted_at":"soon"})");
        QTest::newRow("recent not objects") << QByteArray(R"({"id":1,"name":"a","phone":"1","recent_points":[1]})");
    }
    void customerReadRefuses()
    {
        QFETCH(QByteArray, json);
        // Malformed row text would parse to an empty object, which also throws for its missing
        // phone, so a mistyped row can pass for the wrong reason.
        QVERIFY_THROWS_EXCEPTION(core::JsonError, Customer::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void customerRoundTripsWithItsLedger()
    {
        // The two stamps differ on purpose: one has milliseconds and a zone, the other a space as
        // separator and no seconds. Both must be readable.
        const Customer read = Customer::fromJson(parse(R"({"id":7,"name":"ร้าน","phone":"02","email":"a@b",
            "total_points":12,"created_at":"2025-01-02T03:04:05.678Z","updated_at":"2025-01-02 10:00",
            "recent_points":[{"id":1,"customer_id":7,"points":5.5,"type":"earned","created_at":"2025-01-01T00:00:00Z"}],
            "pricelist_id":2,"pricelist_name":"ส่ง","credit_balance":100,"max_debt":0,"default_payment_term":30})"));
        const QJsonObject written = read.toJson();
        // The input has 13 keys, so at least five of the 18 written were not supplied. A field
        // added to toJson() changes this number.
        QCOMPARE(written.size(), 18);
        QCOMPARE(written.value(u"created_at").toString(), u"2025-01-02T03:04:05.678Z"_s);
        const Customer again = Customer::fromJson(written);
        // The JSON forms are compared because == on customers looks at the id alone and would miss
        // a lost field.
        QCOMPARE(again.toJson(), written);
        QCOMPARE(again.recentPoints->first().points, 5.5);
        // A limit of 0 must come back as 0, not as an empty optional.
        QCOMPARE(again.maxDebt, std::optional<double>(0));
        QCOMPARE(read.toString(), u"Customer{id: 7, name: ร้าน, phone: 02, totalPoints: 12.0}"_s);
    }

    void equalityIsById()
    {
        Customer a;
        a.id = 3;
        a.name = u"a"_s;
        Customer b = a;
        b.name = u"b"_s;
        QVERIFY(a == b);
        // Equal values must hash alike, or QHash and QSet lookups break. As a result, two
        // customers with one id count as the same key even when their names differ.
        QCOMPARE(qHash(a), qHash(b));
    }

    void createBodyCarriesOnlyWhatIsSet()
    {
        Customer c;
        // A null string counts as not set and is left out, while the zero debt limit below is a
        // real value and is sent.
        c.email = QString();
        c.maxDebt = 0;
        const QJsonObject body = c.toCreateJson();
        // QJsonObject::keys() is sorted, so the expected list must be alphabetical. Name and phone
        // are written even though they were never filled in.
        QCOMPARE(body.keys(), (QStringList { u"max_debt"_s, u"name"_s, u"phone"_s }));
        QCOMPARE(body.value(u"max_debt").toDouble(), 0.0);
        c.maxDebt.reset();
        c.pricelistId = 2;
        c.taxId = u"123"_s;
        QCOMPARE(c.toCreateJson().keys(), (QStringList { u"name"_s, u"phone"_s, u"pricelist_id"_s, u"tax_id"_s }));
    }

    void packageActivityAndQuantities()
    {
        const core::TestClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
        const QString stamps = uR"("created_at":"2025-01-01T00:00:00","updated_at":"2025-01-01T00:00:00")"_s;
        // Puts the shared stamps before the given members, with a comma between, so extra must
        // hold at least one member or the text is not valid JSON.
        const auto package = [&stamps](const QString &extra) {
            return CustomerPackage::fromJson(
                QJsonDocument::fromJson((u"{"_s + stamps + u","_s + extra + u"}"_s).toUtf8()).object());
        };
        // Expiry is compared with the clock, set to 12:00: a package ending at 12:01 is active,
        // and one ending at exactly 12:00 has already expired.
        QVERIFY(
            package(uR"("status":"active","useable_status":true,"expire_date":"2025-03-01T12:01:00")"_s).isActive());
        QVERIFY(
            !package(uR"("status":"active","useable_status":true,"expire_date":"2025-03-01T12:00:00")"_s).isActive());
        // A missing status defaults to active but a missing useable_status to false, so the
        // package is not active although its date is months away.
        const CustomerPackage bare = package(uR"("expire_date":"2025-12-01")"_s);
        QCOMPARE(bare.status, u"active"_s);
        QVERIFY(!bare.useableStatus && !bare.isActive());
        QVERIFY_THROWS_EXCEPTION(core::JsonError, package(uR"("expire_date":"later")"_s));

        // Takes a raw JSON token, so the same helper can try quoted text, a number and null.
        const auto qty = [&stamps](const char *value) {
            return CustomerPackageItem::fromJson(
                QJsonDocument::fromJson(
                    (u"{"_s + stamps + u",\"qty\":"_s + QString::fromLatin1(value) + u"}"_s).toUtf8())
                    .object())
                .qty;
        };
        // Item quantities are read leniently: numeric text is converted, and unreadable text or
        // null gives 0, whereas a customer's total_points refuses text.
        QCOMPARE(qty("\"2.5\""), 2.5);
        QCOMPARE(qty("\"many\""), 0.0);
        QCOMPARE(qty("null"), 0.0);
        QCOMPARE(qty("3"), 3.0);
        QVERIFY(CustomerPackageUsageLogDetail::fromJson(
            parse(R"({"created_at":"2025-01-01T00:00:00","products_used":null})"))
                    .productsUsed.isEmpty());
    }

    void saleBodyLeavesOutWhatDoesNotApply()
    {
        SaleRequest request;
        request.total = 10;
        // The flag alone sends nothing: without a list, both has_discount and discount_list stay
        // out of the body.
        request.hasDiscount = true; // without a list
        request.deductPoints = 0;
        request.saleNote1 = QString();
        const QJsonObject body = request.toJson();
        for (const char *key : { "has_discount", "discount_list", "deduct_points", "sale_note1", "customer_id" })
            QVERIFY2(!body.contains(QLatin1String(key)), key);
        request.discountList = QList<Discount> { Discount { std::nullopt, 5, u"ลด"_s, 0, std::nullopt } };
        request.deductPoints = 20;
        request.dueDate = u"2025-02-01"_s;
        const QJsonObject full = request.toJson();
        QCOMPARE(full.value(u"discount_list").toArray().first()[u"amount"].toDouble(), 5.0);
        QCOMPARE(full.value(u"deduct_points").toInteger(), 20);
        QCOMPARE(full.value(u"due_date").toString(), u"2025-02-01"_s);
    }

    // Sums of doubles carry tails (374.3 + 27.6 is 401.90000000000003): the server is sent satang.
    void saleBodyAmountsAreWholeSatang()
    {
        SaleRequest request;
        request.total = 374.3 + 27.6;
        request.receivedAmount = 0.1 + 0.2 + 701.6;
        request.changeAmount = request.receivedAmount - request.total;
        // The double nearest to 2.675 lies slightly below it, yet 2.68 is expected below, so the
        // amount must be neither cut off nor rounded from its exact binary value.
        request.payments = { Payment { 1, u"เงินสด"_s, 0.1 + 0.2 }, Payment { 2, u"โอน"_s, 2.675 } };
        request.hasDiscount = true;
        // 20.0 / 3 is 6.666..., which must be sent as 6.67.
        request.discountList = QList<Discount> { Discount { std::nullopt, 20.0 / 3, u"ลด"_s, 0, std::nullopt } };
        const QJsonObject body = request.toJson();
        QCOMPARE(body.value(u"total").toDouble(), 401.9);
        QCOMPARE(body.value(u"received_amount").toDouble(), 701.9);
        QCOMPARE(body.value(u"change_amount").toDouble(), 300.0);
        QCOMPARE(body.value(u"payments").toArray().at(0)[u"amount"].toDouble(), 0.3);
        QCOMPARE(body.value(u"payments").toArray().at(1)[u"amount"].toDouble(), 2.68);
        QCOMPARE(body.value(u"discount_list").toArray().at(0)[u"amount"].toDouble(), 6.67);
    }
};

QTEST_GUILESS_MAIN(TestCustomerRecords)
#include "tst_customer_records.moc"
