/*
 * Runs one ownership check at a time and turns its answer into one of three pages: progress, the
 * wrapped screen or an error. The constructor shows progress and defers the first check; a return
 * to the foreground or the retry button starts a forced one. Answers pass through
 * _handleOwnershipResult, which compares them with the current route name and then either admits
 * the user or schedules a route replacement. All outcomes are kept in a few flags and optionals,
 * and rebuild() alone picks the page from them, so the flags must be set before it is called.
 */
#include "screens/login/shift_owner_wrapper.h"

#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/navigator.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/shifts/shift_owner_check.h"
#include "screens/login/terminal_blocked_screen.h"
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

// The caller gives the object name, so the error screen's buttons can be found by name. Without
// `outlined` no variant is set and the button keeps the theme's default look.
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
    , m_check(scope)
    , m_stack(this)
{
    if (qGuiApp) {
        auto *app = qGuiApp;
        // The lambda is mutable because it carries the last seen state from call to call, starting
        // with the state at construction.
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this, previous = app->applicationState()](Qt::ApplicationState state) mutable {
                // Only a return to the foreground counts, not repeated reports of it.
                if (state != previous)
                    didChangeAppLifecycleState(state);
                previous = state;
            });
    }
    // m_decided is still false here, so this shows the progress page and does not call the child
    // factory.
    rebuild();
    _startOwnershipCheck();
}

ShiftOwnerWrapper::~ShiftOwnerWrapper() = default;

void ShiftOwnerWrapper::_startOwnershipCheck()
{
    // The check needs the route name, which is looked up through the navigator above this widget;
    // during construction the widget may not be placed under one yet, so the check waits.
    core::afterFrame(this, [this] { core::runDetached(_performOwnershipCheck(false), kLog.className()); });
}

void ShiftOwnerWrapper::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Once an answer has been settled, m_lastResult stays set and coming back to the foreground
    // asks nothing more.
    if (state == Qt::ApplicationActive && !m_lastResult)
        core::runDetached(_performOwnershipCheck(true), kLog.className());
}

QString ShiftOwnerWrapper::routeName() const
{
    const core::Navigator *navigator = core::Navigator::of(this);
    // Without a navigator the name is empty and so equals none of the routes it is compared with.
    return navigator ? navigator->routeNameOf(this) : QString();
}

QCoro::Task<void> ShiftOwnerWrapper::_performOwnershipCheck(bool forceRefresh)
{
    // The first check, a return to the foreground and a retry can overlap; whichever comes second
    // ends here, so two answers never compete for the same flags.
    if (m_checking)
        co_return;
    // With no signed-in user or no service nothing is decided and the page stays as it was, which
    // is progress on a first check. A missing terminal is a decision of its own and goes to the
    // error page without asking the service.
    switch (m_check.start(routeName())) {
    case ShiftOwnerCheck::Start::notSignedIn:
    case ShiftOwnerCheck::Start::noService:
        co_return;
    case ShiftOwnerCheck::Start::noTerminal:
        m_errorMessage = kNoTerminalMessage;
        m_checking = false;
        m_decided = true;
        rebuild();
        co_return;
    case ShiftOwnerCheck::Start::ready:
        break;
    }
    // Set only after start() has said ready, because the early returns above would otherwise leave
    // the flag on and block later checks.
    m_checking = true;
    m_errorMessage.reset();
    rebuild();

    // The widget can be destroyed while the answer is awaited, for instance when its route is
    // replaced. No member may be touched after the co_await until the guard has been tested.
    auto alive = core::aliveGuard(this);
    const ShiftOwnerCheck::Answer answer = co_await m_check.ask(forceRefresh);
    if (!alive)
        co_return;
    QString failure = answer.failure;
    // An exception thrown while the result is handled is turned into a failure text and joins the
    // path of a failed request below, so nothing escapes the detached task.
    if (answer.result) {
        try {
            _handleOwnershipResult(*answer.result);
            co_return;
        } catch (...) {
            failure = ShiftOwnerCheck::noteCurrentFailure();
        }
    }
    m_checking = false;
    m_errorMessage = failure;
    m_decided = true;
    rebuild();
}

void ShiftOwnerWrapper::_handleOwnershipResult(const ShiftOwnershipResult &result)
{
    // The result is recorded before the route is looked at, so blocked and denied users' answers
    // are recorded too.
    m_check.record(result, routeName());

    const QString route = routeName();
    // Must come before the switch: settle() and the denied branch call rebuild(), which shows
    // progress for as long as nothing is decided.
    m_decided = true;
    switch (result.status()) {
    case ShiftOwnershipStatus::blocked:
        settle(result, true);
        _navigateToBlockedScreen(result);
        return;
    case ShiftOwnershipStatus::owner:
        if (route == kPosRoute) {
            if (!_checkMachineAccess(result)) {
                // settle() is skipped on purpose of the flags: m_lastResult stays empty, so the
                // denial is not taken for an accepted answer.
                m_checking = false;
                m_machineAccessDenied = true;
                rebuild();
                return;
            }
            settle(result, false);
            if (result.terminal())
                loadStockQuantitiesLater(result);
            return;
        }
        // An owner on another route, such as "/shift-open", belongs on "/pos". Marking the
        // redirect keeps the progress page up until the route is replaced, so the wrapped screen
        // is not built for a moment first.
        settle(result, true);
        replaceRouteLater(kPosRoute);
        return;
    case ShiftOwnershipStatus::noShift:
        if (route == kShiftOpenRoute) {
            settle(result, false);
            return;
        }
        kLog.detail(core::mark::refresh, QStringLiteral("Redirect to /shift-open"));
        settle(result, true);
        replaceRouteLater(kShiftOpenRoute);
        return;
    }
}

