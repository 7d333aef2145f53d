/*
 * Builds the sign-in card once and then redraws it from two sources: LoginState for the mode,
 * AuthProvider for loading and the last error. A sign-in runs from startSignIn through _login,
 * which validates the entries, has the shop's server chosen in normal mode, and hands the
 * credentials to AuthProvider. Tapping the logo leads through the staff code dialog to the
 * local-mode dialog, after which the mode is read again. The asynchronous steps can outlive the
 * screen, so those that use it after an await test an alive guard first.
 */
#include "screens/login/login_screen.h"

#include "core/app_scope.h"
#include "core/clock.h"
#include "core/console_log.h"
#include "core/coro.h"
#include "core/ui/dialog_end.h"
#include "core/ui/navigator.h"
#include "core/ui/snack_bar_host.h"
#include "icons/custom_icons.h"
#include "providers/login/auth_provider.h"
#include "providers/login/login_state.h"
#include "screens/login/register_shop_screen.h"
#include "screens/login/staff_verification_dialog.h"
#include "theme/app_theme.h"
#include "widgets/busy_indicator.h"
#include "widgets/dialogs/local_mode_dialog.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using Kind = core::SnackBarHost::Kind;

namespace {

// The logger's class name also labels the detached tasks started from this screen.
const core::Logger kLog { QStringLiteral("LoginScreen") };
constexpr int kCardWidth = 400;
constexpr int kIconPx = 20;
const QColor kIconGrey(AppTheme::kTextSecondary);

// Returns the label without a parent; the layout it is added to gives it one. The buddy ties it to
// its entry, for keyboard focus and for assistive tools.
QLabel *fieldLabel(const QString &text, QLineEdit *buddy)
{
    auto *label = new QLabel(text);
    AppTheme::setVariant(label, QStringLiteral("fieldLabel"));
    label->setBuddy(buddy);
    return label;
}

// Starts hidden, and a hidden widget takes no room in a layout, so the card stays compact until
// showFieldError gives the line a message. Wrapping keeps a long message within the card's fixed
// width.
QLabel *errorLine(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    AppTheme::setVariant(label, QStringLiteral("error"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// The leading action serves as a picture only: nothing is connected to it here.
QLineEdit *entry(const QString &name, const QString &iconName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->addAction(QIcon(CustomIcons::materialIcon(iconName, kIconPx, kIconGrey)), QLineEdit::LeadingPosition);
    return edit;
}

// A tinted panel of the theme in `tone`.
QFrame *tintedPanel(const QString &name, const QString &tone)
{
    auto *panel = new QFrame;
    panel->setObjectName(name);
    AppTheme::setVariant(panel, QStringLiteral("panel"), tone);
    return panel;
}

} // namespace

// The initialisers run in the order the header declares the members, so m_auth is bound before its
// address goes to LoginState. LoginState is a child of the screen and is deleted with it.
// AuthProvider belongs to the scope and must outlive the screen.
LoginScreen::LoginScreen(core::AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_auth(scope.get<AuthProvider>())
    , m_state(new LoginState(&m_auth, this))
{
    setObjectName(QStringLiteral("loginScreen"));
    // Has to come before the connection and the first refresh, which use the widget pointers
    // without testing them.
    buildUi();
    // Only AuthProvider is connected. Code that changes the mode in LoginState must call refresh
    // itself, as _checkLocalMode does.
    connect(&m_auth, &core::ChangeNotifier::changed, this, &LoginScreen::refresh);
    refresh();
    core::afterFrame(this, [this] { _checkLocalMode(); });
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::buildUi()
{
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground, true);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    AppTheme::setVariant(card, QStringLiteral("card"));
    // Only the width is fixed. The height stays free so that the card can grow when error lines
    // and panels appear.
    card->setFixedWidth(kCardWidth);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(AppTheme::kGapXLarge + AppTheme::kGap, AppTheme::kGapXLarge + AppTheme::kGap,
        AppTheme::kGapXLarge + AppTheme::kGap, AppTheme::kGapXLarge + AppTheme::kGap);
    column->setSpacing(AppTheme::kGapMedium);

    m_logo = new QToolButton;
    m_logo->setObjectName(QStringLiteral("login_logo"));
    m_logo->setFixedSize(80, 80);
    m_logo->setIcon(CustomIcons::materialIcon(QStringLiteral("point_of_sale"), 48, QColor(AppTheme::kPrimary)));
    m_logo->setIconSize(QSize(48, 48));
    m_logo->setCursor(Qt::PointingHandCursor);
    connect(m_logo, &QToolButton::clicked, this, &LoginScreen::_handleIconTap);
    column->addWidget(m_logo, 0, Qt::AlignHCenter);

    auto *title = new QLabel(QStringLiteral("Point of Sale System"));
    title->setObjectName(QStringLiteral("login_title"));
    title->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(title, QStringLiteral("headline"));
    column->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("Please sign in to continue"));
    subtitle->setAlignment(Qt::AlignCenter);
    AppTheme::setVariant(subtitle, QStringLiteral("muted"));
    column->addWidget(subtitle);

    // The mode: "Loading..." while the check runs, then a badge.
    m_checking = new QWidget;
    m_checking->setObjectName(QStringLiteral("login_mode_checking"));
    auto *checkingRow = new QHBoxLayout(m_checking);
    checkingRow->setContentsMargins(0, 0, 0, 0);
    checkingRow->addStretch();
    checkingRow->addWidget(new BusyIndicator(QColor(AppTheme::kPrimary), 16));
    checkingRow->addWidget(new QLabel(QStringLiteral("Loading...")));
    checkingRow->addStretch();
    column->addWidget(m_checking);

    m_badge = new QFrame;
    m_badge->setObjectName(QStringLiteral("login_mode_badge"));
    auto *badgeRow = new QHBoxLayout(m_badge);
    badgeRow->setContentsMargins(12, 6, 12, 6);
    m_badgeIcon = new QLabel;
    m_badgeText = new QLabel;
    m_badgeText->setObjectName(QStringLiteral("login_mode_badge_text"));
    AppTheme::setVariant(m_badgeText, QStringLiteral("onPrimary"));
    badgeRow->addWidget(m_badgeIcon);
    badgeRow->addWidget(m_badgeText);
    m_badge->hide();
    column->addWidget(m_badge, 0, Qt::AlignHCenter);

    m_localModeErrorPanel = new QLabel;
    m_localModeErrorPanel->setObjectName(QStringLiteral("login_local_mode_error"));
    m_localModeErrorPanel->setWordWrap(true);
    AppTheme::setVariant(m_localModeErrorPanel, QStringLiteral("panel"), QStringLiteral("danger"));
    m_localModeErrorPanel->hide();
    column->addWidget(m_localModeErrorPanel);

    // Creates the entries that refresh and _login read, m_shopName among them, which is read in
    // both modes even while its group is hidden.
    column->addWidget(buildFields());

    // The holder's failure: a red panel with an error icon.
    m_errorPanel = tintedPanel(QStringLiteral("login_error_message"), QStringLiteral("error"));
    auto *errorRow = new QHBoxLayout(m_errorPanel);
    errorRow->setContentsMargins(12, 10, 12, 10);
    auto *errorIcon = new QLabel;
    errorIcon->setPixmap(
        CustomIcons::materialIcon(QStringLiteral("error_outline"), kIconPx, QColor(AppTheme::kDanger)));
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("login_error_text"));
    m_errorText->setWordWrap(true);
    AppTheme::setVariant(m_errorText, QStringLiteral("errorBody"));
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    errorRow->addWidget(m_errorText, 1);
    m_errorPanel->hide();
    column->addWidget(m_errorPanel);

    m_signIn = new QPushButton(QStringLiteral("Sign In"));
    m_signIn->setObjectName(QStringLiteral("login_signin_button"));
    m_signIn->setFixedHeight(AppTheme::kProminentButtonHeight);
    // A layout on the button itself puts the spinner in the middle of its face, where the text is
    // drawn. Refresh therefore empties the text while the spinner shows.
    auto *inside = new QHBoxLayout(m_signIn);
    inside->setContentsMargins(0, 0, 0, 0);
    m_signInSpinner = new BusyIndicator(QColor(AppTheme::kOnPrimary), AppTheme::kIconSize);
    m_signInSpinner->hide();
    inside->addWidget(m_signInSpinner, 0, Qt::AlignCenter);
    connect(m_signIn, &QPushButton::clicked, this, &LoginScreen::startSignIn);
    column->addSpacing(4);
    column->addWidget(m_signIn);

    m_signUpLink = buildSignUpLink();
    column->addWidget(m_signUpLink);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("loginContent"));
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch();
    // Centred between stretches, not by the layout's alignment: an aligned card is given its
    // size hint's height, and an error line that wraps to a second line would be cut.
    auto *middle = new QHBoxLayout;
    middle->addStretch();
    middle->addWidget(card);
    middle->addStretch();
    centre->addLayout(middle);
    centre->addStretch();

    auto *scroll = new QScrollArea;
    // The content grows to fill the viewport, which gives the stretches room to centre the card.
    // When the window is too small for the card, the area scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

// Each entry is followed by its own error line, so a message appears directly below the text it is
// about. The shop name sits with its label and error in one group, which lets refresh show or hide
// the three together.
QWidget *LoginScreen::buildFields()
{
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);

    m_shopNameGroup = new QWidget;
    auto *shopColumn = new QVBoxLayout(m_shopNameGroup);
    shopColumn->setContentsMargins(0, 0, 0, 8);
    shopColumn->setSpacing(4);
    m_shopName = entry(QStringLiteral("login_shopname_field"), QStringLiteral("store"));
    m_shopName->setPlaceholderText(QStringLiteral("shop1"));
    m_shopNameError = errorLine(QStringLiteral("login_shopname_error"));
    shopColumn->addWidget(fieldLabel(QStringLiteral("Shop Name"), m_shopName));
    shopColumn->addWidget(m_shopName);
    shopColumn->addWidget(m_shopNameError);
    m_shopNameGroup->hide(); // shown once the mode check says normal mode
    column->addWidget(m_shopNameGroup);

    m_username = entry(QStringLiteral("login_username_field"), QStringLiteral("person"));
    m_username->setText(QStringLiteral("admin"));
    m_usernameError = errorLine(QStringLiteral("login_username_error"));
    column->addWidget(fieldLabel(QStringLiteral("Username"), m_username));
    column->addWidget(m_username);
    column->addWidget(m_usernameError);
    column->addSpacing(8);

    m_password = entry(QStringLiteral("login_password_field"), QStringLiteral("lock"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordToggle
        = m_password->addAction(QIcon(CustomIcons::materialIcon(QStringLiteral("visibility"), kIconPx, kIconGrey)),
            QLineEdit::TrailingPosition);
    m_passwordToggle->setObjectName(QStringLiteral("login_password_toggle"));
    m_passwordToggle->setToolTip(QStringLiteral("Show password"));
    connect(m_passwordToggle, &QAction::triggered, this, [this] {
        // The state before the click decides all that follows. With the text hidden, the mode
        // becomes Normal, the icon visibility_off and the tooltip "Hide password"; the next click
        // finds Normal and reverses all three.
        const bool hidden = m_password->echoMode() == QLineEdit::Password;
        m_password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        // The open eye while the text is hidden, the crossed-out eye while it is shown.
        m_passwordToggle->setIcon(QIcon(CustomIcons::materialIcon(
            hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), kIconPx, kIconGrey)));
        m_passwordToggle->setToolTip(hidden ? QStringLiteral("Hide password") : QStringLiteral("Show password"));
    });
    m_passwordError = errorLine(QStringLiteral("login_password_error"));
    column->addWidget(fieldLabel(QStringLiteral("Password"), m_password));
    column->addWidget(m_password);
    column->addWidget(m_passwordError);

    // Return in an entry does the same as the button. It does not pass through the button, so a
    // disabled button would not stop it; the checks in startSignIn do.
    for (QLineEdit *edit : { m_shopName, m_username, m_password })
        connect(edit, &QLineEdit::returnPressed, this, &LoginScreen::startSignIn);
    return fields;
}

QWidget *LoginScreen::buildSignUpLink()
{
    auto *link = new QWidget;
    link->setObjectName(QStringLiteral("login_signup_section"));
    auto *column = new QVBoxLayout(link);
    column->setContentsMargins(0, 8, 0, 0);

    auto *divider = new QHBoxLayout;
    // Makes a fresh line at each call, since a widget can stand in a layout only once. The two
    // lines get equal stretch, which keeps the word between them centred.
    const auto rule = [] {
        auto *line = new QFrame;
        AppTheme::setVariant(line, QStringLiteral("divider"));
        return line;
    };
    auto *orLabel = new QLabel(QStringLiteral("หรือ"));
    AppTheme::setVariant(orLabel, QStringLiteral("faint"));
    divider->addWidget(rule(), 1);
    divider->addWidget(orLabel);
    divider->addWidget(rule(), 1);
    column->addLayout(divider);

    auto *button = new QPushButton(QStringLiteral("ลงทะเบียนร้านค้าใหม่"));
    button->setObjectName(QStringLiteral("login_register_button"));
    button->setProperty("variant", QStringLiteral("text"));
    button->setIcon(QIcon(CustomIcons::materialIcon(QStringLiteral("store"), kIconPx, QColor(AppTheme::kPrimary))));
    connect(button, &QPushButton::clicked, this, &LoginScreen::openRegisterShop);
    column->addWidget(button, 0, Qt::AlignHCenter);
    link->hide(); // normal mode only
    return link;
}

// Copies the whole state into the widgets and keeps nothing of its own, so it may be called at any
// time after buildUi and as often as needed.
void LoginScreen::refresh()
{
    const bool checkingMode = m_state->isCheckingMode();
    const bool localMode = m_state->isLocalMode();
    const std::optional<QString> &localModeError = m_state->localModeError();
    m_checking->setVisible(checkingMode);
    m_badge->setVisible(!checkingMode);
    // The badge is hidden while the check runs, so its look is set only once the mode is known.
    if (!checkingMode) {
        AppTheme::setVariant(
            m_badge, QStringLiteral("badge"), localMode ? QStringLiteral("local") : QStringLiteral("primary"));
        m_badgeIcon->setPixmap(CustomIcons::materialIcon(
            localMode ? QStringLiteral("cloud_off") : QStringLiteral("cloud"), 18, QColor(AppTheme::kOnPrimary)));
        // The text is worked out from the entry at this moment and does not follow typing. Whoever
        // fills in the entry must do so before calling refresh.
        m_badgeText->setText(m_state->modeText(m_shopName->text()));
    }
    m_localModeErrorPanel->setVisible(localModeError.has_value());
    m_localModeErrorPanel->setText(localModeError.value_or(QString()));
    // Which entries exist follows the mode once it is known.
    m_shopNameGroup->setVisible(!checkingMode && !localMode);
    // Signing up follows the same rule as the shop name entry: hidden during the check as well as
    // in local mode, so it does not flash up before the mode is known.
    m_signUpLink->setVisible(!checkingMode && !localMode);

    const std::optional<QString> &error = m_auth.error();
    m_errorPanel->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));

