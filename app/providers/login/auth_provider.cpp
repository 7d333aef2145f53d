/*
 * Moves one session through its states: a stored session is restored at start-up, login builds a
 * new one, and logout or an expiry event takes it down. Login sends the credentials, reads the
 * profile silently, then runs the warm-up steps one after another and raises the authenticated
 * flag only at the end. The suspended-account path and the expiry handler both go through logout,
 * which clears the error text, so they set their own message after it returns. The coroutines
 * share the member flags, so code that resumes after a wait tests its alive guard before it
 * touches a member again. Screens follow along through notifyListeners.
 */
#include "providers/login/auth_provider.h"

#include "core/aside.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/event_bus.h"
#include "core/json_reader.h"
#include "models/shared/app_events.h"
#include "services/api/api_exceptions.h"
#include "services/login/auth_service.h"
#include "services/pins/product_pin_service.h"
#include "services/product_groups/product_group_service.h"
#include "services/products/packaging_cache_service.h"
#include "services/stock/stock_location_service.h"
#include "services/storage/cache_manager.h"
#include "services/storage/storage_service.h"
#include "services/storage/store_error.h"

#include <QTimer>

namespace {

const core::Logger kLog { QStringLiteral("AuthProvider") };
// Upper limit of stock records echoed to the console after a load; the records beyond it are still
// loaded, just not printed.
constexpr int kStockSamples = 5;

} // namespace

AuthProvider::AuthProvider(QObject *parent)
    : core::ChangeNotifier(parent)
    , m_authService(std::make_shared<AuthService>())
{
    // A QCoro task starts running as soon as it is called, so the check runs inside this
    // constructor up to its first real wait. The auth service must therefore exist already, which
    // the initialiser list ensures.
    core::runDetached(_checkLoginStatus(), kLog.className());
    _setupEventListeners();
}

AuthProvider::~AuthProvider() = default;

// ---------------------------------------------------------------------------------------------
// Start-up and profile

QCoro::Task<void> AuthProvider::_checkLoginStatus()
{
    // The guard and the local shared pointer are taken before the first wait. The pointer keeps
    // the service alive for the request even if this object is destroyed meanwhile, and the guard
    // tells the resumed code whether the members still exist.
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<AuthService> service = m_authService;
    m_isLoading = true;
    notifyListeners();
    try {
        m_isAuthenticated = AuthService::isLoggedIn();
        if (m_isAuthenticated) {
            m_currentUser = service->getCurrentUser();
            // No refresh time has been recorded when the constructor runs this, so a stored
            // session has its profile read even when a stored user was found. A failed read is
            // swallowed by the silent refresh, which leaves the stored user signed in.
            if (!m_currentUser || _isProfileCacheExpired()) {
                // The result is not needed: when the profile ends the session, logout has already
                // cleared the authenticated flag and the user.
                co_await _refreshProfile(true);
                if (!alive)
                    co_return;
            }
        }
    } catch (...) {
        const QString text = AuthService::currentFailureText();
        if (!alive)
            co_return;
        m_isAuthenticated = false;
        m_currentUser.reset();
        kLog.given(QStringLiteral("Error checking login status: ") + text);
    }
    m_isLoading = false;
    notifyListeners();
}

// A profile never read counts as expired. The comparison is strict: with a freshness of 300
// seconds, an age of 300 is still fresh and 301 is expired.
bool AuthProvider::_isProfileCacheExpired() const
{
    if (!m_lastProfileRefresh)
        return true;
    return m_lastProfileRefresh->secsTo(core::Clock::now()) > kProfileFreshness.count();
}

QCoro::Task<void> AuthProvider::refreshProfile()
{
    // The result is dropped because a caller learns of an ended session from isAuthenticated and
    // error.
    co_await _refreshProfile(false);
}

