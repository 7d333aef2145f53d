#include "write_once_sale.h"

#include "write_once_fixtures.h"

#include "../auth/auth_test_support.h"
#include "../standin/standin_client.h"
#include "core/clock.h"
#include "core/json_reader.h"
#include "forwarding_proxy.h"
#include "models/customers/customer.h"
#include "models/customers/customer_package.h"
#include "models/promotions/promotion.h"
#include "models/selling/pending_sale.h"
#include "providers/debts/debt_detail_state.h"
#include "providers/debts/debt_list_state.h"
#include "providers/sales/sales_provider.h"
#include "providers/selling/cart_after_effects.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shifts/shift_provider.h"
#include "routes/shop_settings_routes.h"
#include "services/api/write_failure.h"
#include "services/customers/customer_package_service.h"
#include "services/customers/customer_service.h"
#include "services/login/auth_service.h"
#include "services/sales/sale_service.h"
#include "services/selling/pending_sale_store.h"
#include "services/storage/storage_service.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using authtest::run;
using testsupport::ForwardingProxy;
using Action = ForwardingProxy::Action;
using Kind = WriteOnceSale::Kind;
using Case = WriteOnceSale::Case;
using wotest::creditCustomer;
using wotest::line;

// QTest columns travel as QVariant, so the exception pointer must be a known metatype before
// oneRuleReadsEveryFailure can use it as a column.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// The fixtures every row shares: a product that tops up credit, a payment from credit, and
// customer 1 with credit to pay from.
constexpr qint64 kTopUpProduct = 2;
// Id of the payment method that init renames; fillSale pays with it in the CreditDeduction kind
// and with method 1 in the others.
constexpr qint64 kCreditMethod = 2;
// The INSERT in prepare writes this id as a literal 9, so the two must change together.
constexpr qint64 kPackagePromotion = 9;
constexpr double kDrawerAmount = 50;

// Gives the first column of the first row, or -1 when the query fails or finds no row, which keeps
// an error apart from a true count of 0.
qint64 scalar(standin::StandinServer &shop, const QString &sql)
{
    QSqlQuery query(shop.database());
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// Uses one unit of product 1 from the package; prepare puts 3 units in, so a single use leaves 2.
QJsonObject packageUsage(qint64 packageId)
{
    return QJsonObject { { u"package_id"_s, packageId }, { u"customer_id"_s, 1 },
        { u"usage_items"_s, QJsonArray { QJsonObject { { u"product_id"_s, 1 }, { u"qty"_s, 1 } } } } };
}

// These writes follow a recorded sale and carry a key of their own. The retry test loses one
// answer for them instead of two, and taps once.
bool isAfterEffect(Kind kind)
{
    return kind == Kind::CreditTopUp || kind == Kind::CreditDeduction || kind == Kind::Package
        || kind == Kind::PackageUse;
}

bool isSaleKind(Kind kind)
{
    return kind == Kind::Sale || isAfterEffect(kind);
}

// The after-effect step of the kind, and the steps that run before it.
const char *stepOf(Kind kind)
{
    // PackageUse takes the default branch, and so would a kind that has no step. writeThenKill
    // returns for those kinds before it asks.
    switch (kind) {
    case Kind::CreditTopUp:
        return PendingSale::kCreditTopUp;
    case Kind::CreditDeduction:
        return PendingSale::kCreditDeduction;
    case Kind::Package:
        return PendingSale::kCustomerPackages;
    default:
        return PendingSale::kPackageUsage;
    }
}

// Walks the steps in order and stops at the kind's own: Package gives the credit top-up and the
// credit deduction, CreditTopUp gives an empty list.
QStringList stepsBefore(Kind kind)
{
    QStringList before;
    for (const char *step : { PendingSale::kCreditTopUp, PendingSale::kCreditDeduction, PendingSale::kCustomerPackages,
             PendingSale::kPackageUsage }) {
        // Wrapped so that the text is compared; a bare comparison of two const char pointers would
        // compare addresses.
        if (QLatin1String(step) == QLatin1String(stepOf(kind)))
            break;
        before << QString::fromLatin1(step);
    }
    return before;
}

// An answer of the server with a status and a JSON body.
std::exception_ptr answered(int status, QJsonObject body)
{
    // The whole response goes into the failure because the status alone does not decide: two 422
    // rows below differ in nothing but their body.
    ApiResponse response;
    response.statusCode = status;
    response.data = body;
    return std::make_exception_ptr(ApiFailure(
        ApiFailure::Kind::BadResponse, u"The server answered with status "_s + QString::number(status), {}, response));
}

// A service of bare writes, for the transport's rows.
class ProbeWrites final : public BaseApiService
{
public:
    ProbeWrites()
        : BaseApiService(QStringLiteral("ProbeWrites"))
    {
    }
};

} // namespace