    // The button follows AuthProvider's loading alone. The server look-up that comes before it is
    // not part of that state; m_signingIn covers it in startSignIn.
    const bool loading = m_auth.isLoading();
    m_signIn->setEnabled(!loading);
    m_signIn->setText(loading ? QString() : QStringLiteral("Sign In"));
    m_signInSpinner->setVisible(loading);
}

// An empty message clears the field: the line is hidden and the entry loses its error mark.
// Callers can thus pass every result on, good or bad, and an earlier error disappears once it is
// corrected.
void LoginScreen::showFieldError(QLineEdit *edit, QLabel *label, const QString &message)
{
    label->setText(message);
    label->setVisible(!message.isEmpty());
    AppTheme::setError(edit, !message.isEmpty());
}

// Checks the entries in one go and shows the results before returning, so the user sees the faults
// together and not one per attempt.
bool LoginScreen::validate()
{
    const LoginState::EntryErrors errors
        = LoginState::check(m_state->isLocalMode(), m_shopName->text(), m_username->text(), m_password->text());
    // The shop-name entry exists in normal mode only; in local mode it holds the database name.
    if (!m_state->isLocalMode())
        showFieldError(m_shopName, m_shopNameError, errors.shopName);
    showFieldError(m_username, m_usernameError, errors.username);
    showFieldError(m_password, m_passwordError, errors.password);
    return errors.ok();
}

