// The pay-later dialog's state: the due date from the customer's payment term, the days text, the
// customers offered for a search, and the result map's trimmed notes.
#include "core/clock.h"
#include "providers/checkout/debt_payment_state.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each customer gets the same phone "ABC", so a search for ABC that also matched phones would
// offer them all.
Customer named(qint64 id, const QString &name, std::optional<qint64> term = std::nullopt)
{
    Customer c;
    c.id = id;
    c.name = name;
    c.phone = u"ABC"_s;
    c.defaultPaymentTerm = term;
    return c;
}

} // namespace

class TestDebtPaymentState final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dueDateFollowsTheTerm_data()
    {
        QTest::addColumn<std::optional<qint64>>("term");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("dueDate");
        QTest::newRow("no term") << std::optional<qint64>() << u"ชำระวันนี้"_s << u"2025-01-15"_s;
        // A term of 0 is a set value, unlike the empty optional above, yet both must fall due the
        // same day.
        QTest::newRow("term 0") << std::optional<qint64>(0) << u"ชำระวันนี้"_s << u"2025-01-15"_s;
        QTest::newRow("term 1") << std::optional<qint64>(1) << u"ชำระพรุ่งนี้ (1 วัน)"_s << u"2025-01-16"_s;
        // Crosses a month end: 16 days reach 31 January, the other 14 give 14 February.
        QTest::newRow("term 30") << std::optional<qint64>(30) << u"ระยะเวลา 30 วัน"_s << u"2025-02-14"_s;
    }
    void dueDateFollowsTheTerm()
    {
        QFETCH(std::optional<qint64>, term);
        QFETCH(QString, days);
        QFETCH(QString, dueDate);
        // A fixed time passed in keeps the expected dates independent of the day the test runs.
        const QDateTime now(QDate(2025, 1, 15), QTime(9, 5));
        const DebtPaymentState form(100, named(1, u"ก"_s, term), now);
        QCOMPARE(form.daysText(now), days);
        QCOMPARE(form.result(QString(), QString())->value(u"due_date").toString(), dueDate);
    }

    void searchAndChoice()
    {
        const QDateTime now(QDate(2025, 1, 15), QTime(9, 5));
        DebtPaymentState form(100, named(9, u"ไม่อยู่ในรายการ"_s), now);
        // Customer 9 is missing from this list, and loading it must not drop that selection.
        form.setLoadedCustomers({ named(1, u"Mr abc"_s, 7), named(2, u"Other"_s) }, now);
        const QList<Customer> found = form.offered(u"ABC"_s);
        QCOMPARE(found.size(), 2); // the selected one first, then Mr abc (not by phone)
        QCOMPARE(found.first().id, 9);
        QCOMPARE(found.at(1).id, 1);
        form.choose(named(1, u"Mr abc"_s, 7), now);
        // Compares date and time: 15 January 09:05 plus term 7 is 22 January 09:05.
        QCOMPARE(form.dueDate(), now.addDays(7));
        // Clearing the choice must also undo the 7 days, and leaves result() empty.
        form.choose(std::nullopt, now);
        QCOMPARE(form.dueDate(), now);
        QVERIFY(!form.result(QString(), QString()));
    }

    void notesAreTrimmedOrNull()
    {
        const QDateTime now(QDate(2025, 1, 15), QTime(9, 5));
        const DebtPaymentState form(100, named(1, u"ก"_s), now);
        // Dereferenced unchecked, which holds only because a customer was given above.
        const QJsonObject result = *form.result(u"   "_s, u"  abc "_s);
        // isNull() is false for a missing key, so the blank note must be present as an explicit
        // null.
        QVERIFY(result.value(u"sale_note1").isNull());
        QCOMPARE(result.value(u"sale_note2").toString(), u"abc"_s);
        QCOMPARE(result.value(u"customer").toObject().value(u"id").toInteger(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDebtPaymentState)
#include "tst_debt_payment_state.moc"
