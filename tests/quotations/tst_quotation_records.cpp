// Reading quotations strictly (kinds, status texts, the discount flag, dates), writing them back,
// the expiry moment and the date texts sent to the server.
#include "core/clock.h"
#include "core/json_reader.h"
#include "models/quotations/quotation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Text that is not valid JSON gives an empty object and no error, so a typing mistake in a literal
// shows up as missing fields.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A whole record as the server answers it, with one key replaced (or removed, for undefined).
QJsonObject record(const QString &key = {}, const QJsonValue &value = QJsonValue::Undefined)
{
    // The values fit together, 186.92 + 13.08 = 200, and the one item has no packaging_name on
    // purpose: two tests below rely on that gap.
    QJsonObject json = parse(R"({"id": 7, "quotation_number": "Q-0001", "subtotal": 186.92, "tax": 13.08,
        "total": 200, "has_discount": true, "status": "sent", "user_id": 3, "shift_id": 4, "pos_terminal_id": 1,
        "customer_id": 2, "customer": {"id": 2, "name": "ร้านดี", "phone": "0811", "address": "กรุงเทพ"},
        "worker_id": 1, "worker": {"id": 1, "name": "สมชาย"}, "user_name": "cashier", "notes": "ส่งบ่าย",
        "valid_until": "2026-12-14", "created_at": "2026-12-01T09:30:00Z", "updated_at": "2026-12-01T09:30:00Z",
        "items": [{"id": 1, "quotation_id": 7, "product_id": 5, "product_name": "น้ำ", "quantity": 2,
                   "price": 100, "tax_amount": 13.08, "total": 200, "packaging_id": 0}]})");
    // Without a key the record comes back whole. A key given without a value is removed, which is
    // how the tables express a missing field.
    if (!key.isEmpty()) {
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
    }
    return json;
}

// A JsonError is the one failure counted as unreadable. Any other exception leaves this helper and
// is not mistaken for a refused record.
bool readable(const QJsonObject &json)
{
    try {
        Quotation::fromJson(json);
        return true;
    } catch (const core::JsonError &) {
        return false;
    }
}

} // namespace