// Runs after the first frame and again when the local-mode dialog has closed. Without a returned
// text the entry keeps what it holds. A returned text is set before refresh, because the badge is
// worded from the entry.
void LoginScreen::_checkLocalMode()
{
    if (const std::optional<QString> entryText = m_state->checkLocalMode())
        m_shopName->setText(*entryText);
    refresh();
}

void LoginScreen::startSignIn()
{
    // Three separate phases turn a new attempt away: the server look-up (m_signingIn), the login
    // itself (isLoading) and the mode check, during which it is not yet known which way _login
    // must take.
    if (m_signingIn || m_auth.isLoading() || m_state->isCheckingMode())
        return;
    // Done before the entries are validated, so an old failure goes even when the new attempt
    // stops at an empty field.
    clearEarlierFailure();
    core::runDetached(_login(), kLog.className());
}

void LoginScreen::clearEarlierFailure()
{
    // A new attempt's failure stands alone: the last one's panel and red bar go first.
    if (auto *host = core::SnackBarHost::of(this); host && host->isShowing() && host->currentKind() == Kind::Error)
        host->dismiss();
    // Empties the provider's error, from which refresh decides whether the red panel shows.
    if (m_auth.error())
        m_auth.clearError();
}

// Takes its own copies of the entries before the first await, since the screen and its widgets may
// be gone afterwards. A failed validation ends it with the messages already on the fields.
QCoro::Task<void> LoginScreen::_login()
{
    if (!validate())
        co_return;
    const QString shopName = m_shopName->text().trimmed();
    const QString username = m_username->text().trimmed();
    // Not trimmed, unlike the two names: spaces at either end may belong to a password.
    const QString password = m_password->text();
    // A reference of its own to the scope's provider, so the login call at the end needs no member
    // of the screen.
    AuthProvider &auth = m_auth;

    if (!m_state->isLocalMode()) {
        auto alive = core::aliveGuard(this);
        // A QCoro task runs at once up to its first suspension, so the flag is set before
        // startSignIn returns and a second click or Return finds it.
        m_signingIn = true;
        const bool chosen = co_await chooseShopServer(shopName);
        // Must come before the flag is reset: with the screen gone, m_signingIn no longer exists.
        if (!alive)
            co_return;
        // Reset before the result is looked at, so a refused shop name leaves the user free to try
        // again.
        m_signingIn = false;
        if (!chosen)
            co_return;
    }
    // From here on the guard shows its progress screen in place of this one; the session holder
    // carries the outcome (the guard sends the user on, or a new login screen shows the error).
    core::runDetached(auth.login(shopName, username, password), QStringLiteral("AuthProvider"));
}