// A failed read still returns true, because being unable to ask the server does not end the
// session. False means the account was suspended and logged out, or this object was destroyed
// during a wait; callers must stop in both cases.
QCoro::Task<bool> AuthProvider::_refreshProfile(bool silent)
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<AuthService> service = m_authService;
    if (!silent) {
        m_isLoading = true;
        notifyListeners();
    }
    bool sessionKept = true;
    std::optional<QString> failure;
    std::optional<User> user;
    try {
        user = co_await service->fetchUserProfile();
    } catch (...) {
        failure = AuthService::currentFailureText();
    }
    if (!alive)
        co_return false;
    // On failure the old user and the old refresh time stay, so an expired profile remains
    // expired. An answer without a user and without an exception changes nothing and leaves no
    // message.
    if (failure) {
        if (!silent)
            m_error = kProfileFailedMessage;
        kLog.given(QStringLiteral("Error refreshing profile: ") + *failure);
    } else if (user) {
        m_currentUser = user;
        m_lastProfileRefresh = core::Clock::now();
        // An inactive or deleted account is logged out even in silent mode. The logout raises and
        // lowers the loading flag itself and notifies, so listeners do see this case.
        if (!user->isActive() || user->deletedAt()) {
            co_await logout();
            if (!alive)
                co_return false;
            // Must come after the logout, which resets the error; set earlier, the message would
            // be lost.
            m_error = kSuspendedMessage;
            sessionKept = false;
        }
    }
    // In silent mode the loading flag belongs to the caller: login keeps it raised until its
    // warm-up is done, and lowering it here would end the loading state too early.
    if (!silent)
        m_isLoading = false;
    notifyListeners();
    co_return sessionKept;
}

// ---------------------------------------------------------------------------------------------
// Login

std::optional<User> AuthProvider::_fallbackUser(const QJsonObject &loginAnswer) const
{
    // The login answer is tried first, as it belongs to the login just made; the stored user is
    // the second choice. Each source has its own try block, so a failure in the first still lets
    // the second be read.
    try {
        const QJsonObject user = loginAnswer.value(u"data").toObject().value(u"user").toObject();
        return User::fromJson(user);
    } catch (...) {
        kLog.named(QStringLiteral("Cannot read the user of the login answer: ") + AuthService::currentFailureText());
    }
    try {
        return m_authService->getCurrentUser();
    } catch (...) {
        kLog.named(QStringLiteral("Cannot read the stored user: ") + AuthService::currentFailureText());
    }
    return std::nullopt;
}

// The strings are taken by value because a coroutine can outlive its caller's arguments. The
// authenticated flag is not touched until the last step, so after a logged-out start the guards
// see no session during the warm-up, and an expiry event arriving then is ignored.
QCoro::Task<bool> AuthProvider::login(QString shopName, QString username, QString password)
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<AuthService> service = m_authService;
    m_isLoading = true;
    m_error.reset();
    m_stockQuantitiesLoaded = false;
    // Taken before the request is sent, so it is earlier than any expiry this login can cause.
    // With a start at 10:00:05, an event stamped 10:00:03 belongs to an older session and one
    // stamped 10:00:09 to this one.
    m_sessionStartedAt = core::Clock::now();
    notifyListeners();

    QJsonObject answer;
    std::optional<QString> failure;
    try {
        answer = co_await service->login(std::move(shopName), std::move(username), std::move(password));
    } catch (...) {
        failure = AuthService::currentFailureText();
    }
    if (!alive)
        co_return false;
    if (failure) {
        kLog.named(QStringLiteral("Login error: ") + *failure);
        m_error = kLoginFailedMessage;
        m_isLoading = false;
        notifyListeners();
        co_return false;
    }

    // When the session was not kept, the refresh has already set the suspended message, lowered
    // the loading flag through logout and notified, so nothing is added here.
    const bool sessionKept = co_await _refreshProfile(true);
    if (!alive || !sessionKept)
        co_return false;

    // A profile that could not be read must not leave a signed-in session without a user: the
    // guards would keep showing the login screen with no message.
    if (!m_currentUser) {
        m_currentUser = _fallbackUser(answer);
        if (m_currentUser) {
            kLog.named(
                core::mark::warning, QStringLiteral("Profile not available, using the user of the login answer"));
        } else {
            // The server has accepted the credentials by now, so the session is ended properly
            // rather than just reported as failed. The logout also lowers the loading flag; only
            // the message has to be set afterwards.
            co_await logout();
            if (!alive)
                co_return false;
            m_error = kLoginFailedMessage;
            notifyListeners();
            co_return false;
        }
    }

    // The shop settings go first because the product notes step reads "cafe_mode" from them. The
    // steps run one at a time, and the alive test between them stops the chain once this object is
    // gone.
    co_await _loadShopSettingsAfterLogin();
    if (!alive)
        co_return false;
    co_await _loadProductNotesAfterLogin();
    if (!alive)
        co_return false;
    co_await _loadProductsAfterLogin();
    if (!alive)
        co_return false;
    co_await _loadProductGroupsAfterLogin();
    if (!alive)
        co_return false;
    co_await _loadWorkersAfterLogin();
    if (!alive)
        co_return false;
    co_await _loadPackagingCacheAfterLogin();
    if (!alive)
        co_return false;
    co_await _loadProductPinsAfterLogin();
    if (!alive)
        co_return false;

    m_isAuthenticated = true;
    m_error.reset();
    m_isLoading = false;
    notifyListeners();
    co_return true;
}

