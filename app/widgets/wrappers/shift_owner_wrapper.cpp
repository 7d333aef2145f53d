/*
 * Holds back the wrapped screen until the shift ownership of the user's terminal is known, then
 * shows it, shows an error page or moves to another route. The check starts after the frame and
 * awaits the ownership service; _handleOwnershipResult turns the answer into flags, and rebuild
 * picks the page from those flags alone. Flags therefore have to be set before rebuild is called,
 * and a redirect is started after it, so that the progress page covers the wait. The retry button
 * and a return to the foreground start the same check again.
 */
#include "widgets/wrappers/shift_owner_wrapper.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/auth_provider.h"
#include "providers/shift_provider.h"
#include "screens/terminal_blocked_screen.h"
#include "services/auth_service.h"
#include "services/shift_ownership_service.h"
#include "theme/app_theme.h"
#include "widgets/full_screen_menu_overlay.h"
#include "widgets/wrappers/auth_wrapper.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const core::Logger kLog { QStringLiteral("ShiftOwnerWrapper") };

// For the log: a missing number reads "null", which keeps it apart from a real 0.
QString optionalNumber(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("null");
}

// Started after the frame and not awaited: the counter screen shows while the stock loads.
QCoro::Task<void> loadStockQuantitiesQuietly(QPointer<AuthProvider> auth, POSTerminal terminal)
{
    // The pointer is null when there is no session holder or it has been destroyed since the load
    // was scheduled.
    if (!auth)
        co_return;
    // A failed load ends here with a log line, so it does not disturb the counter screen that is
    // already showing.
    try {
        co_await auth->loadStockQuantities(std::move(terminal));
    } catch (...) {
        kLog.given(
            core::mark::cross, QStringLiteral("Failed to load stock quantities: ") + AuthService::currentFailureText());
    }
}

QPushButton *errorButton(const QString &text, const QString &name, bool outlined, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(140);
    if (outlined)
        AppTheme::setVariant(button, QStringLiteral("secondary"));
    return button;
}

} // namespace

ShiftOwnerWrapper::ShiftOwnerWrapper(core::AppScope &scope, ChildFactory child, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_childFactory(std::move(child))
    , m_stack(this)
{
    if (qGuiApp) {
        auto *app = qGuiApp;
        // The lambda carries the last state with it, starting from the one at construction. An
        // application that is active when the guard is built and reports active again does
        // nothing; inactive followed by active counts as a return.
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this, previous = app->applicationState()](Qt::ApplicationState state) mutable {
                // Only a return to the foreground counts, not repeated reports of it.
                if (state != previous)
                    didChangeAppLifecycleState(state);
                previous = state;
            });
    }
    _initializeServices();
    rebuild();
    _startOwnershipCheck();
}

ShiftOwnerWrapper::~ShiftOwnerWrapper() = default;

// A service that is not registered leaves its pointer unset, and the users of each pointer test
// it: without a session holder nobody counts as signed in, without the ownership service the check
// stops, and without the shift holder the answer is only not passed on.
void ShiftOwnerWrapper::_initializeServices()
{
    if (m_scope.isRegistered<AuthProvider>())
        m_authProvider = &m_scope.get<AuthProvider>();
    if (m_scope.isRegistered<ShiftOwnershipService>())
        m_ownershipService = &m_scope.get<ShiftOwnershipService>();
    if (m_scope.isRegistered<ShiftProvider>())
        m_shiftProvider = &m_scope.get<ShiftProvider>();
}

void ShiftOwnerWrapper::_startOwnershipCheck()
{
    // Put off until after the frame because the check and its result depend on the route name,
    // which is empty as long as no navigator is found for this widget.
    core::afterFrame(this, [this] { core::runDetached(_performOwnershipCheck(false), kLog.className()); });
}

void ShiftOwnerWrapper::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Once an answer is stored, coming back to the foreground asks nothing. A failed check stores
    // none, so the return serves as another try.
    if (state == Qt::ApplicationActive && !m_lastResult)
        core::runDetached(_performOwnershipCheck(true), kLog.className());
}

QString ShiftOwnerWrapper::routeName() const
{
    const core::Navigator *navigator = core::Navigator::of(this);
    return navigator ? navigator->routeNameOf(this) : QString();
}

