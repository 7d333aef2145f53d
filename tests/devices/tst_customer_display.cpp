// The customer display: which mode a run of messages leaves it in, its idle timer, malformed
// messages that change nothing, and whole flows from the counter — the counter's button opens the
// display window, every cart change reaches it, the gateway's QR code shows, the sale's end sends
// the empty cart, a window closed by hand fails quietly, a second opening takes the messages.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "store_fixture.h"
#include "wait_for.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/window_host.h"
#include "core/window_messenger.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "providers/selling/customer_display_state.h"
#include "providers/settings/settings_provider.h"
#include "screens/selling/customer_display_screen.h"
#include "screens/selling/pos_screen.h"
#include "services/api/base_api_service.h"
#include "services/selling/customer_display_manager.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "shell/customer_display_app.h"
#include "shell/display_window_host.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Mode = CustomerDisplayState::Mode;
using tasktest::run;

// Lets Mode travel in a QVariant, which is how addColumn and QFETCH carry it from a data table to
// its test. It stays at global scope, outside the unnamed namespace below, because the macro
// specialises a Qt template.
Q_DECLARE_METATYPE(CustomerDisplayState::Mode)

namespace {

// Builds one cart line in the shape the display reads. The total is worked out here, so a quantity
// of 2 at 15 gives 30. The product id is fixed at 1, so two lines from this helper differ by name,
// not by id.
QJsonObject line(const QString &name, double quantity, double price)
{
    return QJsonObject { { u"product"_s, QJsonObject { { u"id"_s, 1 }, { u"name"_s, name }, { u"sku"_s, u""_s } } },
        { u"quantity"_s, quantity }, { u"price"_s, price }, { u"total"_s, quantity * price } };
}

// The summary is not added up from the items: subtotal and grandTotal both take the argument, so a
// cart with lines can still say 0. A null payment means no method has been chosen, and cart({})
// gives an empty items array, the message that ends a sale.
QJsonObject cart(QJsonArray items, QJsonValue payment = QJsonValue::Null, double grandTotal = 0)
{
    return QJsonObject { { u"items"_s, items }, { u"discounts"_s, QJsonArray() },
        { u"summary"_s,
            QJsonObject { { u"subtotal"_s, grandTotal }, { u"tax"_s, 0 }, { u"totalDiscount"_s, 0 },
                { u"grandTotal"_s, grandTotal } } },
        { u"paymentMethod"_s, payment } };
}

using Call = std::pair<QString, QString>;

// The method name goes in twice, once as the call's method and once inside the envelope, so both
// halves of the pair must be built from the same constant.
Call cartUpdate(const QJsonObject &data)
{
    return { CustomerDisplayManager::kCartUpdate,
        CustomerDisplayManager::envelope(CustomerDisplayManager::kCartUpdate, data) };
}

Call beam(const QJsonObject &data)
{
    return { CustomerDisplayManager::kBeamQrCode,
        CustomerDisplayManager::envelope(CustomerDisplayManager::kBeamQrCode, data) };
}

// Both keys are needed for the gateway page; the table rows that leave out the amount or all the
// data stay on the cart.
const QJsonObject kBeamQr { { u"qrCodeData"_s, u"00020101021230"_s }, { u"amount"_s, 120.5 } };

} // namespace