WriteOnceSale::WriteOnceSale() = default;
WriteOnceSale::~WriteOnceSale() = default;

// The server, the proxy and this fixture's own members stay as they are, so rows applied before
// the restart can still be counted. m_debtTab is also left alone, and the killed row resets it
// itself.
void WriteOnceSale::restart()
{
    authtest::DeviceWorld::forgetStores();
}

// The order matters: the proxy needs the address of a started server, and the login needs the
// local mode that points at the proxy.
void WriteOnceSale::init()
{
    m_world = std::make_unique<authtest::DeviceWorld>();
    m_shop = std::make_unique<standin::StandinServer>();
    QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
    m_proxy = std::make_unique<ForwardingProxy>(m_shop->baseUrl());
    // The device is given the proxy's address, not the server's; otherwise the answers queued on
    // the proxy would never meet the device's requests.
    LocalModeConfig::setLocalMode(m_proxy->baseUrl().toString() + u"/api"_s, u"demo"_s);
    QVERIFY(!run(AuthService().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s)).failure);
    // Tied to product 1, which most kinds ring up in fillSale. The look-up test empties this list
    // again because its sales are meant to sell no package.
    Promotion package;
    package.id = kPackagePromotion;
    package.promotionName = u"แพ็คเกจ"_s;
    package.promotionType = 8;
    package.sellProductId = 1;
    StorageService::saveList(StorageService::Family::Promotions, QList<Promotion> { package });
    // No row waits on a deadline: a loaded machine answers late, and a late answer here would be
    // one more unclear send than the row means to make.
    BaseApiService::setTimeoutsForTests(20s, 20s);
    QSqlQuery query(m_shop->database());
    // fillSale writes this same name on its cart line, and the next one on its credit payment;
    // keep the texts equal in both places.
    QVERIFY(query.exec(u"UPDATE products SET name = 'เติมเครดิตลูกค้า' WHERE id = "_s + QString::number(kTopUpProduct)));
    QVERIFY(
        query.exec(u"UPDATE payment_methods SET name = 'ตัดเครดิตลูกค้า' WHERE id = "_s + QString::number(kCreditMethod)));
    // A known balance well above the 12 that the CreditDeduction kind takes, so act's balance
    // check lets the sale through: 500 - 12 leaves 488.
    QVERIFY(query.exec(u"UPDATE customers SET credit_balance = 500 WHERE id = 1"_s));
    // The shop's settings are the server's, read before the row starts: a copy on the device
    // that differs from them would be replaced by a refresh behind it in the middle of the row
    // (a package check that refuses the checkout until then, on a loaded machine for every tap).
    QVERIFY(standin::ShopSettingsRoutes::store(*m_shop, u"vat_rate"_s, u"0"_s, nullptr));
    m_settings = std::make_unique<SettingsProvider>();
    QVERIFY(authtest::runVoid(m_settings->loadSettings(true)).value);
    // Pins the starting point: the package check must be off here, since prepare turns it on for
    // the Package kind alone.
    QCOMPARE(m_settings->getSettingValue(u"cart_check_promotion_product"_s).value_or(QString()), u"disabled"_s);
    m_sales = std::make_unique<SalesProvider>();
}

// Users go before what they use: the cart holds a pointer to the settings and the debt tab was
// built on the sales provider, while the proxy forwards to the server. m_packageId and m_shiftId
// may keep old values, because prepare sets them again for the kinds that read them.
void WriteOnceSale::cleanup()
{
    m_cart.reset();
    m_debtTab.reset();
    m_sales.reset();
    m_settings.reset();
    m_debts.clear();
    m_proxy.reset();
    m_shop.reset();
    m_world.reset();
}

// Talks to the server directly with a client of its own, so opening the shift uses up no answer
// queued on the proxy and does not go through the device's providers. An answer without an id
// gives 0, which prepare rejects.
qint64 WriteOnceSale::openShift()
{
    StandinClient client;
    const QString token = client.login(*m_shop, u"cashier"_s, u"cashier1234"_s);
    const StandinClient::Result shift = client.call(m_shop->baseUrl(), "POST", u"/api/shifts/open"_s,
        R"({"opening_balance":100})", { { "Authorization", StandinClient::bearer(token) } });
    return shift.body.value(u"data")[u"id"].toInteger();
}

