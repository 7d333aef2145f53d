// QR payments at the checkout page in the program's own tree of holders, against the stand-in
// shop, its payment sockets and its network receipt printer: a PromptPay payment confirmed by the
// notification socket records one sale and prints its café order ticket and receipt through the
// host's printer channel; the gateway relay's QR and its payment; the mode and set-up each flow
// needs; and the customer-facing QR dialog with the slip it prints at most once.
#include "../api/api_test_support.h"
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "../runner/channel_fixture.h"
#include "config/payment_endpoints.h"
#include "core/app_scope.h"
#include "devices/escpos_printer_server.h"
#include "devices/payment_socket_server.h"
#include "providers/checkout/beam_qr_provider.h"
#include "providers/checkout/checkout_qr_flows.h"
#include "providers/checkout/checkout_state.h"
#include "providers/checkout/front_qr_slip.h"
#include "providers/login/auth_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/settings/settings_provider.h"
#include "screens/checkout/checkout_screen.h"
#include "services/printing/printer_service.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_server.h"
#include "store_fixture.h"
#include "temp_data_folder.h"
#include "widgets/dialogs/front_qr_code_dialog.h"
#include "widgets/universal_qr_code.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The customer-facing QR over the checkout's window, while it is open.
FrontQRCodeDialog *shownFrontQr(const QWidget *screen)
{
    // The search starts at the page's window rather than the page. A null result means no open
    // dialog, and the short payment test relies on that.
    return testseam::shownDialog<FrontQRCodeDialog>(*screen->window(), u"frontQrDialog"_s);
}

// The side of the code drawn in a QR picture: the box round its dark modules, in the picture's
// middle band (above it the banner, below it the account and amount lines).
int drawnCodeSide(const QImage &picture)
{
    // A null QRect united with a one-pixel rect becomes that rect, so the first dark pixel starts
    // the box and later ones stretch it. With no dark pixel the box stays null and the side comes
    // out as 0.
    QRect dark;
    // For a picture 400 px high the rows run from 100 to 319, so dark letters above or below that
    // band do not widen the box.
    for (int y = picture.height() / 4; y < picture.height() * 4 / 5; ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 96)
                dark |= QRect(x, y, 1, 1);
    // The smaller side counts: a box of 260 x 250 gives 250, so something dark that stretches the
    // box one way cannot make the code look larger than it is.
    return std::min(dark.width(), dark.height());
}

