#pragma once
// The outermost guard of every route: shows the login screen without a session, a progress page
// while the session holder is busy or a redirect is under way, and otherwise the wrapped screen;
// sends a signed-in user on from routes that need no session (the login route) and from routes
// that wrap no screen; starts the shop settings load once a session exists; shows the session
// holder's error texts as snack bars; and hands the session holder the hooks it navigates and
// warms caches with. Built by the route generator; owned by its route's page.
#include "core/app_scope.h"
#include "widgets/wrappers/child_factory.h"
#include "widgets/wrappers/guard_stack.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AuthProvider;
class SettingsProvider;
struct AuthScreenContext;

class AuthWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthWrapper)

public:
    struct Options
    {
        bool requireAuth = true; // the wrapped screen needs a session
        bool refreshProfileOnOpen = false; // read the profile again when the guard is first shown
        QString redirectTo; // empty: no redirect
    };
    using LoginScreenFactory = std::function<QWidget *(core::AppScope &)>;

    static inline const QString kRedirectingMessage = QStringLiteral("กำลังเปลี่ยนหน้า...");
    static inline const QString kNoPageMessage = QStringLiteral("ไม่พบหน้าที่ต้องการ");
    static inline const QString kErrorActionLabel = QStringLiteral("ตกลง");

    // `child` empty: the guard wraps no screen and only redirects.
    AuthWrapper(core::AppScope &scope, Options options, ChildFactory child, QWidget *parent = nullptr);
    ~AuthWrapper() override;

    // The login screen every guard shows without a session (the application installs it).
    static void setLoginScreenFactory(LoginScreenFactory factory);

    const Options &options() const { return m_options; }
    bool hasRedirected() const { return m_hasRedirected; }
    bool firstCheck() const { return m_firstCheck; }
    bool isShowingProgress() const { return m_progress && m_stack.current() == m_progress; }

private:
    void rebuild();
    void rebuildOnce();
    void buildSettingsPanel();
    void scheduleSettingsLoad();
    void scheduleErrorSnackBar(const QString &text);
    void _performRedirect();
    void _buildLoadingScreen(const std::optional<QString> &message);
    void _checkProfileRefresh();
    AuthScreenContext screenContext();
    void showChild();
    void showLogin();

    core::AppScope &m_scope;
    Options m_options;
    ChildFactory m_childFactory;
    QPointer<AuthProvider> m_auth;
    QPointer<SettingsProvider> m_settings;
    GuardStack m_stack;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_login;
    QPointer<QWidget> m_progress;
    bool m_hasRedirected = false;
    bool m_firstCheck = true;
    bool m_inSettingsPanel = false; // the last pass ended in the signed-in, session-needing branch
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
};