// ---------------------------------------------------------------------------------------------
// The warm-up after a login. Each step catches its own failure; the login goes on.

bool AuthProvider::contextOffers(bool hookSet, const QString &what) const
{
    // Callers pass the hook test as "m_context && m_context->hook", so an empty context is never
    // dereferenced and arrives here as false. Steps that use no hook pass true and depend on the
    // context alone.
    if (m_context && hookSet)
        return true;
    kLog.named(core::mark::warning, QStringLiteral("Context not set, cannot load ") + what);
    return false;
}

QCoro::Task<void> AuthProvider::_loadShopSettingsAfterLogin()
{
    if (!contextOffers(m_context && m_context->loadShopSettings, QStringLiteral("shop settings")))
        co_return;
    // The hook is copied before the wait because the screen may replace or clear the context while
    // the load runs. A lambda coroutine reads its captures from the function object, so that
    // object has to outlive the call.
    const auto load = m_context->loadShopSettings;
    try {
        co_await load();
    } catch (...) {
        kLog.named(QStringLiteral("Failed to load shop settings: ") + AuthService::currentFailureText());
    }
}

QCoro::Task<void> AuthProvider::_loadProductNotesAfterLogin()
{
    if (!contextOffers(
            m_context && m_context->loadProductNotes && m_context->shopSetting, QStringLiteral("product notes")))
        co_return;
    const auto load = m_context->loadProductNotes;
    try {
        // Read before the first wait, while the context is known to be set. A missing value
        // differs from "enabled" and skips the notes; the match is exact, so "Enabled" skips them
        // too.
        const std::optional<QString> cafeMode = m_context->shopSetting(QStringLiteral("cafe_mode"));
        if (cafeMode != QStringLiteral("enabled")) {
            kLog.named(QStringLiteral("cafe_mode is disabled, skipping product notes load"));
            co_return;
        }
        co_await load();
    } catch (...) {
        kLog.named(QStringLiteral("Failed to load product notes: ") + AuthService::currentFailureText());
    }
}

QCoro::Task<void> AuthProvider::_loadProductsAfterLogin()
{
    if (!contextOffers(m_context && m_context->loadProducts, QStringLiteral("products")))
        co_return;
    const auto load = m_context->loadProducts;
    try {
        co_await load();
    } catch (...) {
        kLog.named(QStringLiteral("Failed to load products: ") + AuthService::currentFailureText());
    }
}

QCoro::Task<void> AuthProvider::_loadProductGroupsAfterLogin()
{
    if (!contextOffers(true, QStringLiteral("product groups")))
        co_return;
    try {
        // A new client, so the request goes to the server chosen for this login.
        ProductGroupService service;
        const QList<ProductGroup> groups = co_await service.getProductGroupsWithAttributes();
        // The fetched list is saved even when it is empty. A failed request jumps to the handler
        // before this line and leaves the stored list as it was.
        StorageService::saveList(StorageService::Family::ProductGroups, groups);
        kLog.named(core::mark::check,
            QStringLiteral("Cached ") + QString::number(groups.size()) + QStringLiteral(" product groups"));
    } catch (...) {
        kLog.named(QStringLiteral("Failed to load product groups: ") + AuthService::currentFailureText());
    }
}

