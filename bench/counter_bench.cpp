// The counter as the cashier meets it, on the real selling screen and its cart panel (offscreen)
// with 100,000 products cached and the stand-in shop on a thread of its own:
// - BM_ScanToPaint/200: a finished code handed to the screen, with 200 lines in the cart, until
//   the new line's card is painted (the 100 ms end-of-code pause, the 300 ms recalculation pause
//   and the list's eased scroll are not part of it: the list goes straight to its end);
// - BM_UiStall/CounterScan/200: 200 codes typed as key events, keys 5 ms apart, 120 ms between
//   codes, into an empty cart, recalculations included: the window's longest wait;
// - BM_UiStall/CounterOpen/100000: the counter opened on the cached catalogue until its grid
//   shows tiles and the scanner is live; "job_ms" is how long that took;
// - BM_UiStall/Checkout: the pay button tapped with 200 lines in the cart, until the checkout
//   page shows with its payment method chosen;
// - BM_UiStall/Dashboard: the dashboard opened on a shop with 90 days of sales, until its six
//   tabs have their answers.
#include "../tests/common/screen_host.h"
#include "../tests/common/threaded_standin.h"
#include "config/local_mode_config.h"
#include "core/app_scope.h"
#include "core/console_log.h"
#include "models/products/product.h"
#include "providers/checkout/checkout_state.h"
#include "providers/products/product_provider.h"
#include "providers/reports/dashboard_state.h"
#include "providers/selling/cart_provider.h"
#include "screen_bench.h"
#include "screens/checkout/checkout_screen.h"
#include "screens/reports/dashboard_screen.h"
#include "screens/selling/cart_panel.h"
#include "screens/selling/pos_screen.h"
#include "screens/selling/product_grid_model.h"
#include "services/api/base_api_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/local_database.h"
#include "services/storage/secure_store.h"
#include "services/storage/storage_service.h"
#include "shell/app_objects.h"
#include "standin_client.h"
#include "stored_catalogue.h"
#include "ui_stall.h"
#include "widgets/barcode_keyboard_widget.h"

#include <QApplication>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QListView>
#include <QPaintEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kCatalogue = 100000;

using benchcatalogue::codeOf;

// The program's window with the counter on it, its objects made as the program makes them.
struct Counter
{
    Counter()
    {
        AppObjects::registerAll(scope, cache);
        screen = new POSScreen(scope);
        host.show(screen, QStringLiteral("/pos"));
    }
    bool isReady()
    {
        return !scope.get<ProductProvider>().isLoading() && screen->gridModel()->rowCount() > 0
            && screen->findChild<BarcodeKeyboardWidget *>()->isRegistered();
    }

    core::AppScope scope;
    CacheContext cache;
    screentest::ScreenHost host { QSize(1366, 768) };
    POSScreen *screen = nullptr;
};

// Waits, on the event loop, until `done`; fails past the limit.
QCoro::Task<void> until(std::function<bool()> done, std::chrono::milliseconds limit)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit.count())
            throw std::runtime_error("not done in time");
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
}

QCoro::Task<void> untilReady(Counter *counter)
{
    std::function<bool()> ready = [counter] { return counter->isReady(); };
    co_await until(std::move(ready), std::chrono::seconds(60));
}

QCoro::Task<void> untilCart(CartProvider *cart, qsizetype lines)
{
    std::function<bool()> settled = [cart, lines] { return cart->items().size() == lines && !cart->isCalculating(); };
    co_await until(std::move(settled), std::chrono::seconds(30));
}

// Notes when the card of the cart line at `index` is first painted.
class PaintWatch final : public QObject
{
public:
    PaintWatch(CartPanel *panel, int index)
        : m_view(panel->findChild<QListView *>(QStringLiteral("cartLines")))
        , m_index(index)
    {
        m_view->viewport()->installEventFilter(this);
    }
    ~PaintWatch() override { m_view->viewport()->removeEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_view->model()->rowCount() > m_index) {
            const QRect card = m_view->visualRect(m_view->model()->index(m_index, 0));
            if (static_cast<QPaintEvent *>(event)->region().intersects(card))
                m_painted = true;
        }
        return false;
    }