// Returns the id of the new sale, or 0 on failure, which prepare checks. It sells to customer 2,
// so the credit and packages counted for customer 1 do not move.
qint64 WriteOnceSale::sellOnCredit(double price)
{
    SaleRequest request;
    request.items = { line(1, u"สินค้า 1"_s, 1, price) };
    request.total = price;
    request.customerId = 2;
    request.dueDate = core::Clock::now().date().addDays(3).toString(Qt::ISODate);
    // The debt is the pay-later payment, as the checkout posts it after the pay-later dialog.
    QSqlQuery query(m_shop->database());
    const QString find = u"SELECT id FROM payment_methods WHERE code = 'debt' ORDER BY id LIMIT 1"_s;
    // The method is added when the shop has none and then looked up again for its id. The second
    // debt of a bulk row finds the one added for the first.
    if (!query.exec(find) || !query.next()) {
        query.exec(u"INSERT INTO payment_methods (name, code, is_system, display_order, created_at, updated_at)"
                   " VALUES ('ติดหนี้', 'debt', 0, 9, '2026-01-01T00:00:00', '2026-01-01T00:00:00')"_s);
        query.exec(find);
        query.next();
    }
    request.payments = { Payment { query.value(0).toLongLong(), u"ติดหนี้"_s, price } };
    const auto sold = run(SaleService().createSale(request));
    return sold.value && sold.value->id ? *sold.value->id : 0;
}

// Must run before routeOf and appliedCount, which use the ids set here, and before any answer is
// queued, since the debts made here are posted through the same proxy.
void WriteOnceSale::prepare(Kind kind)
{
    if (kind == Kind::Package) {
        // The package step runs only where the shop's own settings ask for it (and then every sale
        // of the package's product needs a customer, so only this row turns it on).
        QVERIFY(standin::ShopSettingsRoutes::store(*m_shop, u"cart_check_promotion_product"_s, u"enabled"_s, nullptr));
        QVERIFY(authtest::runVoid(m_settings->loadSettings()).value);
        // The holder answers from its cache and refreshes behind it: the sale starts once the
        // refreshed setting is in, or it would run without its package step.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_settings->getSettingValue(u"cart_check_promotion_product"_s).value_or(QString()).toLower(), u"enabled"_s,
            10000);
    }
    if (kind == Kind::PackageUse) {
        QSqlQuery query(m_shop->database());
        // Counted from the current time so that the package is still valid whenever the test runs;
        // a fixed date would pass one day.
        const QString expiry = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODateWithMs);
        QVERIFY(query.exec(u"INSERT INTO customer_packages (customer_id, promotion_id, promotion_name, expire_date,"
                           " created_at, updated_at) VALUES (1, 9, 'นวด 3 ครั้ง', '"_s
            + expiry + u"', '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')"_s));
        // Read before the same query object runs the next INSERT, which would replace the id with
        // that of the package's item.
        m_packageId = query.lastInsertId().toLongLong();
        // The 3 units are the base of appliedCount's sum for PackageUse, so a change here must be
        // made there too.
        QVERIFY(query.exec(u"INSERT INTO customer_package_items (customer_package_id, product_id, qty, created_at,"
                           " updated_at) VALUES ("_s
            + QString::number(m_packageId) + u", 1, 3, '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')"_s));
    }
    if (kind == Kind::DebtPayment)
        m_debts = { sellOnCredit(100) };
    // Two debts of different size are paid in one go, yet the test expects a single new row in
    // debt_payments, because the bulk payment is one write.
    if (kind == Kind::BulkDebtPayment)
        m_debts = { sellOnCredit(100), sellOnCredit(250.5) };
    for (const qint64 debt : std::as_const(m_debts))
        QVERIFY(debt);
    if (kind == Kind::DrawerIn || kind == Kind::DrawerOut) {
        m_shiftId = openShift();
        QVERIFY(m_shiftId);
    }
}

// The path as the proxy sees it, including the /api that the services leave out. For package use
// and drawer cash it holds an id, so it is right only after prepare.
QByteArray WriteOnceSale::routeOf(Kind kind) const
{
    switch (kind) {
    case Kind::Sale:
        return "/api/sales";
    case Kind::CreditTopUp:
        return "/api/customers/1/credit/top-up";
    case Kind::CreditDeduction:
        return "/api/customers/1/credit/deduct";
    case Kind::Package:
        return "/api/customer-packages";
    case Kind::PackageUse:
        return "/api/customer-packages/" + QByteArray::number(m_packageId) + "/use";
    case Kind::DebtPayment:
    case Kind::BulkDebtPayment:
        return "/api/debt-payments";
    case Kind::DrawerIn:
    case Kind::DrawerOut:
        return "/api/shifts/" + QByteArray::number(m_shiftId) + "/drawer-cash";
    }
    return {};
}