QCoro::Task<void> ShiftOwnerWrapper::_performOwnershipCheck(bool forceRefresh)
{
    // One check at a time: the flag is set before the first suspension and cleared by each branch
    // of the result handler or by the catch below, so a call arriving in between ends here.
    if (m_checking)
        co_return;
    const QString route = routeName();
    const bool signedIn = m_authProvider && m_authProvider->isAuthenticated() && m_authProvider->currentUser();
    if (!signedIn) {
        kLog.named(core::mark::noEntry, QStringLiteral("ผู้ใช้ยังไม่ login"));
        co_return;
    }
    // A copy, because the session holder may change or drop its user while the check is suspended.
    const User user = *m_authProvider->currentUser();
    if (!user.defaultPosTerminalId()) {
        kLog.named(core::mark::noEntry, QStringLiteral("User ไม่มี terminal ที่กำหนด"));
        // A user without a terminal cannot be checked at all, so this counts as a decision and
        // leads to the error page without asking the service.
        m_errorMessage = kNoTerminalMessage;
        m_checking = false;
        m_decided = true;
        rebuild();
        co_return;
    }
    if (!m_ownershipService) {
        kLog.named(core::mark::warning, QStringLiteral("No ownership service, cannot check ") + route);
        co_return;
    }
    // Set before rebuild, which then shows the progress page unless an earlier result is stored.
    // The old message goes too, so that it cannot outlive the check that caused it.
    m_checking = true;
    m_errorMessage.reset();
    rebuild();

    // The guard can be destroyed while the service is working. After the await no member may be
    // touched until this has been tested, both on the normal path and in the catch.
    auto alive = core::aliveGuard(this);
    ShiftOwnershipService *service = m_ownershipService;
    try {
        const ShiftOwnershipResult result
            = co_await service->validateShiftOwnership(user, *user.defaultPosTerminalId(), forceRefresh);
        if (!alive)
            co_return;
        _handleOwnershipResult(result);
    } catch (...) {
        // The text is taken and logged before the test for the guard, since neither needs a
        // member; the failure is recorded even when the guard has gone.
        const QString failure = AuthService::currentFailureText();
        kLog.named(core::mark::cross, QStringLiteral("เกิดข้อผิดพลาด: ") + failure);
        if (!alive)
            co_return;
        m_checking = false;
        m_errorMessage = failure;
        m_decided = true;
        rebuild();
    }
}

void ShiftOwnerWrapper::_handleOwnershipResult(const ShiftOwnershipResult &result)
{
    const QString userId = m_authProvider && m_authProvider->currentUser()
        ? QString::number(m_authProvider->currentUser()->id())
        : QStringLiteral("null");
    const std::optional<qint64> terminalId = m_authProvider && m_authProvider->currentUser()
        ? m_authProvider->currentUser()->defaultPosTerminalId()
        : std::nullopt;
    kLog.named(core::mark::magnifier,
        QStringLiteral("status=") + shiftOwnershipStatusText(result.status()) + QStringLiteral(", user=") + userId
            + QStringLiteral(", terminal=") + optionalNumber(terminalId) + QStringLiteral(", shift=")
            + optionalNumber(result.shiftId()) + QStringLiteral(", blockingUser=")
            + result.blockingUsername().value_or(QStringLiteral("null")) + QStringLiteral(", route=") + routeName());

    // Errors from the shift holder are caught here. If they reached the caller's catch, a valid
    // ownership answer would end as a failed check with an error page.
    try {
        if (m_shiftProvider) {
            m_shiftProvider->setContext(&m_scope);
            m_shiftProvider->updateFromOwnershipResult(result);
        } else {
            kLog.detail(core::mark::cross, QStringLiteral("Error updating ShiftProvider: no shift holder"));
        }
    } catch (...) {
        kLog.detail(
            core::mark::cross, QStringLiteral("Error updating ShiftProvider: ") + AuthService::currentFailureText());
    }

    const QString route = routeName();
    m_decided = true;
    switch (result.status()) {
    case ShiftOwnershipStatus::blocked:
        m_lastResult = result;
        m_checking = false;
        // The flag makes rebuild show progress instead of the wrapped screen, which matters
        // because the redirect may have to wait until the guard's page is on top.
        m_redirecting = true;
        rebuild();
        _navigateToBlockedScreen(result);
        return;
    case ShiftOwnershipStatus::owner:
        // An owner belongs on the counter route. There the wrapped screen is shown once the
        // machine is accepted; from another route, such as the one for opening a shift, the owner
        // is sent to the counter.
        if (route == kPosRoute) {
            // A refusal leaves m_lastResult untouched. The message for the error page has already
            // been stored by _checkMachineAccess.
            if (!_checkMachineAccess(result)) {
                m_checking = false;
                m_machineAccessDenied = true;
                rebuild();
                return;
            }
            m_lastResult = result;
            m_checking = false;
            m_redirecting = false;
            rebuild();
            if (result.terminal())
                loadStockQuantitiesLater(result);
            return;
        }
        m_lastResult = result;
        m_checking = false;
        m_redirecting = true;
        rebuild();
        replaceRouteLater(kPosRoute);
        return;
    case ShiftOwnershipStatus::noShift:
        // The mirror of the owner case: without a shift the opening route shows its screen and
        // other routes lead to it. Each target accepts the status that led there, so an unchanged
        // answer does not send the user back and forth.
        if (route == kShiftOpenRoute) {
            m_lastResult = result;
            m_checking = false;
            m_redirecting = false;
            rebuild();
            return;
        }
        kLog.detail(core::mark::refresh, QStringLiteral("Redirect to /shift-open"));
        m_lastResult = result;
        m_checking = false;
        m_redirecting = true;
        rebuild();
        replaceRouteLater(kShiftOpenRoute);
        return;
    }
}