void ShiftOwnerWrapper::settle(const ShiftOwnershipResult &result, bool redirecting)
{
    m_lastResult = result;
    m_checking = false;
    m_redirecting = redirecting;
    rebuild();
}

bool ShiftOwnerWrapper::_checkMachineAccess(const ShiftOwnershipResult &result)
{
    const ShiftOwnerCheck::MachineAccess access = ShiftOwnerCheck::machineAccess(result);
    // The refusal text is stored here, before the caller calls rebuild(), because the error screen
    // copies it into a label when it is built.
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
    // The callback captures the scope's address and a copy of the result instead of `this`, so it
    // does not depend on the guard's own members.
    core::AppScope *scope = &m_scope;
    redirectWhenOwnPageOnTop(this, [scope, result](core::Navigator &to) {
        auto *page = new AuthWrapper(*scope, AuthWrapper::Options { true, false, QString() },
            [scope, result]() -> QWidget * { return new TerminalBlockedScreen(*scope, result); });
        // The page has no parent, so when the navigator refuses it, it still belongs to this code
        // and has to be deleted here.
        if (!to.pushReplacement(page, core::RouteSettings { kBlockedRoute, {} })) {
            kLog.detail(core::mark::cross, QStringLiteral("Navigation error: the page could not be shown"));
            delete page;
        }
    });
}

void ShiftOwnerWrapper::loadStockQuantitiesLater(const ShiftOwnershipResult &result)
{
    // Callers must have tested terminal() first, as it is dereferenced unchecked. The terminal is
    // copied because the lambda runs after `result` may be gone.
    const POSTerminal terminal = *result.terminal();
    core::afterFrame(this, [this, terminal] {
        core::runDetached(ShiftOwnerCheck::loadStockQuantitiesQuietly(m_check.auth(), terminal), kLog.className());
    });
}

void ShiftOwnerWrapper::replaceRouteLater(const QString &route)
{
    // The replacement is put off until after the frame, so the route is not swapped from inside
    // the handling of the answer; `route` is captured by value for the same reason.
    core::afterFrame(this, [this, route] {
        if (!core::Navigator::of(this)) {
            kLog.detail(core::mark::cross, QStringLiteral("Navigation error: no navigator for ") + route);
            return;
        }
        redirectWhenOwnPageOnTop(this, [route](core::Navigator &navigator) { navigator.pushReplacementNamed(route); });
    });
}

void ShiftOwnerWrapper::retry()
{
    // With the denial cleared and no accepted result, the rebuild at the start of the check swaps
    // the error page for progress.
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

void ShiftOwnerWrapper::rebuild()
{
    // Progress covers three cases: nothing decided yet, a check running with no accepted answer,
    // and a redirect under way. A check running after an accepted answer does not hide the wrapped
    // screen.
    if (!m_decided || (m_checking && !m_lastResult) || m_redirecting) {
        showProgress();
        return;
    }
    // An accepted answer outweighs an error message, but not a machine denial. For example, a
    // message with m_lastResult set keeps the child, while the same message without it leads to
    // the error page.
    if (!m_machineAccessDenied && (!m_errorMessage || m_lastResult)) {
        m_stack.discard(m_error);
        // The child is built once and reused by later rebuilds. The QPointer turns null when the
        // widget is destroyed, so the factory then runs again.
        if (!m_child && m_childFactory)
            m_child = m_childFactory();
        if (m_child)
            m_stack.show(m_child);
        return;
    }
    // The wrapped screen is dropped, not just hidden, when access fails. The error page is rebuilt
    // each time because its texts and buttons are fixed when it is built.
    m_stack.discard(m_child);
    m_stack.discard(m_error);
    m_error = buildErrorScreen();
    m_stack.show(m_error);
}

void ShiftOwnerWrapper::showProgress()
{
    // Built on first use and then kept for later checks.
    if (!m_progress)
        m_progress = buildGuardProgressPage(QStringLiteral("shiftOwnerProgress"));
    m_stack.show(m_progress);
}

QWidget *ShiftOwnerWrapper::buildErrorScreen()
{
    auto *screen = new QWidget;
    screen->setObjectName(QStringLiteral("shiftOwnerError"));
    const GuardPage page = buildGuardPage(screen, QStringLiteral("AppBar"), AppTheme::kGap, AppTheme::kGapLarge,
        { QStringLiteral("error_outline"), 80, AppTheme::kError, QStringLiteral("shiftOwnerErrorIcon") });
    QHBoxLayout *barRow = page.barRow;
    QWidget *bar = barRow->parentWidget();
    QWidget *body = page.body;
    QVBoxLayout *column = page.column;
    auto *menu = new QToolButton(bar);
    menu->setObjectName(QStringLiteral("shiftOwnerMenuButton"));
    menu->setIcon(
        CustomIcons::materialIcon(QStringLiteral("apps"), AppTheme::kBarIconSize, QColor(AppTheme::kOnPrimary)));
    menu->setIconSize(QSize(AppTheme::kBarIconSize, AppTheme::kBarIconSize));
    menu->setToolTip(kMenuToolTip);
    menu->setAutoRaise(true);
    connect(menu, &QToolButton::clicked, screen, [screen] { FullScreenMenuOverlay::show(screen); });
    barRow->addWidget(menu);
    barRow->addStretch(1);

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
    // A machine denial offers a way back to "/shift-open" beside the retry, both outlined; a
    // failed check offers the retry alone, in the default style.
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
    return screen;
}
