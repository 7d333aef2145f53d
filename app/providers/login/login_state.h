#pragma once
// What the login screen decides: the mode the device runs in (the stored local-mode record or
// normal mode with the stored shop name), the rules of its three entries, the choice of the shop
// server before a sign-in, the staff console's tap count and code check. Owned by the screen.
#include "core/change_notifier.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AuthProvider;

class LoginState final : public core::ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginState)

public:
    static constexpr int kStaffTapsToOpen = 8;
    static constexpr qint64 kStaffTapGapSecs = 2; // a longer pause, in whole seconds, restarts the count

    // The messages of the three entries, empty where the entry is fine.
    struct EntryErrors
    {
        QString shopName;
        QString username;
        QString password;
        bool ok() const { return shopName.isEmpty() && username.isEmpty() && password.isEmpty(); }
    };

    // The session holder is reset to the chosen server; none in a test of the rules.
    explicit LoginState(QPointer<AuthProvider> auth, QObject *parent = nullptr);

    bool isLocalMode() const { return m_localMode; }
    bool isCheckingMode() const { return m_checkingMode; }
    const std::optional<QString> &localModeError() const { return m_localModeError; }
    int tapCount() const { return m_tapCount; }
    // The badge's text once the mode is known; `shopName` stands in for a record without a name.
    QString modeText(const QString &shopName) const;

    // The shop name is checked in normal mode only (in local mode the entry holds the database).
    static EntryErrors check(bool localMode, const QString &shopName, const QString &username, const QString &password);

    // Reads the local-mode record and switches to it, or to normal mode; gives what the shop-name
    // entry is to hold (the database name, or the stored shop name), none when the record could not
    // be read. Notifies.
    std::optional<QString> checkLocalMode();
    // What the page says while the directory is asked.
    static QString lookingUpText();
    // Looks the shop's server up in normal mode (`beforeLookUp` runs when the directory is asked)
    // and points the session at it; the failure's text when the sign-in must stop.
    QCoro::Task<std::optional<QString>> chooseShopServer(QString shopName, std::function<void()> beforeLookUp);

    // One tap on the logo at `now`: true when it opens the staff console (the count starts again).
    bool tap(const QDateTime &now);
    static std::optional<QString> staffCodeRefusal(const QString &code);
    // Checks the staff code with the server and keeps it; the failure's text when refused.
    static QCoro::Task<std::optional<QString>> verifyStaffCode(QString code);

private:
    QPointer<AuthProvider> m_auth;
    bool m_localMode = false;
    bool m_checkingMode = true;
    std::optional<QString> m_localModeError;
    int m_tapCount = 0;
    std::optional<QDateTime> m_lastTapTime;
};
