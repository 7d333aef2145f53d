#pragma once
// Where a user names the shop and signs in, opens the shop sign-up, and where the maker's staff
// reach the hidden local-mode console. Chooses the shop server for the session (the central
// directory in normal mode, the stored on-premises address in local mode) and hands the
// credentials to AuthProvider. Shown by the authentication guard, which replaces it while the
// session holder is loading; built afresh each time it is shown.
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/ui/snack_bar_host.h"
#include "providers/login/login_state.h"

class AuthProvider;
class BusyIndicator;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class StaffVerificationDialog;

namespace core {
class AppScope;
}

class LoginScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)

public:
    // Reads AuthProvider from the scope; starts the mode check once the screen has been shown.
    explicit LoginScreen(core::AppScope &scope, QWidget *parent = nullptr);
    ~LoginScreen() override;

    static constexpr int kStaffTapsToOpen = LoginState::kStaffTapsToOpen;
    static constexpr qint64 kStaffTapGapSecs = LoginState::kStaffTapGapSecs;

    // ---- Read by tests
    bool isLocalMode() const { return m_state->isLocalMode(); }
    bool isCheckingMode() const { return m_state->isCheckingMode(); }
    const std::optional<QString> &localModeError() const { return m_state->localModeError(); }
    int tapCount() const { return m_state->tapCount(); }

private:
    void buildUi();
    QWidget *buildFields();
    QWidget *buildSignUpLink();
    // Shows the mode, the panels and the button as the screen's and the holder's state say.
    void refresh();
    void showFieldError(QLineEdit *entry, QLabel *label, const QString &message);
    bool validate();

    // Reads the local-mode record and sets normal or local mode (again after the console closes).
    void _checkLocalMode();
    void startSignIn();
    // The panel and the red bar of the last failed attempt.
    void clearEarlierFailure();
    QCoro::Task<void> _login();
    // Chooses the shop server in normal mode; false when the sign-in must stop (a snack bar said why).
    QCoro::Task<bool> chooseShopServer(QString shopName);

    void _handleIconTap();
    void _showStaffVerificationDialog();
    QCoro::Task<void> verifyStaffCode(QPointer<StaffVerificationDialog> dialog);
    QCoro::Task<void> _showLocalModeDialog();
    void openRegisterShop();

    core::AppScope &m_scope;
    AuthProvider &m_auth;

    LoginState *m_state = nullptr;
    bool m_signingIn = false;

    QToolButton *m_logo = nullptr;
    QWidget *m_checking = nullptr;
    QFrame *m_badge = nullptr;
    QLabel *m_badgeIcon = nullptr;
    QLabel *m_badgeText = nullptr;
    QLabel *m_localModeErrorPanel = nullptr;
    QWidget *m_shopNameGroup = nullptr;
    QLineEdit *m_shopName = nullptr;
    QLabel *m_shopNameError = nullptr;
    QLineEdit *m_username = nullptr;
    QLabel *m_usernameError = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_passwordError = nullptr;
    QAction *m_passwordToggle = nullptr;
    QFrame *m_errorPanel = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_signIn = nullptr;
    BusyIndicator *m_signInSpinner = nullptr;
    QWidget *m_signUpLink = nullptr;
};