// The tests build records from one good example, change one field at a time and read them with
// Quotation::fromJson. They separate two outcomes: a value of the wrong kind makes the whole
// record unreadable, while a missing or unknown value falls back to a default.
class TestQuotationRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWholeRecordIsRead()
    {
        const Quotation q = Quotation::fromJson(record());
        QCOMPARE(q.id, std::optional<qint64>(7));
        QCOMPARE(q.quotationNumber, std::optional<QString>(u"Q-0001"_s));
        QCOMPARE(q.status, QuotationStatus::Sent);
        QVERIFY(q.hasDiscount);
        QCOMPARE(q.customer->name, u"ร้านดี"_s);
        QCOMPARE(q.worker->name, u"สมชาย"_s);
        // A date without a time is read as midnight in local time. A time with a Z, as in
        // created_at, stays in UTC.
        QCOMPARE(q.validUntil, std::optional<QDateTime>(QDateTime(QDate(2026, 12, 14), QTime(0, 0))));
        QCOMPARE(q.createdAt->timeSpec(), Qt::UTC);
        QCOMPARE(q.items.size(), 1);
        QCOMPARE(q.items.first().productName, u"น้ำ"_s);
        // A missing key reads as no value, which is different from the empty text that a written
        // record gives back.
        QCOMPARE(q.items.first().packagingName, std::nullopt);

        // No field of the record itself is required: an empty object is a draft with zero amounts,
        // no items and unset optional fields.
        const Quotation empty = Quotation::fromJson(QJsonObject());
        QCOMPARE(empty.status, QuotationStatus::Draft);
        QCOMPARE(empty.total, 0.0);
        QVERIFY(empty.items.isEmpty());
        QVERIFY(!empty.id && !empty.validUntil && !empty.createdAt);
    }

    void statusAndDiscountFlagReadStrictly_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QJsonValue>("hasDiscount");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<bool>("expectedDiscount");
        // The table holds the status as an int, so the value read is cast the same way before the
        // two are compared.
        const int draft = int(QuotationStatus::Draft);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined) << draft
                                 << false;
        // A JSON true is needed to set the flag: the number 1 here and the text "true" in the next
        // row both read as false. A status text that is not known becomes a draft and does not
        // fail.
        QTest::newRow("unknown text") << QJsonValue(u"cancelled"_s) << QJsonValue(1) << draft << false;
        // Status texts are compared with their case, so "Sent" is not "sent" and falls back to
        // draft.
        QTest::newRow("other case") << QJsonValue(u"Sent"_s) << QJsonValue(u"true"_s) << draft << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null) << draft << false;
        QTest::newRow("accepted") << QJsonValue(u"accepted"_s) << QJsonValue(true) << int(QuotationStatus::Accepted)
                                  << true;
        QTest::newRow("expired") << QJsonValue(u"expired"_s) << QJsonValue(false) << int(QuotationStatus::Expired)
                                 << false;
    }
    void statusAndDiscountFlagReadStrictly()
    {
        QFETCH(QJsonValue, status);
        QFETCH(QJsonValue, hasDiscount);
        QJsonObject json = record(u"status"_s, status);
        // record() changes a single key, so the second field is removed or set here by the same
        // rule.
        if (hasDiscount.isUndefined())
            json.remove(u"has_discount"_s);
        else
            json.insert(u"has_discount"_s, hasDiscount);
        const Quotation q = Quotation::fromJson(json);
        QTEST(int(q.status), "expectedStatus");
        QTEST(q.hasDiscount, "expectedDiscount");
    }

    void wrongKindsMakeTheRecordUnreadable_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("subtotal as text") << record(u"subtotal"_s, u"186.92"_s) << false;
        // An id may be written as a real number as long as it is whole: 7.5 is refused here, and
        // 7.0 in the last row is accepted.
        QTest::newRow("fractional id") << record(u"id"_s, 7.5) << false;
        QTest::newRow("number as number") << record(u"quotation_number"_s, 1) << false;
        // A number fails where an unknown text would have given a draft: the kind is checked
        // strictly, the wording is not.
        QTest::newRow("status as number") << record(u"status"_s, 2) << false;
        QTest::newRow("customer as text") << record(u"customer"_s, u"ร้านดี"_s) << false;
        QTest::newRow("items as object") << record(u"items"_s, QJsonObject()) << false;
        // One bad entry makes the whole record unreadable; it is not skipped with the rest kept.
        QTest::newRow("item not an object") << record(u"items"_s, QJsonArray { 1 }) << false;
        QTest::newRow("item without product")
            << record(u"items"_s, QJsonArray { QJsonObject { { u"quantity"_s, 1 } } }) << false;
        QTest::newRow("item price as text")
            << record(u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"price"_s, u"5"_s } } })
            << false;
        // The product id is the field an item cannot do without. A missing name, quantity or price
        // still reads.
        QTest::newRow("item without name")
            << record(u"items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 } } }) << true;
        QTest::newRow("date not iso") << record(u"created_at"_s, u"01/12/2026"_s) << false;
        QTest::newRow("updated_at not iso") << record(u"updated_at"_s, u"yesterday"_s) << false;
        // A number in valid_until counts as no date and not as an error, while a text that is not
        // an ISO date in created_at or updated_at is refused.
        QTest::newRow("date as number") << record(u"valid_until"_s, 20261214) << true;
        QTest::newRow("whole real id") << record(u"id"_s, 7.0) << true;
    }
    void wrongKindsMakeTheRecordUnreadable()
    {
        QFETCH(QJsonObject, json);
        QTEST(readable(json), "readable");
    }

    void aDateWithoutTimeExpiresAtItsLocalMidnight_data()
    {
        QTest::addColumn<QJsonValue>("validUntil");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("expired");
        const QJsonValue day(u"2026-12-14"_s);
        QTest::newRow("the evening before") << day << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)) << false;
        // The end is compared strictly: at the very midnight the quotation still holds, and one
        // second later it has expired. So it is already expired for the rest of the day it names.
        QTest::newRow("the midnight itself") << day << QDateTime(QDate(2026, 12, 14), QTime(0, 0)) << false;
        QTest::newRow("just after midnight") << day << QDateTime(QDate(2026, 12, 14), QTime(0, 0, 1)) << true;
        QTest::newRow("that afternoon") << day << QDateTime(QDate(2026, 12, 14), QTime(15, 0)) << true;
        QTest::newRow("a number never expires")
            << QJsonValue(20261214) << QDateTime(QDate(2030, 1, 1), QTime(0, 0)) << false;
        QTest::newRow("none never expires")
            << QJsonValue(QJsonValue::Null) << QDateTime(QDate(2030, 1, 1), QTime(0, 0)) << false;
        // With local time seven hours ahead of UTC, 10:00 UTC is 17:00, so at 16:59 one minute is
        // left. The row depends on that time zone.
        QTest::newRow("a UTC instant") << QJsonValue(u"2026-12-14T10:00:00Z"_s)
                                       << QDateTime(QDate(2026, 12, 14), QTime(16, 59)) << false;
    }
    void aDateWithoutTimeExpiresAtItsLocalMidnight()
    {
        QFETCH(QJsonValue, validUntil);
        QFETCH(QDateTime, now);
        // isExpired takes no moment and reads the program's clock, so this object has to be made
        // before the call and live until it is done.
        const core::TestClock clock(now);
        QTEST(Quotation::fromJson(record(u"valid_until"_s, validUntil)).isExpired(), "expired");
    }

    void dateTextsTakeTheTimesOwnCalendarDay()
    {
        QCOMPARE(quotationjson::dateText(QDateTime(QDate(2026, 12, 14), QTime(0, 0))), u"2026-12-14"_s);
        // The time of day is cut off, not rounded: 23:59 still gives the 14th.
        QCOMPARE(quotationjson::dateText(QDateTime(QDate(2026, 12, 14), QTime(23, 59))), u"2026-12-14"_s);
        // 06:30 in Bangkok is still the 13th in UTC; a time read with a UTC marker keeps its UTC day.
        QCOMPARE(
            quotationjson::dateText(QDateTime::fromString(u"2026-12-13T23:30:00Z"_s, Qt::ISODate)), u"2026-12-13"_s);
        // An invalid time gives empty text and not a made-up date.
        QCOMPARE(quotationjson::dateText(QDateTime()), QString());
    }

    void writingLeavesOutWhatTheServerOwns()
    {
        // The record is read first and then written, so each key checked as absent was present in
        // the input.
        const QJsonObject json = Quotation::fromJson(record()).toJson();
        for (const QString &key : { u"customer"_s, u"worker"_s, u"user_name"_s, u"created_at"_s })
            QVERIFY2(!json.contains(key), qPrintable(key));
        QCOMPARE(json.value(u"valid_until"_s).toString(), u"2026-12-14"_s);
        QCOMPARE(json.value(u"status"_s).toString(), u"sent"_s);
        const QJsonObject item = json.value(u"items"_s).toArray().first().toObject();
        QCOMPARE(item.value(u"packaging_id"_s), QJsonValue(0));
        // A packaging name that was never set is written as empty text. Reading the result back
        // therefore gives an empty name where the first reading gave none, so the round trip is
        // not exact for this field.
        QCOMPARE(item.value(u"packaging_name"_s), QJsonValue(u""_s));
        const Quotation back = Quotation::fromJson(json);
        QCOMPARE(back.items.first().packagingName, std::optional<QString>(QString()));
        // The written date has no time, and reading it gives the same local midnight as before, so
        // the validity survives the round trip.
        QCOMPARE(back.validUntil, Quotation::fromJson(record()).validUntil);

        Quotation bare;
        // The notes are set but empty, and they are left out just like the optional fields that
        // were never set. Six keys remain, the ones written even for a bare quotation.
        bare.notes = QString();
        const QStringList keys = bare.toJson().keys();
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
            (QSet<QString> { u"subtotal"_s, u"tax"_s, u"total"_s, u"has_discount"_s, u"status"_s, u"items"_s }));
    }
};

// Reading records and dates needs no window, so the application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestQuotationRecords)
#include "tst_quotation_records.moc"