QCoro::Task<void> AuthProvider::_loadWorkersAfterLogin()
{
    if (!contextOffers(m_context && m_context->getActiveWorkers, QStringLiteral("workers")))
        co_return;
    const auto load = m_context->getActiveWorkers;
    try {
        const QList<Worker> workers = co_await load();
        // An empty answer is not saved, unlike the product groups and pins, so a worker list
        // stored earlier stays in place.
        if (!workers.isEmpty())
            StorageService::saveList(StorageService::Family::Workers, workers);
        kLog.named(core::mark::check,
            QStringLiteral("Loaded ") + QString::number(workers.size()) + QStringLiteral(" active workers"));
    } catch (...) {
        kLog.named(QStringLiteral("Failed to load workers: ") + AuthService::currentFailureText());
    }
}

QCoro::Task<void> AuthProvider::_loadPackagingCacheAfterLogin()
{
    // Asks for no screen context, so this step runs even when the others are skipped. The returned
    // map serves only for the count in the log line.
    try {
        PackagingCacheService cache(std::make_shared<ProductPackagingService>());
        const PackagingCacheService::PackagingMap map = co_await cache.loadPackagings();
        kLog.named(core::mark::check,
            QStringLiteral("Packaging cache loaded for ") + QString::number(map.size()) + QStringLiteral(" products"));
    } catch (...) {
        kLog.named(QStringLiteral("Failed to load packaging cache: ") + AuthService::currentFailureText());
    }
}

QCoro::Task<void> AuthProvider::_loadProductPinsAfterLogin()
{
    if (!contextOffers(true, QStringLiteral("product pins")))
        co_return;
    try {
        ProductPinService service;
        const QList<ProductPin> pins = co_await service.getProductPins();
        // As with the product groups, an empty answer is saved too, so pins removed on the server
        // disappear from the stored list.
        StorageService::saveList(StorageService::Family::ProductPins, pins);
        kLog.named(core::mark::check,
            QStringLiteral("Cached ") + QString::number(pins.size()) + QStringLiteral(" product pins"));
    } catch (...) {
        kLog.named(QStringLiteral("Failed to load product pins cache: ") + AuthService::currentFailureText());
    }
}

// ---------------------------------------------------------------------------------------------
// Logout

QCoro::Task<void> AuthProvider::logout()
{
    auto alive = core::aliveGuard(this);
    const std::shared_ptr<AuthService> service = m_authService;
    m_isLoading = true;
    notifyListeners();

    // A server that cannot be reached does not stop the logout: the failure is logged and the
    // device side is cleared all the same.
    try {
        co_await service->logout();
    } catch (...) {
        kLog.given(QStringLiteral("Logout API error: ") + AuthService::currentFailureText());
    }
    if (!alive)
        co_return;

    // From here on nothing waits, so the clearing and the state reset run in one go without
    // further alive tests. Each clearing step has its own try block, so a failure in one neither
    // skips the others nor leaves the user signed in.
    if (m_cacheContext) {
        try {
            CacheManager::clearOnLogout(*m_cacheContext);
        } catch (...) {
            kLog.given(QStringLiteral("Cache clear error on logout: ") + AuthService::currentFailureText());
        }
    } else {
        kLog.named(core::mark::warning, QStringLiteral("Context not set, cannot clear caches on logout"));
    }
    kLog.named(QStringLiteral("Shop info kept, so the same shop logs in again without a directory lookup"));

    try {
        PackagingCacheService(std::make_shared<ProductPackagingService>()).clearCache();
    } catch (...) {
        kLog.named(QStringLiteral("Failed to clear packaging cache: ") + AuthService::currentFailureText());
    }
    if (m_context && m_context->clearProductNotes) {
        try {
            m_context->clearProductNotes();
        } catch (...) {
            kLog.named(QStringLiteral("Failed to clear product notes: ") + AuthService::currentFailureText());
        }
    }
    try {
        StorageService::clearProductPins();
    } catch (...) {
        kLog.named(QStringLiteral("Failed to clear product pins: ") + AuthService::currentFailureText());
    }

    // Listeners are told once, after all fields are reset, so they do not see a missing user with
    // the authenticated flag still raised. Clearing the stock flag lets the next session load its
    // quantities again.
    m_currentUser.reset();
    m_isAuthenticated = false;
    m_error.reset();
    m_lastProfileRefresh.reset();
    m_stockQuantitiesLoaded = false;
    m_isLoading = false;
    notifyListeners();
}