// Gives a running total, not the effect of one write: callers take it before and after and compare
// the difference. If a plain count fails both times, the difference is 0 and the row fails.
qint64 WriteOnceSale::appliedCount(Kind kind)
{
    switch (kind) {
    case Kind::Sale:
        return scalar(*m_shop, u"SELECT COUNT(*) FROM sales"_s);
    case Kind::CreditTopUp:
    case Kind::CreditDeduction:
        return scalar(*m_shop, u"SELECT COUNT(*) FROM customer_credit_transactions WHERE customer_id = 1"_s);
    case Kind::Package:
        return scalar(*m_shop, u"SELECT COUNT(*) FROM customer_packages WHERE customer_id = 1"_s);
    case Kind::PackageUse:
        // Counts uses by what is left: 3 - 3 = 0 before, 3 - 2 = 1 after one use, and 2 if the use
        // was applied twice.
        return 3
            - scalar(*m_shop,
                u"SELECT qty FROM customer_package_items WHERE customer_package_id = "_s
                    + QString::number(m_packageId));
    case Kind::DebtPayment:
    case Kind::BulkDebtPayment:
        return scalar(*m_shop, u"SELECT COUNT(*) FROM debt_payments"_s);
    // While the table does not exist, scalar gives -1. Without the lower bound of 0, the first
    // movement would go from -1 to 1 and look like two. The reason in the query is the one act
    // sends.
    case Kind::DrawerIn:
    case Kind::DrawerOut:
        // The stand-in makes its drawer table with the first movement: none before it.
        return std::max<qint64>(0,
            scalar(*m_shop,
                u"SELECT COUNT(*) FROM drawer_cash WHERE reason = 'ทอน' AND shift_id = "_s
                    + QString::number(m_shiftId)));
    }
    return -1;
}

// Payment always equals the total: 100 for the top-up, 3 x 12 = 36 for a plain sale, 12 for the
// rest. A plain sale has no customer; the other kinds need customer 1 for their credit or package.
void WriteOnceSale::fillSale(CartProvider &cart, Kind kind)
{
    cart.setSettingsProvider(m_settings.get());
    double total = 12;
    if (kind == Kind::CreditTopUp) {
        cart.items() = { line(kTopUpProduct, u"เติมเครดิตลูกค้า"_s, 1, 100) };
        total = 100;
    } else if (kind == Kind::Sale) {
        // The look-up test builds the same line and the same payment of 36 by hand to get an
        // identical sale, so a change here must be repeated there.
        cart.items() = { line(1, u"สินค้า 1"_s, 3, 12) };
        total = 36;
    } else {
        cart.items() = { line(1, u"สินค้า 1"_s, 1, 12) };
    }
    if (kind != Kind::Sale)
        cart.setSelectedCustomer(creditCustomer());
    if (kind == Kind::CreditDeduction)
        cart.addPayment(kCreditMethod, u"ตัดเครดิตลูกค้า"_s, total);
    else
        cart.addPayment(1, u"เงินสด"_s, total);
    if (kind == Kind::PackageUse)
        cart.setPackageUsage(packageUsage(m_packageId));
    // Waited for, because callers go straight on to complete the sale or to read the cart's grand
    // total.
    QVERIFY(authtest::runVoid(cart.recalculateCartImmediate(false)).value);
}