// The name is taken by value, because a coroutine keeps its parameters in its frame, while a
// reference could outlast the string it refers to across the await.
QCoro::Task<bool> LoginScreen::chooseShopServer(QString shopName)
{
    auto alive = core::aliveGuard(this);
    // Named before the await: GCC 12 mishandles a lambda turned into std::function inside a co_await.
    const std::function<void()> beforeLookUp
        = [this] { core::showSnack(this, LoginState::lookingUpText(), Kind::Info, 2000); };
    const std::optional<QString> failure = co_await m_state->chooseShopServer(shopName, beforeLookUp);
    // The failure could not be shown without the screen. The false also fits the caller, which
    // tests its own guard first and stops.
    if (!alive)
        co_return false;
    // Shown as an error, the kind that clearEarlierFailure dismisses at the next attempt.
    if (failure) {
        core::showSnack(this, *failure, Kind::Error);
        co_return false;
    }
    co_return true;
}

void LoginScreen::_handleIconTap()
{
    // LoginState does the counting and says when the taps are enough. The time is passed in, so it
    // needs no clock of its own for this.
    if (m_state->tap(core::Clock::now()))
        _showStaffVerificationDialog();
}

void LoginScreen::_showStaffVerificationDialog()
{
    auto *dialog = new StaffVerificationDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The raw pointer is good here because the dialog is the sender and so still exists. The
    // coroutine gets a QPointer, since the dialog may be closed and deleted while it waits. With
    // the screen as context, the connection ends when the screen does.
    connect(dialog, &StaffVerificationDialog::verifyRequested, this, [this, dialog] {
        if (!dialog->isVerifying())
            core::runDetached(verifyStaffCode(QPointer<StaffVerificationDialog>(dialog)), kLog.className());
    });
    // Returns at once; the rest happens through verifyRequested.
    dialog->open();
}