// ---------------------------------------------------------------------------------------------
// Token expiry

void AuthProvider::_setupEventListeners()
{
    // The subscription is tied to a small child object instead of to this one, so dispose can end
    // it while the session holder lives on.
    m_subscription = new QObject(this);
    // The bus hands over a reference, while the handler takes the event by value: the coroutine
    // needs its own copy once it has waited and the bus call has returned.
    core::globalEventBus().subscribe<TokenExpiredEvent>(m_subscription,
        [this](const TokenExpiredEvent &event) { core::runDetached(_handleTokenExpired(event), kLog.className()); });
}

void AuthProvider::dispose()
{
    // The guarded pointer turns null once the object is deleted, so a second call deletes a null
    // pointer, which does nothing.
    delete m_subscription.data();
}

bool AuthProvider::canNavigate() const
{
    // The screen is a QPointer and becomes null when its widget is destroyed, so a context left
    // over from a closed screen does not navigate.
    return m_context && m_context->screen && m_context->openLoginRoute;
}

QCoro::Task<void> AuthProvider::_handleTokenExpired(TokenExpiredEvent event)
{
    kLog.line(QStringLiteral("Token expired event received: ") + event.reason);
    // Several requests can fail on the same expired token, each raising its own event; the first
    // one does the work and the rest end here.
    if (m_handlingTokenExpiry) {
        kLog.line(QStringLiteral("Already handling token expiration, skipping..."));
        co_return;
    }
    if (!m_isAuthenticated)
        co_return;
    // An answer to a request of an earlier session must not end the one that followed it.
    if (m_sessionStartedAt && event.time.isValid() && event.time < *m_sessionStartedAt) {
        kLog.line(QStringLiteral("Token expired event predates this session, ignoring"));
        co_return;
    }
    auto alive = core::aliveGuard(this);
    // Raised before the logout starts, so an expiry event that arrives while the logout waits for
    // the server is skipped instead of starting a second logout.
    m_handlingTokenExpiry = true;
    co_await logout();
    if (!alive)
        co_return;
    m_error = kSessionExpiredMessage;
    notifyListeners();
    // Tested after the logout and not before, since the screen can close or the context can be
    // cleared during the wait.
    if (canNavigate())
        m_context->openLoginRoute();
    else
        kLog.line(QStringLiteral("Cannot redirect - context not available"));
    // The flag stays up for 2000 ms after the logout, so late answers from requests of the ended
    // session are skipped. With this object as the timer's context, the callback does not run once
    // it is destroyed.
    QTimer::singleShot(kExpiryGuard, this, [this] { m_handlingTokenExpiry = false; });
}

// ---------------------------------------------------------------------------------------------
// Stock on hand