// One tap by the cashier; true means that the screen reports the write as done. What a retry needs
// is kept between calls in m_cart and m_debtTab.
bool WriteOnceSale::act(Kind kind)
{
    if (isSaleKind(kind)) {
        // Paid at the counter; paying again is the same cart's checkout again.
        std::unique_ptr<CartProvider> &cart = m_cart;
        // A cart that still has items is used again, so the retry is the same sale. An emptied
        // cart is replaced by a new one, which would be a new sale; the after-effect kinds, whose
        // cart may be empty while a step is still open, are therefore tapped once.
        if (!cart || cart->items().isEmpty()) {
            cart = std::make_unique<CartProvider>();
            fillSale(*cart, kind);
        }
        if (kind == Kind::CreditDeduction && !*run(cart->validateCreditBalance()).value)
            return false;
        const auto sale = run(cart->completeSale(std::nullopt));
        // The outer value says that the call did not throw, the inner one that a sale came back.
        // The cart must also be empty and no after-effect may have failed, as a recorded sale
        // alone is not the whole job.
        const bool done
            = sale.value && sale.value->has_value() && cart->items().isEmpty() && cart->afterEffectFailures().isEmpty();
        if (done) {
            // Reached only when everything is done; otherwise the cart stays in m_cart with its
            // state for the next tap.
            cart->finishPendingSale();
            cart.reset();
        }
        return done;
    }
    if (kind == Kind::DebtPayment) {
        // Built anew for each tap, so nothing in this object ties a retry to the first payment.
        // Paying 40 of 100 leaves 60 open: a second 40 would still fit and show up as an extra
        // row.
        DebtDetailState detail(m_debts.first(), *m_sales, *m_settings);
        authtest::runVoid(detail.load());
        const auto paid = run(detail.pay(1, 40));
        return paid.value && paid.value->ok;
    }
    if (kind == Kind::BulkDebtPayment) {
        // The list keeps its selection after a failure, so the retry pays the same debts; a list
        // opened afresh (after a restart) shows them paid once the kept payment was recorded.
        if (!m_debtTab) {
            m_debtTab = std::make_unique<DebtTabState>(DebtTabState::Kind::all, *m_sales);
            if (!run(m_debtTab->load()).value.value_or(false))
                return false;
            // Nothing left to select counts as done. The caller's row count still has to show that
            // the payment was applied exactly once.
            if (m_debtTab->selectableCount() == 0)
                return true;
            // Done only when the list is created, because toggling again on a retry could undo the
            // selection.
            m_debtTab->toggleAll();
        }
        const auto paid = run(m_debtTab->payBulk(1));
        return paid.value && paid.value->ok;
    }
    // The provider is new on each tap too; a retry repeats the same operation, reason, shift and
    // amount.
    ShiftProvider shifts;
    const QString operation = kind == Kind::DrawerIn ? u"in"_s : u"out"_s;
    return run(shifts.addDrawerCashRecord(operation, u"ทอน"_s, m_shiftId, kDrawerAmount)).value.has_value();
}

// Leaves a write that the server applied and the program never saw confirmed. Other kinds go
// through act with the answer held; the sale kinds are played step by step, so that the program
// can be stopped at an exact point between its notes and its sends.
void WriteOnceSale::writeThenKill(Kind kind)
{
    if (!isSaleKind(kind)) {
        // The server applied the write and its answer never comes: the program is stopped while
        // it waits, which takes the connection with it.
        const QByteArray route = routeOf(kind);
        m_proxy->enqueue("POST", route, Action::hold());
        QTimer stop;
        stop.setInterval(5);
        // act returns only after its write has ended, so the connection has to be closed from a
        // timer while act waits. It closes once the proxy reports a held answer, not earlier.
        connect(&stop, &QTimer::timeout, m_proxy.get(), [this, route] {
            if (m_proxy->heldCount("POST", route) > 0)
                m_proxy->closeAllConnections();
        });
        stop.start();
        // A tap that reported success would mean the answer got through, and there would be no
        // open write to pick up.
        QVERIFY(!act(kind));
        return;
    }
    SaleRequest request;
    HeldBill snapshot;
    // Serves to work out lines, payments and totals; it never completes the sale, which is sent by
    // hand below.
    CartProvider cart;
    fillSale(cart, kind);
    request.items = cart.items();
    request.payments = cart.payments();
    request.total = cart.grandTotal();
    request.receivedAmount = cart.grandTotal();
    if (kind != Kind::Sale)
        request.customerId = 1;
    snapshot.items = cart.items();
    snapshot.total = cart.grandTotal();
    if (kind != Kind::Sale)
        snapshot.customer = creditCustomer();
    if (kind == Kind::PackageUse)
        snapshot.packageUsage = packageUsage(m_packageId);
    // Rung on the cashier's terminal (1), as the counter notes it.
    PendingSale pending = PendingSale::make(request.toJson(), snapshot, {}, core::Clock::now(), 1);
    // Saved before the send, so that a stop between the two still leaves a note to settle after
    // the restart.
    PendingSaleStore::save(pending);
    // Sent once with its key; the answer is lost with the program.
    const auto sale = run(SaleService().recordSale(pending.body, pending.key));
    QVERIFY2(sale.value, qPrintable(sale.failureText()));
    // A plain sale ends here: its note still says nothing about an answer, and the restarted
    // program must find out that the sale was recorded.
    if (kind == Kind::Sale)
        return;
    // The sale was noted; the program was stopped after sending this step and before noting it.
    pending.sale = PendingSale::saleRecord(*sale.value);
    // Marks the earlier steps as done and leaves out the one under test. For Package, the top-up
    // and the deduction are listed and the package step is still open.
    pending.done = stepsBefore(kind);
    PendingSaleStore::save(pending);
    // Made from the sale's key and the step's name, both of which the restarted program can get
    // from the note. A random key here could not be matched by its second send.
    const QString key = CartAfterEffects::stepKey(pending.key, stepOf(kind), 1);
    const QString bill = sale.value->billNumber.value_or(QString());
    bool sent = false;
    // The amounts are those of fillSale, 100 for the top-up and 12 for the deduction, so this send
    // stands for the cart's own.
    if (kind == Kind::CreditTopUp)
        sent = run(CustomerService().topUpCredit(1, 100, 1, sale.value->id, u"Credit top-up from sale #"_s + bill, key))
                   .value.has_value();
    else if (kind == Kind::CreditDeduction)
        sent = run(CustomerService().deductCredit(1, 12, u"Payment for sale #"_s + bill, sale.value->id, key))
                   .value.has_value();
    else if (kind == Kind::Package)
        sent = run(CustomerPackageService().createCustomerPackage(1, kPackagePromotion, key)).value.has_value();
    else
        sent = run(CustomerPackageService().usePackage(
                       m_packageId, PackageUsageRequest { *sale.value->id, { { 1, 1 } } }, key))
                   .value.has_value();
    // If this send had failed, the one after the restart would be the first, and the row would
    // prove nothing about repeats.
    QVERIFY(sent);
}

