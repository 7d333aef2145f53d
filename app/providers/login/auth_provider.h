#pragma once
// The application-wide holder of the login session, created once by the application root and
// living as long as the application: the signed-in user, the flags that guards and screens read,
// the last failure's message; the login with its warm-up of the counter's caches, the profile
// refresh, the logout, the return to the login screen when the server ends the session, the
// stock-on-hand load of the terminal and the role tests.
#include "core/change_notifier.h"
#include "models/terminals/pos_terminal.h"
#include "models/users/user.h"
#include "models/workers/worker.h"
#include "providers/stock/stock_quantity_fill.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AuthService;
class CacheContext;
struct TokenExpiredEvent;

// What the session holder reaches of the rest of the application: the other application-wide
// holders its warm-up and logout call, and the navigator. The authentication guard sets it each
// time it is first shown. The hooks must reach application-lifetime objects; `screen` is the
// widget that set the context, and navigation is done only while it still exists. A hook left
// empty counts as not available: the step that needs it is skipped with a console line.
struct AuthScreenContext final
{
    QPointer<QObject> screen;
    std::function<QCoro::Task<void>()> loadShopSettings; // SettingsProvider.loadSettings
    std::function<std::optional<QString>(const QString &name)> shopSetting; // a loaded shop setting's value
    std::function<QCoro::Task<void>()> loadProductNotes; // ProductNoteProvider.loadNotes
    std::function<void()> clearProductNotes; // ProductNoteProvider.clear
    std::function<QCoro::Task<void>()> loadProducts; // ProductProvider.loadProducts
    std::function<QCoro::Task<QList<Worker>>()> getActiveWorkers; // WorkerProvider.getActiveWorkers
    // StockQuantityProvider.loadStockQuantities with the location's stock, read as it arrived.
    std::function<void(StockQuantityFill fill)> loadStockQuantities;
    std::function<void()> openLoginRoute; // opens "/login" and removes every other route
};

class AuthProvider final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthProvider)

public:
    static inline const QString kLoginFailedMessage = QStringLiteral("Login failed. Please try again.");
    static inline const QString kSuspendedMessage = QStringLiteral("บัญชีผู้ใช้ถูกระงับ กรุณาติดต่อผู้ดูแลระบบ");
    static inline const QString kProfileFailedMessage = QStringLiteral("ไม่สามารถดึงข้อมูลผู้ใช้ได้");
    static inline const QString kSessionExpiredMessage = QStringLiteral("เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่");
    static constexpr std::chrono::seconds kProfileFreshness { 300 };
    static constexpr std::chrono::milliseconds kExpiryGuard { 2000 };

    // Creates the auth service, starts the start-up check (a stored session is restored and its
    // profile read again) without waiting for it, and listens for TokenExpiredEvent.
    explicit AuthProvider(QObject *parent = nullptr);
    ~AuthProvider() override;

    // ---- State (every change notifies)
    const std::optional<User> &currentUser() const { return m_currentUser; }
    bool isAuthenticated() const { return m_isAuthenticated; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QDateTime> &lastProfileRefresh() const { return m_lastProfileRefresh; }
    bool stockQuantitiesLoaded() const { return m_stockQuantitiesLoaded; }
    bool isHandlingTokenExpiry() const { return m_handlingTokenExpiry; }

    // ---- Operations
    // Authenticates (the server was chosen before), stores the session, reads the profile and
    // warms the caches; true on success. Failures end in `error` and false, never a throw.
    QCoro::Task<bool> login(QString shopName, QString username, QString password);
    // Ends the session on the server and on the device; never fails.
    QCoro::Task<void> logout();
    // Reads the profile again, with the loading flag and a message on failure.
    QCoro::Task<void> refreshProfile();
    void clearError();
    // Rebuilds the auth service's client for the current base address.
    void reinitializeClient();
    // Loads the on-hand quantities of the terminal's stock location into the stock cache, once per
    // login, when the shop setting "show_pos_stock" is "enabled" (any letter case). Never fails.
    QCoro::Task<void> loadStockQuantities(POSTerminal terminal);

    // ---- Role tests of the current user (false without one)
    bool isAdminRole() const;
    bool isManagerRole() const;
    bool isManagementRole() const; // "admin" or "manager"
    bool hasAnyRole(const QStringList &roles) const;
    // False without a user; otherwise whether the list names the user's role exactly.
    static bool hasAnyRole(const std::optional<User> &user, const QStringList &roles);

    // ---- Links
    void setScreenContext(AuthScreenContext context);
    void clearScreenContext();
    bool hasScreenContext() const { return m_context.has_value(); }
    // The cache lookup the logout wipes through (borrowed; the application root owns it and
    // clears it here before it goes). Without one the logout skips CacheManager::clearOnLogout.
    void setCacheContext(CacheContext *context) { m_cacheContext = context; }
    CacheContext *cacheContext() const { return m_cacheContext; }

    // Cancels the token-expired subscription.
    void dispose();

private:
    QCoro::Task<void> _checkLoginStatus();
    // Silent: no loading flag, no message. False when the profile ended the session.
    QCoro::Task<bool> _refreshProfile(bool silent);
    bool _isProfileCacheExpired() const;
    void _setupEventListeners();
    QCoro::Task<void> _handleTokenExpired(TokenExpiredEvent event);
    // The user to keep when the profile could not be read during a login.
    std::optional<User> _fallbackUser(const QJsonObject &loginAnswer) const;

    QCoro::Task<void> _loadShopSettingsAfterLogin();
    QCoro::Task<void> _loadProductNotesAfterLogin();
    QCoro::Task<void> _loadProductsAfterLogin();
    QCoro::Task<void> _loadProductGroupsAfterLogin();
    QCoro::Task<void> _loadWorkersAfterLogin();
    QCoro::Task<void> _loadPackagingCacheAfterLogin();
    QCoro::Task<void> _loadProductPinsAfterLogin();

    // True when the context and the named hook are there; otherwise writes the skip line.
    bool contextOffers(bool hookSet, const QString &what) const;
    bool canNavigate() const;

    // Shared so a request under way keeps its client when the holder goes first.
    std::shared_ptr<AuthService> m_authService;
    std::optional<User> m_currentUser;
    bool m_isAuthenticated = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QDateTime> m_lastProfileRefresh;
    bool m_handlingTokenExpiry = false;
    bool m_stockQuantitiesLoaded = false;
    // When the current login started: expiry events made earlier belong to an older session.
    std::optional<QDateTime> m_sessionStartedAt;
    std::optional<AuthScreenContext> m_context;
    CacheContext *m_cacheContext = nullptr;
    QPointer<QObject> m_subscription;
};
