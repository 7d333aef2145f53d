#pragma once
// Slows the guessing of passwords: after a number of failed logins for one user name from one
// address, that pair is refused for a pause, whatever password it sends; a good login clears its
// count. Kept in memory by ShopAuth (a restart forgets the counts, as a server's would).
#include <QDateTime>
#include <QHash>
#include <QString>

namespace standin {

struct LoginThrottleRule
{
    int failures = 5; // failures that start a pause; 0 never pauses
    qint64 pauseSecs = 30;
};

class LoginThrottle final
{
public:
    explicit LoginThrottle(LoginThrottleRule rule = {});

    // Seconds the pair must still wait before it may try again; 0 when it may try now.
    qint64 waitSecs(const QString &username, const QString &address, const QDateTime &now) const;
    void failed(const QString &username, const QString &address, const QDateTime &now);
    void succeeded(const QString &username, const QString &address);

private:
    struct Count
    {
        int failures = 0;
        QDateTime pausedUntil;
        QDateTime last;
    };
    static QString keyOf(const QString &username, const QString &address);
    void prune(const QDateTime &now);

    LoginThrottleRule m_rule;
    QHash<QString, Count> m_counts;
};

} // namespace standin
