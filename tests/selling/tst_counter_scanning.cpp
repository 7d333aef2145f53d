// The whole counter scanned as a keyboard-wedge scanner types: 200 codes as the platform's key
// events with their own times (keys 5 ms apart, Enter, 120 to 300 ms between codes), the window
// held up for 300 ms inside a code and between codes, and the line editor open for one code. Every
// code becomes its own line in scan order; none is joined or split, no dialog opens, and the
// edited line and its field keep their quantity.
#include "../common/named_widget.h"
#include "../common/screen_host.h"
#include "../common/standin_session.h"
#include "api_test_support.h"
#include "store_fixture.h"

#include "config/barcode_lookup_config.h"
#include "config/local_mode_config.h"
#include "core/app_scope.h"
#include "providers/products/product_provider.h"
#include "providers/selling/cart_provider.h"
#include "screens/selling/cart_line_editor.h"
#include "screens/selling/cart_line_model.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/pos_screen.h"
#include "services/api/base_api_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "standin_client.h"
#include "standin_server.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tasktest::run;

namespace {

constexpr int kCodes = 200;
constexpr int kStallMs = 300;

// Keeps the UI thread busy, as long work on it would.
void busyFor(int ms)
{
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < ms) { }
}

// A scanner at the counter: plays its keys at their own times into the window that has the focus,
// each carrying its time as the platform gives it. Where a stall is asked for, the UI thread is
// held up before a key; the keys whose time passes meanwhile then wait in the queue together.
class Scanner final : public QObject
{
public:
    struct Key
    {
        qint64 at; // ms from the start
        int key;
        QString text;
        bool stallFirst = false;
        int code = 0; // the code it belongs to
    };

    Scanner(QList<Key> keys, std::function<void(int code)> beforeCode)
        : m_keys(std::move(keys))
        , m_beforeCode(std::move(beforeCode))
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        connect(&m_tick, &QTimer::timeout, this, &Scanner::_play);
    }
    void start()
    {
        m_clock.start();
        m_tick.start();
    }
    bool done() const { return m_next >= m_keys.size(); }
    // Where each code's keys were sent, when not to `expected` or the modal dialog of the moment:
    // a key the feeder sent elsewhere (or to no window) never reached the counter.
    QStringList strays() const { return m_strays; }
    void expectWindow(QWindow *window) { m_expected = window; }

private:
    void _play()
    {
        while (m_next < m_keys.size() && m_keys.at(m_next).at <= m_clock.elapsed()) {
            Key &key = m_keys[m_next];
            if (key.stallFirst) {
                key.stallFirst = false;
                busyFor(kStallMs);
                continue; // what fell due during the stall goes out at once, in order
            }
            if (m_next == 0 || m_keys.at(m_next - 1).code != key.code)
                m_beforeCode(key.code);
            // The keyboard's window: a modal dialog takes the keys as soon as it is shown.
            QWindow *window = QGuiApplication::modalWindow();
            if (!window)
                window = QGuiApplication::focusWindow();
            if (!window || (window != m_expected && window != QGuiApplication::modalWindow()))
                m_strays.append(u"code %1 key %2 to %3"_s.arg(key.code).arg(key.text).arg(window
                        ? QString::fromLatin1(window->metaObject()->className()) + u' ' + window->objectName()
                        : u"no window"_s));
            const ulong stamp = ulong(1'000'000 + key.at);
            QWindowSystemInterface::handleKeyEvent(window, stamp, QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
            QWindowSystemInterface::handleKeyEvent(
                window, stamp + 2, QEvent::KeyRelease, key.key, Qt::NoModifier, key.text);
            ++m_next;
        }
        if (done())
            m_tick.stop();
    }

    QList<Key> m_keys;
    std::function<void(int)> m_beforeCode;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qsizetype m_next = 0;
    QPointer<QWindow> m_expected;
    QStringList m_strays;
};

} // namespace

class TstCounterScanning final : public QObject
{
    Q_OBJECT

