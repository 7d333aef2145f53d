// The debt calls and the debt screens' state objects against the stand-in shop: the debts and
// their summaries as the filters pick them, the selection and the bulk payment, a payment of one
// debt, the payment list and detail, the refusals, and only the latest load's answer shown.
#include "../auth/auth_test_support.h"
#include "../common/standin_session.h"
#include "../support/scripted_http_server.h"
#include "../support/wait_for.h"
#include "config/local_mode_config.h"
#include "core/clock.h"
#include "providers/debts/debt_detail_state.h"
#include "providers/debts/debt_documents.h"
#include "providers/debts/debt_filter_dialog_state.h"
#include "providers/debts/debt_list_state.h"
#include "providers/debts/debt_payment_detail_state.h"
#include "providers/debts/debt_payment_list_state.h"
#include "providers/debts/debt_print_records.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "services/login/auth_service.h"
#include "services/sales/sale_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Without the demo debts, the sales a test makes itself are the only debts in the shop, so it can
// check exact counts and sums.
standin::StandinOptions withDebts(bool debts)
{
    standin::StandinOptions options;
    options.demoDebts = debts;
    return options;
}

// Wraps records in the server's answer for one page of debts. The page numbers and the total are
// passed in and not counted from the records, so a script can describe pages it doesn't send.
QJsonObject page(const QJsonArray &records, int currentPage, int pages, int total)
{
    return QJsonObject { { u"success"_s, true },
        { u"data"_s,
            QJsonObject { { u"data"_s, records },
                { u"pagination"_s,
                    QJsonObject { { u"current_page"_s, currentPage }, { u"total_pages"_s, pages },
                        { u"total"_s, total } } } } } };
}

// The bill number follows from the id, so debt(4, ...) is bill "B4". The due date can be fixed
// because the scripted tests tell their records apart by id and status, not by date.
QJsonObject debt(int id, const QString &status, double total)
{
    return QJsonObject { { u"id"_s, id }, { u"bill_number"_s, QString(u"B"_s + QString::number(id)) },
        { u"status"_s, status }, { u"total"_s, total }, { u"due_date"_s, u"2026-12-20"_s } };
}

} // namespace

// Two kinds of test share this class. Those that call open() work against a whole shop with a
// logged-in user. The others script the HTTP answers themselves, which lets them delay an answer
// or leave parts of it out, and they use a SalesProvider of their own.
class TstDebtStates final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<authtest::DeviceWorld> m_device;
    std::unique_ptr<standin::StandinServer> m_shop;
    // The state objects are built on this provider by reference, so it has to outlive them. They
    // are locals of the test functions, and cleanup() releases the provider after those have
    // ended.
    std::unique_ptr<SalesProvider> m_sales;
    std::unique_ptr<SettingsProvider> m_settings;

    // The order counts: the device first, then the shop it is pointed at, then the login, and the
    // providers last, so that they start on a logged-in device. The scripted tests skip this and
    // leave the shop and both provider members null.
    void open(bool demoDebts, const QString &user = u"manager"_s, const QString &password = u"manager1234"_s)
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        m_shop = std::make_unique<standin::StandinServer>(withDebts(demoDebts));
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        QVERIFY(!authtest::run(AuthService().login(u"demo"_s, user, password)).failure);
        m_sales = std::make_unique<SalesProvider>();
        m_settings = std::make_unique<SettingsProvider>();
    }

    // The shop's pay-later method; a shop without the demo's debts gets one added.
    qint64 payLaterMethod()
    {
        // The method is looked up by its code because its id depends on the shop's data. An
        // invalid answer means there is no such row; the lookup after the insert then reads the id
        // the database gave it.
        const QString find = u"SELECT id FROM payment_methods WHERE code = 'debt' ORDER BY id LIMIT 1"_s;
        if (!standintest::cell(*m_shop, find).isValid())
            standintest::cell(*m_shop,
                u"INSERT INTO payment_methods (name, code, is_system, display_order, created_at, updated_at)"
                " VALUES ('ติดหนี้', 'debt', 0, 9, '2026-01-01T00:00:00', '2026-01-01T00:00:00')"_s);
        return standintest::cell(*m_shop, find).toLongLong();
    }

    // A sale on credit as the checkout posts it after the pay-later dialog: the due date makes it a
    // debt of its pay-later payment.
    // `paidNow` of it paid in cash at the counter, the rest on credit.
    qint64 sellOnCredit(double price, const QString &dueDate, qint64 customer = 2, double paidNow = 0)
    {
        SaleRequest request;
        CartItem item;
        item.productId = 1;
        item.quantity = 1;
        item.price = price;
        request.items = { item };
        request.total = price;
        request.customerId = customer;
        request.dueDate = dueDate;
        Payment later;
        later.methodId = payLaterMethod();
        // The payments add up to the price: a sale of 1000 with 400 paid now carries 400 in cash
        // and 600 on credit.
        later.amount = price - paidNow;
        request.payments = { later };
        if (paidNow > 0) {
            Payment cash;
            cash.methodId = 1;
            cash.amount = paidNow;
            request.payments.prepend(cash);
        }
        const auto sold = authtest::run(SaleService().createSale(request));
        // Logs the reason here, since the return value can't carry it. The function then returns 0
        // for a failed sale, which the callers' QVERIFY turns into a failed test.
        if (!sold.value || !sold.value->id)
            qWarning() << sold.failureText();
        return sold.value && sold.value->id ? *sold.value->id : 0;
    }

    // Runs the load to its end and requires a true result. A load that failed, or whose answer was
    // dropped because a later load had started, gives false, as the tests further down check.
    void load(DebtTabState &tab) { QVERIFY(authtest::run(tab.load()).value.value_or(false)); }