QCoro::Task<void> LoginScreen::verifyStaffCode(QPointer<StaffVerificationDialog> dialog)
{
    auto alive = core::aliveGuard(this);
    const QString code = dialog->code().trimmed();
    // A code refused on its form never reaches the check. The dialog stays open and was not yet
    // marked as verifying, so nothing has to be undone.
    if (const std::optional<QString> refusal = LoginState::staffCodeRefusal(code)) {
        core::showSnack(this, *refusal, Kind::Error, 4000);
        co_return;
    }
    // Set before the await: the handler in _showStaffVerificationDialog tests it and ignores
    // further requests until the answer is in.
    dialog->setVerifying(true);
    const std::optional<QString> failure = co_await LoginState::verifyStaffCode(code);
    // Closing the dialog during the check withdraws the request: even an accepted code then opens
    // nothing.
    if (!dialog || !alive)
        co_return;
    if (failure) {
        // Lets the user correct the code and send it again from the same dialog.
        dialog->setVerifying(false);
        core::showSnack(this, *failure, Kind::Error);
        co_return;
    }
    // Closes the code dialog before the next one opens, so the two do not stand on top of each
    // other.
    dialog->accept();
    // Goes on only when the local-mode dialog has ended, because the mode read afterwards has to
    // reflect what was changed there.
    co_await _showLocalModeDialog();
    if (alive)
        _checkLocalMode();
}

QCoro::Task<void> LoginScreen::_showLocalModeDialog()
{
    QPointer<LocalModeDialog> dialog = new LocalModeDialog(window());
    // Deleted here once it has closed; when its window goes first, the wait ends all the same.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Its wipe also empties the application's holders, reached through the session's look-up.
    dialog->setCacheContext(m_auth.cacheContext());
    dialog->open();
    co_await core::dialogEnd(dialog);
    // Only the local pointer is used after the wait, so this needs no alive guard. The pointer is
    // null if the window took the dialog with it. The deletion is left to the event loop, so code
    // of the dialog still on the call stack can finish.
    if (dialog)
        dialog->deleteLater();
}

void LoginScreen::openRegisterShop()
{
    core::Navigator *nav = core::Navigator::of(this);
    // Without a navigator above the screen there is nowhere to show the page, so the click is
    // logged and has no other effect.
    if (!nav) {
        kLog.warning(QStringLiteral("No navigator to open the shop sign-up"));
        return;
    }
    nav->push(new RegisterShopScreen(m_scope));
}