    std::unique_ptr<storetest::StoreFixture> m_stores;
    QTemporaryDir m_files;
    std::unique_ptr<standin::StandinServer> m_shop;
    StandinClient m_client;
    std::unique_ptr<core::AppScope> m_scope;
    std::unique_ptr<CacheContext> m_cache;
    std::unique_ptr<screentest::ScreenHost> m_host;
    POSScreen *m_screen = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        screentest::applyLook();
        m_stores = std::make_unique<storetest::StoreFixture>();
        BaseApiService::setTimeoutsForTests(10s, 10s);
        standin::StandinOptions options;
        options.dataFolder = m_files.path();
        options.extraProducts = kCodes + 20;
        m_shop = std::make_unique<standin::StandinServer>(options);
        QVERIFY2(m_shop->start(), qPrintable(m_shop->errorString()));
        const QString token = m_client.login(*m_shop);
        QVERIFY(!token.isEmpty());
        BaseApiService::storeToken(token);
        standintest::pointAt(*m_shop, u"demo"_s);
        BarcodeLookupConfig::setForTests(m_shop->baseUrl().toString() + u"/barcode-db/api"_s);
        run(PackagingCacheService().loadPackagings());
        m_scope = std::make_unique<core::AppScope>();
        m_cache = std::make_unique<CacheContext>();
        AppObjects::registerAll(*m_scope, *m_cache);
        m_host = std::make_unique<screentest::ScreenHost>(QSize(1366, 768));
        m_screen = new POSScreen(*m_scope);
        m_host->show(m_screen, u"/pos"_s);
        const ProductProvider &products = m_scope->get<ProductProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(!products.products().isEmpty() && !products.isLoading(), 15000);
        m_host->window.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == m_host->window.windowHandle(), 5000);
    }

    void cleanupTestCase()
    {
        m_host.reset();
        m_scope.reset();
        m_cache.reset();
        m_shop.reset();
        BarcodeLookupConfig::setForTests({});
        LocalModeConfig::resetForTests();
        BaseApiService::resetTimeouts();
        m_stores.reset();
    }

    void twoHundredScansAtAScannersPace()
    {
        CartProvider &cart = m_scope->get<CartProvider>();
        // Generated products of plain EAN-13 codes, each its own line (none of them out of stock).
        QList<Product> basket;
        for (const Product &p : m_scope->get<ProductProvider>().products()) {
            const bool generated = p.name.startsWith(u"Sample item "_s) || p.name.startsWith(u"สินค้าตัวอย่าง "_s);
            if (basket.size() < kCodes && generated && !p.name.endsWith(u"00"_s) && p.barcode && p.barcode->size() == 13
                && !p.isSerial && !p.isWeight && !p.hasPackage)
                basket.append(p);
        }
        QCOMPARE(basket.size(), kCodes);

        // The keys: 5 ms apart, Enter last, 120 to 300 ms from one code's Enter to the next
        // code's first key; a stall before the 7th key of code 40, and one before the Enter of
        // code 119 that lasts past the pause, so code 120's first keys wait behind that Enter.
        // The line editor opens on the first line as code 78 starts, so code 80 is scanned into
        // its quantity field.
        constexpr int kEditedCode = 80;
        QList<Scanner::Key> keys;
        qint64 at = 200;
        for (int i = 0; i < kCodes; ++i) {
            const QString code = *basket.at(i).barcode;
            for (qsizetype k = 0; k < code.size(); ++k) {
                keys.append({ at, int(code.at(k).unicode()), QString(code.at(k)), i == 40 && k == 6, i });
                at += 5;
            }
            keys.append({ at, int(Qt::Key_Return), u"\r"_s, i == 119, i });
            at += 120 + (i * 37) % 181;
        }

        QPointer<CartLineEditor> editor;
        QString editedBefore;
        double firstQuantity = 0;
        bool intoTheEditor = false;
        Scanner scanner(keys, [&](int code) {
            if (code == kEditedCode - 2) {
                auto *panel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
                if (!panel || panel->lineModel()->rowCount() == 0)
                    return;
                firstQuantity = cart.items().first().quantity;
                panel->openEditor(0);
                editor = m_screen->findChild<CartLineEditor *>();
                if (auto *field = editor ? testseam::named<QLineEdit>(editor, u"quantityField"_s) : nullptr) {
                    editor->activateWindow();
                    field->setFocus();
                    editedBefore = field->text();
                }
            } else if (code == kEditedCode) {
                auto *field = editor ? testseam::named<QLineEdit>(editor, u"quantityField"_s) : nullptr;
                intoTheEditor = field && QApplication::focusWidget() == field;
            }
        });
        scanner.expectWindow(m_screen->window()->windowHandle());
        scanner.start();
        QTRY_VERIFY_WITH_TIMEOUT(scanner.done(), 120000);
        QVERIFY(editor);
        QVERIFY(intoTheEditor);
        auto *field = testseam::named<QLineEdit>(editor, u"quantityField"_s);
        QVERIFY(field);
        // On a shortfall, which codes are missing and where their keys went.
        const auto shortfall = [&] {
            QSet<qint64> inCart;
            for (const auto &line : cart.items())
                inCart.insert(line.productId);
            QStringList missing;
            for (int i = 0; i < kCodes; ++i) {
                if (!inCart.contains(basket.at(i).id))
                    missing.append(QString::number(i));
            }
            return u"%1 lines; missing codes: %2; keys not sent to the counter: %3"_s.arg(cart.items().size())
                .arg(missing.join(u", "_s), scanner.strays().mid(0, 20).join(u"; "_s));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(cart.items().size() == qsizetype(kCodes), qPrintable(shortfall()), 30000);
        QCOMPARE(field->text(), editedBefore);
        QVERIFY(editor->isVisible());
        editor->reject();

        for (int i = 0; i < kCodes; ++i)
            QVERIFY2(cart.items().at(i).productId == basket.at(i).id && cart.items().at(i).quantity == 1.0,
                qPrintable(u"line %1: %2"_s.arg(i).arg(cart.items().at(i).productName)));
        QCOMPARE(cart.items().first().quantity, firstQuantity);
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QDialog *>(window) || !window->isVisible() || window == editor.data(),
                qPrintable(window->objectName()));
        auto *panel = testseam::named<CartPanel>(m_screen, u"cartPanel"_s);
        QTRY_COMPARE_WITH_TIMEOUT(panel->lineModel()->rowCount(), kCodes, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!cart.isCalculating(), 15000);
        m_host->screenshot(u"selling-200-scans"_s);
    }
};

QTEST_MAIN(TstCounterScanning)
#include "tst_counter_scanning.moc"