// Besides answering, a refusal stores its reason in m_errorMessage for the error page.
bool ShiftOwnerWrapper::_checkMachineAccess(const ShiftOwnershipResult &result)
{
    if (!result.shift())
        return true; // an owner answer always carries its shift
    const ShiftOwnershipService::MachineAccess access = ShiftOwnershipService::checkMachineAccess(*result.shift());
    if (!access.granted)
        m_errorMessage = access.errorMessage;
    return access.granted;
}

void ShiftOwnerWrapper::_navigateToBlockedScreen(const ShiftOwnershipResult &result)
{
    core::Navigator *navigator = core::Navigator::of(this);
    if (routeName() == kBlockedRoute)
        return;
    if (!navigator) {
        kLog.detail(core::mark::cross, QStringLiteral("Navigation error: no navigator"));
        return;
    }
    // The redirect captures the scope and a copy of the result instead of the guard, because it
    // replaces the page the guard stands on. The scope has to outlive the new page's factory.
    core::AppScope *scope = &m_scope;
    redirectWhenOwnPageOnTop(this, [scope, result](core::Navigator &to) {
        auto *page = new AuthWrapper(*scope, AuthWrapper::Options { true, false, QString() },
            [scope, result]() -> QWidget * { return new TerminalBlockedScreen(*scope, result); });
        if (!to.pushReplacement(page, core::RouteSettings { kBlockedRoute, {} })) {
            kLog.detail(core::mark::cross, QStringLiteral("Navigation error: the page could not be shown"));
            // A page the navigator refused has no owner, so it is deleted here.
            delete page;
        }
    });
}

void ShiftOwnerWrapper::loadStockQuantitiesLater(const ShiftOwnershipResult &result)
{
    // The caller has made sure that a terminal is present. It is copied because the result is only
    // a reference and need not last until the frame has passed.
    const POSTerminal terminal = *result.terminal();
    core::afterFrame(this, [this, terminal] {
        core::runDetached(loadStockQuantitiesQuietly(m_authProvider, terminal), kLog.className());
    });
}

void ShiftOwnerWrapper::replaceRouteLater(const QString &route)
{
    core::afterFrame(this, [this, route] {
        // redirectWhenOwnPageOnTop returns silently without a navigator, so the case is tested
        // here to leave a trace in the log.
        if (!core::Navigator::of(this)) {
            kLog.detail(core::mark::cross, QStringLiteral("Navigation error: no navigator for ") + route);
            return;
        }
        redirectWhenOwnPageOnTop(this, [route](core::Navigator &navigator) { navigator.pushReplacementNamed(route); });
    });
}

void ShiftOwnerWrapper::retry()
{
    // rebuild shows the error page as long as this flag is set, so it is cleared before the new
    // check can show progress.
    m_machineAccessDenied = false;
    m_errorMessage.reset();
    core::runDetached(_performOwnershipCheck(true), kLog.className());
}

void ShiftOwnerWrapper::leaveForShiftOpen()
{
    m_machineAccessDenied = false;
    m_errorMessage.reset();
    if (core::Navigator *navigator = core::Navigator::of(this))
        navigator->pushReplacementNamed(kShiftOpenRoute);
}