void WriteOnceSale::eachWrite_isAppliedOnce_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Case>("writeCase");
    // Rows come from the enums themselves: a new kind or case gets its rows at once, but a kind
    // also needs its branches in routeOf, appliedCount and act, and a case its own in the test's
    // switch.
    const QMetaEnum kinds = QMetaEnum::fromType<Kind>();
    const QMetaEnum cases = QMetaEnum::fromType<Case>();
    for (int k = 0; k < kinds.keyCount(); ++k) {
        for (int c = 0; c < cases.keyCount(); ++c)
            QTest::addRow("%s, %s", kinds.key(k), cases.key(c)) << Kind(kinds.value(k)) << Case(cases.value(c));
    }
}

void WriteOnceSale::sellFirstSaleOfTheDay()
{
    // Its answer showed that the server honours keys.
    CartProvider first;
    // Runs before the count is taken and before any answer is queued, since it posts to /api/sales
    // as well and would otherwise use up an answer meant for the sale under test.
    first.items() = { line(3, u"สินค้า 3"_s, 1, 5) };
    first.addPayment(1, u"เงินสด"_s, 5);
    QVERIFY(authtest::runVoid(first.recalculateCartImmediate(false)).value);
    QVERIFY(*run(first.completeSale(std::nullopt)).value);
    first.finishPendingSale();
}

void WriteOnceSale::eachWrite_isAppliedOnce()
{
    QFETCH(Kind, kind);
    QFETCH(Case, writeCase);
    m_proxy->setKeepAlive(writeCase == Case::KeepAliveClosed);
    sellFirstSaleOfTheDay();
    prepare(kind);
    // Taken after prepare, which itself adds rows to the counted tables, such as the package of
    // the PackageUse kind.
    const qint64 before = appliedCount(kind);
    const QByteArray route = routeOf(kind);
    bool done = false;
    switch (writeCase) {
    case Case::DroppedThenRetry:
    case Case::GatewayTimeout:
    case Case::KeepAliveClosed:
    case Case::Unsent408:
    case Case::Unsent429:
    case Case::Unsent502:
    case Case::Unsent503: {
        // 0 stands for the cases in which the server does get the write and its answer is lost;
        // the other values are the status the till is shown.
        const int unsent = writeCase == Case::Unsent408 ? 408
            : writeCase == Case::Unsent429              ? 429
            : writeCase == Case::Unsent502              ? 502
            : writeCase == Case::Unsent503              ? 503
                                                        : 0;
        const Action lost = unsent ? Action::answerUnsent(unsent, R"({"success":false,"message":"ลองใหม่"})")
            : writeCase == Case::GatewayTimeout ? Action::replace(504, "<html>504</html>", "text/html")
                                                : Action::dropAfterAnswer();
        // The first answer is lost after the server applied the write; so is the answer to the
        // sale's own second send, and to the first retry of a debt payment or drawer movement.
        // An after-effect's retry is the program's own second send.
        m_proxy->enqueue("POST", route, lost);
        if (!isAfterEffect(kind))
            m_proxy->enqueue("POST", route, lost);
        // The cashier taps again until the screen says done: a sale's two lost answers are both
        // in its first tap, so it takes two taps; a debt payment or drawer movement takes three.
        for (int attempt = 0; attempt < (isAfterEffect(kind) ? 1 : 3) && !done; ++attempt)
            done = act(kind);
        break;
    }
    case Case::KilledAfterWrite:
        writeThenKill(kind);
        restart();
        // The list belongs to the stopped program. Without a new one, act would pay its old
        // selection instead of loading the debts afresh.
        m_debtTab.reset();
        if (isSaleKind(kind)) {
            // Gets no items, customer or payment: all that it settles has to come from the saved
            // note.
            CartProvider next;
            next.setSettingsProvider(m_settings.get());
            QCOMPARE(*run(next.resolvePendingSale()).value, CartProvider::PendingOutcome::Recorded);
            done = next.afterEffectFailures().isEmpty();
        } else {
            done = act(kind);
        }
        break;
    }
    QVERIFY2(done, "the screen does not say the write is done");
    // 0 would mean that the write was lost while the screen said done, 2 that a retry was applied
    // as a new write.
    QCOMPARE(appliedCount(kind) - before, 1);
    // A note left behind would be taken up again at the next start although its sale is finished.
    QVERIFY(!PendingSaleStore::load());
}

