/*
 * Chooses which one of three screens a route shows: login, progress or the wrapped child. Each
 * change of the session holder runs rebuild(), which repeats rebuildOnce() until no further change
 * came in during a pass. A pass checks loading, then the error, then the session, and last whether
 * the route needs one. Redirects, snack bars and the settings load are put off with
 * core::afterFrame, so they look at the state again when they run. The three screens are held by
 * guarded pointers and shown or discarded through m_stack.
 */
#include "widgets/wrappers/auth_wrapper.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "providers/login/auth_provider.h"
#include "providers/login/auth_screen_links.h"
#include "providers/settings/settings_provider.h"

#include <QLabel>

namespace {

const core::Logger kLog { QStringLiteral("AuthWrapper") };

// One factory shared by all guards. The function-local static is created on first use, so it does
// not depend on the order in which globals are set up.
AuthWrapper::LoginScreenFactory &loginScreenFactory()
{
    static AuthWrapper::LoginScreenFactory factory;
    return factory;
}

// Being authenticated is not enough: a user must be present too. A null holder counts as no
// session, which leads to the login screen.
bool hasSession(const AuthProvider *auth)
{
    return auth && auth->isAuthenticated() && auth->currentUser().has_value();
}

} // namespace

AuthWrapper::AuthWrapper(core::AppScope &scope, Options options, ChildFactory child, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_options(std::move(options))
    , m_childFactory(std::move(child))
    , m_stack(this)
{
    if (m_scope.isRegistered<AuthProvider>())
        m_auth = &m_scope.get<AuthProvider>();
    if (m_scope.isRegistered<SettingsProvider>())
        m_settings = &m_scope.get<SettingsProvider>();
    if (m_auth)
        connect(m_auth, &core::ChangeNotifier::changed, this, &AuthWrapper::rebuild);
    if (m_settings) {
        connect(m_settings, &core::ChangeNotifier::changed, this, [this] {
            // During a pass the change only asks for another pass. Otherwise just the signed-in
            // branch runs again, and only if the last pass ended there.
            if (m_rebuilding)
                m_rebuildAgain = true;
            else if (m_inSettingsPanel)
                buildSettingsPanel();
        });
    }
    rebuild();
    // Runs once for each guard, after the first screen has been chosen.
    core::afterFrame(this, [this] { _checkProfileRefresh(); });
}

AuthWrapper::~AuthWrapper() = default;

void AuthWrapper::setLoginScreenFactory(LoginScreenFactory factory)
{
    loginScreenFactory() = std::move(factory);
}

void AuthWrapper::rebuild()
{
    // A screen built in a pass may make the session holder notify again; that pass runs after.
    if (m_rebuilding) {
        // The flag does not count: three notifications during one pass cause one further pass.
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    do {
        m_rebuildAgain = false;
        rebuildOnce();
    } while (m_rebuildAgain);
    m_rebuilding = false;
}

void AuthWrapper::rebuildOnce()
{
    // Cleared first, so that a pass returning early leaves settings changes without effect.
    m_inSettingsPanel = false;
    if (m_auth && m_auth->isLoading()) {
        // The login screen goes while the holder works: one shown after it starts afresh (user
        // "admin", no password). A wrapped screen stays hidden underneath.
        m_stack.discard(m_login);
        _buildLoadingScreen(std::nullopt);
        return;
    }
    // Comes before the session check, so an error is shown over the login screen as well as over a
    // signed-in one.
    if (m_auth && m_auth->error())
        scheduleErrorSnackBar(*m_auth->error());

    if (!hasSession(m_auth)) {
        showLogin();
        return;
    }
    m_stack.discard(m_login);

    if (!m_options.requireAuth) {
        if (!m_hasRedirected) {
            _performRedirect();
            // Set after the call, because _performRedirect() returns at once when the flag is
            // already set. Nothing resets it, so a guard redirects at most once.
            m_hasRedirected = true;
        }
        _buildLoadingScreen(kRedirectingMessage);
        return;
    }
    m_inSettingsPanel = true;
    buildSettingsPanel();
}

void AuthWrapper::buildSettingsPanel()
{
    scheduleSettingsLoad();
    if (m_childFactory) {
        showChild();
        return;
    }
    // Reached only without a child factory. The first pass redirects; a later one finds the flag
    // set and ends here, which prevents a second redirect.
    if (m_options.redirectTo.isEmpty() || m_hasRedirected) {
        _buildLoadingScreen(kNoPageMessage);
        return;
    }
    _performRedirect();
    m_hasRedirected = true;
    _buildLoadingScreen(kRedirectingMessage);
}

void AuthWrapper::scheduleSettingsLoad()
{
    if (!m_settings)
        return;
    core::afterFrame(this, [settings = m_settings] {
        // Checked when the frame is over, since several passes may have scheduled this and an
        // earlier one may have started the load. A load that failed is not tried again from here.
        if (!settings || settings->isLoading() || settings->isLoaded() || settings->error())
            return;
        core::runDetached(authlinks::loadShopSettingsQuietly(settings), kLog.className());
    });
}

void AuthWrapper::scheduleErrorSnackBar(const QString &text)
{
    core::afterFrame(this, [this, text] {
        core::SnackBarHost *host = core::SnackBarHost::of(this);
        // An error cleared meanwhile (a new sign-in began) is no longer news.
        if (!host || !m_auth || m_auth->error() != text)
            return;
        // The action captures the session holder by guarded pointer and not the guard, so it does
        // not depend on the guard still existing.
        host->show(text, core::SnackBarHost::Kind::Error, 4000, kErrorActionLabel, [auth = m_auth] {
            if (auth)
                auth->clearError();
        });
    });
}

void AuthWrapper::_performRedirect()
{
    if (m_options.redirectTo.isEmpty() || m_hasRedirected)
        return;
    // The constructor gets here too, perhaps before the guard sits in a page, so the navigator is
    // looked up only in the deferred step.
    core::afterFrame(this, [this] {
        const QString target = m_options.redirectTo;
        if (target.isEmpty())
            return;
        core::Navigator *navigator = core::Navigator::of(this);
        if (!navigator) {
            kLog.named(core::mark::warning, QStringLiteral("No navigator, cannot redirect to ") + target);
            return;
        }
        const QString current = navigator->routeNameOf(this);
        // Replacing a route with itself would build a new guard that redirects again.
        if (current == target) {
            kLog.given(
                core::mark::noEntry, QStringLiteral("Already on ") + current + QStringLiteral(", skipping redirect"));
            return;
        }
        kLog.given(
            core::mark::refresh, QStringLiteral("Redirecting from ") + current + QStringLiteral(" to ") + target);
        redirectWhenOwnPageOnTop(this, [target](core::Navigator &to) { to.pushReplacementNamed(target); });
    });
}

void AuthWrapper::_buildLoadingScreen(const std::optional<QString> &message)
{
    // The message goes to the log only; the progress page is built once without it and then
    // reused.
    kLog.given(core::mark::refresh, QStringLiteral("Loading screen displayed: ") + message.value_or(QString()));
    if (!m_progress)
        m_progress = buildGuardProgressPage(QStringLiteral("authWrapperProgress"));
    m_stack.show(m_progress);
}

void AuthWrapper::_checkProfileRefresh()
{
    if (!m_auth)
        return;
    // The context is handed over even without a session; only the profile refresh needs one.
    m_auth->setScreenContext(screenContext());
    if (!hasSession(m_auth) || !m_firstCheck)
        return;
    m_firstCheck = false;
    if (m_options.refreshProfileOnOpen)
        core::runDetached(m_auth->refreshProfile(), kLog.className());
}

AuthScreenContext AuthWrapper::screenContext()
{
    AuthScreenContext context = authlinks::screenContext(m_scope, this);
    if (QPointer<core::Navigator> navigator = core::Navigator::of(this)) {
        // The hook holds a guarded pointer, so it does nothing once the navigator is gone.
        context.openLoginRoute = [navigator] {
            if (navigator)
                navigator->removeAllAndPush(QStringLiteral("/login"));
        };
    }
    return context;
}

void AuthWrapper::showChild()
{
    if (!m_child) {
        // Built on first need and kept through loading passes, so its state survives them. If the
        // factory returns null, the next pass calls it again.
        m_child = m_childFactory();
        if (!m_child) {
            kLog.named(core::mark::warning, QStringLiteral("The route built no screen"));
            _buildLoadingScreen(kNoPageMessage);
            return;
        }
    }
    m_stack.show(m_child);
}

void AuthWrapper::showLogin()
{
    // The wrapped screen belongs to the session that ended; a new one is built after the login.
    m_stack.discard(m_child);
    if (!m_login) {
        const LoginScreenFactory &factory = loginScreenFactory();
        // With no factory, or one that returns null, an empty label stands in, so that m_stack has
        // a widget to show.
        m_login = factory ? factory(m_scope) : nullptr;
        if (!m_login) {
            kLog.named(core::mark::warning, QStringLiteral("No login screen installed"));
            auto *placeholder = new QLabel;
            placeholder->setObjectName(QStringLiteral("authWrapperNoLoginScreen"));
            m_login = placeholder;
        }
    }
    m_stack.show(m_login);
}
