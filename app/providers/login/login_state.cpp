/*
 * Decides between local and online mode, validates the login entries, picks the shop server and
 * counts the taps that open the staff console. checkLocalMode settles the mode and notifies the
 * listeners; chooseShopServer later runs before an online sign-in. Both end a successful switch of
 * server by having the AuthProvider rebuild its client, because a client made earlier would still
 * follow the previous server. The AuthProvider is held weakly and may be absent.
 */
#include "providers/login/login_state.h"

#include "config/local_mode_config.h"
#include "core/console_log.h"
#include "providers/login/auth_provider.h"
#include "services/login/auth_service.h"
#include "services/login/shop_server_chooser.h"
#include "services/login/staff_code_service.h"
#include "services/storage/config_store.h"
#include "services/storage/storage_service.h"

#include <QRegularExpression>

namespace {
const core::Logger kLog { QStringLiteral("LoginScreen") };
}

LoginState::LoginState(QPointer<AuthProvider> auth, QObject *parent)
    : core::ChangeNotifier(parent)
    , m_auth(std::move(auth))
{
}

// The name comes from LocalModeConfig, not from a member, so the text follows the record last
// switched to.
QString LoginState::modeText(const QString &shopName) const
{
    return m_localMode ? QStringLiteral("Local Mode: ") + LocalModeConfig::databaseName().value_or(shopName)
                       : QStringLiteral("Online Mode");
}

LoginState::EntryErrors LoginState::check(
    bool localMode, const QString &shopName, const QString &username, const QString &password)
{
    EntryErrors errors;
    // An empty name gets its own message before the pattern is tried: "my_shop1" passes, "My-Shop"
    // is refused for its capitals and the dash.
    if (!localMode) {
        static const QRegularExpression shopNamePattern(QStringLiteral("^[a-z0-9_]+$"));
        if (shopName.isEmpty())
            errors.shopName = QStringLiteral("Please enter shop name");
        else if (!shopNamePattern.match(shopName).hasMatch())
            errors.shopName = QStringLiteral("Shop name must be lowercase letters, numbers, and underscores only");
    }
    if (username.isEmpty())
        errors.username = QStringLiteral("Please enter your username");
    if (password.isEmpty())
        errors.password = QStringLiteral("Please enter your password");
    return errors;
}

std::optional<QString> LoginState::checkLocalMode()
{
    std::optional<QString> entryText;
    try {
        // This both reads the record and makes it the current configuration, so it has to come
        // before the client is rebuilt below. No record means online mode.
        const std::optional<LocalModeConfig::Record> record = ConfigStore::switchLocalModeToStored();
        if (!record) {
            const std::optional<QString> storedName = StorageService::getShopName();
            m_localMode = false;
            m_checkingMode = false;
            m_localModeError.reset();
            entryText = storedName.value_or(QString());
            kLog.line(core::mark::check, QStringLiteral("General (Online) Mode enabled"));
            kLog.info(storedName && !storedName->isEmpty() ? QStringLiteral("Stored shop name: ") + *storedName
                                                           : QStringLiteral("No stored shop name"));
        } else {
            const QString databaseName = record->databaseName;
            if (m_auth)
                m_auth->reinitializeClient();
            m_localMode = true;
            m_checkingMode = false;
            m_localModeError.reset();
            entryText = databaseName;
            kLog.line(core::mark::check, QStringLiteral("Local Mode enabled"));
            LocalModeConfig::printConfiguration();
        }
    } catch (...) {
        // The failure text is taken inside the handler, while the exception is still current.
        // Checking ends here too, so the page does not wait forever.
        kLog.failure(QStringLiteral("Error checking local mode: ") + AuthService::currentFailureText());
        m_checkingMode = false;
        m_localModeError = QStringLiteral("Failed to load local mode configuration");
        entryText.reset();
    }
    // One notification after either branch or a failure, so listeners see mode, checking flag and
    // error change together.
    notifyListeners();
    return entryText;
}

QString LoginState::lookingUpText()
{
    return ShopServerChooser::kLookingUpText;
}

QCoro::Task<std::optional<QString>> LoginState::chooseShopServer(QString shopName, std::function<void()> beforeLookUp)
{
    // The screen may close during the look-up. The client is then left alone, but the result is
    // still returned.
    const QPointer<LoginState> alive(this);
    const std::optional<QString> failure = co_await ShopServerChooser::choose(shopName, std::move(beforeLookUp));
    if (!failure && alive && m_auth)
        m_auth->reinitializeClient();
    co_return failure;
}

bool LoginState::tap(const QDateTime &now)
{
    // secsTo drops fractions: a pause of 2.9 s counts as 2 and goes on, one of 3 s restarts. The
    // late tap itself then counts as the first.
    if (m_lastTapTime && m_lastTapTime->secsTo(now) > kStaffTapGapSecs)
        m_tapCount = 0;
    m_lastTapTime = now;
    ++m_tapCount;
    if (m_tapCount < kStaffTapsToOpen)
        return false;
    // Starting again from 0 means the next opening takes another full 8 taps.
    m_tapCount = 0;
    return true;
}

std::optional<QString> LoginState::staffCodeRefusal(const QString &code)
{
    return StaffCodeService::entryRefusal(code);
}

QCoro::Task<std::optional<QString>> LoginState::verifyStaffCode(QString code)
{
    // Uses no member, so the check can finish after the screen has gone.
    co_return co_await StaffCodeService::verifyAndSave(std::move(code));
}