void WriteOnceSale::saleLookUpWithoutKeys_findsOnlyItsOwnSale_data()
{
    // The text picks the branch in the test: "101 after" and "ours" are compared by name, and any
    // other text runs as the other till.
    QTest::addColumn<QString>("before");
    QTest::newRow("an identical sale of this device just before, the second sent but lost before the server")
        << u"ours"_s;
    QTest::newRow("an identical sale of another till's shift just before, the second lost before the server")
        << u"other till"_s;
    QTest::newRow("recorded, then killed, then 101 sales by another till") << u"101 after"_s;
}

void WriteOnceSale::saleLookUpWithoutKeys_findsOnlyItsOwnSale()
{
    QFETCH(QString, before);
    // A server that never echoed a key: the sale is settled by its content alone. The sales here
    // sell no package.
    StorageService::saveList(StorageService::Family::Promotions, QList<Promotion> {});
    m_shop->idempotentWrites().setIgnoreKeys(true);
    // The other till's sales carry shift 8. In that row the shift is what sets two otherwise
    // identical sales apart; in the "ours" row both have shift 7.
    constexpr qint64 kOurShift = 7;
    SaleRequest identical;
    identical.items = { line(1, u"สินค้า 1"_s, 3, 12) };
    identical.payments = { Payment { 1, u"เงินสด"_s, 36 } };
    identical.total = 36;
    identical.receivedAmount = 36;
    const qint64 start = appliedCount(Kind::Sale);
    if (before == u"101 after") {
        writeThenKill(Kind::Sale);
        SaleRequest other;
        other.items = { line(3, u"สินค้า 3"_s, 1, 5) };
        other.payments = { Payment { 1, u"เงินสด"_s, 5 } };
        other.total = 5;
        other.shiftId = 8;
        const SaleService tillTwo;
        for (int i = 0; i < 101; ++i)
            QVERIFY(run(tillTwo.createSale(other)).value);
        restart();
        CartProvider next;
        QCOMPARE(*run(next.resolvePendingSale()).value, CartProvider::PendingOutcome::Recorded);
        // The noted sale plus 101 others. 103 would mean that the look-up missed the older sale
        // and it was posted again.
        QCOMPARE(appliedCount(Kind::Sale) - start, 102);
        return;
    }
    if (before == u"ours") {
        CartProvider first;
        fillSale(first, Kind::Sale);
        const auto firstSold = run(first.completeSale(kOurShift));
        QVERIFY2(firstSold.value && firstSold.value->has_value(), qPrintable(first.errorMessage().value_or(u"-"_s)));
        first.finishPendingSale();
    } else {
        // Goods, payment and total equal those of fillSale's plain sale; the shift is the
        // difference.
        identical.shiftId = 8;
        QVERIFY(run(SaleService().createSale(identical)).value);
    }
    // The second identical sale never reaches the server: the look-up must not take the first.
    m_proxy->enqueue("POST", "/api/sales", Action::dropBeforeSending());
    CartProvider second;
    fillSale(second, Kind::Sale);
    const auto sold = run(second.completeSale(kOurShift));
    QVERIFY2(sold.value && sold.value->has_value(), qPrintable(second.errorMessage().value_or(QString())));
    // The cashier has to be told, and the test pins these words of the notice: rewording it means
    // changing this line too.
    QVERIFY(second.saleNotice() && second.saleNotice()->contains(u"รหัสเดิม"_s));
    second.finishPendingSale();
    // 1 would mean that the second sale was taken for the first and never recorded, 3 that it was
    // recorded twice.
    QCOMPARE(appliedCount(Kind::Sale) - start, 2);
}

void WriteOnceSale::theTransport_neverSendsAWriteAgain_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("multipart");
    QTest::newRow("POST") << u"POST"_s << false;
    QTest::newRow("PUT") << u"PUT"_s << false;
    QTest::newRow("PATCH") << u"PATCH"_s << false;
    QTest::newRow("multipart POST") << u"POST"_s << true;
}