qint64 salesCount(standin::StandinServer &shop)
{
    QSqlQuery query(shop.database());
    query.exec(u"SELECT COUNT(*) FROM sales"_s);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// The settings hold JSON as text, so both configurations are kept here in the form in which
// setShopSettings() writes them.
const QString kPromptPayConfig = uR"({"type":"phone","value":"0812345678"})"_s;
const QString kGatewayConfig = uR"({"MERCHANT_ID":"M-1","API_KEY":"key-1"})"_s;

// Takes the first argument of each recorded emission. The list is built anew on each call, so
// calling it inside a QTRY macro sees messages that arrive while waiting.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toString();
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() round every test function and every data row, so each runs
// with its own shop, sockets, scope and host. Only the temporary folder and the look set in
// initTestCase() last for the whole run.
class TestCheckoutQr final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_temp;
    std::unique_ptr<storetest::StoreFixture> m_stores;
    std::unique_ptr<standin::StandinServer> m_shop;
    std::unique_ptr<standin::PaymentSocketServer> m_sockets;
    // Null until connectPrinter() or the demo printer test creates it. printedJobs() dereferences
    // it without a check, so a test must set up a printer before asking for jobs.
    std::unique_ptr<standin::EscPosPrinterServer> m_printer;
    std::unique_ptr<ChannelFixture> m_channel;
    // The providers live in this scope. The accessors below look them up on each call, so they
    // follow the scope that init() builds anew.
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;

    CartProvider &cart() const { return m_scope->get<CartProvider>(); }
    SettingsProvider &settings() const { return m_scope->get<SettingsProvider>(); }

    // Writes the shop's settings on the stand-in and reloads them into the program.
    void setShopSettings(const QList<std::pair<QString, QString>> &values)
    {
        // A QVERIFY that fails in a helper like this one returns from the helper only. The test is
        // marked as failed, but its own body runs on to the next line.
        QVERIFY(tasktest::run(settings().loadSettings(true)).done);
        for (const auto &[name, value] : values) {
            QSqlQuery query(m_shop->database());
            // Writing a name again replaces its value, so a test can change a setting halfway: the
            // slip test first stores enable_qr_print as disabled and later as enabled.
            query.prepare(u"INSERT INTO shop_settings (variable_name, variable_value) VALUES (?, ?)"
                          " ON CONFLICT(variable_name) DO UPDATE SET variable_value = excluded.variable_value"_s);
            query.addBindValue(name);
            query.addBindValue(value);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        QVERIFY(tasktest::run(settings().loadSettings(true)).done);
    }

    // Two waters at 60 (no VAT) with the shop's payment methods loaded.
    void fillCart()
    {
        // method() searches the list loaded here; before this call it would find no method and
        // hand back a default one.
        QVERIFY(tasktest::run(cart().loadPaymentMethods()).done);
        cart().addItem(1, u"น้ำดื่ม"_s, false, 60);
        // The item is added first and then set to 2, which gives the 2 x 60 = 120 that the typed
        // amounts in these tests are chosen against.
        cart().updateItemQuantity(1, 2);
        // The recalculation is run to its end here, so the total can be checked on the next line
        // without waiting.
        QVERIFY(tasktest::run(cart().recalculateCartImmediate(false)).done);
        QVERIFY(qAbs(cart().grandTotal() - 120) < 1e-9);
    }

    // Matches the exact name the shop gives the method. An unknown name yields a default
    // PaymentMethod, which payByPromptPay() detects by its id of 0.
    PaymentMethod method(const QString &name) const
    {
        for (const PaymentMethod &m : cart().paymentMethods()) {
            if (m.name == name)
                return m;
        }
        return {};
    }

    CheckoutScreen *openCheckout()
    {
        // The counter page lies under the checkout, so a checkout that closes returns to /pos,
        // which a test can check through routeName().
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        CheckoutScreen *screen = CheckoutScreen::open(*m_scope, m_host->nav);
        // QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
        // value, so it sits in a lambda. The wait includes a selected method because a typed
        // amount is meant for the selected method.
        [&] { QTRY_VERIFY(screen->isVisible() && screen->state().selectedMethod()); }();
        return screen;
    }

    // The cashier types `amount` for the PromptPay method; it covers the due, so it is added at once.
    void payByPromptPay(CheckoutScreen *screen, const QString &amount)
    {
        const PaymentMethod promptPay = method(u"QR พร้อมเพย์"_s);
        QVERIFY(promptPay.id != 0);
        // The method is selected before the typing, since the amount goes to whichever method is
        // selected at that moment. Callers that type less than the due, such as 50 of 120, must
        // still press the add button.
        screen->state().selectMethod(promptPay);
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        QVERIFY(amountField);
        // Each character arrives as its own key event, so "120" passes through "1" and "12" and
        // covers the due only with its last digit.
        QTest::keyClicks(amountField, amount);
    }

    // What reached the paper (a connection without a picture is no print).
    QList<standin::EscPosJob> printedJobs() const
    {
        // The list follows the order of the printer's own job list, and tests index it by print
        // order: in café mode the ticket is at 0 and the receipt at 1.
        QList<standin::EscPosJob> out;
        for (const standin::PrintedJob &printed : m_printer->jobs()) {
            if (!printed.job.rasterSizes().isEmpty())
                out << printed.job;
        }
        return out;
    }

    // The receipt printer on the host's channel, as the counter's saved printer.
    void connectPrinter()
    {
        standin::EscPosPrinterOptions options;
        options.folder = m_temp.filePath(u"printed"_s);
        m_printer = std::make_unique<standin::EscPosPrinterServer>(options);
        // The server must be running before its address is put together, since the port is read
        // from it two lines below.
        QVERIFY2(m_printer->start(), qPrintable(m_printer->errorString()));
        m_channel = std::make_unique<ChannelFixture>(PrinterSdk::create());
        const QString address = u"127.0.0.1:"_s + QString::number(m_printer->port());
        // The same address is saved here and connected below, so the saved printer and the open
        // connection are one device.
        QVERIFY(m_scope->get<PrinterProvider>().addPrinter(
            SavedPrinter(u"Counter"_s, PrinterConnectionType::lan, address)));
        const auto connected = tasktest::run(PrinterService().connectPrinter(address, PrinterConnectionType::lan));
        // Comparing with optional(true) fails for a refused connection and also for a task that
        // ended without a value.
        QCOMPARE(connected.value, std::optional<bool>(true));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        screentest::applyLook();
    }
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        m_shop = std::make_unique<standin::StandinServer>();
        // The shop must be up before anything talks to it; the login at the end of init() already
        // does.
        QVERIFY2(standintest::startAndPoint(*m_shop, u"demo"_s), qPrintable(m_shop->errorString()));
        m_sockets = std::make_unique<standin::PaymentSocketServer>();
        QVERIFY2(m_sockets->start(), qPrintable(m_sockets->errorString()));
        // The socket URLs can be read only from a started server, and they are set before the
        // providers are registered, so no provider of this scope is created while the old
        // endpoints are in place.
        PaymentEndpoints::setForTests(m_sockets->beamUrl().toString(), m_sockets->notificationUrl().toString(), {});
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        // The registration takes both the scope and the cache by reference, which is why both are
        // built first and why cleanup() drops the scope before the cache.
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>();
        // The login comes last because it needs the registered AuthProvider and the running shop.
        // The tests then work as this shop's cashier.
        const auto done = tasktest::run(m_scope->get<AuthProvider>().login(u"demo"_s, u"cashier"_s, u"cashier1234"_s));
        QCOMPARE(done.value, std::optional<bool>(true));
    }
    void cleanup()
    {
        // The order matters: pages were opened with a reference to the scope, so the host goes
        // first, then the scope, then the cache, and the servers they talk to after that.
        // Resetting a printer or channel that a test never created does nothing.
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_channel.reset();
        m_printer.reset();
        m_sockets.reset();
        m_shop.reset();
        m_stores.reset();
        // The endpoints are set through a static call and so outlive the objects above. Qt Test
        // runs cleanup() after a failed test too, so the next one does not start with the URLs of
        // a stopped server.
        PaymentEndpoints::setForTests({}, {}, {});
    }

    void promptPayConfirmedByTheNotificationSocketRecordsAndPrintsOneSale()
    {
        setShopSettings({ { u"payment_socket_client_id"_s, u"shop-7"_s }, { u"qr_code_mode"_s, u"promptpay"_s },
            { u"front_qr_payment"_s, u"enabled"_s }, { u"promptpay_config"_s, kPromptPayConfig },
            { u"cafe_mode"_s, u"enabled"_s } });
        connectPrinter();
        fillCart();
        CheckoutScreen *screen = openCheckout();
        // The spy is attached before the amount is typed, because the flow starts with the payment
        // and a message sent earlier than the spy would be lost.
        QSignalSpy messages(&screen->qrFlows(), &CheckoutQrFlows::message);
        payByPromptPay(screen, u"120"_s);
        QTRY_COMPARE(cart().payments().size(), 1);

        // The socket names the shop's receiver; the customer sees the QR for the amount.
        QTRY_VERIFY_WITH_TIMEOUT(m_sockets->openNotificationConnections() == 1, 10000);
        // An open connection does not yet mean that the receiver's name has arrived. notify()
        // addresses its message by that name, so the test waits for it before reporting a
        // transfer.
        QTRY_VERIFY(m_sockets->notificationMessages().join(u' ').contains(u"shop-7"_s));
        QTRY_VERIFY(texts(messages).contains(u"รอการแจ้งเตือนผ่าน WebSocket (120.00 บาท)"_s));
        // A QPointer turns null when the dialog is deleted, which the check after the sale relies
        // on.
        QPointer<FrontQRCodeDialog> dialog = shownFrontQr(screen);
        QVERIFY(dialog && dialog->isVisible());
        auto *code = testseam::named<UniversalQRCode>(dialog, u"frontQrCode"_s);
        auto *amount = testseam::named<QLabel>(dialog, u"frontQrAmount"_s);
        auto *lineWait = testseam::named<QWidget>(dialog, u"frontQrLineWaitRow"_s);
        QVERIFY(code && amount && lineWait);
        // In this mode the picture is built from the shop's own PromptPay set-up, so its kind is
        // PromptPay; in the gateway test the same widget ends up with the kind Code.
        QCOMPARE(code->content().kind, QrPaymentContent::Kind::PromptPay);
        QCOMPARE(amount->text(), u"120.00 ฿"_s);
        QVERIFY(!lineWait->isVisible()); // no LINE permission on this desktop
        m_host->screenshot(u"checkout-qr-waiting"_s);

        // The transfer arrives (blanks around the amount are trimmed): one sale, the dialog and
        // the page closed, the receipt printed on the network printer, the socket closed.
        QPointer<CheckoutScreen> alive(screen);
        // notify() returns how many listeners it reached: 1 while the checkout waits, 0 once its
        // socket has closed, as the end of this test shows.
        QCOMPARE(m_sockets->notify(u"shop-7"_s, u" 120 "_s), 1);
        // The same transfer reported again before the page closes takes no second sale.
        QCOMPARE(m_sockets->notify(u"shop-7"_s, u"120.00"_s), 1);
        // The sale travels to the shop over the network, so the count is polled. The macro keeps
        // the event loop running, without which neither the socket message nor the request would
        // be handled.
        QTRY_COMPARE_WITH_TIMEOUT(salesCount(*m_shop), 1, 20000);
        // The page may be hidden or already deleted at this point; the QPointer is asked first, so
        // a deleted page is not touched.
        QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isVisible(), 20000);
        // Here the dialog has to be gone and not merely hidden, and without any further wait: it
        // must be deleted by the time the page has closed.
        QVERIFY(!dialog);
        QCOMPARE(m_host->routeName(), u"/pos"_s);
        // Café mode: the order ticket first, then the receipt with the drawer opened before it.
        QTRY_COMPARE_WITH_TIMEOUT(printedJobs().size(), 2, 30000);
        // The drawer pulse is looked for in the job's log. It must be missing from the order
        // ticket and present in the receipt, so the drawer opens once for the sale.
        QVERIFY(!printedJobs().at(0).log.contains(u"drawer pin 0 on 25 off 25"_s));
        QVERIFY(printedJobs().at(1).log.contains(u"drawer pin 0 on 25 off 25"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_sockets->openNotificationConnections(), 0, 10000);
        // A late transfer reaches no one and records nothing.
        QCOMPARE(m_sockets->notify(u"shop-7"_s, u"120"_s), 0);
        // Counted again after the repeated and the late transfer: three notifications were sent in
        // all, and one sale is recorded.
        QCOMPARE(salesCount(*m_shop), 1);
    }

    void aConfirmationForAShortPaymentIsRefusedAndTheSocketClosed()
    {
        // No qr_code_mode is written here, so the checkout takes the notification flow, as the "no
        // mode" row of theModeChoosesTheFlow also shows.
        setShopSettings({ { u"payment_socket_client_id"_s, u"shop-7"_s }, { u"front_qr_payment"_s, u"disabled"_s } });
        fillCart();
        CheckoutScreen *screen = openCheckout();
        // This spy listens to the page's state and not to its QR flows, because the refusal is a
        // message of CheckoutState.
        QSignalSpy refusals(&screen->state(), &CheckoutState::message);
        payByPromptPay(screen, u"50"_s);
        auto *addPaymentButton = testseam::named<QPushButton>(screen, u"checkoutAddPayment"_s);
        QVERIFY(addPaymentButton);
        // 50 does not cover the 120 due, so nothing is added by itself. The button appears only
        // after a wait, and a click before that would miss it.
        QTRY_VERIFY_WITH_TIMEOUT(addPaymentButton->isVisible(), 10000);
        QTest::mouseClick(addPaymentButton, Qt::LeftButton);
        QTRY_COMPARE(cart().payments().size(), 1);
        QVERIFY(!shownFrontQr(screen)); // the dialog is off, the socket still waits
        QTRY_VERIFY_WITH_TIMEOUT(m_sockets->openNotificationConnections() == 1, 10000);
        QTRY_VERIFY(m_sockets->notificationMessages().join(u' ').contains(u"shop-7"_s));
        // The notified 50 equals the payment that was added, so what gets refused is the total
        // received, 50 against 120, and not a mismatch between the two amounts.
        QCOMPARE(m_sockets->notify(u"shop-7"_s, u"50"_s), 1);
        QTRY_VERIFY_WITH_TIMEOUT(texts(refusals).contains(u"เงินที่รับต้องมากกว่าหรือเท่ากับยอดขาย"_s), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_sockets->openNotificationConnections(), 0, 10000);
        QCOMPARE(salesCount(*m_shop), 0);
        // A refusal leaves everything for the cashier to go on with: the payment of 50 stays in
        // the cart and the page stays open.
        QCOMPARE(cart().payments().size(), 1);
        QVERIFY(screen->isVisible());
    }

    void theModeChoosesTheFlow_data()
    {
        // Each row names the setting values and how many notification sockets and gateway requests
        // must result. No row expects both, since a mode starts at most one of the two flows.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<int>("notificationSockets");
        QTest::addColumn<int>("gatewayRequests");
        QTest::newRow("promptpay") << u"promptpay"_s << u"shop-7"_s << 1 << 0;
        QTest::newRow("kshop") << u"kshop"_s << u"shop-7"_s << 1 << 0;
        QTest::newRow("no mode") << QString() << u"shop-7"_s << 1 << 0;
        // The mode is compared with its case, so "BEAM" falls to the notification flow like any
        // other value that is not exactly "beam".
        QTest::newRow("BEAM in capitals is not the gateway") << u"BEAM"_s << u"shop-7"_s << 1 << 0;
        QTest::newRow("gateway") << u"beam"_s << u"shop-7"_s << 0 << 1;
        // A receiver stored as the text "null" counts as no receiver: no socket opens although the
        // mode would ask for one.
        QTest::newRow("receiver null") << u"promptpay"_s << u"null"_s << 0 << 0;
    }
    void theModeChoosesTheFlow()
    {
        QFETCH(QString, mode);
        QFETCH(QString, receiver);
        QFETCH(int, notificationSockets);
        QFETCH(int, gatewayRequests);
        // The gateway configuration is written in every row, so where the gateway stays quiet it
        // is the mode that keeps it out and not a missing set-up.
        QList<std::pair<QString, QString>> values { { u"payment_socket_client_id"_s, receiver },
            { u"beam_payment_config"_s, kGatewayConfig } };
        if (!mode.isEmpty())
            values.append({ u"qr_code_mode"_s, mode });
        setShopSettings(values);
        fillCart();
        CheckoutScreen *screen = openCheckout();
        // A cash payment starts nothing.
        screen->state().selectMethod(method(u"เงินสด"_s));
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        auto *addPaymentButton = testseam::named<QPushButton>(screen, u"checkoutAddPayment"_s);
        QVERIFY(amountField && addPaymentButton);
        // 20 in cash leaves 100 of the 120 to pay, which is the amount the PromptPay payment then
        // takes.
        QTest::keyClicks(amountField, u"20"_s);
        QTRY_VERIFY_WITH_TIMEOUT(addPaymentButton->isVisible(), 10000);
        QTest::mouseClick(addPaymentButton, Qt::LeftButton);
        QTRY_COMPARE(cart().payments().size(), 1);
        payByPromptPay(screen, u"100"_s); // with the cash it covers the due: added by the button
        QTRY_VERIFY_WITH_TIMEOUT(addPaymentButton->isVisible(), 10000);
        QTest::mouseClick(addPaymentButton, Qt::LeftButton);
        QTRY_COMPARE(cart().payments().size(), 2);
        // The flow that starts shows itself on the stand-in; the other never does.
        if (notificationSockets)
            QTRY_VERIFY_WITH_TIMEOUT(m_sockets->notificationMessages().join(u' ').contains(receiver), 10000);
        if (gatewayRequests)
            QTRY_COMPARE_WITH_TIMEOUT(m_sockets->createQrRequests().size(), gatewayRequests, 10000);
        // Both counts are compared in each row, so a flow that has started beside the expected
        // one, or after the cash payment, fails the row as well.
        QCOMPARE(m_sockets->openNotificationConnections(), notificationSockets);
        QCOMPARE(m_sockets->createQrRequests().size(), gatewayRequests);
    }

    void theGatewayCreatesTheQrAndItsPaymentRecordsTheSale()
    {
        setShopSettings({ { u"qr_code_mode"_s, u"beam"_s }, { u"beam_payment_config"_s, kGatewayConfig },
            { u"front_qr_payment"_s, u"enabled"_s } });
        fillCart();
        CheckoutScreen *screen = openCheckout();
        QSignalSpy messages(&screen->qrFlows(), &CheckoutQrFlows::message);
        payByPromptPay(screen, u"120"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_sockets->createQrRequests().size(), 1, 10000);
        const QJsonObject request = m_sockets->createQrRequests().first();
        // The merchant comes from the JSON in beam_payment_config, so this shows that the stored
        // text was parsed and passed on.
        QCOMPARE(request.value(u"merchantId").toString(), u"M-1"_s);
        QCOMPARE(request.value(u"amount").toString(), u"120.00"_s);
        // The description counts cart lines and not pieces: two waters are one line, so it says 1.
        QCOMPARE(request.value(u"description").toString(), u"ชำระค่าสินค้า 1 รายการ"_s);
        // The provider belongs to the scope and not to the page, so this reference may still be
        // used after the page has closed.
        BeamQRProvider &beam = m_scope->get<BeamQRProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(beam.hasQRCode(), 10000);
        QTRY_VERIFY(texts(messages).contains(u"QR Code พร้อมชำระ 120.00 บาท"_s));
        QVERIFY(shownFrontQr(screen));
        auto *code = testseam::named<UniversalQRCode>(shownFrontQr(screen), u"frontQrCode"_s);
        QVERIFY(code);
        // The dialog can be open before the gateway has answered, so its content is polled until
        // it has become the gateway's code.
        QTRY_COMPARE(code->content().kind, QrPaymentContent::Kind::Code);
        // The gateway reports the payment: the sale is recorded once.
        QPointer<CheckoutScreen> alive(screen);
        QVERIFY(m_sockets->completePayment(m_sockets->lastPaymentId()));
        QTRY_COMPARE_WITH_TIMEOUT(salesCount(*m_shop), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!alive || !alive->isVisible(), 20000);
        // A recorded sale must leave no QR behind in the provider, where the next sale would find
        // it.
        QVERIFY(!beam.hasQRCode());
        // The spy keeps what it recorded even when the object it listened to is gone with the
        // page.
        QVERIFY(texts(messages).contains(u"ชำระเงินสำเร็จ! กำลังปิดบิล..."_s));
        QCOMPARE(salesCount(*m_shop), 1);
    }

    void theGatewaySetUpAndTimeOutAreShown_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("expected");
        // An empty config means that the setting is not written at all, which must be told apart
        // from the unreadable and the incomplete ones below.
        QTest::newRow("none") << QString() << u"ไม่พบการตั้งค่า Beam Payment กรุณาตั้งค่าใน Settings"_s;
        QTest::newRow("broken") << u"{not json"_s << u"ข้อมูล Beam Payment ไม่ถูกต้อง"_s;
        // This is valid JSON with an empty key, so it passes the parser and has to be caught by
        // the check of the values.
        QTest::newRow("no key") << uR"({"MERCHANT_ID":"M-1","API_KEY":""})"_s
                                << u"กรุณาตั้งค่า Merchant ID และ API Key ใน Settings"_s;
        // The set-up is complete but no payment is ever reported. The message names 5 minutes even
        // though the test shortens the waits.
        QTest::newRow("time-out") << kGatewayConfig << u"Beam Payment: หมดเวลารอการชำระเงิน (5 นาที)"_s;
    }
    void theGatewaySetUpAndTimeOutAreShown()
    {
        QFETCH(QString, config);
        QFETCH(QString, expected);
        QList<std::pair<QString, QString>> values { { u"qr_code_mode"_s, u"beam"_s } };
        if (!config.isEmpty())
            values.append({ u"beam_payment_config"_s, config });
        setShopSettings(values);
        fillCart();
        CheckoutScreen *screen = openCheckout();
        // The timings are set before the payment, because adding the payment starts the gateway
        // flow that uses them.
        screen->qrFlows().gatewaySocket().setTimingsForTests(
            std::chrono::milliseconds(1500), std::chrono::milliseconds(100), std::chrono::milliseconds(10000));
        QSignalSpy messages(&screen->qrFlows(), &CheckoutQrFlows::message);
        payByPromptPay(screen, u"120"_s);
        QTRY_VERIFY_WITH_TIMEOUT(texts(messages).contains(expected), 15000);
        QVERIFY(!m_scope->get<BeamQRProvider>().hasQRCode());
        QCOMPARE(cart().payments().size(), 1); // the payment stays for the cashier
        QCOMPARE(salesCount(*m_shop), 0);
    }

    void theCustomerQrDialog_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("side");
        // The title ignores the case of the mode, unlike the choice of the flow. The widths 500,
        // 700 and 1000 give the sides 250, 280 and 300.
        QTest::newRow("kshop in capitals, wide") << u"KSHOP"_s << 1000 << u"K-Shop QR Code"_s << 300;
        QTest::newRow("maemanee, narrow") << u"maemanee"_s << 500 << u"Mae Manee QR Code"_s << 250;
        QTest::newRow("mungmee") << u"mungmee"_s << 700 << u"Mungmee QR Code"_s << 280;
        QTest::newRow("beam") << u"Beam"_s << 700 << u"Beam QR Code"_s << 280;
        // A mode without a title of its own falls back to the general one.
        QTest::newRow("other mode") << u"cash"_s << 700 << u"QR Code Payment"_s << 280;
    }
    void theCustomerQrDialog()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(int, side);
        // These helpers are static, so they are checked here without a dialog, a cart or a
        // printer.
        QCOMPARE(FrontQrSlip::paymentTitle(mode), title);
        QCOMPARE(FrontQrSlip::qrSide(width), side);
        QCOMPARE(FrontQrSlip::amountText(1500), u"1,500.00 ฿"_s);
    }

    // A device with no printer set up says so after the sale; the demo device (its printer given
    // by ORDELO_RECEIPT_PRINTER and no printer saved) prints on that network printer.
    void withoutAPrinterTheSaleSaysSoAndTheDemoPrinterPrints()
    {
        fillCart();
        CheckoutScreen *screen = openCheckout();
        auto *amountField = testseam::named<QLineEdit>(screen, u"checkoutAmount"_s);
        auto *confirmButton = testseam::named<QPushButton>(screen, u"checkoutConfirm"_s);
        QVERIFY(amountField && confirmButton);
        QTest::keyClicks(amountField, u"120"_s);
        // 120 covers the due, so the payment is added without the add button. Confirming before
        // that would find no payment.
        QTRY_COMPARE(cart().payments().size(), 1);
        QTest::mouseClick(confirmButton, Qt::LeftButton);
        // The cart is emptied once the sale is done, which makes it the sign that the second half
        // of this test may fill it again.
        QTRY_VERIFY_WITH_TIMEOUT(cart().items().isEmpty(), 20000);
        QTRY_VERIFY(m_host->snackBars->isShowing()
            && m_host->snackBars->currentText() == u"บันทึกการขายแล้ว แต่ยังไม่ได้ตั้งค่าเครื่องพิมพ์ใบเสร็จ จึงไม่ได้พิมพ์ใบเสร็จ"_s);

        standin::EscPosPrinterOptions options;
        options.folder = m_temp.filePath(u"demo-printed"_s);
        // The server is started as in connectPrinter(), but no SavedPrinter is added, so the
        // environment variable is the only thing that names this printer.
        m_printer = std::make_unique<standin::EscPosPrinterServer>(options);
        QVERIFY2(m_printer->start(), qPrintable(m_printer->errorString()));
        m_channel = std::make_unique<ChannelFixture>(PrinterSdk::create());
        qputenv("ORDELO_RECEIPT_PRINTER", "127.0.0.1:" + QByteArray::number(m_printer->port()));
        // The guard clears the variable on every way out, including the early return of a failed
        // check. Otherwise later tests in this process would find a printer too.
        const auto restore = qScopeGuard([] { qunsetenv("ORDELO_RECEIPT_PRINTER"); });
        fillCart();
        CheckoutScreen *second = openCheckout();
        auto *secondAmountField = testseam::named<QLineEdit>(second, u"checkoutAmount"_s);
        auto *secondConfirmButton = testseam::named<QPushButton>(second, u"checkoutConfirm"_s);
        QVERIFY(secondAmountField && secondConfirmButton);
        QTest::keyClicks(secondAmountField, u"120"_s);

        QTRY_COMPARE(cart().payments().size(), 1);
        QTest::mouseClick(secondConfirmButton, Qt::LeftButton);
        // One job is expected: café mode is not switched on here, so no order ticket comes with
        // the receipt.
        QTRY_COMPARE_WITH_TIMEOUT(printedJobs().size(), 1, 20000);
    }

    // On a low counter screen the amount to pay stays in sight, with no scrolling, and the QR keeps
    // a side a phone reads (it once shrank to ~70 px on a 1366 x 768 screen).
    void theAmountFitsALowWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1366x768") << QSize(1366, 768);
    }

    void theAmountFitsALowWindow()
    {
        QFETCH(QSize, window);
        setShopSettings({ { u"front_qr_payment"_s, u"enabled"_s }, { u"promptpay_config"_s, kPromptPayConfig } });
        // Replaces the host from init() with one of the row's size. This has to happen before the
        // dialog opens, since the dialog lays itself out for its window.
        m_host = std::make_unique<screentest::ScreenHost>(window);
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        QPointer<FrontQRCodeDialog> dialog = FrontQRCodeDialog::open(m_host->page(), *m_scope, 1500);
        QTRY_VERIFY(dialog->isVisible());
        auto *scroll = dialog->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Waits for a layout first: content without a height would also leave the scroll bar with
        // a maximum of 0 and prove nothing.
        QTRY_VERIFY(scroll->widget()->height() > 0);
        // A maximum of 0 means that the content is no taller than the area that shows it.
        QTRY_COMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible()); // no bar with nothing to scroll
        // The code itself, not only its picture, keeps a side a phone reads: 250 px on a 768 px
        // window, seven pixels to a module on a lower one.
        auto *code = testseam::named<UniversalQRCode>(dialog, u"frontQrCode"_s);
        QVERIFY(code);
        // Measures the pixels really drawn, so a large widget with a small code inside it does not
        // pass.
        const int side = drawnCodeSide(code->grab().toImage());
        // A window 768 px high asks for at least 250 px. The 720 px one asks for 7 x 33 = 231, a
        // code of 33 modules at seven pixels each.
        QVERIFY2(side >= (window.height() >= 768 ? 250 : 7 * 33), qPrintable(QString::number(side)));
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        dialog->grab().save(
            dir + QStringLiteral("/front-qr-dialog-%1x%2.png").arg(window.width()).arg(window.height()));
        dialog->reject();
        // Closing must also delete the dialog, which is what turns the QPointer null.
        QTRY_VERIFY(!dialog);
    }

    void theSlipPrintsOnceAndOnlyWithAQrToPay()
    {
        setShopSettings({ { u"front_qr_payment"_s, u"enabled"_s }, { u"enable_qr_print"_s, u"disabled"_s },
            { u"promptpay_config"_s, kPromptPayConfig }, { u"shop_name"_s, u"ร้านทดสอบ"_s } });
        connectPrinter();
        m_host->show(new QLabel(u"counter"_s), u"/pos"_s);
        // Printing off: the QR is shown, nothing printed.
        QPointer<FrontQRCodeDialog> quiet = FrontQRCodeDialog::open(m_host->page(), *m_scope, 1500);
        // The spy can be attached after open() because the attempt is expected only once the event
        // loop runs again, and no event is handled between these two lines.
        QSignalSpy quietAttempts(&quiet->slip(), &FrontQrSlip::attemptFinished);
        QTRY_VERIFY(quiet->isVisible());
        auto *quietCode = testseam::named<UniversalQRCode>(quiet, u"frontQrCode"_s);
        auto *quietTitle = testseam::named<QLabel>(quiet, u"frontQrTitle"_s);
        auto *quietClose = testseam::named<QPushButton>(quiet, u"frontQrClose"_s);
        QVERIFY(quietCode && quietTitle && quietClose);
        QCOMPARE(quietCode->content().kind, QrPaymentContent::Kind::PromptPay);
        QCOMPARE(quietTitle->text(), u"PromptPay QR Code"_s);
        QTRY_COMPARE(quietAttempts.size(), 1);
        // attemptFinished also fires when nothing is printed, with false as its argument. This
        // gives the test a definite moment to check instead of a guessed delay.
        QCOMPARE(quietAttempts.at(0).at(0).toBool(), false);
        quietClose->click();
        QTRY_VERIFY(!quiet);
        QCOMPARE(printedJobs().size(), 0);

        // PromptPay with printing on: one slip right after the first frame, no second.
        setShopSettings({ { u"enable_qr_print"_s, u"enabled"_s } });
        QPointer<FrontQRCodeDialog> dialog = FrontQRCodeDialog::open(m_host->page(), *m_scope, 1500);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->slip().printed(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(printedJobs().size(), 1, 20000);
        QCOMPARE(printedJobs().at(0).rasterSizes().constFirst().width(), 384);
        // A slip is printed before any money has come in, so it must not open the drawer.
        QVERIFY(!printedJobs().at(0).log.contains(u"drawer pin 0 on 25 off 25"_s));
        m_host->screenshot(u"front-qr-dialog"_s);
        // A further call returns false once the slip is out, so a repeated trigger gives no second
        // slip.
        QCOMPARE(tasktest::run(dialog->slip().printOnce()).value, std::optional<bool>(false));
        dialog->reject();
        QTRY_VERIFY(!dialog);

        // Gateway mode: nothing to print until the gateway's QR exists, then one slip after the
        // (shortened) wait.
        setShopSettings({ { u"qr_code_mode"_s, u"beam"_s } });
        BeamQRProvider &beam = m_scope->get<BeamQRProvider>();
        const QString gatewayQr = u"00020101021229370016A000000677010111011300668123456785802TH6304ABCD"_s;
        // Starts with no QR in the provider, which all dialogs of this scope share; one left there
        // would be printed at the first attempt.
        beam.clearQRCode();
        QPointer<FrontQRCodeDialog> gateway = FrontQRCodeDialog::open(m_host->page(), *m_scope, 120);
        // The shorter wait is set before the event loop runs again, so it already holds for the
        // dialog's first attempt.
        gateway->slip().setGatewayDelayForTests(std::chrono::milliseconds(200));
        QSignalSpy attempts(&gateway->slip(), &FrontQrSlip::attemptFinished);
        QTRY_COMPARE(attempts.size(), 1);
        QCOMPARE(attempts.at(0).at(0).toBool(), false);
        // The new QR in the provider brings on a second attempt, which ends in print after the
        // wait. The job total becomes 2, counting the PromptPay slip from before.
        beam.setQRCode(u"pay-1"_s, gatewayQr, 120);
        QTRY_VERIFY_WITH_TIMEOUT(gateway->slip().printed(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(printedJobs().size(), 2, 20000);
        gateway->reject();
        QTRY_VERIFY(!gateway);

        // Paid before the wait ended (the gateway cleared its QR): no slip for a paid sale.
        beam.clearQRCode();
        QPointer<FrontQRCodeDialog> paid = FrontQRCodeDialog::open(m_host->page(), *m_scope, 120);
        paid->slip().setGatewayDelayForTests(std::chrono::milliseconds(200));
        QSignalSpy paidAttempts(&paid->slip(), &FrontQrSlip::attemptFinished);
        QTRY_COMPARE(paidAttempts.size(), 1);
        // The QR is set and cleared with no event handled in between, well inside the 200 ms. When
        // the wait ends the provider is empty, and the attempt must look there again instead of
        // using the code it was started for.
        beam.setQRCode(u"pay-2"_s, gatewayQr, 120);
        beam.clearQRCode();
        QTRY_COMPARE_WITH_TIMEOUT(paidAttempts.size(), 2, 10000);
        // The result at index 0 belongs to the attempt made when the dialog opened without a QR;
        // index 1 is the one whose QR was cleared.
        QCOMPARE(paidAttempts.at(1).at(0).toBool(), false);
        QVERIFY(!paid->slip().printed());
        QCOMPARE(printedJobs().size(), 2);
        paid->reject();
    }
};

// Creates the application object and runs the slots above. The .moc include is needed because a
// class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestCheckoutQr)
#include "tst_checkout_qr.moc"
