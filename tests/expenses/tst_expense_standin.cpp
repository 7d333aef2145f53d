// The expense holder against the stand-in shop: recorded with a receipt picture (multipart, 201),
// found by category and Bangkok days, its receipt fetched without a token, changed (the day kept
// when sent back), deleted, reported from the stored expenses, wiped by the reset, and refused to
// a cashier.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "../support/wait_for.h"
#include "providers/expenses/expense_provider.h"
#include "services/login/auth_service.h"
#include "services/settings/database_management_service.h"
#include "standin_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Drives an expense holder over real requests to a shop server started inside the test process.
// Each test calls open() first, which builds a fresh device and shop and logs one user in, then
// works through its own ExpenseProvider and checks the state that provider holds. The holder's
// calls are coroutines: settle() waits for one to end and leaves the outcome to later checks on
// the holder, while answered() also hands back its yes or no. cleanup() takes both worlds down
// between tests.
void settle(QCoro::Task<void> task)
{
    auto outcome = tasktest::start(std::move(task));
    QVERIFY(testsupport::waitFor([&] { return outcome->done; }));
}

// True only when the task ends in time with a value of true; a timeout, a missing value and an
// answer of false all come back as false.
bool answered(QCoro::Task<bool> task)
{
    auto outcome = tasktest::start(std::move(task));
    return testsupport::waitFor([&] { return outcome->done; }) && outcome->value.value_or(false);
}

ExpenseInput expenseOf(const QString &category, QDate day, double amount, const QString &text)
{
    return ExpenseInput { category, text, day, std::nullopt, 1, amount };
}

} // namespace

class TstExpenseStandin final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;

    // The device world must exist before the shop is started and pointed to, and the login comes
    // last because it needs that shop to answer. The password is built from the user name.
    void open(const QString &user)
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>();
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, user, user + u"1234"_s)).failure);
    }

