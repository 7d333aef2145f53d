#include "shell/my_app.h"

#include "core/app_scope.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "models/shared/menu_item.h"
#include "providers/customers/customer_provider.h"
#include "providers/labels/label_printer_provider.h"
#include "providers/login/auth_provider.h"
#include "providers/printing/print_settings_provider.h"
#include "providers/printing/printer_provider.h"
#include "providers/sales/sales_provider.h"
#include "providers/settings/settings_provider.h"
#include "providers/shared/connection_error_provider.h"
#include "providers/shared/kept_write_settler.h"
#include "providers/shared/kept_write_text.h"
#include "providers/shifts/shift_provider.h"
#include "providers/stock/stock_quantity_provider.h"
#include "screens/login/login_screen.h"
#include "services/storage/cache_manager.h"
#include "shell/app_objects.h"
#include "shell/app_routes.h"
#include "utils/qt_own_texts.h"
#include "utils/translation_provider.h"
#include "widgets/server_error_overlay.h"
#include "widgets/wrappers/auth_wrapper.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QCoro::Task<void> logoutIfAlive(QPointer<AuthProvider> session)
{
    if (session)
        co_await session->logout();
}
} // namespace

MyApp::MyApp(const QString &initialRoute, QWidget *parent)
    : QWidget(parent)
    , m_cache(std::make_unique<CacheContext>())
    , m_scope(std::make_unique<core::AppScope>())
{
    setObjectName(QStringLiteral("MyApp"));
    AppObjects::registerAll(*m_scope, *m_cache);
    AuthWrapper::setLoginScreenFactory([](core::AppScope &scope) -> QWidget * { return new LoginScreen(scope); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_navigator = new core::Navigator(m_stack, this);
    m_navigator->setRouteGenerator(
        [this](const core::RouteSettings &settings) { return AppRoutes::generate(*m_scope, settings); });
    m_snackBars = new core::SnackBarHost(this);
    // What a page told just before it closed (a form's warning, then its success) is still read
    // on the page it returns to.
    m_snackBars->follow(m_navigator);

    // The frame follows these three; looking them up creates them (and links the settings to
    // the translations) before the first page.
    auto &settings = m_scope->get<SettingsProvider>();
    auto &translations = m_scope->get<TranslationProvider>();
    auto &connection = m_scope->get<ConnectionErrorProvider>();
    connect(&settings, &core::ChangeNotifier::changed, this, &MyApp::rebuild);
    connect(&translations, &core::ChangeNotifier::changed, this, &MyApp::rebuild);
    connect(&connection, &core::ChangeNotifier::changed, this, &MyApp::rebuild);
    // The connection is back: what waited for it is settled without a tap.
    connect(&connection, &core::ChangeNotifier::changed, this, [this, &connection] {
        const bool back = m_hadConnectionError && !connection.hasError();
        m_hadConnectionError = connection.hasError();
        if (back)
            settleKeptWrites();
    });
    bindMenus();

    rebuild();
    m_navigator->pushNamed(initialRoute.isEmpty() ? QStringLiteral("/") : initialRoute);
    followMenuHolders();
    connect(&m_scope->get<AuthProvider>(), &core::ChangeNotifier::changed, this, &MyApp::noticeKeptWrites);
    noticeKeptWrites();
}

void MyApp::noticeKeptWrites()
{
    if (m_keptNoticed || !m_scope->get<AuthProvider>().isAuthenticated())
        return;
    m_keptNoticed = true;
    const QString notice = keptwrite::startupNotice();
    if (!notice.isEmpty()) {
        core::showSnack(this, notice, core::SnackKind::Warning, 10000);
        settleKeptWrites();
    }
}

void MyApp::settleKeptWrites()
{
    if (!m_scope->get<AuthProvider>().isAuthenticated())
        return;
    if (!m_settler)
        m_settler = new KeptWriteSettler(
            m_scope->get<SalesProvider>(), m_scope->get<CustomerProvider>(), m_scope->get<ShiftProvider>(), this);
    core::runDetached(m_settler->settleAll(), QStringLiteral("KeptWriteSettler"));
}

MyApp::~MyApp()
{
    MenuContextSource::instance()->setFactory({});
    // Pages hold references into the tree, so they go first; then the holders, newest first.
    delete m_overlay;
    delete m_navigator;
    m_navigator = nullptr;
    delete m_stack;
    m_stack = nullptr;
    if (m_scope->isCreated<AuthProvider>())
        m_scope->get<AuthProvider>().setCacheContext(nullptr);
    m_scope->clear();
}

ServerErrorOverlay *MyApp::errorOverlay() const
{
    return qobject_cast<ServerErrorOverlay *>(m_overlay.data());
}

void MyApp::rebuild()
{
    ++m_rebuilds;
    QtOwnTexts::apply(m_scope->get<TranslationProvider>().currentLanguage());
    // One task per rebuild, after the frame.
    core::afterFrame(this, [this] { afterRebuild(); });
    if (QWidget *w = window(); w && w != this)
        w->setWindowTitle(kTitle);
    updateErrorLayer();
    MenuContextSource::instance()->notifyChanged();
    Q_EMIT rebuilt();
}

void MyApp::afterRebuild()
{
    // The language setting is copied into the translations again, and the print settings and
    // printers are read again without waiting for them, and the stock on hand is read back from
    // its stored copy on a worker (the first time only; a login's fill that lands first wins),
    // and the label printer setting is read again.
    m_scope->get<SettingsProvider>().setTranslationProvider(&m_scope->get<TranslationProvider>());
    // Qt's own texts and the calendars follow the language the settings just gave.
    QtOwnTexts::apply(m_scope->get<TranslationProvider>().currentLanguage());
    core::runDetached(m_scope->get<StockQuantityProvider>().loadFromStorage(), QStringLiteral("StockQuantityProvider"));
    core::runDetached(m_scope->get<PrintSettingsProvider>().loadSettings(), QStringLiteral("PrintSettingsProvider"));
    core::runDetached(m_scope->get<PrinterProvider>().loadPrinters(), QStringLiteral("PrinterProvider"));
    core::runDetached(m_scope->get<LabelPrinterProvider>().loadSettings(), QStringLiteral("LabelPrinterProvider"));
    Q_EMIT reloadTaskRan();
}

void MyApp::updateErrorLayer()
{
    auto &connection = m_scope->get<ConnectionErrorProvider>();
    if (!connection.hasError()) {
        if (m_overlay)
            m_overlay->deleteLater();
        m_overlay = nullptr;
        return;
    }
    if (auto *shown = errorOverlay()) {
        shown->setMessage(connection.errorMessage());
        return;
    }
    QPointer<ConnectionErrorProvider> provider(&connection);
    auto *overlay = new ServerErrorOverlay(
        connection.errorMessage(),
        [provider] {
            if (provider)
                provider->clearError();
        },
        this);
    m_overlay = overlay;
    overlay->show();
    overlay->raise();
}

void MyApp::bindMenus()
{
    core::AppScope *scope = m_scope.get();
    MenuContextSource::instance()->setFactory([scope]() {
        MenuContext menu;
        auto &auth = scope->get<AuthProvider>();
        if (const auto &user = auth.currentUser()) {
            menu.role = user->role();
            menu.userName = user->username();
            menu.terminalName = user->terminalName().value_or(QString());
        }
        auto &shift = scope->get<ShiftProvider>();
        if (const auto &current = shift.currentShift())
            menu.currentShiftId = int(current->id);
        menu.canOpenShift = shift.ownershipStatus() == ShiftOwnershipStatus::noShift;
        auto &settings = scope->get<SettingsProvider>();
        menu.settings.workerMode = settings.workerMode();
        menu.settings.cartCheckPromotionProduct = settings.cartCheckPromotionProduct();
        menu.settings.instantStockMode = settings.instantStockMode();
        QPointer<AuthProvider> session(&auth);
        menu.logout = [session]() { return logoutIfAlive(session); };
        return menu;
    });
}

void MyApp::followMenuHolders()
{
    // The menus rebuild when the session or the shift changes too. Connected once the first page
    // exists, so the session holder is still created by the first route's guard.
    connect(&m_scope->get<AuthProvider>(), &core::ChangeNotifier::changed, this,
        [] { MenuContextSource::instance()->notifyChanged(); });
    connect(&m_scope->get<ShiftProvider>(), &core::ChangeNotifier::changed, this,
        [] { MenuContextSource::instance()->notifyChanged(); });
}