private:
    QListView *m_view;
    int m_index;
    bool m_painted = false;
};

std::unique_ptr<Counter> openCounter()
{
    auto counter = std::make_unique<Counter>();
    const bool ready = uistall::runToEnd(untilReady(counter.get()), std::chrono::seconds(90));
    return ready ? std::move(counter) : nullptr;
}

void BM_ScanToPaint(benchmark::State &state)
{
    const int lines = int(state.range(0));
    std::unique_ptr<Counter> counter = openCounter();
    if (!counter) {
        state.SkipWithError("the counter did not open");
        return;
    }
    CartProvider &cart = counter->scope.get<CartProvider>();
    // The list's eased scroll to the new line is left out: it goes straight to its end.
    counter->screen->findChild<QPropertyAnimation *>(QStringLiteral("cartScroll"))->setDuration(0);
    int next = 0;
    std::vector<double> took;
    for (auto _ : state) {
        state.PauseTiming();
        // The cart back at its size, settled and painted, before the measured scan.
        while (cart.items().size() > lines)
            cart.removeItemAt(cart.items().size() - 1);
        while (cart.items().size() + counter->screen->scanState().isResolving() < lines && next < 40000)
            counter->screen->scanState().scanInOrder(codeOf(1000 + next++));
        if (!uistall::runToEnd(untilCart(&cart, lines), std::chrono::seconds(60))) {
            state.SkipWithError("the cart did not fill");
            return;
        }
        QCoreApplication::processEvents();
        PaintWatch watch(counter->screen->findChild<CartPanel *>(), lines);
        const QString code = codeOf(50000 + next++);
        QElapsedTimer limit;
        limit.start();
        state.ResumeTiming();
        counter->screen->scanState().scanInOrder(code);
        while (!watch.painted() && limit.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        took.push_back(double(limit.nsecsElapsed()) / 1e6);
        if (!watch.painted()) {
            state.SkipWithError("the new line was not painted");
            return;
        }
    }
    // On a machine shared with other work the mean follows its worst scans; the median says what
    // a scan usually costs.
    std::sort(took.begin(), took.end());
    state.counters["median_ms"] = took.empty() ? 0 : took.at(took.size() / 2);
}
BENCHMARK(BM_ScanToPaint)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(100);

// Types `codes` codes as key events carrying their own times into the window.
QCoro::Task<void> typeCodes(Counter *counter, int codes)
{
    QWindow *window = counter->host.window.windowHandle();
    ulong stamp = 1'000'000;
    for (int i = 0; i < codes; ++i) {
        const QString code = codeOf(2000 + i) + u'\r';
        for (const QChar c : code) {
            const int key = c == u'\r' ? int(Qt::Key_Return) : int(c.unicode());
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            press.setTimestamp(stamp);
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            release.setTimestamp(stamp + 1);
            QCoreApplication::sendEvent(window, &release);
            stamp += 5;
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        stamp += 115;
        co_await QCoro::sleepFor(std::chrono::milliseconds(115));
    }
    co_await untilCart(&counter->scope.get<CartProvider>(), codes);
}

QCoro::Task<void> notOpened()
{
    throw std::runtime_error("the counter did not open");
    co_return;
}

uistall::Job counterScanStall(int codes)
{
    auto counter = std::make_shared<std::unique_ptr<Counter>>();
    return { [counter] { *counter = openCounter(); },
        [counter, codes] { return *counter ? typeCodes(counter->get(), codes) : notOpened(); },
        [counter, codes] { return *counter && (*counter)->scope.get<CartProvider>().items().size() == codes; } };
}

uistall::Job counterOpenStall()
{
    auto counter = std::make_shared<std::unique_ptr<Counter>>();
    return { [counter] {
                counter->reset();
                // The catalogue's copy in memory goes with the window; the stored one stays.
                QCoreApplication::processEvents();
            },
        [counter] {
            *counter = std::make_unique<Counter>();
            return untilReady(counter->get());
        },
        [counter] { return *counter && (*counter)->isReady(); } };
}

QCoro::Task<void> payTap(Counter *counter)
{
    auto *pay = counter->screen->findChild<QPushButton *>(QStringLiteral("checkoutButton"));
    if (!pay || !pay->isEnabled())
        throw std::runtime_error("no pay button");
    pay->click();
    std::function<bool()> shown = [counter] {
        auto *page = qobject_cast<CheckoutScreen *>(counter->host.page());
        return page && page->isVisible() && page->state().selectedMethod();
    };
    co_await until(std::move(shown), std::chrono::seconds(30));
}

QCoro::Task<void> fillCart(Counter *counter, int lines)
{
    for (int i = 0; i < lines; ++i)
        counter->screen->scanState().scanInOrder(codeOf(3000 + i));
    co_await untilCart(&counter->scope.get<CartProvider>(), lines);
}

uistall::Job checkoutStall()
{
    auto counter = std::make_shared<std::unique_ptr<Counter>>();
    return { [counter] {
                *counter = openCounter();
                if (*counter)
                    uistall::runToEnd(fillCart(counter->get(), 200), std::chrono::seconds(60));
            },
        [counter] { return *counter ? payTap(counter->get()) : notOpened(); },
        [counter] { return *counter && qobject_cast<CheckoutScreen *>((*counter)->host.page()); } };
}

// The program's window with its objects made as the program makes them, where the dashboard
// opens as a page over what was shown before, as from the menu.
struct Dashboard
{
    Dashboard()
    {
        AppObjects::registerAll(scope, cache);
        host.show(new QWidget, QStringLiteral("/"));
    }
    DashboardScreen *page() const { return qobject_cast<DashboardScreen *>(host.page()); }
    core::AppScope scope;
    CacheContext cache;
    screentest::ScreenHost host { QSize(1366, 768) };
};

bool dashboardLoaded(DashboardScreen *screen)
{
    if (!screen)
        return false;
    for (int tab = 0; tab < DashboardState::kTabCount; ++tab)
        if (screen->state().isLoading(DashboardState::Tab(tab)))
            return false;
    return screen->state().answer(DashboardState::summary).has_value();
}

QCoro::Task<void> openDashboard(Dashboard *window)
{
    window->host.show(new DashboardScreen(window->scope), QStringLiteral("/dashboard"));
    std::function<bool()> loaded = [window] { return dashboardLoaded(window->page()); };
    co_await until(std::move(loaded), std::chrono::seconds(60));
}

uistall::Job dashboardStall()
{
    auto window = std::make_shared<std::unique_ptr<Dashboard>>();
    return { [window] {
                *window = std::make_unique<Dashboard>();
                // The window settled on its first page before the menu is used.
                screenbench::settle();
            },
        [window] { return openDashboard(window->get()); },
        [window] { return *window && dashboardLoaded((*window)->page()); } };
}

} // namespace

int main(int argc, char **argv)
{
    screenbench::App app(argc, argv);
    standin::StandinOptions options;
    options.demoSalesDays = 90;
    standintest::ThreadedStandin shop(options);
    if (!shop.isStarted())
        return 1;
    StandinClient client;
    BaseApiService::storeToken(client.login(shop.server()));
    LocalModeConfig::setLocalMode(shop.server().apiUrl().toString(), QStringLiteral("demo"));
    benchcatalogue::store(kCatalogue);

    uistall::add("CounterScan/200", [] { return counterScanStall(200); });
    uistall::add("CounterOpen/100000", &counterOpenStall);
    uistall::add("Checkout", &checkoutStall);
    uistall::add("Dashboard", &dashboardStall);
    return app.run(argc, argv);
}