private Q_SLOTS:
    // QtTest runs this after each test function, a failed one included. The shop goes before the
    // device, the reverse of how open() made them.
    void cleanup()
    {
        m_shop.reset();
        m_device.reset();
    }

    void recordFindChangeDelete()
    {
        open(u"manager"_s);
        ExpenseProvider expenses;
        const QByteArray png = QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
        ExpenseInput bill = expenseOf(u"utilities"_s, QDate(2025, 3, 5), 1234.5, u"ค่าไฟเดือนมีนาคม"_s);
        bill.notes = u"มิเตอร์ 2"_s;
        QVERIFY(answered(expenses.createExpenseWithReceipt(bill, PickedFile { u"BILL.PNG"_s, QString(), png })));
        QVERIFY(answered(expenses.createExpense(expenseOf(u"rent"_s, QDate(2025, 3, 6), 9000, u"ค่าเช่า"_s))));
        // Same category as the first bill but a year earlier, so the category filter alone would
        // leave two and the day range has to drop this one.
        QVERIFY(answered(expenses.createExpense(expenseOf(u"utilities"_s, QDate(2024, 3, 5), 800, u"ค่าน้ำ"_s))));
        // No fetch has been asked for here: the creates themselves must leave the list and total
        // up to date.
        QCOMPARE(expenses.expenses().size(), 3);
        QCOMPARE(expenses.total(), 3);

        // By category and Bangkok days: 5 March is answered as the instant of its Bangkok midnight.
        expenses.setCategoryFilter(u"utilities"_s);
        // The same day at both ends must still match, so the range includes its last day.
        expenses.setDateRangeFilter(QDate(2025, 3, 5), QDate(2025, 3, 5));
        settle(expenses.fetchExpenses());
        QCOMPARE(expenses.expenses().size(), 1);
        const Expense found = expenses.expenses().first();
        QCOMPARE(found.expenseDay(), QDate(2025, 3, 5));
        // Bangkok is seven hours ahead of UTC, so midnight on 5 March there is 17:00 UTC on 4
        // March.
        QCOMPARE(found.expenseDate, QDateTime(QDate(2025, 3, 4), QTime(17, 0), Qt::UTC));
        QCOMPARE(found.notes, std::optional<QString>(u"มิเตอร์ 2"_s));
        QCOMPARE(found.amount, 1234.5);
        QVERIFY(found.receiptImage && found.receiptUrl);

        // The receipt is served at its address without a token.
        QNetworkAccessManager network;
        // A plain manager and a request with no authorization header. The reply is declared after
        // the manager, so it is destroyed first.
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(*found.receiptUrl))));
        QVERIFY(testsupport::waitFor([&] { return reply->isFinished(); }));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->readAll(), png);

        // Changed without a new picture: the day sent back is the one shown, the receipt stays.
        ExpenseInput changed { found.category, u"ค่าไฟ (แก้)"_s, found.expenseDay(), std::nullopt, 1, 1300 };
        QVERIFY(answered(expenses.updateExpense(found.id, changed)));
        // Read again by id, so the checks look at what the shop stored and not at what was sent.
        settle(expenses.fetchExpenseById(found.id));
        QVERIFY(expenses.selectedExpense());
        QCOMPARE(expenses.selectedExpense()->expenseDay(), QDate(2025, 3, 5));
        QCOMPARE(expenses.selectedExpense()->description, u"ค่าไฟ (แก้)"_s);
        QCOMPARE(expenses.selectedExpense()->receiptUrl, found.receiptUrl);
        QVERIFY(!expenses.selectedExpense()->notes);

        // The report is worked out from what is stored.
        settle(expenses.fetchExpenseReport(QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QVERIFY2(expenses.report(), qPrintable(expenses.error().value_or(QString())));
        // The list filters are still set to utilities on 5 March, yet the rent counts too: the
        // report follows only its own dates.
        QCOMPARE(expenses.report()->expenses.size(), 2);
        // 9000 for rent plus the changed 1300; the 800 from 2024 lies outside the month.
        QCOMPARE(expenses.report()->totalAmount, 10300.0);
        QCOMPARE(expenses.report()->categorySummary.size(), 2);
        QCOMPARE(expenses.report()->categorySummary.first().category, u"rent"_s);
        QCOMPARE(expenses.report()->startDate.toLocalTime().date(), QDate(2025, 3, 1));

        QVERIFY(answered(expenses.deleteExpense(found.id)));
        // Empty because of the filters still in force; the rent and the 2024 bill have not been
        // deleted.
        QVERIFY(expenses.expenses().isEmpty());
        settle(expenses.fetchExpenseById(found.id));
        QVERIFY(expenses.error());

        // A bad write is refused with the server's words.
        QVERIFY(!answered(expenses.createExpense(expenseOf(u"rent"_s, QDate(2025, 3, 6), 0, u"x"_s))));
        QVERIFY(expenses.error());
    }

    void theResetWipesExpenses()
    {
        open(u"admin"_s);
        ExpenseProvider expenses;
        QVERIFY(answered(expenses.createExpense(expenseOf(u"rent"_s, QDate(2025, 3, 6), 9000, u"ค่าเช่า"_s))));
        QVERIFY(!authtest::run(DatabaseManagementService().resetTransactions()).failure);
        // The reset went through another service, so the holder must fetch again before its list
        // can show the result.
        settle(expenses.fetchExpenses());
        QVERIFY(expenses.expenses().isEmpty());
    }

    void aCashierIsRefused()
    {
        open(u"cashier"_s);
        ExpenseProvider expenses;
        settle(expenses.fetchExpenses());
        QVERIFY(expenses.error());
        QVERIFY(!answered(expenses.createExpense(expenseOf(u"rent"_s, QDate(2025, 3, 6), 9000, u"ค่าเช่า"_s))));
    }
};

QTEST_GUILESS_MAIN(TstExpenseStandin)
#include "tst_expense_standin.moc"