private Q_SLOTS:
    // Releases things in the reverse order of open(): the providers before the shop they talk to,
    // and the device last. Resetting a member that a scripted test left null does nothing.
    void cleanup()
    {
        m_settings.reset();
        m_sales.reset();
        m_shop.reset();
        m_device.reset();
    }

    void theTabsShowTheDebtsTheirFiltersPick()
    {
        open(true);
        DebtTabState all(DebtTabState::Kind::all, *m_sales);
        load(all);
        QCOMPARE(all.totalDebts(), 6);
        QCOMPARE(all.face(), DebtTabState::Face::rows);
        QCOMPARE(all.countText(), u"รายการทั้งหมด 6 รายการ"_s);
        QCOMPARE(all.pageText(), u"หน้า 1/1"_s);
        QVERIFY(!all.summary()); // this tab does not take the summary

        DebtTabState overdue(DebtTabState::Kind::overdue, *m_sales);
        load(overdue);
        QCOMPARE(overdue.totalDebts(), 2);
        QCOMPARE(overdue.summaryCount(), 2);
        QCOMPARE(debts::baht(overdue.summaryAmount()), u"฿1,179.00"_s);

        DebtTabState dueSoon(DebtTabState::Kind::dueSoon, *m_sales);
        load(dueSoon);
        QCOMPARE(dueSoon.summaryCount(), 2); // due today and in 5 days
        QVERIFY(!dueSoon.applyDays(u"0"_s));
        QVERIFY(!dueSoon.applyDays(u"-3"_s));
        QVERIFY(!dueSoon.applyDays(u"abc"_s));
        // The three refused texts, zero, a negative number and a word, left the window at its 7
        // days.
        QCOMPARE(dueSoon.days(), 7);
        QVERIFY(dueSoon.applyDays(u"30"_s));
        load(dueSoon);
        // The partly paid debt counts with the 300 still owed and not with its full price. The sum
        // of 710 is therefore that 300 plus 410 from the two debts already inside the 7-day
        // window.
        QCOMPARE(dueSoon.summaryCount(), 3); // and the partly paid one, owing 300
        QCOMPARE(debts::baht(dueSoon.summaryAmount()), u"฿710.00"_s);
        QCOMPARE(dueSoon.emptyText(), u"ไม่มีใบแจ้งหนี้ที่จะครบกำหนดใน 30 วัน"_s);

        DebtTabState::Filters filters;
        filters.status = u"partial"_s;
        all.setFilters(filters);
        load(all);
        QCOMPARE(all.totalDebts(), 1);
        QCOMPARE(all.debts().first().remainingAmount, std::optional<double>(300));
        // Starting from empty filters drops the status set before, so the 3 debts counted next are
        // those of customer 2 in whatever state.
        filters = {};
        filters.customerId = 2;
        filters.customerName = u"ร้านส่งดี"_s;
        all.setFilters(filters);
        load(all);
        QCOMPARE(all.totalDebts(), 3);
        QCOMPARE(all.chips().size(), 1);
        QCOMPARE(all.chips().first().second, u"ลูกค้า: ร้านส่งดี"_s);
        // The chip stands for the id and the name together, so both have to go. The name is
        // checked separately because it serves the chip's text.
        all.clearFilter(DebtTabState::Chip::customer);
        QVERIFY(all.filters().isEmpty() && !all.filters().customerName);
        QCOMPARE(all.page(), 1);
    }

    void aBulkPaymentPaysTheSelectedDebtsOfThePage()
    {
        open(false);
        const QString due = core::Clock::now().date().addDays(3).toString(Qt::ISODate);
        for (const double price : { 100.0, 250.5 })
            QVERIFY(sellOnCredit(price, due));
        // 400 of this one paid in cash at the counter: 600 is owed.
        QVERIFY(sellOnCredit(1000, due, 2, 400));
        DebtTabState all(DebtTabState::Kind::all, *m_sales);
        load(all);
        // The sale with 400 in cash is selectable too. Cash taken at the counter therefore doesn't
        // give a debt the "partial" status, which would keep it out of the selection; a later
        // payment of part of the debt does.
        QCOMPARE(all.selectableCount(), 3);
        QCOMPARE(all.selectionText(), u"เลือกทั้งหมด (3 รายการค้างชำระ)"_s);
        all.toggleAll();
        QVERIFY(all.isAllSelected());
        QCOMPARE(all.selectionText(), u"เลือกแล้ว 3 รายการ"_s);
        // 100 + 250.50 + 600 = 950.50: the third debt counts with what is owed. With its full
        // price of 1000 the sum would be 1,350.50.
        QCOMPARE(debts::baht(all.bulkAmount()), u"฿950.50"_s);

        // A page arriving empties the selection.
        load(all);
        QVERIFY(all.selection().isEmpty());
        all.toggleAll();
        const auto paid = authtest::run(all.payBulk(3));
        // Two things are checked: `value` says that the coroutine finished with a result, and `ok`
        // says that the payment went through. A refusal also has a value, with `ok` false and the
        // reason in the message.
        QVERIFY(paid.value && paid.value->ok);
        QCOMPARE(paid.value->message, u"บันทึกการชำระเงิน 3 รายการสำเร็จ"_s);
        QVERIFY(all.selection().isEmpty());
        // Paid in full: no longer selectable, and the list was loaded again.
        QCOMPARE(all.selectableCount(), 0);
        for (const Sale &sale : all.debts())
            QCOMPARE(sale.status, u"completed"_s);

        DebtPaymentListState payments(*m_sales);
        authtest::run(payments.load());
        // The three debts were settled by one payment record, not by one for each debt.
        QCOMPARE(payments.total(), 1);
        const QJsonObject payment = payments.payments().first();
        QCOMPARE(debts::paidAmountOf(payment), 950.5);
        // The line names one bill and counts the others, so three bills end in "+2".
        QVERIFY(debts::billNumbersLine(payment.value(u"bill_numbers")).endsWith(u" +2 อื่นๆ"_s));
        QCOMPARE(debts::paymentTypeText(payment.value(u"payment_type")), u"โอนเข้าบัญชี"_s);
    }

    // The amounts run from 500 owed, through a refused 600 and a payment of 120.25 that leaves
    // 379.75, to a last payment of exactly that rest.
    void aDebtIsPaidInPartOnItsDetailByACashier()
    {
        open(false, u"cashier"_s, u"cashier1234"_s);
        const qint64 id = sellOnCredit(500, core::Clock::now().date().toString(Qt::ISODate));
        QVERIFY(id);
        DebtDetailState detail(id, *m_sales, *m_settings);
        QCOMPARE(detail.face(), DebtDetailState::Face::loading);
        authtest::run(detail.load());
        QCOMPARE(detail.face(), DebtDetailState::Face::shown);
        QCOMPARE(detail.remaining(), 500.0);
        QVERIFY(!detail.isFullyPaid());
        QVERIFY(!debts::isOverdue(*detail.record(), core::Clock::now())); // due today: not overdue yet

        // 600 is more than the 500 owed. The refusal comes back as a result with a message for the
        // user, not as a failure of the coroutine.
        const auto refused = authtest::run(detail.pay(1, 600));
        QVERIFY(refused.value && !refused.value->ok);
        QCOMPARE(refused.value->message, u"เกิดข้อผิดพลาด: ยอดชำระเกินยอดค้างชำระ"_s);
        QCOMPARE(detail.remaining(), 500.0); // nothing reloaded, nothing paid

        const auto paid = authtest::run(detail.pay(2, 120.25));
        QVERIFY(paid.value && paid.value->ok);
        QCOMPARE(paid.value->message, u"บันทึกการชำระเงินสำเร็จ"_s);
        // Read without a load() in between: a successful pay() brings the record up to date
        // itself, history included.
        QCOMPARE(detail.totalPaid(), 120.25);
        QCOMPARE(detail.remaining(), 379.75);
        QCOMPARE(detail.record()->value(u"status").toString(), u"partial"_s);
        const QJsonArray history = detail.record()->value(u"debt_payments").toArray();
        QCOMPARE(history.size(), 1);
        QCOMPARE(debts::paymentTypeText(history.first()[u"payment_type"]), u"เงินสดนอกลิ้นชัก"_s);

        const auto rest = authtest::run(detail.pay(1, 379.75));
        QVERIFY(rest.value && rest.value->ok);
        QVERIFY(detail.isFullyPaid());
        QVERIFY(!debts::isOverdue(*detail.record(), core::Clock::now()));

        // A paid debt takes no more, and an amount of 0 never reaches the server.
        const auto again = authtest::run(m_sales->createDebtPayment(1, 10, 500, id));
        // Called on the provider, the refusal comes out as a failure. DebtDetailState::pay() is
        // what turns such a failure into a message, as in the refused 600 above.
        QVERIFY(again.failure);
        QVERIFY(authtest::run(m_sales->createDebtPayment(1, 0, 500, id)).failure);
        DebtPaymentListState payments(*m_sales);
        authtest::run(payments.load());
        // The two successful payments, 120.25 and 379.75. The refused attempts left no record.
        QCOMPARE(payments.total(), 2);
    }

    void aPaymentsDetailLoadsItsCustomer()
    {
        open(true);
        DebtPaymentListState list(*m_sales);
        list.setTypeFilter(3);
        authtest::run(list.load());
        QCOMPARE(list.total(), 1);
        QCOMPARE(list.chips().first().second, u"ประเภท: โอนเข้าบัญชี"_s);
        const qint64 id = list.payments().first().value(u"id").toInteger();

        DebtPaymentDetailState detail(id, *m_sales, *m_settings);
        authtest::run(detail.load());
        // The customer is loaded separately and may still be on its way when load() has returned,
        // so this has to be polled while the payment's own record can be read at once.
        QTRY_VERIFY(!detail.isLoadingCustomer() && detail.customer());
        QCOMPARE(detail.customer()->name, u"ร้านส่งดี"_s);
        const QJsonArray sales = detail.record()->value(u"sales_details").toArray();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first()[u"remaining_amount"].toDouble(), 0.0);
        QCOMPARE(detail.receiptFileName(),
            u"payment_receipt_"_s + detail.record()->value(u"debt_payment_number").toString() + u".pdf"_s);

        // A debt without its customer map prints the customer read from the server.
        const auto looked = authtest::run(debtdocs::customerOf(QJsonObject { { u"customer_id"_s, 2 } }));
        QVERIFY(looked.value);
        QCOMPARE(looked.value->name, std::optional<QString>(u"ร้านส่งดี"_s));
        QCOMPARE(looked.value->taxId, std::optional<QString>(u"0105551234567"_s));
        // A failed lookup prints without a customer, and is no failure of the print.
        const auto gone = authtest::run(debtdocs::customerOf(QJsonObject { { u"customer_id"_s, 9999 } }));
        // The lookup of an unknown customer still finishes with a value whose fields are unset, so
        // a caller has to check the fields and not just whether there was a failure.
        QVERIFY(gone.value && !gone.value->name && !gone.value->phone);

        DebtPaymentDetailState missing(9999, *m_sales, *m_settings);
        authtest::run(missing.load());
        QCOMPARE(missing.face(), DebtPaymentDetailState::Face::failed);
        QVERIFY(missing.error()->startsWith(u"ไม่สามารถโหลดข้อมูลได้: "_s));
    }

    // The 30-day request is answered after 1200 ms with debt 1, the 7-day request at once with
    // debt 2. The later load ends first and shows debt 2; when the older answer comes in, its load
    // returns false and debt 2 stays.
    void onlyTheLatestLoadIsShown()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        testsupport::ScriptedHttpServer server;
        server.respondWith("GET", "/api/sales/debts", [](const testsupport::RecordedRequest &request) {
            const bool old = request.queryValue(u"coming_due_days"_s) == u"30"_s;
            testsupport::ScriptedResponse answer = testsupport::ScriptedResponse::json(
                200, page(QJsonArray { debt(old ? 1 : 2, u"debt"_s, 10) }, 1, 1, 1));
            return old ? answer.withDelay(1200) : answer;
        });
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);
        SalesProvider sales;
        DebtTabState tab(DebtTabState::Kind::dueSoon, sales);
        QVERIFY(tab.applyDays(u"30"_s));
        // A QCoro task starts running when it is called, so this sends the request without waiting
        // for the answer. The count is then awaited to be sure the 30-day request has reached the
        // server before the days are changed.
        QCoro::Task<bool> older = tab.load();
        QTRY_COMPARE(server.requestCount(), 1);
        QVERIFY(tab.applyDays(u"7"_s));
        QVERIFY(authtest::run(tab.load()).value.value_or(false));
        QCOMPARE(tab.debts().first().id, std::optional<qint64>(2));
        // The older load is run to its end so that its late answer has really arrived before the
        // shown debt is checked again. A task can't be copied, hence the move.
        QCOMPARE(authtest::run(std::move(older)).value, std::optional<bool>(false));
        QCOMPARE(tab.debts().first().id, std::optional<qint64>(2));
        QCOMPARE(tab.days(), 7);
    }

    // The payments list likewise: a slow answer to an earlier filter, arriving after the later
    // filter's answer, is dropped.
    void onlyTheLatestPaymentsLoadIsShown()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        testsupport::ScriptedHttpServer server;
        server.respondWith("GET", "/api/debt-payments", [](const testsupport::RecordedRequest &request) {
            const bool old = request.queryValue(u"payment_type"_s) == u"3"_s;
            testsupport::ScriptedResponse answer = testsupport::ScriptedResponse::json(200,
                QJsonObject { { u"success"_s, true },
                    { u"data"_s,
                        QJsonObject { { u"data"_s, QJsonArray { QJsonObject { { u"id"_s, old ? 1 : 2 } } } },
                            { u"pagination"_s, QJsonObject { { u"page"_s, 1 }, { u"total_pages"_s, 1 } } } } } });
            return old ? answer.withDelay(1200) : answer;
        });
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);
        SalesProvider sales;
        DebtPaymentListState list(sales);
        list.setTypeFilter(3);
        QCoro::Task<void> older = list.load();
        QTRY_COMPARE(server.requestCount(), 1);
        list.setTypeFilter(1);
        authtest::run(list.load());
        QCOMPARE(list.payments().size(), 1);
        QCOMPARE(list.payments().first().value(u"id"_s).toInt(), 2);
        authtest::run(std::move(older));
        QCOMPARE(list.payments().size(), 1);
        QCOMPARE(list.payments().first().value(u"id"_s).toInt(), 2);
        // Dropping the late answer must not leave the list marked as loading.
        QVERIFY(!list.isLoading());
    }

    void theSelectionHoldsOnlyOpenDebtsOfThePageShown()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        testsupport::ScriptedHttpServer server;
        server.respondWith("GET", "/api/sales/debts", [](const testsupport::RecordedRequest &request) {
            const int at = request.queryValue(u"page"_s).toInt();
            // Page 1 has one record of each status that matters here, and just the "debt" one can
            // be ticked. The other page has a single debt, which makes the total of 4 on 2 pages.
            const QJsonArray records = at == 1
                ? QJsonArray { debt(1, u"debt"_s, 100), debt(2, u"partial"_s, 50), debt(3, u"pending"_s, 5) }
                : QJsonArray { debt(4, u"debt"_s, 70) };
            // The server may answer another page than the one asked for.
            return testsupport::ScriptedResponse::json(200, page(records, at, 2, 4));
        });
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);
        SalesProvider sales;
        DebtTabState tab(DebtTabState::Kind::all, sales);
        load(tab);
        QCOMPARE(tab.selectableCount(), 1);
        tab.toggle(2); // partial: not selectable
        tab.toggle(3); // pending: not selectable
        QVERIFY(tab.selection().isEmpty());
        tab.toggle(1);
        QVERIFY(tab.isAllSelected());
        tab.setPage(2);
        load(tab);
        QCOMPARE(tab.page(), 2);
        // Debt 1 was ticked on page 1 and is no longer on the screen. If it stayed selected, a
        // bulk payment would pay a debt the user can't see.
        QVERIFY(tab.selection().isEmpty());
        QCOMPARE(tab.bulkAmount(), 0.0);
        QVERIFY(server.lastRequest().queryValue(u"per_page"_s) == u"20"_s);

        // An answer without a page object is a failure.
        server.respondJson("GET", "/api/sales/debts", 200,
            QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"data"_s, QJsonArray() } } } });
        // The default is true on purpose: the load has to finish and return false itself. If it
        // ended without a value, the check would fail.
        QVERIFY(!authtest::run(tab.load()).value.value_or(true));
        QCOMPARE(tab.face(), DebtTabState::Face::failed);
        QVERIFY(tab.error()->startsWith(u"ไม่สามารถโหลดข้อมูลได้: "_s));
    }

    void thePaymentListSendsItsFiltersAndShowsTheirChips()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        testsupport::ScriptedHttpServer server;
        // The server answers page 3 of 4 whatever page it is asked for, which shows below that the
        // list takes over the page from the answer.
        server.respondJson("GET", "/api/debt-payments", 200,
            QJsonObject { { u"success"_s, true },
                { u"data"_s,
                    QJsonObject { { u"data"_s, QJsonArray { QJsonObject { { u"id"_s, 1 } } } },
                        { u"pagination"_s, QJsonObject { { u"page"_s, 3 }, { u"total_pages"_s, 4 } } } } } });
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);
        SalesProvider sales;
        DebtPaymentListState list(sales);
        authtest::run(list.load());
        QCOMPARE(server.lastRequest().rawQuery, QByteArray("page=1&limit=50"));
        QCOMPARE(list.page(), 3); // the server's page
        // The scripted pagination has no total, and the missing value reads as 0 although a record
        // came with it.
        QCOMPARE(list.total(), 0);
        QCOMPARE(list.headerPageText(), u"หน้า 3/4"_s);
        QCOMPARE(list.barPageText(), u"หน้า 3 / 4"_s);

        list.setTypeFilter(3);
        // The same date is written in two ways: the chip shows it as 05/03/2026, day first, and
        // the request sends 2026-03-05.
        list.setStartDate(QDate(2026, 3, 5));
        QCOMPARE(list.chips().size(), 2);
        QCOMPARE(list.chips().at(0).second, u"ประเภท: โอนเข้าบัญชี"_s);
        QCOMPARE(list.chips().at(1).second, u"จาก: 05/03/2026"_s);
        authtest::run(list.load());
        const testsupport::RecordedRequest asked = server.lastRequest();
        // Setting the filters didn't go back to the first page: the request asks for page 3, the
        // one the server gave last.
        QCOMPARE(asked.queryValue(u"page"_s), u"3"_s);
        QCOMPARE(asked.queryValue(u"payment_type"_s), u"3"_s);
        QCOMPARE(asked.queryValue(u"start_date"_s), u"2026-03-05"_s);
        QVERIFY(!asked.query.hasQueryItem(u"end_date"_s));
        // The dialog's clear keeps the page; the app bar's and a chip's go back to page 1.
        list.clearFilters(false);
        QCOMPARE(list.page(), 3);
        list.setTypeFilter(1);
        list.clearFilter(DebtPaymentListState::Chip::type);
        QCOMPARE(list.page(), 1);
        QVERIFY(!list.hasFilters());

        // A failure, then a retry that works.
        server.respondJson("GET", "/api/debt-payments", 500, QJsonObject { { u"success"_s, false } });
        authtest::run(list.load());
        QCOMPARE(list.face(), DebtPaymentListState::Face::failed);
        // This answer has no pagination object either, but here it counts as an empty list. The
        // debt tab above treats the same gap as a failure, so the two lists can't share one rule
        // for reading a page.
        server.respondJson("GET", "/api/debt-payments", 200,
            QJsonObject { { u"success"_s, true }, { u"data"_s, QJsonObject { { u"data"_s, QJsonArray() } } } });
        authtest::run(list.load());
        QCOMPARE(list.face(), DebtPaymentListState::Face::empty);
        QVERIFY(!list.error());
    }

    void theFilterSearchShowsOnlyItsLatestAnswer()
    {
        m_device = std::make_unique<authtest::DeviceWorld>();
        testsupport::ScriptedHttpServer server;
        server.respondWith("GET", "/api/customers", [](const testsupport::RecordedRequest &request) {
            const QString search = request.queryValue(u"search"_s);
            // The id is the length of the search text and the name repeats it, so the answers to
            // "som" (3) and "somc" (4) can't be mistaken for each other.
            const QJsonObject customer { { u"id"_s, search.size() }, { u"name"_s, QString(u"found "_s + search) },
                { u"phone"_s, u"0810000000"_s } };
            testsupport::ScriptedResponse answer = testsupport::ScriptedResponse::json(200,
                QJsonObject { { u"success"_s, true },
                    { u"data"_s,
                        QJsonObject { { u"data"_s, QJsonArray { customer } },
                            { u"pagination"_s,
                                QJsonObject { { u"current_page"_s, 1 }, { u"total_pages"_s, 1 } } } } } });
            return search == u"som"_s ? answer.withDelay(1200) : answer;
        });
        LocalModeConfig::setLocalMode(server.baseUrl().toString() + u"/api"_s, u"demo"_s);
        DebtTabState::Filters given;
        given.customerId = 9;
        given.customerName = u"เดิม"_s;
        DebtFilterDialogState form(given);
        // Two characters are too few: no request goes out and no result list opens. The three
        // characters of "som" below are enough for both.
        authtest::run(form.search(u"so"_s));
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(!form.showsResults());
        QCoro::Task<void> older = form.search(u"som"_s);
        // The result list opens as soon as the search starts, before there is an answer to put in
        // it.
        QVERIFY(form.showsResults() && form.isSearching());
        authtest::run(form.search(u"somc"_s));
        QCOMPARE(form.results().first().name, u"found somc"_s);
        authtest::run(std::move(older));
        QCOMPARE(form.results().first().name, u"found somc"_s);
        QCOMPARE(server.lastRequest().queryValue(u"per_page"_s), u"100"_s);
        // Typing never changed the chosen customer.
        QCOMPARE(form.filters().customerId, std::optional<qint64>(9));
        // Choosing a result replaces the id and name the dialog was opened with and closes the
        // result list.
        form.selectCustomer(form.results().first());
        QCOMPARE(form.filters().customerName, std::optional<QString>(u"found somc"_s));
        QVERIFY(!form.showsResults());
    }
};

// The state objects need an event loop for their network calls but no widgets, so a
// QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TstDebtStates)
#include "tst_debt_states.moc"