QCoro::Task<void> AuthProvider::loadStockQuantities(POSTerminal terminal)
{
    if (!m_context || !m_context->loadStockQuantities || !m_context->shopSetting) {
        kLog.named(core::mark::warning, QStringLiteral("Context not set, cannot load stock quantities"));
        co_return;
    }
    // The flag is set only after a complete load, so a call that failed or found the setting
    // disabled does not block a later attempt.
    if (m_stockQuantitiesLoaded) {
        kLog.given(QStringLiteral("Stock quantities already loaded this session, using cache"));
        co_return;
    }
    auto alive = core::aliveGuard(this);
    const auto load = m_context->loadStockQuantities;
    try {
        // A missing setting counts as "disabled". Lowering the case makes "Enabled" and "ENABLED"
        // pass as well.
        const QString setting
            = m_context->shopSetting(QStringLiteral("show_pos_stock")).value_or(QStringLiteral("disabled"));
        if (setting.toLower() != QLatin1String("enabled")) {
            kLog.named(QStringLiteral("show_pos_stock is disabled, skipping stock quantities load"));
            co_return;
        }
        const qint64 locationId = terminal.stockLocationId();
        // Read on the request's reading thread as the lines arrive (a location may hold a line
        // for each of a million products); touched here only once the request has ended.
        struct Reading
        {
            StockQuantityFill fill;
            QStringList samples;
        };
        // Shared between this coroutine, the sink and the encoding step, so it lives as long as
        // the last of them. The sink captures only this pointer and no member, which keeps the
        // reading thread away from the session's state.
        auto reading = std::make_shared<Reading>();
        // A named sink, not a temporary in the awaited call: the compiler destroys those twice.
        const StockLocationService::RecordSink each = [reading](const QJsonObject &record) {
            if (reading->samples.size() < kStockSamples) {
                reading->samples.append(QStringLiteral("  product_id: ")
                    + QString::number(record.value(u"product_id").toDouble()) + QStringLiteral(", quantity: ")
                    + QString::number(record.value(u"current_quantity").toDouble()));
            }
            reading->fill.add(record);
        };
        StockLocationService service;
        const qint64 count = co_await service.getAllProductsInStockLocation(locationId, each);
        if (!alive)
            co_return;
        // Encoding starts only after the request has ended and is awaited before the fill is used
        // again, so the fill is never written and read at the same time.
        QFuture<core::Aside<void>> encoding = core::runAside([reading] { reading->fill.encode(); });
        co_await encoding;
        if (!alive)
            co_return;
        kLog.named(QStringLiteral("Loaded ") + QString::number(count) + QStringLiteral(" stock records for location ")
            + QString::number(locationId));
        for (const QString &sample : std::as_const(reading->samples))
            kLog.given(sample);
        // The fill is moved out, so this has to be its last use. The flag follows the hook, so a
        // hook that throws leaves the quantities marked as not loaded.
        load(std::move(reading->fill));
        m_stockQuantitiesLoaded = true;
    } catch (...) {
        kLog.named(QStringLiteral("Error loading stock quantities: ") + AuthService::currentFailureText());
    }
}

// ---------------------------------------------------------------------------------------------
// Small operations and role tests

void AuthProvider::clearError()
{
    m_error.reset();
    notifyListeners();
}

void AuthProvider::reinitializeClient()
{
    // The service object itself stays the same, so shared pointers held by running coroutines
    // still point to the service in use.
    m_authService->reinitializeClient();
    kLog.named(core::mark::refresh, QStringLiteral("Auth service client reinitialized"));
}

void AuthProvider::setScreenContext(AuthScreenContext context)
{
    // Replaces the whole context; a hook missing from the new one is gone and its step is skipped,
    // even if the previous context had it.
    m_context = std::move(context);
}

void AuthProvider::clearScreenContext()
{
    // Without a context most warm-up steps are skipped, and an expiry still logs out but opens no
    // login route. The cache context is held separately and is not affected.
    m_context.reset();
}

bool AuthProvider::hasAnyRole(const std::optional<User> &user, const QStringList &roles)
{
    // A missing user or an empty list gives false. Letter case counts: the role "Admin" is not
    // found in a list holding "admin".
    return user && roles.contains(user->role(), Qt::CaseSensitive);
}

bool AuthProvider::hasAnyRole(const QStringList &roles) const
{
    return hasAnyRole(m_currentUser, roles);
}

bool AuthProvider::isAdminRole() const
{
    return m_currentUser && m_currentUser->role() == QLatin1String("admin");
}

bool AuthProvider::isManagerRole() const
{
    return m_currentUser && m_currentUser->role() == QLatin1String("manager");
}

bool AuthProvider::isManagementRole() const
{
    return isAdminRole() || isManagerRole();
}