// Tests work at two levels. Some feed messages straight into a CustomerDisplayState, others open a
// real window through CustomerDisplayManager and let messages cross WindowMessenger. The manager,
// the window host and the message log are shared by the whole process, so init and cleanup must
// put them back or one test's window would show up in the next.
class TstCustomerDisplay final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;
    // The server's data folder lives as long as the test object; init builds a new server for each
    // test but points it at this same folder.
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    StandinClient m_client;
    // Filled only by counterDrivesTheDisplayWindow. registerAll gets references to the scope and
    // the cache, so cleanup drops the scope first; left to member destruction, the cache would go
    // first, being declared last.
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;

    // Saves through a short-lived provider and waits for the update to finish, so the value is
    // stored before a later load or reload message reads it. A failed comparison returns from this
    // helper only, and the calling test carries on with the failure recorded.
    void setSetting(const QString &name, const QString &value)
    {
        SettingsProvider settings;
        QCOMPARE(run(settings.updateSetting(name, value)).value, std::optional<bool>(true));
    }

    // A display window's root as the facility made it, once its settings have loaded.
    CustomerDisplayApp *displayOf(int windowId)
    {
        // An unknown id gives null without any wait, so callers check the pointer. The wait sits
        // in a lambda because the QTRY macros use a bare return on failure, which would not
        // compile in a function that returns a pointer; after a timeout the app is still returned.
        CustomerDisplayApp *app = DisplayWindowHost::instance().displayApp(windowId);
        if (app)
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!app->state().isLoading(), 15000); }();
        return app;
    }

    // Pictures land in a screenshots folder beside the test program. Pending events run before the
    // grab so that posted layout and rebuild work shows in the picture. The result of save is not
    // looked at, so pictures never decide a test.
    static void saveShot(QWidget *window, const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        window->grab().save(dir + u"/customer-display-"_s + name + u".png"_s);
    }

    // The shown label of that name (a page being rebuilt leaves hidden ones until they are deleted).
    static QString shownText(QWidget *root, const QString &name)
    {
        // isVisible is also false when a parent is hidden, so labels on a page that is not showing
        // are passed over. With no visible match the text is empty, which lets QTRY_COMPARE keep
        // polling until the page appears.
        for (QLabel *label : root->findChildren<QLabel *>(name))
            if (label->isVisible())
                return label->text();
        return QString();
    }

    // Searches from the newest message back and returns the whole envelope, so callers step
    // through "data" themselves. Without a match the object is empty, and reading a number from it
    // gives 0.
    QJsonObject lastSent(int windowId, const QString &method)
    {
        const QList<core::WindowMessenger::Message> sent = core::WindowMessenger::sentMessages();
        for (auto it = sent.crbegin(); it != sent.crend(); ++it)
            if (it->windowId == windowId && it->method == method)
                return QJsonDocument::fromJson(it->jsonArgs.toUtf8()).object();
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        screentest::applyLook();
        // initTestCase runs before any data function, so the type is registered by the time the
        // first table with a Mode column is built.
        qRegisterMetaType<CustomerDisplayState::Mode>();
    }

    // Runs before each test and also before each row of a data table, so every row gets its own
    // server, login and closed display. The server must be up before the login, and the token is
    // stored before a provider makes its first request.
    void init()
    {
        m_stores = std::make_unique<storetest::StoreFixture>();
        BaseApiService::setTimeoutsForTests(10s, 10s);
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        const QString token = m_client.login(*m_shop);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(*m_shop, u"demo"_s);
        // Needed each time, not once: openingWithoutTheFacilityFailsOnTheScreen takes the window
        // host away and does not put it back, and the tests after it open windows again.
        DisplayWindowHost::installForProgram();
        // A window id kept from the last test would make the cart count the display as open, and
        // old log entries would break the tests that expect no messages at all.
        CustomerDisplayManager::instance().resetForTests();
        core::WindowMessenger::clearSentMessages();
    }

    // Takes things down from the outside in: windows first, then the objects behind the counter,
    // then the server they talk to, and the stores last. It also runs after a failed test, so it
    // must cope with members that were never filled; reset on an empty pointer does nothing.
    void cleanup()
    {
        DisplayWindowHost::instance().closeAll();
        // Carries out pending deleteLater calls now. Left for a later event loop, those objects
        // would be destroyed after the scope, server and stores below are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        LocalModeConfig::resetForTests();
        BaseApiService::resetTimeouts();
        m_stores.reset();
    }

    // Each row is a run of calls given in order to a fresh state, and the mode expected after the
    // last one. The intermediate modes are not checked, so a rule about a change needs its own row
    // that stops there.
    void modeFollowsTheMessages_data()
    {
        QTest::addColumn<QList<Call>>("calls");
        QTest::addColumn<Mode>("mode");
        const QJsonArray one { line(u"ข้าว"_s, 2, 15) };
        QTest::newRow("nothing yet") << QList<Call> {} << Mode::Empty;
        QTest::newRow("lines") << QList<Call> { cartUpdate(cart(one)) } << Mode::Cart;
        // A missing items key is not the same as an empty list: without the key the display stays
        // on the cart page, while an empty array in the next row means no sale.
        QTest::newRow("no items key") << QList<Call> { cartUpdate(QJsonObject { { u"summary"_s, QJsonObject() } }) }
                                      << Mode::Cart;
        QTest::newRow("empty items") << QList<Call> { cartUpdate(cart({})) } << Mode::Empty;
        QTest::newRow("PromptPay") << QList<Call> { cartUpdate(cart(one, u"PromptPay"_s, 30)) } << Mode::PromptPayQr;
        // The payment name has another word in front of the Thai one, so the PromptPay page must
        // not depend on an exact match of the whole name.
        QTest::newRow("Thai PromptPay") << QList<Call> { cartUpdate(cart(one, u"โอน พร้อมเพย์"_s, 30)) }
                                        << Mode::PromptPayQr;
        QTest::newRow("cash") << QList<Call> { cartUpdate(cart(one, u"เงินสด"_s, 30)) } << Mode::Cart;
        QTest::newRow("gateway over PromptPay")
            << QList<Call> { cartUpdate(cart(one, u"PromptPay"_s, 30)), beam(kBeamQr) } << Mode::GatewayQr;
        // From here the rows fix when a gateway code survives a cart update. The cart is sent
        // again while the customer is paying, so an update with the same PromptPay payment must
        // not take the code away.
        QTest::newRow("gateway kept by the same cart") << QList<Call> { cartUpdate(cart(one, u"PromptPay"_s)),
            beam(kBeamQr), cartUpdate(cart(one, u"PromptPay"_s)) }
                                                       << Mode::GatewayQr;
        // The payment went from PromptPay to none, which drops the code. The next row has a cash
        // payment both before and after, so nothing was withdrawn and the code stays.
        QTest::newRow("gateway cleared when the payment goes") << QList<Call> { cartUpdate(cart(one, u"PromptPay"_s)),
            beam(kBeamQr), cartUpdate(cart(one)) } << Mode::Cart;
        QTest::newRow("gateway stays under a cash cart")
            << QList<Call> { cartUpdate(cart(one, u"เงินสด"_s)), beam(kBeamQr), cartUpdate(cart(one, u"เงินสด"_s)) }
            << Mode::GatewayQr;
        // An empty cart ends the code whatever the payment was before.
        QTest::newRow("a new bill ends the gateway")
            << QList<Call> { cartUpdate(cart(one, u"เงินสด"_s)), beam(kBeamQr), cartUpdate(cart({})) } << Mode::Empty;
        // Missing keys are passed over silently: the call does not throw, or this test would fail.
        // Keys of the wrong type are refused with an error instead, as
        // malformedMessagesChangeNothing checks.
        QTest::newRow("gateway without data changes nothing")
            << QList<Call> { cartUpdate(cart(one)), beam(QJsonObject()) } << Mode::Cart;
        QTest::newRow("gateway without an amount")
            << QList<Call> { cartUpdate(cart(one)), beam(QJsonObject { { u"qrCodeData"_s, u"x"_s } }) } << Mode::Cart;
        QTest::newRow("other methods ignored")
            << QList<Call> { cartUpdate(cart(one)), Call { u"show_video"_s, u"{}"_s } } << Mode::Cart;
    }
    void modeFollowsTheMessages()
    {
        QFETCH(QList<Call>, calls);
        QFETCH(Mode, mode);
        // Declared before the state that is given a reference to it, so it is destroyed after that
        // state.
        SettingsProvider settings;
        CustomerDisplayState state(settings);
        // Loading lasts from construction until the settings that start() asks for have arrived.
        // The messages are held back until then, so the rows test the message rules and not a race
        // with the load.
        QCOMPARE(state.mode(), Mode::Loading);
        state.start();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading(), 15000);
        for (const auto &[method, argument] : calls)
            state.handleMethodCall(method, argument);
        QCOMPARE(state.mode(), mode);
    }

    // The arguments are raw text, not built with envelope(), because each row needs a shape the
    // helpers cannot produce: cut-off JSON, a list in place of an object, or a value of the wrong
    // type.
    void malformedMessagesChangeNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("argument");
        QTest::newRow("not JSON") << u"cart_update"_s << u"{\"type\":"_s;
        QTest::newRow("a map, not a text") << u"cart_update"_s << u"[1]"_s;
        QTest::newRow("data a list") << u"cart_update"_s << u"{\"type\":\"cart_update\",\"data\":[]}"_s;
        QTest::newRow("items an object") << u"cart_update"_s << u"{\"data\":{\"items\":{}}}"_s;
        QTest::newRow("payment a number") << u"cart_update"_s << u"{\"data\":{\"items\":[],\"paymentMethod\":3}}"_s;
        QTest::newRow("QR data a number") << u"beam_qr_code"_s << u"{\"data\":{\"qrCodeData\":5,\"amount\":1}}"_s;
        QTest::newRow("amount a text") << u"beam_qr_code"_s << u"{\"data\":{\"qrCodeData\":\"x\",\"amount\":\"1\"}}"_s;
    }
    void malformedMessagesChangeNothing()
    {
        QFETCH(QString, method);
        QFETCH(QString, argument);
        CustomerDisplayManager &manager = CustomerDisplayManager::instance();
        // Opens a real window, since the refusal has to travel back through WindowMessenger to the
        // sender. The opening cart has one line, so the display has something to lose if a bad
        // message were partly applied.
        run(manager.openCustomerDisplay(nullptr, cart({ line(u"a"_s, 1, 1) })));
        CustomerDisplayApp *app = displayOf(*manager.windowId());
        QVERIFY(app);
        QTRY_COMPARE_WITH_TIMEOUT(app->state().mode(), Mode::Cart, 15000);
        // Taken only after the wait for Cart; any earlier, the opening cart might not have arrived
        // and the comparison below would be against nothing. The whole cart is compared because
        // the mode alone would miss a changed line.
        const std::optional<QJsonObject> before = app->state().cartData();
        // The failure goes back to the counter, which only logs it.
        bool refused = false;
        try {
            // The code tells two failures apart: "error" means the display received the message
            // and refused it, while a missing window is reported with -1 and would leave refused
            // false.
            core::WindowMessenger::send(*manager.windowId(), method, argument);
        } catch (const core::WindowMessageError &error) {
            refused = error.code() == u"error";
        }
        QVERIFY(refused);
        QCOMPARE(app->state().cartData(), before);
        QCOMPARE(app->state().mode(), Mode::Cart);
    }

    // One state goes through every way the timer starts, stops and changes, so the order of steps
    // matters: each expected interval depends on the configuration and mode left by the step
    // before. Only the one-second setting is waited out; the longer ones are read from
    // idleTimerIntervalMs.
    void idleTimer()
    {
        setSetting(
            u"customer_screen_config"_s, CustomerScreenConfig(1, u"picture"_s, u"/uploads/idle.png"_s).toJsonString());
        SettingsProvider settings;
        CustomerDisplayState state(settings);
        state.start();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading(), 15000);
        QCOMPARE(state.mode(), Mode::Empty);
        // The setting counts in seconds and the timer in milliseconds: 1 becomes 1000. The later
        // 31000 is this same 1000 plus 30000 for the gateway code.
        QCOMPARE(state.idleTimerIntervalMs(), std::optional<int>(1000));
        QTRY_COMPARE_WITH_TIMEOUT(state.mode(), Mode::IdlePicture, 10000);
        // A cart with lines leaves the picture and never times out.
        const QJsonArray one { line(u"ข้าว"_s, 1, 15) };
        state.handleMethodCall(cartUpdate(cart(one)).first, cartUpdate(cart(one)).second);
        QCOMPARE(state.mode(), Mode::Cart);
        QCOMPARE(state.idleTimerIntervalMs(), std::nullopt);
        // The sale's end starts it again; a gateway QR adds 30 seconds; PromptPay stops it.
        state.handleMethodCall(cartUpdate(cart({})).first, cartUpdate(cart({})).second);
        QCOMPARE(state.idleTimerIntervalMs(), std::optional<int>(1000));
        state.handleMethodCall(beam(kBeamQr).first, beam(kBeamQr).second);
        QCOMPARE(state.mode(), Mode::GatewayQr);
        QCOMPARE(state.idleTimerIntervalMs(), std::optional<int>(31000));
        state.handleMethodCall(
            cartUpdate(cart(one, u"PromptPay"_s)).first, cartUpdate(cart(one, u"PromptPay"_s)).second);
        // The cart now has a line and a PromptPay payment, so the earlier gateway interval must be
        // gone too, not merely shortened.
        QCOMPARE(state.idleTimerIntervalMs(), std::nullopt);
        state.handleMethodCall(cartUpdate(cart({})).first, cartUpdate(cart({})).second);
        QTRY_COMPARE_WITH_TIMEOUT(state.mode(), Mode::IdlePicture, 10000);

        // A reload leaves the picture at once and restarts with the new time; an unreadable time
        // waits 30 seconds, an empty address means no picture and no timer.
        setSetting(u"customer_screen_config"_s, u"{\"time\":\"45\",\"type\":\"picture\",\"url\":\"/x.png\"}"_s);
        // The mode is checked without waiting, because the picture goes before the new settings
        // are read. The interval is polled, because it follows only once that reading is done. The
        // time here is the text "45", which counts as 45 seconds.
        state.handleMethodCall(CustomerDisplayManager::kReloadIdleConfig, QString());
        QCOMPARE(state.mode(), Mode::Empty);
        QTRY_COMPARE_WITH_TIMEOUT(state.idleTimerIntervalMs(), std::optional<int>(45000), 15000);
        setSetting(u"customer_screen_config"_s, u"{\"time\":\"12.5\",\"url\":\"/x.png\"}"_s);
        state.handleMethodCall(CustomerDisplayManager::kReloadIdleConfig, QString());
        QTRY_COMPARE_WITH_TIMEOUT(state.idleTimerIntervalMs(), std::optional<int>(30000), 15000);
        setSetting(u"customer_screen_config"_s, u"{\"time\":0,\"url\":\"\"}"_s);
        state.handleMethodCall(CustomerDisplayManager::kReloadIdleConfig, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!state.idleTimerIntervalMs() && !state.idleConfig(), 15000);
    }

    // Cart changes with no window must neither send nor log. The gateway call is started and not
    // run to its end, since running it would hold the test for the slip's 12 seconds.
    void nothingGoesOutBeforeTheDisplayOpens()
    {
        CartProvider cartProvider;
        cartProvider.addItem(1, u"ข้าว"_s, false, 15);
        run(cartProvider.recalculateCartImmediate());
        run(cartProvider.clearCart());
        QVERIFY(core::WindowMessenger::sentMessages().isEmpty());
        QVERIFY(storetest::linesStartingWith(u"ℹ️ [CustomerDisplayManager]"_s).isEmpty());
        QVERIFY(!cartProvider.isCustomerDisplayActive());
        // Asks about a second display, not about an open window, so it is true here while
        // isCustomerDisplayActive is false.
        QCOMPARE(run(cartProvider.hasSecondaryDisplay()).value, std::optional<bool>(true));
        // The gateway's QR: a warning line, nothing sent (its slip comes 12 s later).
        tasktest::start(cartProvider.sendBeamQRCodeToDisplay(u"qr"_s, 10));
        QCOMPARE(
            storetest::linesStartingWith(u"⚠️ [CustomerDisplayManager] Customer display is not open"_s).size(), 1);
        QVERIFY(core::WindowMessenger::sentMessages().isEmpty());
    }

    void theSlipDelayEndsWithItsProvider()
    {
        // The gateway's QR slip waits 12 s; a provider that goes meanwhile ends that wait, so
        // the waiting frame (and what it holds) is freed rather than left suspended.
        auto token = std::make_shared<int>(0);
        {
            CartProvider cartProvider;
            // The callback's copy of the token lives in the waiting coroutine, so the count shows
            // whether that frame still exists: 2 is this test's copy plus the frame's, and 1 after
            // the block means the frame was freed with its provider.
            core::runDetached(cartProvider.sendBeamQRCodeToDisplay(u"qr"_s, 10, [token] { return true; }), u"test"_s);
            QCOMPARE(token.use_count(), 2);
        }
        QCOMPARE(token.use_count(), 1);
    }

    void openingWithoutTheFacilityFailsOnTheScreen()
    {
        // Removes the window host for this test; init installs it again for the next one.
        core::WindowHost::install(nullptr);
        QObject screen;
        QStringList shown;
        CartUiContext context;
        context.owner = &screen;
        // Collects the texts in place of a screen, so the test can check that the failure is shown
        // exactly once, with the exception's text after the Thai words.
        context.showError = [&shown](const QString &text, int) { shown << text; };
        CartProvider cartProvider;
        run(cartProvider.openCustomerDisplay(context));
        QCOMPARE(shown, QStringList { u"ไม่สามารถเปิดจอลูกค้าได้: PlatformException(-1, target window not found)"_s });
        // A failed opening must leave the display closed, or later cart changes would be sent to a
        // window that does not exist.
        QVERIFY(!cartProvider.isCustomerDisplayActive());
        QCOMPARE(
            storetest::linesStartingWith(u"❌ [CustomerDisplayManager] Error opening customer display: "_s).size(), 1);
    }

    void promptPaySlipOnlyWithTheDisplayOpen()
    {
        for (const auto &[name, value] : { std::pair { u"front_qr_payment"_s, u"enabled"_s },
                 { u"enable_qr_print"_s, u"enabled"_s }, { u"qr_code_mode"_s, u"promptpay"_s },
                 { u"promptpay_config"_s, u"{\"type\":\"phone\",\"value\":\"0812345678\"}"_s } })
            setSetting(name, value);
        SettingsProvider settings;
        // The provider given to the cart must already hold the four settings when the first
        // payment is added, so the load is run to its end here.
        QVERIFY(run(settings.loadSettings(true)).done);
        CartProvider cartProvider;
        cartProvider.setSettingsProvider(&settings);
        cartProvider.addItem(1, u"ข้าว"_s, false, 50);
        const QString slip = u"[CartProvider] QR slip not printed: "_s;
        // Closed display: no slip. Open: the Thai name is not enough for the cart's slip, "Prompt
        // Pay" is (the test has no printer channel, so the slip is tried and not printed).
        cartProvider.addPayment(1, u"PromptPay"_s, 50);
        run(cartProvider.openCustomerDisplay(std::nullopt));
        cartProvider.addPayment(2, u"พร้อมเพย์"_s, 50);
        cartProvider.addPayment(3, u"Prompt Pay"_s, 50);
        // Three payments, one line: the first came before the window opened and the second has
        // only the Thai name, so just the third tries a slip. The wait is needed because the
        // attempt ends after addPayment has returned.
        QTRY_COMPARE_WITH_TIMEOUT(storetest::linesStartingWith(u"❌ "_s + slip).size(), 1, 15000);
        QCOMPARE(storetest::linesStartingWith(u"❌ "_s + slip + u"PromptPay"_s).size(), 1);
    }

    void cartMapForTheDisplay()
    {
        CartProvider cartProvider;
        cartProvider.addItem(7, u"ข้าว"_s, false, 12.5);
        cartProvider.updateItemQuantity(7, 2);
        QJsonObject map = cartProvider.customerDisplayCart();
        const QJsonObject first = map.value(u"items"_s).toArray().at(0).toObject();
        const QJsonObject product = first.value(u"product"_s).toObject();
        QCOMPARE(product.value(u"id"_s).toInteger(), 7);
        QCOMPARE(product.value(u"imageUrl"_s), QJsonValue(QJsonValue::Null));
        QCOMPARE(product.value(u"sku"_s), QJsonValue(u""_s));
        QCOMPARE(first.value(u"total"_s).toDouble(), 25.0);
        // Before the first calculation the tax is 0; without payments the method is null.
        QCOMPARE(map.value(u"summary"_s).toObject().value(u"tax"_s).toDouble(-1), 0.0);
        QCOMPARE(map.value(u"paymentMethod"_s), QJsonValue(QJsonValue::Null));
        cartProvider.addAmountDiscount(5);
        cartProvider.addPayment(1, u"เงินสด"_s, 10);
        cartProvider.addPayment(2, u"PromptPay"_s, 10);
        map = cartProvider.customerDisplayCart();
        // The display gets a single method though the cart holds two payments: the first one added
        // wins, so cash hides the PromptPay payment after it.
        QCOMPARE(map.value(u"paymentMethod"_s).toString(), u"เงินสด"_s);
        const QJsonObject discount = map.value(u"discounts"_s).toArray().at(0).toObject();
        QCOMPARE(discount.value(u"name"_s).toString(), u"ส่วนลด 5.00 บาท"_s);
        QCOMPARE(discount.value(u"amount"_s).toDouble(), 5.0);
        QCOMPARE(map.value(u"summary"_s).toObject().value(u"totalDiscount"_s).toDouble(), 5.0);
        QCOMPARE(map.value(u"summary"_s).toObject().value(u"grandTotal"_s).toDouble(), cartProvider.grandTotal());
    }

    void counterDrivesTheDisplayWindow()
    {
        // Both settings are saved before the program's objects and the display window exist, so
        // their first load already finds them.
        setSetting(u"promptpay_config"_s, u"{\"type\":\"phone\",\"value\":\"0812345678\"}"_s);
        setSetting(u"shop_name"_s, u"ร้านทดสอบ"_s);
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        screentest::ScreenHost host(QSize(1366, 768));
        auto *counter = new POSScreen(*m_scope);
        host.show(counter, u"/pos"_s);
        ProductProvider &products = m_scope->get<ProductProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!products.products().isEmpty(), 15000);
        CartProvider &cartProvider = m_scope->get<CartProvider>();

        auto *button = counter->findChild<QToolButton *>(u"customerDisplayButton"_s);
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(button->toolTip(), u"เปิดจอลูกค้า"_s);
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(cartProvider.isCustomerDisplayActive(), 10000);
        // The id is empty until a window has opened, so it is read only after the wait above.
        const int id = *CustomerDisplayManager::instance().windowId();
        QMainWindow *window = DisplayWindowHost::instance().window(id);
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), u"Customer Display - จอแสดงผลลูกค้า"_s);
        QCOMPARE(window->size(), QSize(1024, 768));
        QTRY_COMPARE_WITH_TIMEOUT(counter->currentMessage(), u"✅ เปิดจอลูกค้าสำเร็จ"_s, 10000);
        QTRY_VERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(), u"จอลูกค้ากำลังแสดงผล"_s);
        CustomerDisplayApp *display = displayOf(id);
        QVERIFY(display);
        QTRY_COMPARE_WITH_TIMEOUT(display->screen()->currentPage(), u"displayEmpty"_s, 10000);
        saveShot(window, u"empty"_s);

        // The counter's taps reach the display's lines.
        QList<Product> plain;
        for (const Product &product : products.products())
            if (!product.isSerial && !product.isWeight && plain.size() < 2)
                plain << product;
        // Serial and weighed products are left out because the test has no step that supplies a
        // serial number or a weight; two plain ones must exist for the taps below.
        QCOMPARE(plain.size(), 2);
        const Product first = plain.at(0);
        const Product second = plain.at(1);
        counter->onProductTap(first);
        counter->onProductTap(second);
        counter->onProductTap(first);
        // Three taps give two lines, because the second tap on the first product raises its
        // quantity to 2 and adds no line.
        QTRY_COMPARE_WITH_TIMEOUT(
            display->state().cartData().value_or(QJsonObject()).value(u"items"_s).toArray().size(), 2, 10000);
        QTRY_COMPARE(display->screen()->currentPage(), u"displayCart"_s);
        const QJsonObject sent = lastSent(id, u"cart_update"_s);
        QCOMPARE(sent.value(u"type"_s).toString(), u"cart_update"_s);
        const QJsonObject firstLine = sent.value(u"data"_s).toObject().value(u"items"_s).toArray().at(0).toObject();
        QCOMPARE(firstLine.value(u"quantity"_s).toDouble(), 2.0);
        QCOMPARE(firstLine.value(u"product"_s).toObject().value(u"sku"_s), QJsonValue(u""_s));
        QCOMPARE(firstLine.value(u"product"_s).toObject().value(u"name"_s).toString(), first.name);
        // Polled, because the total may be recalculated after the tap's first message; the newest
        // update must end up agreeing with the cart.
        QTRY_COMPARE(lastSent(id, u"cart_update"_s)
                         .value(u"data"_s)
                         .toObject()
                         .value(u"summary"_s)
                         .toObject()
                         .value(u"grandTotal"_s)
                         .toDouble(),
            cartProvider.grandTotal());
        // Compares the raw text because parsing would lose the order of the keys. QJsonObject
        // writes its keys sorted, with "data" before "type", so this fails if the envelope is ever
        // written as a plain object.
        QVERIFY(core::WindowMessenger::sentMessages().constLast().jsonArgs.startsWith(
            u"{\"type\":\"cart_update\",\"data\":"_s));
        const QList<QLabel *> names = display->findChildren<QLabel *>(u"displayLineName"_s);
        QVERIFY(std::any_of(names.cbegin(), names.cend(), [&](QLabel *l) { return l->text() == second.name; }));
        QCOMPARE(shownText(display, u"displayShopName"_s), u"ร้านทดสอบ"_s);
        saveShot(window, u"cart"_s);

        // A PromptPay payment shows its QR page; the gateway's QR code replaces it.
        cartProvider.addPayment(3, u"PromptPay"_s, cartProvider.grandTotal());
        QTRY_COMPARE(display->screen()->currentPage(), u"displayPromptPay"_s);
        saveShot(window, u"promptpay"_s);
        // Started without waiting for its end, which lies beyond the slip's delay; the page change
        // is what matters here.
        tasktest::start(cartProvider.sendBeamQRCodeToDisplay(u"00020101021229370016A000000677010111"_s, 99.5));
        QTRY_COMPARE(display->screen()->currentPage(), u"displayGatewayQr"_s);
        QTRY_COMPARE(shownText(display, u"displayQrAmount"_s), u"99.50 ฿"_s);
        saveShot(window, u"gateway-qr"_s);

        // The sale's end sends the empty cart, not nothing.
        run(cartProvider.clearCart());
        // No wait is needed: clearCart has run to its end, so its message is already in the log.
        const QJsonObject empty = lastSent(id, u"cart_update"_s).value(u"data"_s).toObject();
        QCOMPARE(empty.value(u"items"_s).toArray().size(), 0);
        QCOMPARE(empty.value(u"paymentMethod"_s), QJsonValue(QJsonValue::Null));
        QTRY_COMPARE(display->screen()->currentPage(), u"displayEmpty"_s);
    }

    void longCartScrollsToItsLastLine()
    {
        SettingsProvider settings;
        CustomerDisplayState state(settings);
        state.start();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isLoading(), 15000);
        CustomerDisplayScreen screen(state, nullptr);
        screen.resize(1024, 768);
        screen.show();
        QJsonArray lines;
        // Twenty lines are meant to overflow the 768 pixel window, and the first has an empty name
        // to bring up the placeholder.
        for (int i = 0; i < 20; ++i)
            lines.append(line(i == 0 ? u""_s : u"สินค้า %1"_s.arg(i), 1, 10));
        state.handleMethodCall(cartUpdate(cart(lines)).first, cartUpdate(cart(lines)).second);
        auto *lineList = testseam::named<QScrollArea>(&screen, u"displayLines"_s);
        QVERIFY(lineList);
        QScrollBar *bar = lineList->verticalScrollBar();

        // Must come before the next check. Until the list is laid out the maximum is 0, and a
        // position of 0 would equal it and pass without any scrolling.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), bar->maximum(), 5000);
        // An empty name shows "?" in its placeholder; a zero total discount has no row.
        QVERIFY(!screen.findChild<QWidget *>(u"displayTotalDiscount"_s));
        saveShot(&screen, u"long-cart"_s);
    }

    void closedWindowFailsQuietlyAndReopeningTakesTheMessages()
    {
        CartProvider cartProvider;
        run(cartProvider.openCustomerDisplay(std::nullopt));
        run(cartProvider.openCustomerDisplay(std::nullopt));
        const int second = *CustomerDisplayManager::instance().windowId();
        // Ids go up by one, so this is the first window: a second opening adds a window and leaves
        // the older one open.
        QVERIFY(DisplayWindowHost::instance().window(second - 1));
        // Drops what the two openings sent, so the loop below sees only messages sent after the
        // second window took over.
        core::WindowMessenger::clearSentMessages();
        cartProvider.addItem(1, u"ข้าว"_s, false, 15);
        run(cartProvider.recalculateCartImmediate());
        for (const core::WindowMessenger::Message &message : core::WindowMessenger::sentMessages())
            QCOMPARE(message.windowId, second);
        // Without this, the loop above would also pass if nothing had been sent.
        QVERIFY(!core::WindowMessenger::sentMessages().isEmpty());

        DisplayWindowHost::instance().window(second)->close();
        QTRY_VERIFY(!DisplayWindowHost::instance().window(second));
        run(cartProvider.clearCart());
        // Closing by hand does not tell the manager, which keeps the id. The next update is still
        // sent, fails, and leaves one log line without an exception reaching clearCart's caller.
        QVERIFY(cartProvider.isCustomerDisplayActive());
        QCOMPARE(
            storetest::linesStartingWith(
                u"❌ [CustomerDisplayManager] Error sending cart update: PlatformException(-1, target window not found)"_s)
                .size(),
            1);
    }

    // The box's share of the height shrinks as the window grows: 290 of 300, then 420 of 600,
    // which is 70%, and 750 of 2000, which is 37.5%.
    void qrBoxSide_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("side");
        QTest::newRow("low window") << 300 << 290;
        QTest::newRow("between") << 600 << 420;
        QTest::newRow("tall window") << 2000 << 750;
    }
    void qrBoxSide()
    {
        QFETCH(int, available);
        QFETCH(int, side);
        QCOMPARE(CustomerDisplayScreen::qrBoxSide(available), side);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstCustomerDisplay)
#include "tst_customer_display.moc"