void WriteOnceSale::theTransport_neverSendsAWriteAgain()
{
    QFETCH(QString, method);
    QFETCH(bool, multipart);
    // A write without a key, on a connection kept alive by an earlier answer, closed after the
    // server answered: Qt must not send it again by itself.
    m_proxy->setKeepAlive(true);
    ProbeWrites probe;
    // This read opens the connection that the write then finds alive. Without it the write would
    // start on a new connection, and the case of a reused one would not be tested.
    QVERIFY(!apitest::run(probe.get(u"/products"_s)).failure);
    const QByteArray path = "/api/write-once-probe";
    m_proxy->enqueue(method.toLatin1(), path, Action::dropAfterAnswer());
    const QJsonObject body { { u"amount"_s, 111 } };
    const auto answer = multipart
        ? apitest::run(probe.upload(u"/write-once-probe"_s, { MultipartField::text(u"amount"_s, u"111"_s) }))
        : apitest::run(probe.request(method, u"/write-once-probe"_s, {}, body));
    QVERIFY(answer.failure);
    // The caller has to see the broken connection; a repeat hidden in the transport would show up
    // as a normal answer.
    const std::optional<ApiFailure> failure = answer.apiFailure();
    QVERIFY2(failure && failure->isConnectionKind(), qPrintable(answer.failureText()));
    // Counted at the proxy, where a repeat by Qt would show as 2 even though the caller made one
    // request.
    QCOMPARE(m_proxy->answeredCount(method.toLatin1(), path), 1);
    QCOMPARE(WriteFailure::kindOf(answer.failure), WriteFailure::Kind::Unreachable);
}

void WriteOnceSale::oneRuleReadsEveryFailure_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<WriteFailure::Kind>("kind");
    using K = WriteFailure::Kind;
    const QJsonObject refused { { u"success"_s, false }, { u"message"_s, u"ข้อมูลไม่ถูกต้อง"_s } };
    // Differs from the plain refusal by its error code alone, so the two 422 rows show that this
    // code turns Refused into Ambiguous.
    QJsonObject reused = refused;
    reused.insert(u"error_code"_s, WriteFailure::keyReusedCode());
    QTest::newRow("422: the key was used for another request") << answered(422, reused) << K::Ambiguous;
    QTest::newRow("422: a body the server refused") << answered(422, refused) << K::Refused;
    for (const int status : { 400, 401, 403, 404, 409, 413 })
        QTest::addRow("%d: refused", status) << answered(status, refused) << K::Refused;
    // The body says success is false, just as in the refused rows, but these statuses do not
    // settle whether the write was applied, so the status outweighs the body.
    for (const int status : { 408, 429, 500, 502, 503 })
        QTest::addRow("%d: left open", status) << answered(status, refused) << K::Ambiguous;
    QTest::newRow("504 of a gateway") << answered(504, {}) << K::Ambiguous;
    QTest::newRow("dropped connection") << std::make_exception_ptr(ApiFailure(ApiFailure::Kind::ConnectionError,
        u"closed"_s, {})) << K::Unreachable;
    QTest::newRow("silent past the time-out")
        << std::make_exception_ptr(ApiFailure(ApiFailure::Kind::ReceiveTimeout, u"late"_s, {})) << K::Unreachable;
    QTest::newRow("a redirect of the write, not followed")
        << std::make_exception_ptr(ApiFailure::refused(ApiFailure::Refusal::RedirectOfWrite, u"303"_s, {}))
        << K::Refused;
    QTest::newRow("the owner gone while it waited")
        << std::make_exception_ptr(ApiFailure::ownerGone({})) << K::Ambiguous;
    // This answer was read and says no, so it is a refusal. In the next row the answer cannot be
    // read, so the write may have been applied and stays open.
    QTest::newRow("2xx whose success is false") << std::make_exception_ptr(AppError(u"ไม่สำเร็จ"_s)) << K::Refused;
    QTest::newRow("2xx that cannot be read") << std::make_exception_ptr(core::JsonError(u"data"_s)) << K::Ambiguous;
}

void WriteOnceSale::oneRuleReadsEveryFailure()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(WriteFailure::Kind, kind);
    QCOMPARE(WriteFailure::kindOf(failure), kind);
    // The sale's own reading must agree with the general one in every row, or a sale and another
    // write would treat the same failure differently.
    QCOMPARE(SalePostFailure::kindOf(failure), kind);
    // Ambiguous and Unreachable both leave open that the server applied the write, so only Refused
    // may be taken as nothing done.
    QCOMPARE(WriteFailure::nothingApplied(failure), kind == WriteFailure::Kind::Refused);
}