// Picks the page in a fixed order: progress while undecided, checking without a result, or
// redirecting; then the wrapped screen; else the error page. For example, a first check that fails
// has a message and no stored result and gives the error page, while a message beside a stored
// result leaves the wrapped screen up. A machine refusal gives the error page in either case.
void ShiftOwnerWrapper::rebuild()
{
    if (!m_decided || (m_checking && !m_lastResult) || m_redirecting) {
        showProgress();
        return;
    }
    if (!m_machineAccessDenied && (!m_errorMessage || m_lastResult)) {
        m_stack.discard(m_error);
        // Built on the first admission and reused by later calls, so a repeated rebuild does not
        // reset the screen.
        if (!m_child && m_childFactory)
            m_child = m_childFactory();
        if (m_child)
            m_stack.show(m_child);
        return;
    }
    m_stack.discard(m_child);
    // The old error page is replaced even if one is showing, because heading, message and buttons
    // are fixed when it is built. Discarding defers the deletion, so a retry click on the old page
    // can finish first.
    m_stack.discard(m_error);
    m_error = buildErrorScreen();
    m_stack.show(m_error);
}

void ShiftOwnerWrapper::showProgress()
{
    // Built once and kept hidden between checks. Showing it does not discard the wrapped screen.
    if (!m_progress)
        m_progress = buildGuardProgressPage(QStringLiteral("shiftOwnerProgress"));
    m_stack.show(m_progress);
}

QWidget *ShiftOwnerWrapper::buildErrorScreen()
{
    auto *screen = new QWidget;
    screen->setObjectName(QStringLiteral("shiftOwnerError"));
    screen->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(screen);
    bar->setObjectName(QStringLiteral("AppBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedHeight(AppTheme::kAppBarHeight);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(AppTheme::kGap, 0, AppTheme::kGap, 0);
    auto *menu = new QToolButton(bar);
    menu->setObjectName(QStringLiteral("shiftOwnerMenuButton"));
    menu->setIcon(
        CustomIcons::materialIcon(QStringLiteral("apps"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    menu->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    menu->setToolTip(kMenuToolTip);
    menu->setAutoRaise(true);
    // The screen is the connection's context, so the handler goes away with the page it would open
    // the menu over.
    connect(menu, &QToolButton::clicked, screen, [screen] { FullScreenMenuOverlay::show(screen); });
    barRow->addWidget(menu);
    barRow->addStretch(1);
    outer->addWidget(bar);

    auto *body = new QWidget(screen);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge, AppTheme::kGapXLarge);
    column->setSpacing(AppTheme::kGapLarge);
    column->addStretch(1);
    auto *icon = new QLabel(body);
    icon->setObjectName(QStringLiteral("shiftOwnerErrorIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(CustomIcons::materialIcon(QStringLiteral("error_outline"), 80, QColor(AppTheme::kError)));
    column->addWidget(icon);

    auto *heading = new QLabel(m_machineAccessDenied ? kMachineDeniedHeading : kCheckFailedHeading, body);
    heading->setObjectName(QStringLiteral("shiftOwnerErrorHeading"));
    heading->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(heading, QStringLiteral("title"));
    column->addWidget(heading);
    auto *message = new QLabel(m_errorMessage.value_or(QString()), body);
    message->setObjectName(QStringLiteral("shiftOwnerErrorMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    AppTheme::setVariant(message, QStringLiteral("muted"));
    column->addWidget(message);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppTheme::kGapLarge);
    buttons->addStretch(1);
    // A machine refusal offers a way to the shift opening route beside the retry, both outlined. A
    // failed check has only the retry, in the button's default look.
    if (m_machineAccessDenied) {
        QPushButton *again = errorButton(kRetryLabel, QStringLiteral("shiftOwnerRetry"), true, body);
        connect(again, &QPushButton::clicked, this, &ShiftOwnerWrapper::retry);
        buttons->addWidget(again);
        QPushButton *back = errorButton(kBackLabel, QStringLiteral("shiftOwnerBack"), true, body);
        connect(back, &QPushButton::clicked, this, &ShiftOwnerWrapper::leaveForShiftOpen);
        buttons->addWidget(back);
    } else {
        QPushButton *again = errorButton(kRetryLabel, QStringLiteral("shiftOwnerRetry"), false, body);
        connect(again, &QPushButton::clicked, this, &ShiftOwnerWrapper::retry);
        buttons->addWidget(again);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    outer->addWidget(body, 1);
    return screen;
}
